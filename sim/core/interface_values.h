// The interface's records as call log values: status records, the
// definitions of beacons, particle streams, transforms and cockpit
// displays, the HUD's paint record. Each record is a value of named fields,
// named as the interface names its members.
#pragma once

#include <utility>

#include "call_value.h"
#include "host_interface.h"

namespace sim {

class Sim;

/// A status record as a module hands it to the host or the host fills it: the
/// reference body and base by name, the fuel, thruster and dock lists where
/// its flags ask for them.
Value statusValue(const Sim& sim, const VESSELSTATUS2& status);
/// Sets the members of a status record that a recorded value holds, as
/// GetStatusEx fills them (the bodies stay the host's own): false when the
/// value is not such a record.
bool takeStatus(const Value& recorded, VESSELSTATUS2& status);

Value beaconValue(const BEACONLIGHTSPEC& beacon);
Value particleStreamValue(const Sim& sim, const PARTICLESTREAMSPEC& stream);
/// A transform of mesh groups: its kind (rotate, translate, scale), mesh,
/// groups and what moves them.
Value transformValue(const MGROUP_TRANSFORM& transform);
Value paintValue(const HUDPAINTSPEC& paint);
Value mfdValue(const VCMFDSPEC& mfd);
Value hudValue(const VCHUDSPEC& hud);
/// The held keys of a keyboard state, as a list of their scan codes.
Value heldKeysValue(const char* keyState, int keys);

/// An argument worked out only when the call is recorded: the log is mostly
/// off, and then a record's fields cost nothing.
template <class F>
struct Lazy {
    F make;
    operator Value() const { return make(); }
};
template <class F>
Lazy<F> lazy(F make) {
    return {std::move(make)};
}

}  // namespace sim
