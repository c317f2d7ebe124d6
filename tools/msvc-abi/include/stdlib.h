// The C library's allocation functions, which clang's intrinsics headers use.
#pragma once

#include <stddef.h>

extern "C" {
void* malloc(size_t size);
void free(void* block);
}
