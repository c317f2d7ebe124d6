// The engine sections with module-wide state in view: the regime while the
// gear is damaged, and the path acceleration of the focus vessel, which the
// host sees only through what the gear and the keys make of it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "aircraft_whitebox.h"

namespace {

constexpr const char* missileClass = "TXV\\T-Q9-Kessling1";

class EngineWhiteBox : public test::AircraftWhiteBox {
protected:
    EngineWhiteBox() : q9(createAircraft()) { fly(q9, 150.0, 1000.0); }

    sim::Vessel& q9;
};

/// What a step leaves of the regime: drag coefficients, empty mass (kg),
/// longitudinal friction, and the maximum thrust of the main and of the first
/// hover thruster (N).
struct Regime {
    std::array<double, 4> cw;
    double emptyMassKg, frictionLng, mainMaxN, hoverMaxN;
};
constexpr Regime crashValues{{777.0, 777.0, 777.0, 777.0}, 10.01, 0.5, 0.0, 0.0};
constexpr Regime limitValues{{999.0, 999.0, 999.0, 999.0}, 10.01, 0.5, 0.0, 0.0};
constexpr Regime normalValues{{0.3, 0.3, 0.67, 0.92}, 4750.0, 0.1, 440000.0, 183000.0};

struct DamagedCase {
    const char* what;
    double airspeedMps, altitudeM;
    const Regime* after;
};
// Below the limits the build with drop tanks leaves the crash values in force
// while the gear is collapsed; the build without writes the normal regime
// whatever the damage.
const test::ByBuild<std::array<DamagedCase, 3>> damagedCases{
    {{{"below both limits", 150.0, 1000.0, &crashValues},
      {"at the speed limit", 300.0, 1000.0, &limitValues},
      {"at the altitude limit", 150.0, 12880.0, &limitValues}}},
    {{{"below both limits", 150.0, 1000.0, &normalValues},
      {"at the speed limit", 700.0, 1000.0, &limitValues},
      {"at the altitude limit", 150.0, 17000.0, &limitValues}}}};

// The crash regime's values, written by the gear's sections, as the engine's
// sections find them in the air with the gear's collapse armed.
TEST_F(EngineWhiteBox, DamagedGearKeepsTheCrashValuesBelowTheLimitsOnlyWithDropTanks) {
    for (const DamagedCase& c : damagedCases[test::linkedBuild]) {
        state.gearDamage = 1.0;  // a step in the air that sets no points clears it again
        object(q9).SetEmptyMass(10.01);
        object(q9).SetSurfaceFrictionCoeff(0.5, 0.5);
        object(q9).SetCW(777.0, 777.0, 777.0, 777.0);
        object(q9).SetThrusterMax0(state.thMain, 0.0);
        object(q9).SetThrusterMax0(state.thHover[0], 0.0);
        fly(q9, c.airspeedMps, c.altitudeM);
        sim.frame();
        EXPECT_EQ(q9.definition().cw, c.after->cw) << c.what;
        EXPECT_EQ(q9.definition().emptyMass, c.after->emptyMassKg) << c.what;
        EXPECT_EQ(q9.frictionLng, c.after->frictionLng) << c.what;
        EXPECT_EQ(q9.thrusters.at(0)->max0, c.after->mainMaxN) << c.what;
        EXPECT_EQ(q9.thrusters.at(2)->max0, c.after->hoverMaxN) << c.what << ": hover thrust";
    }
}

TEST_F(EngineWhiteBox, PathAccelerationDescribesTheFocusVessel) {
    sim::Vessel& missile = create("Kessling", missileClass);
    const double undefined = std::nan("");
    struct Case {
        bool missileInFocus;
        VECTOR3 airspeed, force;  // of the vessel in focus, its own frame
        double massKg;
        double pathAccel;  // NaN: undefined
        const char* what;
    };
    const Case cases[] = {
        {false, {0, 0, 100}, {0, 0, -5000}, 1000, -5.0, "the aircraft slowing"},
        {false, {20, 40, 40}, {300, 600, 600}, 100, 9.0, "the aircraft sideslipping in a climb"},
        {false, {0, 0, 50}, {4000, -3000, 2000}, 1000, 2.0, "only the force along the path counts"},
        {false, {0, 0, 0}, {0, 0, -5000}, 1000, undefined, "the aircraft at rest in the air"},
        {true, {0, 0, 50}, {0, 0, 1500}, 500, 3.0, "another vessel in focus"},
        {true, {0, 0, 0}, {0, 0, 1500}, 500, undefined, "another vessel in focus at rest"},
    };
    for (const Case& c : cases) {
        // The vessel out of focus moves otherwise: its motion must not count.
        sim::Vessel& focus = c.missileInFocus ? missile : q9;
        sim::Vessel& other = c.missileInFocus ? q9 : missile;
        other.pins.shipAirspeed = VECTOR3{0.0, 0.0, 80.0};
        other.pins.force = VECTOR3{0.0, 0.0, 8000.0};
        other.pins.mass = 1000.0;
        focus.pins.shipAirspeed = c.airspeed;
        focus.pins.force = c.force;
        focus.pins.mass = c.massKg;
        sim.setFocus(&focus);
        sim.frame();
        if (std::isnan(c.pathAccel))
            EXPECT_TRUE(std::isnan(state.pathAccel)) << c.what << ": " << state.pathAccel;
        else
            EXPECT_NEAR(state.pathAccel, c.pathAccel, 1e-12) << c.what;
    }
}

}  // namespace
