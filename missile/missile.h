// The missile the aircraft fires: a small winged body with one rocket motor
// that switches itself by airspeed and altitude.
#pragma once

#include "orbiter.h"

class Missile final : public VESSEL2 {
public:
    Missile(OBJHANDLE hVessel, int flightmodel) : VESSEL2(hVessel, flightmodel) {}

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;

private:
    // The motor of this missile. Each missile keeps its own: with both
    // missiles in flight, one module-wide handle would make the first
    // missile's step drive the second missile's motor.
    THRUSTER_HANDLE thMotor = nullptr;
};
