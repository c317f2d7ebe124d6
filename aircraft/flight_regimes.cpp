#include "flight_regimes.h"

#include <tuple>

#include "aircraft_state.h"
#include "build_profile.h"
#include "gear.h"
#include "shuttle_pb.h"

namespace {

struct EmptyMass {
    double kg;
};
struct Friction {
    double lng, lat;  // longitudinal, lateral
};
struct MainThrust {
    double maxN;
};
struct HoverThrust {
    double maxN;  // each of the two
};

// Values two regimes share.
constexpr MainThrust fullMainThrust{440000.0};
constexpr Friction wheelFriction{0.1, 0.5};

// Each regime lists its values in the order it writes them, as a tuple so
// that the writes compile to the plain sequence of calls.
// The normal regime sets this mass in both builds, whatever the class definition set.
constexpr std::tuple normalRegime{EmptyMass{4750.0}, wheelFriction,
                                  DragCoefficients{0.3, 0.3, 0.67, 0.92}, fullMainThrust,
                                  HoverThrust{183000.0}};
constexpr std::tuple limitRegime{DragCoefficients{999.0, 999.0, 999.0, 999.0}, MainThrust{0.0}};
// No thrust, drag and friction that stop the aircraft, and a mass the host can
// hardly move otherwise.
constexpr std::tuple crashRegime{MainThrust{0.0}, DragCoefficients{777.0, 777.0, 3.0, 3.0},
                                 EmptyMass{10.01}, Friction{0.5, 0.5}};
constexpr std::tuple repairRegime{fullMainThrust, EmptyMass{buildProfile.classEmptyMassKg},
                                  classDrag, wheelFriction};

struct SettingWriter {
    AircraftState& state;
    ShuttlePB& vessel;

    void operator()(EmptyMass s) const { vessel.SetEmptyMass(s.kg); }
    void operator()(DragCoefficients s) const {
        vessel.SetCW(s.forward, s.backward, s.lateral, s.vertical);
    }
    void operator()(Friction s) const { setSurfaceFriction(state, vessel, s.lng, s.lat); }
    void operator()(MainThrust s) const { vessel.SetThrusterMax0(state.thMain, s.maxN); }
    void operator()(HoverThrust s) const {
        vessel.SetThrusterMax0(state.thHover[0], s.maxN);
        vessel.SetThrusterMax0(state.thHover[1], s.maxN);
    }
};

}  // namespace

void enterRegime(AircraftState& state, ShuttlePB& vessel, FlightRegime regime) {
    const auto write = [writer = SettingWriter{state, vessel}](const auto& settings) {
        std::apply([&writer](const auto&... setting) { (writer(setting), ...); }, settings);
    };
    switch (regime) {
        case FlightRegime::normal:
            return write(normalRegime);
        case FlightRegime::limit:
            return write(limitRegime);
        case FlightRegime::crash:
            return write(crashRegime);
        case FlightRegime::repair:
            return write(repairRegime);
    }
}

void applyFlightRegime(AircraftState& state, ShuttlePB& vessel) {
    const double airspeedMps = state.stepAirspeedMps;
    // Beyond both limits at once both cut the thrust, one after the other.
    if (airspeedMps >= buildProfile.speedLimitMps) enterRegime(state, vessel, FlightRegime::limit);
    if (vessel.GetAltitude() >= buildProfile.altitudeLimitM)
        enterRegime(state, vessel, FlightRegime::limit);
    // With the gear collapsed the crash or repair values stay in force.
    const bool restoreAllowed =
        !buildProfile.normalRegimeNeedsIntactGear || state.gearDamage == 0.0;
    if (airspeedMps < buildProfile.speedLimitMps &&
        vessel.GetAltitude() < buildProfile.altitudeLimitM && restoreAllowed)
        enterRegime(state, vessel, FlightRegime::normal);
}
