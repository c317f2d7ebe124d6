// The virtual cockpit: camera, the two multifunction displays and the HUD
// registered when the host enters it, and the aircraft's own lines and gear
// symbol drawn over the host's HUD.
#include <algorithm>
#include <cstdio>

#include "aircraft_state.h"
#include "airframe.h"
#include "angles.h"
#include "gauges.h"
#include "gear.h"
#include "shuttle_pb.h"

namespace {

// The display faces are groups of the cockpit mesh.
constexpr VCMFDSPEC mfdLeft = {cockpitMeshIndex, 186};
constexpr VCMFDSPEC mfdRight = {cockpitMeshIndex, 187};
// Centre in the vessel frame and edge length, m.
constexpr VCHUDSPEC hudSpec = {cockpitMeshIndex, 188, {0.0, 3.8, 0.0}, 1.5};

constexpr VECTOR3 cameraDirection = {0.0, 0.0, 1.0};
constexpr double cameraLeftRad = 20.0 * angles.degree;
constexpr double cameraRightRad = 20.0 * angles.degree;
constexpr double cameraUpRad = 30.0 * angles.degree;
constexpr double cameraDownRad = 30.0 * angles.degree;

// The HUD's own conversion factors, more precise than the instruments' (gauges.cpp).
constexpr double knotsPerMps = 1.94384449;
constexpr double feetPerM = 3.2808399;
constexpr double feetPerMinPerMps = 196.85;

/// The text block of the surface HUD. One buffer serves every line; each line
/// is drawn with the count of characters actually written, which snprintf's
/// result exceeds when a value does not fit (a speed of 1e300).
void drawSurfaceText(const AircraftState& state, VESSEL& vessel, oapi::Sketchpad& skp) {
    const double altitudeM = vessel.GetAltitude();
    const double speedKts = vessel.GetAirspeed() * knotsPerMps;
    const double heightFt = (altitudeM - altimeterDatumM) * feetPerM;
    const double trim = vessel.GetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM);
    const double thrustPct =
        (vessel.GetThrusterLevel(state.thMain) + 0.5 * vessel.GetThrusterLevel(state.thBoost)) *
        100.0;
    const int holdMode = static_cast<int>(state.altHoldModeId);
    const bool holding = vessel.GetNavmodeState(holdMode);

    char text[256] = {};
    const auto show = [&](int x, int y, int formatted) {
        skp.Text(x, y, text, std::clamp(formatted, 0, static_cast<int>(sizeof text) - 1));
    };
    if (holding) show(5, 241, std::snprintf(text, sizeof text, "HOLDALT"));
    show(0, 128, std::snprintf(text, sizeof text, "KTS %.0f", speedKts));
    show(194, 128, std::snprintf(text, sizeof text, "FT %.0f", heightFt));
    show(5, 230, std::snprintf(text, sizeof text, "TRIM %.2f", trim));
    show(185, 230, std::snprintf(text, sizeof text, "FLAPS %.2f", state.flapsPos));
    show(178, 241, std::snprintf(text, sizeof text, "THRUST %.1f", thrustPct));

    VECTOR3 horizonAirspeed = {};
    vessel.GetHorizonAirspeedVector(horizonAirspeed);
    const double verticalMps = horizonAirspeed.y;
    // Asked again: exactly one of HOLDALT and VERTSPD is drawn.
    if (!vessel.GetNavmodeState(holdMode))
        show(5, 241,
             std::snprintf(text, sizeof text, "VERTSPD %.f", verticalMps * feetPerMinPerMps));

    // Both warnings share one place; GEAR NOT DOWN is drawn over the damage line.
    if (state.gearDamage == 1.0)
        show(52, 190, std::snprintf(text, sizeof text, "WARNING !! GEAR DAMAGE"));
    else if (state.gearDamage == 0.0)
        show(52, 190, std::snprintf(text, sizeof text, "          "));
    if (altitudeM < gearWarningAltitudeM && state.gearPos > 0.0 &&
        verticalMps <= gearWarningSinkMps)
        show(52, 190, std::snprintf(text, sizeof text, "WARNING!! GEAR NOT DOWN"));
}

/// Three circles in the form of a tricycle gear above the HUD centre, sized by
/// the marker size; d and e are whole pixels (integer division).
void drawGearSymbol(const HUDPAINTSPEC& hps, int cx, int cy, oapi::Sketchpad& skp) {
    const int d = hps.Markersize / 2;
    if (cx < -3 * d || cx >= hps.W + 3 * d || cy < d || cy >= hps.H + 5 * d) return;
    const int e = d / 2;
    skp.Ellipse(cx - e, cy - 5 * d, cx + e, cy - 4 * d);      // nose wheel
    skp.Ellipse(cx - 3 * d, cy - 2 * d, cx - 2 * d, cy - d);  // left main wheel
    skp.Ellipse(cx + 2 * d, cy - 2 * d, cx + 3 * d, cy - d);  // right main wheel
}

}  // namespace

bool ShuttlePB::clbkLoadVC(int) {
    SetCameraOffset(cockpitCameraNeutral);
    SetCameraDefaultDirection(cameraDirection);
    SetCameraRotationRange(cameraLeftRad, cameraRightRad, cameraUpRad, cameraDownRad);
    oapiVCRegisterMFD(0, &mfdLeft);
    oapiVCRegisterMFD(1, &mfdRight);
    oapiVCRegisterHUD(&hudSpec);
    return true;
}

// The HUD belongs to the virtual cockpit: in the other cockpit modes the
// aircraft draws nothing, not even the host's elements.
bool ShuttlePB::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    if (oapiCockpitMode() != COCKPIT_VIRTUAL) return false;
    VESSEL3::clbkDrawHUD(mode, hps, skp);
    const int cx = hps->CX;
    const int cy = hps->CY;
    const AircraftState& state = aircraftState;
    if (oapiGetHUDMode() == HUD_SURFACE) drawSurfaceText(state, *this, *skp);
    if (state.gearPos == 0.0) drawGearSymbol(*hps, cx, cy, *skp);
    return true;
}
