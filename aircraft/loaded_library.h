// Finding a library the host process has already loaded, and its exports,
// without ever loading one: the Windows API on Windows, the dynamic loader
// elsewhere. It works the same in our host and in the simulator.
#pragma once

namespace loaded_library {

/// A generic function address; cast it to the export's own type.
using Function = void (*)();

/// The loaded library whose file name is `fileName` ("OrbiterSound.dll"; on
/// other platforms the same stem with the platform's suffix, so
/// ".../OrbiterSound.so"), or null when none is loaded. Takes no reference:
/// the handle is valid for as long as whoever loaded the library keeps it.
void* find(const char* fileName);

/// The export `name` of a library that find() returned, or null.
Function exported(void* library, const char* name);

}  // namespace loaded_library
