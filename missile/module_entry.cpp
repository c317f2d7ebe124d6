// The module's entry points: vessel creation and deletion.
#include <new>

#include "missile.h"
#include "module_glue.h"
#include "orbiter.h"

const char moduleInterfaceDate[] = "Apr 25 2006";

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel) {
    return new (std::nothrow) Missile(hvessel, flightmodel);
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<Missile*>(vessel);
}
