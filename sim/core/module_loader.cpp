/*
 * Wraps the platform's library loader, chosen at compile time; symbol and close take the handle
 * that open returned, and addresses from symbol must not be used once the library is unloaded.
 */
#include "module_loader.h"

#include "platform.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace sim::loader {

#if defined(_WIN32)

void* open(const std::filesystem::path& file, std::string& error) {
    HMODULE h = LoadLibraryW(file.wstring().c_str());
    if (!h) error = "LoadLibrary failed with Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}

void* symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void close(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

#else

void* open(const std::filesystem::path& file, std::string& error) {
    // RTLD_NOW makes an unresolved symbol fail here, not at a later call; RTLD_LOCAL keeps the
    // library's symbols from others.
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) error = dlerror();
    return h;
}

void* symbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void close(void* handle) {
    dlclose(handle);
}

#endif

}  // namespace sim::loader
