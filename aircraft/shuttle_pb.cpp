// Construction of the vessel object: template meshes, then animations.
#include "shuttle_pb.h"

#include "aircraft_state.h"
#include "airframe.h"
#include "alt_hold.h"
#include "animations.h"
#include "gear.h"
#include "sound_cues.h"

namespace {

// Mesh files, relative to the host's mesh folder, without extension.
constexpr const char* meshAircraftFile = "TXV\\T-Q9B-Vantor-v2";
constexpr const char* meshCockpitFile = "TXV\\T-Q9B-Vantor-v2-Cpit";
constexpr const char* meshCockpitLitFile = "TXV\\T-Q9B-Vantor-v2-Cpit_n";
constexpr const char* meshMissile1File = "P58\\P-Q9-Kessling1";
constexpr const char* meshMissile2File = "P58\\P-Q9-Kessling2";

}  // namespace

// The animations are built here rather than with the class caps, because the
// class caps attach five of them to control surfaces.
ShuttlePB::ShuttlePB(OBJHANDLE hVessel, int flightmodel)
    : VESSEL3(hVessel, flightmodel), noseWheelSpin(makeNoseWheelSpin()) {
    AircraftState& state = aircraftState;
    state.meshAircraft = oapiLoadMeshGlobal(meshAircraftFile);
    state.meshCockpit = oapiLoadMeshGlobal(meshCockpitFile);
    state.meshCockpitLit = oapiLoadMeshGlobal(meshCockpitLitFile);
    state.meshMissile1 = oapiLoadMeshGlobal(meshMissile1File);
    state.meshMissile2 = oapiLoadMeshGlobal(meshMissile2File);
    buildAnimations(*this);
}

void ShuttlePB::clbkSetClassCaps(FILEHANDLE) {
    defineAirframe(aircraftState, *this);
}

void ShuttlePB::clbkPostCreation() {
    soundSetup(*this);
    engageRequestedHold(aircraftState, *this);
}
