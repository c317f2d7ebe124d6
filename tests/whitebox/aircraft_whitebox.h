// White-box tests of the aircraft's systems: the program links the aircraft's
// sources and hands the host their entry points in place of the module
// library, so a test can set and read the module-wide state that no host
// sees. The module never resets that state; the fixture starts every test
// from its initial values, since all tests of the program share it.
//
// Each white-box program is built once for each build, on that build's
// objects, which bring its compile definition: `buildProfile` is then the
// profile of the build linked in.
#pragma once

#include <gtest/gtest.h>

#include "aircraft/aircraft_state.h"
#include "aircraft/build_profile.h"
#include "aircraft/shuttle_pb.h"
#include "host_fixture.h"

DLLCLBK VESSEL* ovcInit(OBJHANDLE hvessel, int flightmodel);
DLLCLBK void ovcExit(VESSEL* vessel);

namespace test {

/// The build whose objects the program links.
inline constexpr const AircraftBuild& linkedBuild =
    buildProfile.hasDropTanks ? withDropTanks : withoutDropTanks;

class AircraftWhiteBox : public HostTest {
protected:
    AircraftWhiteBox() {
        aircraftState = AircraftState{};
        sim.registerModule(linkedBuild.className, ovcInit, ovcExit);
    }

    /// The aircraft, created with the state as the test has set it.
    sim::Vessel& createAircraft() { return create("Q9", linkedBuild.className); }

    static ShuttlePB& object(const sim::Vessel& v) { return *static_cast<ShuttlePB*>(v.iface); }

    /// Pins a vessel in level flight: airspeed along its nose, no force.
    static void fly(sim::Vessel& v, double airspeedMps, double altitudeM) {
        v.pins.contact = false;
        v.pins.airspeed = airspeedMps;
        v.pins.altitude = altitudeM;
        v.pins.shipAirspeed = VECTOR3{0.0, 0.0, airspeedMps};
        v.pins.horizonAirspeed = VECTOR3{0.0, 0.0, airspeedMps};
        v.pins.force = VECTOR3{0.0, 0.0, 0.0};
    }

    AircraftState& state = aircraftState;
};

}  // namespace test
