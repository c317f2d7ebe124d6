#include "loaded_library.h"

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace loaded_library {

void* find(const char* fileName) {
    return fileName ? static_cast<void*>(GetModuleHandleA(fileName)) : nullptr;
}

Function exported(void* library, const char* name) {
    if (!library) return nullptr;
    // Through the generic function type, which converts to and from any other.
    return reinterpret_cast<Function>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace loaded_library

#else

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace loaded_library {
namespace {

constexpr const char* librarySuffix = ".so";

struct Search {
    const char* wanted;  // file name with the platform's suffix
    const char* path;    // full path of the match, or null
};

int matchLoaded(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    if (!info->dlpi_name) return 0;
    const char* slash = std::strrchr(info->dlpi_name, '/');
    const char* base = slash ? slash + 1 : info->dlpi_name;
    if (std::strcmp(base, search->wanted) != 0) return 0;
    search->path = info->dlpi_name;
    return 1;
}

}  // namespace

void* find(const char* fileName) {
    if (!fileName) return nullptr;
    char wanted[256];
    const char* dot = std::strrchr(fileName, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - fileName) : std::strlen(fileName);
    const std::size_t suffix = std::strlen(librarySuffix);
    if (stem + suffix + 1 > sizeof wanted) return nullptr;
    std::memcpy(wanted, fileName, stem);
    std::memcpy(wanted + stem, librarySuffix, suffix + 1);
    Search search{wanted, nullptr};
    dl_iterate_phdr(matchLoaded, &search);
    if (!search.path) return nullptr;
    void* library = dlopen(search.path, RTLD_LAZY | RTLD_NOLOAD);
    // Like GetModuleHandleA, the lookup keeps no reference of its own.
    if (library) dlclose(library);
    return library;
}

Function exported(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace loaded_library

#endif
