// Counts the allocations made through the program's global operator new.
// counting_allocator.cpp replaces the global operators; a test program that
// links it in counts every allocation that reaches them: its own, and natively
// those of every shared library and module it loads, which bind to the
// program's operator new.
#pragma once

namespace test {

/// Counts the allocations made while it lives; one at a time.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long value() const;
};

}  // namespace test
