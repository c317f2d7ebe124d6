// The host's free functions.
#pragma once

#include "orbiter_types.h"

class VESSEL;

// Meshes and textures.
// The SDK declares the result a const MESHHANDLE: the qualifier means nothing
// on a returned pointer, and -Wextra flags it; but MSVC's decorated name
// carries it.
#if defined(_MSC_VER)
OAPIFUNC const MESHHANDLE oapiLoadMeshGlobal(const char* fname);
#else
OAPIFUNC MESHHANDLE oapiLoadMeshGlobal(const char* fname);
#endif
OAPIFUNC SURFHANDLE oapiRegisterExhaustTexture(char* name);

// Aerodynamics: the induced drag coefficient cl^2 / (pi A e).
OAPIFUNC double oapiGetInducedDrag(double cl, double A, double e);

// Focus, camera, cockpit.
OAPIFUNC OBJHANDLE oapiGetFocusObject();
OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
/// Heading of the focus vessel, rad; false when there is none.
OAPIFUNC BOOL oapiGetFocusHeading(double* heading);
OAPIFUNC bool oapiCameraInternal();
OAPIFUNC int oapiCockpitMode();
OAPIFUNC int oapiGetHUDMode();
OAPIFUNC void oapiVCRegisterMFD(int mfd, const VCMFDSPEC* display);
OAPIFUNC void oapiVCRegisterHUD(const VCHUDSPEC* hud);

// Time.
/// Simulated time since the start of the simulation, s.
OAPIFUNC double oapiGetSimTime();
/// Real time since the start of the simulation, s: what sounds play against.
OAPIFUNC double oapiGetSysTime();
OAPIFUNC double oapiGetTimeAcceleration();
OAPIFUNC void oapiSetTimeAcceleration(double warp);

// Vessels.
/// Creates a vessel of a class from a status record (VESSELSTATUS2); the
/// vessel exists, defined and post-created, when the call returns.
OAPIFUNC OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status);

// Scenario files.
/// Next line of the vessel's block, trimmed; false at the block's END.
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);
OAPIFUNC void oapiWriteScenario_int(FILEHANDLE scn, char* item, int i);
OAPIFUNC void oapiWriteScenario_float(FILEHANDLE scn, char* item, double d);

// Library glue.
/// Called by a module's entry routine when the library is attached.
OAPIFUNC void InitLib(HINSTANCE hModule);
/// "Mmm dd yyyy" as (yyyy mod 100) * 10000 + month * 100 + day; 0 when unreadable.
OAPIFUNC int Date2Int(const char* date);
