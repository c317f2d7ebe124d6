// Platform layer of the host interface: export/import decoration, the few
// Windows types the interface uses, and the module-lookup calls a module makes.
// On Windows these are the real Windows declarations; elsewhere a small shim
// maps them onto the dynamic loader.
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

#include <dlfcn.h>
#include <link.h>

#include <cstring>

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using BOOL = int;
using HINSTANCE = void*;
using HMODULE = void*;
using FARPROC = void*;

#define DLLCLBK extern "C" __attribute__((visibility("default")))
#define OAPIFUNC __attribute__((visibility("default")))

namespace win_shim {

/// Suffix the platform gives dynamic libraries; a Windows name "X.dll" is
/// looked up as "X" + this suffix.
inline constexpr const char* librarySuffix = ".so";

struct LoadedLookup {
    const char* wanted;  // base name with the platform suffix
    const char* path;    // full path of the match, or null
};

inline bool baseNameMatches(const char* path, const char* wanted) {
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    return std::strcmp(base, wanted) == 0;
}

inline int findLoaded(dl_phdr_info* info, size_t, void* data) {
    auto* lookup = static_cast<LoadedLookup*>(data);
    if (info->dlpi_name && baseNameMatches(info->dlpi_name, lookup->wanted)) {
        lookup->path = info->dlpi_name;
        return 1;
    }
    return 0;
}

}  // namespace win_shim

/// Handle of an already loaded library, matched by file name: "OrbiterSound.dll"
/// finds ".../OrbiterSound.so". Never loads anything; null when not loaded.
inline HMODULE GetModuleHandleA(const char* name) {
    if (!name) return nullptr;
    char wanted[256];
    const std::size_t len = std::strlen(name);
    const char* dot = std::strrchr(name, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - name) : len;
    const std::size_t suffix = std::strlen(win_shim::librarySuffix);
    if (stem + suffix + 1 > sizeof wanted) return nullptr;
    std::memcpy(wanted, name, stem);
    std::memcpy(wanted + stem, win_shim::librarySuffix, suffix + 1);
    win_shim::LoadedLookup lookup{wanted, nullptr};
    dl_iterate_phdr(win_shim::findLoaded, &lookup);
    if (!lookup.path) return nullptr;
    HMODULE module = dlopen(lookup.path, RTLD_LAZY | RTLD_NOLOAD);
    // Like GetModuleHandleA, the lookup takes no reference of its own: the
    // handle stays valid for as long as whoever loaded the library keeps it.
    if (module) dlclose(module);
    return module;
}

/// Address of an export of a loaded library, or null.
inline FARPROC GetProcAddress(HMODULE module, const char* name) {
    return module ? dlsym(module, name) : nullptr;
}

#endif
