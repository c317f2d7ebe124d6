// The module's entry points: vessel creation and deletion, and its dates.
#include "module_glue.h"
#include "orbiter.h"
#include "shuttle_pb.h"

const char moduleInterfaceDate[] = "Aug 30 2010";

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

// No exception leaves the library: a host built by another compiler could not
// catch it. The object and its own transform are allocated before the first
// host call, so a failure of either returns null with nothing done.
DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    try {
        return new ShuttlePB(hvessel, flightmodel);
    } catch (...) {
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<ShuttlePB*>(vessel);
}
