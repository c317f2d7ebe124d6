// Pins: answers a test or a script sets for the queries the modules make,
// so that a situation is set up in one line without flying there. One name
// serves each: the member's name here is the name a script pins it by.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "error.h"
#include "orbiter_types.h"

namespace sim {

class Sim;
class Vessel;

/// Pins told apart by an index: a thruster's or tank's creation index, a
/// control surface type, a nav mode number.
template <class T>
class IndexedPins {
public:
    std::optional<T>& operator[](std::size_t index) {
        if (index >= pins_.size()) pins_.resize(index + 1);
        return pins_[index];
    }
    /// The pin of an index, or none.
    std::optional<T> at(std::size_t index) const {
        return index < pins_.size() ? pins_[index] : std::nullopt;
    }
    const std::vector<std::optional<T>>& all() const { return pins_; }

private:
    std::vector<std::optional<T>> pins_;
};

/// The queries of one vessel that can be pinned; an unset pin answers from
/// the vessel's state (and is not worked out at all under a pin).
struct Pins {
    std::optional<double> airspeed;  // GetAirspeed, m/s
    std::optional<double> altitude;  // GetAltitude, m
    std::optional<double> vspeed;    // the vertical (y) part of GetHorizonAirspeedVector, m/s
    std::optional<double> aoa, bank, pitch, heading;  // GetAOA, GetBank, GetPitch, GetYaw, rad
    std::optional<double> mass;                       // GetMass, kg
    std::optional<double> mach;                       // GetMachNumber
    std::optional<double> fuelMass;                   // GetFuelMass, kg
    std::optional<bool> contact;                      // GroundContact
    // GetShipAirspeedVector, GetHorizonAirspeedVector (m/s), GetForceVector (N)
    std::optional<VECTOR3> shipAirspeed, horizonAirspeed, force;
    IndexedPins<double> thrusterLevel;        // GetThrusterLevel, by creation index
    IndexedPins<double> propellantMass;       // GetPropellantMass, kg, by creation index
    IndexedPins<double> controlSurfaceLevel;  // GetControlSurfaceLevel, by AIRCTRL_TYPE
    IndexedPins<bool> navmode;                // GetNavmodeState, by mode number

    /// Whether any pin answers a value that is not finite.
    bool holdsNonFinite() const;
};

/// The queries of the simulation that can be pinned.
struct SimPins {
    std::optional<double> timeAcceleration;  // oapiGetTimeAcceleration
    /// oapiGetFocusObject, and the heading of oapiGetFocusHeading; null for none.
    std::optional<Vessel*> focus;
};

/// One entry of the table of pins: the name, the query it answers, and the
/// member it sets.
struct PinEntry {
    const char* name;
    const char* query;
    std::variant<std::optional<double> Pins::*, std::optional<bool> Pins::*,
                 std::optional<VECTOR3> Pins::*, IndexedPins<double> Pins::*,
                 IndexedPins<bool> Pins::*, std::optional<double> SimPins::*,
                 std::optional<Vessel*> SimPins::*>
        member;

    bool ofTheSimulation() const { return member.index() >= 5; }
    bool indexed() const { return member.index() == 3 || member.index() == 4; }
};
/// Every pin, in the order of the members above.
std::span<const PinEntry> pinEntries();

/// What a pin is set to: a number, a truth, a vector or a vessel by name.
using PinValue = std::variant<double, bool, VECTOR3, std::string>;

/// One pin or unpin, as a script names it:
///   pin VESSEL NAME VALUE...   pin NAME VALUE   unpin VESSEL NAME   unpin NAME
/// NAME is a member of Pins (matched without regard to case), with its
/// index in brackets where it takes one: thrusterLevel[0], navmode[7] or
/// navmode[HOLDALT]; the simulation's own (timeAcceleration, focus) take no
/// vessel. Numbers are reals, nan and inf among them; truths 1 or 0, true or
/// false; vectors three numbers; the focus a vessel's name.
struct PinRequest {
    const PinEntry* entry = nullptr;
    std::string vessel;  // empty for the simulation's own
    std::size_t index = 0;
    std::optional<PinValue> value;  // none: unpin
};
/// Nav mode numbers by the names scripts give them, KILLROT ... HOLDALT,
/// matched without regard to case.
std::optional<int> navModeNumber(const std::string& name);

/// Reads the words after "pin" (or "unpin"); errors say what is wrong.
Result<PinRequest> parsePin(std::span<const std::string> words, bool unpin);
/// Sets or clears the pin; an error when a vessel it names does not exist.
Status applyPin(Sim& sim, const PinRequest& request);

}  // namespace sim
