// The one header a vessel module includes. It picks the interface the build
// compiles the module against: our host's (sdk/host/), or the simulator's own SDK
// when the build is pointed at one (ORBITER_SDK_DIR; see the README).
#pragma once

#if defined(ORBHOST_INTERFACE)
#include "host_interface.h"
#elif defined(_WIN32)
// The Windows SDK's umbrella header compiles with MSVC only; a vessel module
// needs no more than these four.
#include "DrawAPI.h"
#include "ModuleAPI.h"
#include "OrbiterAPI.h"
#include "VesselAPI.h"
#else
#include "Orbitersdk.h"
#endif

namespace orbiter_sdk {

template <class Callback>
struct BufferedKeyArgument;
template <class Vessel, class Key>
struct BufferedKeyArgument<int (Vessel::*)(Key, bool, char*)> {
    using type = Key;
};

}  // namespace orbiter_sdk

/// The key code VESSEL2::clbkConsumeBufferedKey receives: a DWORD in the
/// Windows SDK, an int in the Linux port's, taken from the callback itself.
using OapiKeyCode =
    orbiter_sdk::BufferedKeyArgument<decltype(&VESSEL2::clbkConsumeBufferedKey)>::type;
