// MSVC's aligned allocation, which clang's intrinsics headers call.
#pragma once

#include <stddef.h>

extern "C" {
void* _aligned_malloc(size_t size, size_t alignment);
void _aligned_free(void* block);
}
