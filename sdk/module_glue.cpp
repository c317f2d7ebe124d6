// Library glue linked into every vessel module built against our host: the
// library's entry routine and the GetModuleVersion export. (The simulator's
// own SDK brings a static library that does this job for modules built
// against it.) Each module gets its own copy of this state, since the glue is
// compiled into each module and modules are loaded privately.
#include "module_glue.h"
#include "module_date.h"
#include "orbiter.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

HINSTANCE moduleHandle = nullptr;
ModuleExitFunc moduleExit = nullptr;  // the module's own exit export, if it has one
int moduleVersion = 0;                // 0 until GetModuleVersion first runs

void* exportAddress(HINSTANCE module, const char* name);

ModuleExitFunc findExport(HINSTANCE module, const char* name) {
    // Through the generic function type, which converts to and from any other.
    using Generic = void (*)();
    void* address = exportAddress(module, name);
    return address ? reinterpret_cast<ModuleExitFunc>(reinterpret_cast<Generic>(address)) : nullptr;
}

void attach(HINSTANCE module) {
    moduleHandle = module;
#if defined(ORBHOST_MSVC_LAYOUT)
    // The simulator's executable exports no entry for the library's attach:
    // the module's own InitModule, where it has one, is all there is.
    if (ModuleExitFunc init = findExport(module, "InitModule")) init(module);
#else
    InitLib(module);
#endif
    moduleExit = findExport(module, "ExitModule");
    if (!moduleExit) moduleExit = findExport(module, "opcDLLExit");
}

void detach() {
    if (moduleExit) moduleExit(moduleHandle);
}

}  // namespace

DLLCLBK int GetModuleVersion() {
#if defined(ORBHOST_MSVC_LAYOUT)
    if (moduleVersion == 0) moduleVersion = module_date::toInt(moduleInterfaceDate);
#else
    if (moduleVersion == 0) moduleVersion = Date2Int(moduleInterfaceDate);
#endif
    return moduleVersion;
}

#if defined(_WIN32)

namespace {

void* exportAddress(HINSTANCE module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID) {
    if (fdwReason == DLL_PROCESS_ATTACH) attach(hinstDLL);
    if (fdwReason == DLL_PROCESS_DETACH) detach();
    return TRUE;
}

#else

namespace {

void* exportAddress(HINSTANCE module, const char* name) {
    return module ? dlsym(module, name) : nullptr;
}

/// The loader's handle of the library holding this glue: found by the address
/// of one of its variables, without taking a reference of its own.
HINSTANCE ownHandle() {
    Dl_info info{};
    if (!dladdr(&moduleHandle, &info) || !info.dli_fname) return nullptr;
    void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle;
}

__attribute__((constructor)) void attachLibrary() {
    attach(ownHandle());
}
__attribute__((destructor)) void detachLibrary() {
    detach();
}

}  // namespace

#endif
