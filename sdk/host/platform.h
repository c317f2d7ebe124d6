// Platform layer of the host interface: export/import decoration and the few
// Windows types the interface uses. On Windows these come from windows.h;
// elsewhere they are declared here, as the Windows SDK has them.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#define DLLCLBK extern "C" __declspec(dllexport)
#if defined(ORBHOST_BUILDING_HOST)
#define OAPIFUNC __declspec(dllexport)
#else
#define OAPIFUNC __declspec(dllimport)
#endif

#else  // POSIX

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using BOOL = int;
using HINSTANCE = void*;

#define DLLCLBK extern "C" __attribute__((visibility("default")))
#define OAPIFUNC __attribute__((visibility("default")))

#endif
