#include "counting_allocator.h"

#include <cstdlib>
#include <new>

namespace {

// The program runs its tests on one thread.
bool counting = false;
long allocations = 0;
long failingAllocation = 0;  // the allocation to refuse, by number from 1; 0 for none
long allocationsSinceArmed = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    if (failingAllocation != 0 && ++allocationsSinceArmed == failingAllocation) return nullptr;
    return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

// Every form of delete, so that no runtime's own delete meets a block of ours.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace test {

AllocationCount::AllocationCount() {
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() {
    counting = false;
}

long AllocationCount::value() const {
    return allocations;
}

AllocationFailure::AllocationFailure(long n) {
    allocationsSinceArmed = 0;
    failingAllocation = n;
}

AllocationFailure::~AllocationFailure() {
    failingAllocation = 0;
}

bool AllocationFailure::struck() const {
    return allocationsSinceArmed >= failingAllocation;
}

}  // namespace test
