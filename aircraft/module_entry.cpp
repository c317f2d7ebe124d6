// The module's entry points: vessel creation and deletion, and its dates.
#include <new>

#include "module_glue.h"
#include "orbiter.h"
#include "shuttle_pb.h"

const char moduleInterfaceDate[] = "Aug 30 2010";

DLLCLBK const char* ModuleDate() {
    return __DATE__;
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) ShuttlePB(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<ShuttlePB*>(vessel);
}
