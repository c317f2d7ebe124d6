// Counts the allocations made through the program's global operator new, and
// makes one of them fail.
// counting_allocator.cpp replaces the global operators; a test program that
// links it in counts every allocation that reaches them: its own, and natively
// those of every shared library and module it loads, which bind to the
// program's operator new.
#pragma once

namespace test {

/// Whether the count sees the host library's and the modules' allocations:
/// not on Windows, where each of them links its own C++ runtime statically.
#if defined(_WIN32)
inline constexpr bool allocationsOfLibrariesCounted = false;
#else
inline constexpr bool allocationsOfLibrariesCounted = true;
#endif
/// Why a test of the libraries' allocations is skipped where they are not counted.
inline constexpr const char* allocationsOfLibrariesUncounted =
    "the Windows host library and modules link their own C++ runtime statically: their "
    "allocations never reach this program's operator new, so none could be counted";

/// Counts the allocations made while it lives; one at a time.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long value() const;
};

/// Refuses the n-th allocation (from 1) made while it lives, as an exhausted
/// heap would: operator new throws std::bad_alloc, its nothrow form returns
/// null. One at a time.
class AllocationFailure {
public:
    explicit AllocationFailure(long n);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    /// Whether the n-th allocation has been made (and refused).
    bool struck() const;
};

}  // namespace test
