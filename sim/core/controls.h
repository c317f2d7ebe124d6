// The pilot's controls the host holds for each vessel: stick (elevator,
// aileron, rudder), elevator trim, main throttle and the wheel brakes.
#pragma once

#include <array>

namespace sim {

class Vessel;

enum class ControlInput { Elevator, Aileron, Rudder, ElevatorTrim, Throttle };
inline constexpr int controlInputCount = 5;

/// The simulator applies the user's controls as changes: a position reaches
/// the vessel once, in the frame after it was moved, and a module's own
/// settings (a trim written by an autopilot, a throttle set by the engine
/// logic) stand until the user moves that control again.
class Controls {
public:
    /// Moves a control: the stick axes and the trim from -1 to 1, the
    /// throttle from 0 to 1 (clamped); NaN leaves the control where it is.
    void set(ControlInput input, double position);
    void setStick(double elevator, double aileron, double rudder);
    void setElevatorTrim(double level) { set(ControlInput::ElevatorTrim, level); }
    void setThrottle(double level) { set(ControlInput::Throttle, level); }

    double position(ControlInput input) const { return position_[index(input)]; }
    /// Whether a move still waits to reach the vessel.
    bool moved(ControlInput input) const { return moved_[index(input)]; }

    /// Wheel brakes, 0 released to 1 full; the host sets them every frame
    /// from its brake keys (comma left, period right) for the focus vessel.
    double leftBrake = 0.0, rightBrake = 0.0;

private:
    friend void applyControls(Vessel& vessel);
    static int index(ControlInput input) { return static_cast<int>(input); }

    std::array<double, controlInputCount> position_{};
    std::array<bool, controlInputCount> moved_{};
};

/// Hands the controls moved since the last frame to the vessel: the stick
/// to its elevator, aileron and rudder surfaces (each only while its bit of
/// the vessel's AFC mode is set: 1 elevator, 2 rudder, 4 ailerons), the trim
/// to its elevator-trim surfaces, the throttle to its main thruster group.
void applyControls(Vessel& vessel);

}  // namespace sim
