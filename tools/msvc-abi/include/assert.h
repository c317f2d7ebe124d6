// assert as a release build of MSVC's C library defines it.
#pragma once

#define assert(expression) ((void)0)
