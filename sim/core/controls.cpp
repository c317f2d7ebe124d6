/*
 * Keeps the pilot's control positions in range and passes the moved ones to the vessel. Setting a
 * control stores its position and raises its flag; applyControls lowers the flag as it reads it,
 * so several moves between two passes arrive once, as the last position.
 */
#include "controls.h"

#include <algorithm>
#include <cmath>

#include "vessel.h"

namespace sim {

namespace {

constexpr int afcElevator = 1, afcRudder = 2, afcAilerons = 4;

}  // namespace

void Controls::set(ControlInput input, double position) {
    // std::clamp would let a NaN through, as its comparisons with the limits are false.
    if (std::isnan(position)) return;
    const double low = input == ControlInput::Throttle ? 0.0 : -1.0;
    position_[index(input)] = std::clamp(position, low, 1.0);
    moved_[index(input)] = true;
}

void Controls::setStick(double elevator, double aileron, double rudder) {
    set(ControlInput::Elevator, elevator);
    set(ControlInput::Aileron, aileron);
    set(ControlInput::Rudder, rudder);
}

void applyControls(Vessel& v) {
    Controls& c = v.controls;
    const auto take = [&c](ControlInput input) {
        const bool moved = c.moved_[Controls::index(input)];
        c.moved_[Controls::index(input)] = false;
        return moved;
    };
    const int afc = v.state.afcMode;
    // take() stands first so that the flag is lowered even while the AFC bit is off: such a move
    // is dropped, not held until the bit is set.
    if (take(ControlInput::Elevator) && (afc & afcElevator))
        v.setControlSurfaceLevel(AIRCTRL_ELEVATOR, c.position(ControlInput::Elevator));
    if (take(ControlInput::Aileron) && (afc & afcAilerons))
        v.setControlSurfaceLevel(AIRCTRL_AILERON, c.position(ControlInput::Aileron));
    if (take(ControlInput::Rudder) && (afc & afcRudder))
        v.setControlSurfaceLevel(AIRCTRL_RUDDER, c.position(ControlInput::Rudder));
    if (take(ControlInput::ElevatorTrim))
        v.setControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, c.position(ControlInput::ElevatorTrim));
    if (take(ControlInput::Throttle))
        if (ThrusterGroup* main = v.group(THGROUP_MAIN))
            main->setLevel(c.position(ControlInput::Throttle));
}

}  // namespace sim
