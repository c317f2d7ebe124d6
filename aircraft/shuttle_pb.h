// The aircraft's vessel class. The object holds only host handles and ids;
// everything else lives in the module-wide AircraftState.
#pragma once

#include <memory>
#include <type_traits>

#include "build_profile.h"
#include "orbiter.h"

/// The drop tanks' propellant resources, a base of the vessel class in the
/// build with drop tanks only: in the other build the vessel has no such
/// field, and the animation ids follow the host base directly. Code that
/// names phDropTank is a template over the vessel type, so that the build
/// without drop tanks never compiles it.
struct DropTankHandles {
    PROPELLANT_HANDLE phDropTank[2] = {};  // the host nulls a handle when it deletes the tank
};
struct NoDropTankHandles {};

class ShuttlePB final
    : public VESSEL3,
      public std::conditional_t<buildProfile.hasDropTanks, DropTankHandles, NoDropTankHandles> {
public:
    ShuttlePB(OBJHANDLE hVessel, int flightmodel);

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    int clbkConsumeDirectKey(char* kstate) override;
    int clbkConsumeBufferedKey(OapiKeyCode key, bool down, char* kstate) override;
    bool clbkLoadVC(int id) override;
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;

    UINT animWheelSpin = 0;
    UINT animGear = 0;
    UINT animGearLever = 0;
    UINT animRudder = 0;
    UINT animElevator = 0;
    UINT animAileronLeft = 0;
    UINT animAileronRight = 0;
    UINT animFlaps = 0;
    UINT animSpeedBrake = 0;
    UINT animThrottle = 0;
    UINT animFuelInternal = 0;
    UINT animFuelDropTank1 = 0;
    UINT animFuelDropTank2 = 0;
    UINT animAltNeedle = 0;
    UINT animAltUnits = 0;
    UINT animAltTens = 0;
    UINT animAltHundreds = 0;
    UINT animAltThousands = 0;
    UINT animAltTenThousands = 0;
    UINT animNoseSteer = 0;
    UINT animAoaNeedle = 0;
    UINT animCompass = 0;
    UINT animAirspeed = 0;
    UINT animBank = 0;
    UINT animPitch = 0;
    UINT animClockSeconds = 0;
    UINT animClockMinutes = 0;
    UINT animClockHours = 0;
    UINT animSpeedBrakeSwitch = 0;
    UINT animDropTanks = 0;
    UINT animNoseStrut = 0;
    UINT animMainStrut = 0;

    // The one animation transform each object owns; the others are module-wide.
    std::unique_ptr<MGROUP_ROTATE> noseWheelSpin;

    int soundId = -1;  // this vessel's id at the sound service; -1 while not connected
};
