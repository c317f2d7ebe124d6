// The host's flight model, on the test vessel module FlightTestBox (known,
// simple definitions) and on plain vessels: the atmosphere, gravity, thrust
// and fuel, lift, drag, the ground, the controls, the hold-altitude mode and
// determinism; and the aircraft on its gear, once it defines itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "aircraft_fixture.h"
#include "atmosphere.h"
#include "flight_fixture.h"

namespace {

using test::frameS;

// Valid after a frame, and includes the weight. Tests that want the air's share subtract weight(),
// taken before that frame at the position where the step began.
VECTOR3 forceVector(const sim::Vessel& v) {
    VECTOR3 f{};
    v.iface->GetForceVector(f);
    return f;
}

class FlightTest : public test::FlightTest {
protected:
    /// The vessel's weight in its own frame at its present position.
    VECTOR3 weight(const sim::Vessel& v) const {
        const double r = sim::length(v.state.rpos);
        return sim::tmul(v.attitude(), v.state.rpos * (-v.totalMass() * gravityAt(r) / r));
    }
    /// Where the vessel is on the turning planet.
    VECTOR3 local(const sim::Vessel& v) const { return sim.planetFrame().toLocal(v.state.rpos); }
};

// ---- atmosphere -------------------------------------------------------------

TEST(StandardAtmosphere, MatchesTheStandardTablesFromTheGroundTo80Km) {
    struct Case {
        double altitudeM, temperatureK, pressurePa, densityKgM3;
    };
    const Case cases[] = {
        {0.0, 288.15, 101325.0, 1.2250},
        {11000.0, 216.77, 22700.0, 0.36480},
        {50000.0, 270.65, 79.78, 1.0269e-3},
        {80000.0, 198.64, 1.0524, 1.846e-5},
    };
    for (const Case& c : cases) {
        const sim::AtmosphereSample a = sim::standardAtmosphere(c.altitudeM);
        EXPECT_NEAR(a.temperatureK, c.temperatureK, 0.05) << c.altitudeM << " m";
        // Pressure and density are compared as ratios because they fall by a factor of tens of
        // thousands over the table, where one absolute tolerance could not fit both ends.
        EXPECT_NEAR(a.pressurePa / c.pressurePa, 1.0, 2e-3) << c.altitudeM << " m";
        EXPECT_NEAR(a.densityKgM3 / c.densityKgM3, 1.0, 2e-3) << c.altitudeM << " m";
        // Uses the sample's own temperature, so it checks the two fields against each other. At
        // 288.15 K it gives about 340.3 m/s.
        EXPECT_NEAR(a.speedOfSoundMps, std::sqrt(1.4 * 287.053 * a.temperatureK), 0.01);
    }
}

TEST(StandardAtmosphere, IsContinuousAcrossItsLayers) {
    // Layer bases in geopotential metres, turned into geometric altitudes.
    for (double base : {11000.0, 20000.0, 32000.0, 47000.0, 51000.0, 71000.0, 84852.0}) {
        const double h = sim::geopotentialRadiusM * base / (sim::geopotentialRadiusM - base);
        const sim::AtmosphereSample below = sim::standardAtmosphere(h - 0.01);
        const sim::AtmosphereSample above = sim::standardAtmosphere(h + 0.01);
        EXPECT_NEAR(below.temperatureK, above.temperatureK, 1e-3) << "at " << base;
        EXPECT_NEAR(below.pressurePa / above.pressurePa, 1.0, 1e-5) << "at " << base;
    }
}

// ---- gravity and thrust --------------------------------------------------------

TEST_F(FlightTest, FreeFallMatchesGravityAtTheAltitude) {
    for (double altitudeM : {1000.0, 100000.0, 2000000.0}) {
        sim::Vessel& v = create("Plain", "P" + std::to_string(altitudeM));
        v.iface->SetCW(0.0, 0.0, 0.0, 0.0);
        place(v, altitudeM);
        const VECTOR3 start = v.state.rpos, startVel = v.state.rvel;
        const double g = gravityAt(radiusM() + altitudeM);
        sim.run(60);
        // Carried round with the planet, it falls towards its centre: along
        // the vertical halfway.
        const VECTOR3 fall = v.state.rvel - startVel, down = sim::unit(start + v.state.rpos) * -1.0;
        EXPECT_NEAR(sim::dot(fall, down) / g, 1.0, 1e-5) << "after 1 s at " << altitudeM << " m";
        EXPECT_LT(sim::length(sim::cross(fall, down)) / g, 1e-6) << "straight down";
        EXPECT_NEAR(sim::length(forceVector(v)) / (v.totalMass() * g), 1.0, 1e-5)
            << "GetForceVector is the total force, weight included";
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, ThrustAcceleratesByThrustOverMassAndBurnsThrustOverIsp) {
    struct Case {
        const char* what;
        double level, fuelKg, expectedThrustN;
    };
    const Case cases[] = {
        {"full level", 1.0, 500.0, 20000.0},
        {"half level", 0.5, 500.0, 10000.0},
        {"empty tank", 1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = create("FlightTestBox", c.what);
        place(v, 400000.0);  // no air to speak of
        v.iface->SetPropellantMass(v.propellants[0].get(), c.fuelKg);
        v.iface->SetThrusterLevel(v.thrusters[0].get(), c.level);
        const double massKg = v.totalMass();
        const VECTOR3 nose = sim::mul(v.attitude(), {0.0, 0.0, 1.0}), before = v.state.rvel;
        sim.frame();
        EXPECT_NEAR(forceVector(v).z, c.expectedThrustN, 1e-6 * 20000.0) << c.what;
        EXPECT_NEAR(sim::dot(v.state.rvel - before, nose), c.expectedThrustN / massKg * frameS,
                    1e-6)
            << c.what << ": acceleration along the nose";
        sim.run(59);
        EXPECT_NEAR(c.fuelKg - v.propellants[0]->mass, c.expectedThrustN / 3000.0, 1e-9)
            << c.what << ": fuel burnt in 1 s";
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, AThrusterWithNothingToBurnStopsAndStaysStopped) {
    // An empty tank or none: no thrust, and the level drops to 0 in the next
    // step; fuel that comes later does not start it again.
    sim::Vessel& v = create("Plain");
    const PROPELLANT_HANDLE tank = v.iface->CreatePropellantResource(100.0, 0.0);
    const THRUSTER_HANDLE fed = v.iface->CreateThruster({0, 0, 0}, {0, 0, 1}, 1000.0, tank, 3000.0);
    const THRUSTER_HANDLE unfed =
        v.iface->CreateThruster({0, 0, 0}, {0, 0, 1}, 1000.0, nullptr, 3000.0);
    place(v, 400000.0);
    v.iface->SetThrusterLevel(fed, 1.0);
    v.iface->SetThrusterLevel(unfed, 0.5);
    sim.frame();
    EXPECT_EQ(v.iface->GetThrusterLevel(fed), 0.0);
    EXPECT_EQ(v.iface->GetThrusterLevel(unfed), 0.0);
    EXPECT_NEAR(forceVector(v).z, 0.0, 1e-6);
    v.iface->SetPropellantMass(tank, 100.0);
    sim.frame();
    EXPECT_EQ(v.iface->GetThrusterLevel(fed), 0.0);
    EXPECT_EQ(v.propellants[0]->mass, 100.0);
}

TEST_F(FlightTest, ThrustAndImpulseFallWithAmbientPressure) {
    sim::Vessel& v = create("Plain");
    v.iface->SetCW(0.0, 0.0, 0.0, 0.0);
    const PROPELLANT_HANDLE tank = v.iface->CreatePropellantResource(100.0);
    const THRUSTER_HANDLE th =
        v.iface->CreateThruster({0, 0, 0}, {0, 0, 1}, 1000.0, tank, 3000.0, 2400.0, 101400.0);
    v.iface->SetThrusterLevel(th, 1.0);
    place(v, 1000.0);
    const double p = sim::standardAtmosphere(1000.0).pressurePa;
    // Impulse falls linearly with pressure from 3000 in vacuum to 2400 at 101400 Pa, where the
    // factor is 0.8. At 1000 m the pressure is about 89.9 kPa, giving 0.82 and so about 823 N.
    const double factor = 1.0 - p * (3000.0 - 2400.0) / (101400.0 * 3000.0);
    sim.frame();
    EXPECT_NEAR(forceVector(v).z, 1000.0 * factor, 1e-6);
    EXPECT_NEAR(100.0 - v.propellants[0]->mass, 1000.0 / 3000.0 * frameS, 1e-12)
        << "the fuel flow is thrust over impulse, and both fall alike";
}

TEST_F(FlightTest, ForceAddedByTheModuleActsInTheNextStepOnly) {
    sim::Vessel& v = create("Plain");
    place(v, 400000.0);
    const VECTOR3 nose = sim::mul(v.attitude(), {0.0, 0.0, 1.0});
    // A step's fall, towards the centre from where the step starts.
    const auto fall = [&] {
        return sim::unit(v.state.rpos) * (-gravityAt(sim::length(v.state.rpos)) * frameS);
    };
    // Pushed forward 1 m above the centre of mass (1 t, 1000 kg m^2 about x),
    // as a post-step would.
    v.iface->AddForce({0.0, 0.0, 6000.0}, {0.0, 1.0, 0.0});
    VECTOR3 before = v.state.rvel, falling = fall();
    const double turning = v.state.vrot.x;  // with the planet
    sim.frame();
    EXPECT_LT(sim::length(v.state.rvel - before - falling - nose * (6.0 * frameS)), 1e-9);
    // A negative rate about x, in the simulator's sense, pitches the nose down.
    EXPECT_NEAR(v.state.vrot.x - turning, -6.0 * frameS, 1e-12)
        << "the top forward: the nose pitches down";
    before = v.state.rvel;
    falling = fall();
    sim.frame();
    EXPECT_LT(sim::length(v.state.rvel - before - falling), 1e-9) << "once only";
    EXPECT_NEAR(v.state.vrot.x - turning, -6.0 * frameS, 1e-12);
}

// ---- aerodynamics ----------------------------------------------------------------

TEST_F(FlightTest, WingGivesTheLiftAndDragItsCoefficientFunctionSays) {
    for (double aoa : {0.1, -0.05, 0.25}) {
        sim::Vessel& v = create("FlightTestBox", "AOA" + std::to_string(aoa));
        v.iface->SetCW(0.0, 0.0, 0.0, 0.0);
        const double speed = 100.0;
        // A velocity pointing below the nose gives a positive angle of attack. For 0.1 rad it is
        // (0, -9.98, 99.5), still 100 m/s in all.
        place(v, 1000.0, {0.0, -speed * std::sin(aoa), speed * std::cos(aoa)});
        EXPECT_NEAR(v.iface->GetAOA(), aoa, 1e-12);
        const VECTOR3 w = weight(v);
        const sim::AtmosphereSample air = sim::standardAtmosphere(1000.0);
        const double q = 0.5 * air.densityKgM3 * speed * speed;
        double cl = 0, cm = 0, cd = 0;
        // Asks the wing's own coefficient function at the same angle and Mach number, so the test
        // checks how the host applies the coefficients and not their values.
        v.airfoils[0]->coeff(aoa, speed / air.speedOfSoundMps, 0.0, &cl, &cm, &cd);
        sim.frame();
        const VECTOR3 aero = forceVector(v) - w;
        // The velocity's direction is (0, -sin, cos). Lift is taken at right angles to it and drag
        // straight against it, so neither leaks into the other's check.
        const VECTOR3 liftDir{0.0, std::cos(aoa), std::sin(aoa)};
        const VECTOR3 dragDir{0.0, std::sin(aoa), -std::cos(aoa)};
        // The 10.0 is the wing area. As a ratio the check also holds at -0.05 rad, where
        // coefficient and force change sign together.
        EXPECT_NEAR(sim::dot(aero, liftDir) / (cl * q * 10.0), 1.0, 1e-6) << "lift at " << aoa;
        EXPECT_NEAR(sim::dot(aero, dragDir) / (cd * q * 10.0), 1.0, 1e-3) << "drag at " << aoa;
        EXPECT_LT(std::fabs(aero.x), 1e-6);
        sim.deleteVessel(&v);
    }
}

// The simulator's older model, for vessels without airfoils: half the
// coefficient times the cross section, and the forward coefficient both ways
// along z.
TEST_F(FlightTest, BodyDragTakesEachAxisCoefficientAndCrossSection) {
    struct Case {
        const char* what;
        VECTOR3 velocity;
        double cw, areaM2;
    };
    const Case cases[] = {
        {"forward", {0, 0, 80}, 0.5, 2.0},
        {"backward", {0, 0, -80}, 0.5, 2.0},
        {"sideways", {80, 0, 0}, 0.8, 3.0},
        {"vertical", {0, 80, 0}, 0.9, 4.0},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = create("Plain", c.what);
        v.iface->SetCW(0.5, 0.6, 0.8, 0.9);
        v.iface->SetCrossSections({3.0, 4.0, 2.0});
        place(v, 1000.0, c.velocity);
        const VECTOR3 w = weight(v);
        const double q = 0.5 * sim::standardAtmosphere(1000.0).densityKgM3 * 80.0 * 80.0;
        sim.frame();
        const VECTOR3 drag = forceVector(v) - w;
        // Over a step quadratic drag gives a little less than its value at
        // the start (the exact mean is a / (1 + a h / v)): 0.3 % here.
        EXPECT_NEAR(-sim::dot(drag, sim::unit(c.velocity)) / (0.5 * c.cw * q * c.areaM2), 1.0, 5e-3)
            << c.what;
        sim.deleteVessel(&v);
    }
}

// With an airfoil the simulator ignores the body drag coefficients: 999 (the
// aircraft's crash and limit regimes) brakes nothing.
TEST_F(FlightTest, BodyDragCoefficientsDoNothingOnceAVesselHasAnAirfoil) {
    // Side by side, in the same frames.
    sim::Vessel& standard = create("FlightTestBox", "Standard");
    sim::Vessel& prohibitive = create("FlightTestBox", "Prohibitive");
    prohibitive.iface->SetCW(999.0, 999.0, 999.0, 999.0);
    place(standard, 3000.0, {0.0, 0.0, 200.0});
    place(prohibitive, 3000.0, {0.0, 0.0, 200.0});
    sim.run(30);
    EXPECT_EQ(sim::length(prohibitive.airVelocity() - standard.airVelocity()), 0.0);
    EXPECT_GT(sim::length(standard.airVelocity()), 190.0);
}

TEST_F(FlightTest, ProhibitiveDragStopsAVesselFastWithoutReversingIt) {
    sim::Vessel& v = create("Plain");
    v.iface->SetCW(999.0, 999.0, 999.0, 999.0);
    v.iface->SetCrossSections({2.0, 2.0, 2.0});
    place(v, 1000.0, {0.0, 0.0, 200.0});
    const VECTOR3 start = v.airVelocity();
    for (int i = 0; i < 60; ++i) {
        sim.frame();
        ASSERT_GE(sim::dot(v.airVelocity(), start), 0.0) << "frame " << i;
    }
    const VECTOR3 up = sim::unit(v.state.rpos), air = v.airVelocity();
    const VECTOR3 horizontal = air - up * sim::dot(air, up);
    EXPECT_LT(sim::length(horizontal), 2.0) << "from 200 m/s within 1 s";
    EXPECT_LT(sim::length(air), 5.0) << "and it sinks no faster than its drag allows";
}

TEST_F(FlightTest, RotationalDragDampsEveryRateWithoutReversingIt) {
    sim::Vessel& v = create("Plain");
    v.iface->SetRotDrag(
        {2000.0, 2000.0, 2000.0});  // far beyond what one step could resolve explicitly
    place(v, 500.0);
    // Mixed signs and sizes, so a reversal on a single axis shows up in the products below.
    const VECTOR3 start{1.0, -0.5, 0.8};
    v.state.vrot = start;
    double previous = sim::length(start);
    for (int i = 0; i < 120; ++i) {
        sim.frame();
        const VECTOR3 w = v.state.vrot;
        ASSERT_TRUE(w.x * start.x >= 0.0 && w.y * start.y >= 0.0 && w.z * start.z >= 0.0)
            << "frame " << i;
        ASSERT_LE(sim::length(w), previous) << "frame " << i;
        previous = sim::length(w);
    }
    EXPECT_LT(previous, 0.01);
}

// With airfoils, rotational drag damps every rate with the vertical cross
// section, at the dynamic pressure of the airspeed plus 30 m/s, and never by
// more than stops the rate within the step.
TEST_F(FlightTest, RotationalDragOfAVesselWithAirfoilsTakesTheVerticalSectionAndStopsAtMost) {
    struct Case {
        const char* what;
        double rotDrag;
        bool stops;
    };
    const Case cases[] = {{"FlightTestBox's", 0.5, false}, {"prohibitive", 1e6, true}};
    for (const Case& c : cases) {
        sim::Vessel& v = create("FlightTestBox", c.what);
        v.iface->SetRotDrag({c.rotDrag, c.rotDrag, c.rotDrag});
        place(v, 3000.0, {0.0, 0.0, 200.0});
        const VECTOR3 turning = v.state.vrot;  // with the planet
        v.state.vrot = turning + VECTOR3{0.0, 0.2, 0.0};
        const double rho = sim::standardAtmosphere(3000.0).densityKgM3;
        const double q30 = 0.5 * rho * 230.0 * 230.0, inertia = 2.5 * v.totalMass();
        sim.frame();
        const double expected =
            c.stops ? 0.0 : 0.2 * (1.0 - q30 * 4.0 * c.rotDrag * frameS / inertia);
        // The yaw rate against the airflow also turns the airflow a little.
        EXPECT_NEAR((v.state.vrot - turning).y, expected, 2e-4) << c.what;
        sim.deleteVessel(&v);
    }
}

// ---- the ground ------------------------------------------------------------------

struct Weighted {
    const char* className;
    double massKg;
};
// The masses span a factor of 2500, so ground handling that suits only one weight fails in the
// tests that loop over them.
constexpr Weighted weights[] = {{"Feather", 10.0}, {"FlightTestBox", 1500.0}, {"Heavy", 25000.0}};

TEST_F(FlightTest, LandedVesselRestsExactlyStillOnItsPoints) {
    for (const Weighted& c : weights) {
        sim::Vessel& v = create(c.className, c.className);
        landed(v);
        sim.frame();
        const sim::VesselState first = v.state;
        sim.run(300);
        EXPECT_EQ(v.state.status, 1) << c.className;
        EXPECT_TRUE(v.iface->GroundContact()) << c.className;
        // It stands where it stood on the planet, and turns with it.
        const sim::VesselState& now = v.state;
        EXPECT_TRUE(now.surfLng == first.surfLng && now.surfLat == first.surfLat &&
                    now.surfAlt == first.surfAlt &&
                    std::memcmp(&now.surfRot, &first.surfRot, sizeof(MATRIX3)) == 0)
            << c.className;
        EXPECT_NEAR(v.longitude(), 17.5 * std::numbers::pi / 180.0, 1e-12) << c.className;
        EXPECT_NEAR(v.latitude(), -33.2 * std::numbers::pi / 180.0, 1e-12) << c.className;
        EXPECT_NEAR(v.altitudeM(), first.surfAlt, 1e-8) << c.className;
        EXPECT_GT(sim::length(now.rpos - first.rpos), 100.0) << c.className
                                                             << " stood still in "
                                                                "space, not on the planet";
        EXPECT_EQ(v.iface->GetAirspeed(), 0.0) << c.className;
        EXPECT_NEAR(v.iface->GetYaw(), 45.0 * std::numbers::pi / 180.0, 1e-12) << c.className;

        // The resting pose is where the springs carry the weight: let go in
        // free flight, the vessel stays where it is on the turning planet.
        // It leans a little into the sideways pull of the planet's turning
        // (0.17 % of its weight here), which the pose leaves to friction; and
        // as friction fades with the sliding speed, it creeps a little.
        const VECTOR3 rest = local(v), up = sim::unit(rest);
        v.state.status = 0;
        double sinking = 0.0, sliding = 0.0;
        for (int i = 0; i < 60; ++i) {
            sim.frame();
            const VECTOR3 moved = local(v) - rest;
            sinking = std::max(sinking, std::fabs(sim::dot(moved, up)));
            sliding = std::max(sliding, sim::length(moved - up * sim::dot(moved, up)));
        }
        EXPECT_LT(sinking, 1e-4) << c.className << " moved off its resting pose";
        EXPECT_LT(sliding, 2e-3) << c.className << " slid off its resting pose";
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, TheContactAnswerFollowsWhateverMovesThePointsToOrFromTheGround) {
    // Its points a metre below the centre of mass, which stands half a metre
    // up, touch; a millimetre higher they do not. Each change is asked about
    // after a first answer.
    sim::Vessel& v = create("Plain");
    const sim::TouchdownPoints points = v.touchdown;
    const auto raise = [&] { v.state.rpos = v.state.rpos + sim::unit(v.state.rpos) * 0.501; };
    struct Change {
        const char* what;
        bool raised, before;
        std::function<void()> change;
        bool after;
    };
    const Change changes[] = {
        {"the position written", false, true, raise, false},
        {"points set higher", false, true,
         [&] {
             v.setTouchdownPoints({{0.0, -0.1, 1.0}, {-1.0, -0.1, -1.0}, {1.0, -0.1, -1.0}});
         },
         false},
        {"turned upside down", false, true,
         [&] {
             v.state.setArot(v.state.arot() + VECTOR3{0.0, 0.0, 3.14159});
         },
         false},
        {"landed", true, false, [&] { v.state.status = 1; }, true},
    };
    for (const Change& c : changes) {
        v.placeInFlight(0.2, 0.3, 0.5, 0.0);
        v.setTouchdownPoints(points);
        if (c.raised) raise();
        ASSERT_EQ(v.iface->GroundContact(), c.before) << c.what;
        c.change();
        EXPECT_EQ(v.iface->GroundContact(), c.after) << c.what;
        v.state.status = 0;
    }
}

TEST_F(FlightTest, DroppedVesselSettlesOnItsPointsWithoutBouncing) {
    for (const Weighted& c : weights) {
        sim::Vessel& v = create(c.className, c.className);
        landed(v);
        const VECTOR3 rest = v.state.rpos;
        const double restAltitudeM = v.altitudeM();
        v.state.status = 0;
        v.state.rpos = rest + sim::unit(rest) * 0.3;
        v.state.rvel = inertial(v, {0.0, 0.0, 0.0});
        bool touched = false;
        int frames = 0;
        for (; frames < 600 && v.state.status == 0; ++frames) {
            sim.frame();
            const bool contact = v.iface->GroundContact();
            ASSERT_FALSE(touched && !contact) << c.className << " bounced off in frame " << frames;
            touched = touched || contact;
            ASSERT_LE(v.altitudeM(), restAltitudeM + 0.3) << c.className;
        }
        EXPECT_EQ(v.state.status, 1) << c.className << " did not come to rest in 10 s";
        EXPECT_NEAR(v.altitudeM(), restAltitudeM, 1e-6) << c.className;
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, RollingVesselStopsUnderFrictionAndBrakes) {
    // Friction at the points, 1.5 m below the centre of mass, shifts load to
    // the nose wheel (2 m ahead; mains 1 m behind): with nose friction mn and
    // main friction mm the total is W (mm + (mn - mm) / 3) / (1 - (mn - mm) / 2).
    const auto shifted = [](double mn, double mm) {
        return (mm + (mn - mm) / 3.0) / (1.0 - (mn - mm) / 2.0);
    };
    struct Case {
        const char* what;
        VECTOR3 velocity;
        bool brakes;
        double decelG;
    };
    const Case cases[] = {
        {"rolling", {0, 0, 10}, false, 0.1},
        {"braking", {0, 0, 10}, true, shifted(0.1, 0.5)},
        {"sliding sideways", {5, 0, 0}, false, 0.5},
    };
    for (const Case& c : cases) {
        sim::Vessel& v = create("FlightTestBox", c.what);
        v.iface->SetCW(0.0, 0.0, 0.0, 0.0);  // the ground alone
        sim.setFocus(&v);
        landed(v);
        const VECTOR3 rest = local(v);
        const double g = gravityAt(sim::length(rest));
        v.state.status = 0;
        v.state.rvel = inertial(v, sim::mul(v.attitude(), c.velocity));
        sim.holdKey(OAPI_KEY_COMMA, c.brakes);
        sim.holdKey(OAPI_KEY_PERIOD, c.brakes);
        // Below 10 m/s friction fades with sqrt(0.1 v): dv/dt = -a sqrt(0.1 v)
        // makes sqrt(v) fall linearly, and the vessel stops after
        // (2/3) v0^1.5 / (a sqrt(0.1)) metres.
        const double speed = sim::length(c.velocity), a = c.decelG * g;
        const double rootAfter = std::sqrt(speed) - a * std::sqrt(0.1) * 0.5 / 2.0;
        sim.run(30);
        EXPECT_NEAR(v.iface->GetAirspeed() / (rootAfter * rootAfter), 1.0, 0.03) << c.what;
        // Once stopped it passes the landing test's 5 s.
        sim.run(1800);
        EXPECT_EQ(v.state.status, 1) << c.what << " came to rest and landed";
        const double stoppingM = 2.0 / 3.0 * std::pow(speed, 1.5) / (a * std::sqrt(0.1));
        // Within 5 %: the loads the brakes shift between the wheels change
        // with the pitch the braking gives the vessel.
        EXPECT_NEAR(sim::length(local(v) - rest), stoppingM, 0.05 * stoppingM)
            << c.what << ": stopping distance";
        const sim::VesselState stopped = v.state;
        sim.run(60);
        EXPECT_TRUE(stopped.surfLng == v.state.surfLng && stopped.surfLat == v.state.surfLat)
            << c.what;
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, ThrottleReleasesALandedVesselOnceThrustBeatsFriction) {
    struct Case {
        double throttle;
        bool rolls;
    };
    for (const Case& c : {Case{0.05, false}, Case{1.0, true}}) {
        sim::Vessel& v = create("FlightTestBox", "T" + std::to_string(c.throttle));
        landed(v);
        sim.frame();
        const sim::VesselState rest = v.state;
        v.controls.setThrottle(c.throttle);
        sim.run(120);
        EXPECT_EQ(v.thrusters[0]->level, c.throttle);
        if (!c.rolls) {
            EXPECT_EQ(v.state.status, 1) << "1000 N of thrust against 1473 N of friction";
            EXPECT_TRUE(rest.surfLng == v.state.surfLng && rest.surfLat == v.state.surfLat);
        } else {
            EXPECT_EQ(v.state.status, 0);
            EXPECT_TRUE(v.iface->GroundContact());
            const double expected =
                (20000.0 - 0.1 * 1500.0 * gravityAt(sim::length(rest.rpos))) / 1500.0;
            EXPECT_NEAR(v.iface->GetAirspeed() / (2.0 * expected), 1.0, 0.02);
        }
        sim.deleteVessel(&v);
    }
}

TEST_F(FlightTest, TouchdownSpringsComeFromTheEmptyMassOrFromThePointsThemselves) {
    sim::Vessel& v = create("Plain");
    v.iface->SetSurfaceFrictionCoeff(0.2, 0.7);
    const VECTOR3 front{0, -1, 2}, left{-1.5, -1, -1}, right{1.5, -1, -1};
    // The three-point form: 20 N/m per kilogram of the empty mass at the call,
    // exactly 1e6 N/m at 1000 kg, damping a tenth, the vessel's friction.
    struct Case {
        double emptyMassKg, stiffness;
    };
    for (const Case& c : {Case{1000.0, 1e6}, Case{4750.0, 95000.0}, Case{10.01, 200.2}}) {
        v.iface->SetEmptyMass(c.emptyMassKg);
        v.iface->SetTouchdownPoints(front, left, right);
        for (const sim::TouchdownSpring& s : v.springs) {
            EXPECT_DOUBLE_EQ(s.stiffness, c.stiffness) << c.emptyMassKg << " kg";
            EXPECT_DOUBLE_EQ(s.damping, 0.1 * c.stiffness) << c.emptyMassKg << " kg";
            EXPECT_EQ(s.mu, 0.7);
            EXPECT_EQ(s.muLng, 0.2);
        }
    }
    // The vertex form: each point as given.
    const TOUCHDOWNVTX points[3] = {
        {front, 1e5, 2e4, 0.4, 0.05}, {left, 2e5, 3e4, 0.6, 0.15}, {right, 3e5, 4e4, 0.8, 0.25}};
    v.iface->SetTouchdownPoints(points, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.springs[i].stiffness, points[i].stiffness) << "point " << i;
        EXPECT_EQ(v.springs[i].damping, points[i].damping) << "point " << i;
        EXPECT_EQ(v.springs[i].mu, points[i].mu) << "point " << i;
        EXPECT_EQ(v.springs[i].muLng, points[i].mu_lng) << "point " << i;
    }
    EXPECT_EQ(v.touchdown.left.x, -1.5);
    // The friction coefficients rewrite every point's, springs untouched.
    v.iface->SetSurfaceFrictionCoeff(0.3, 0.9);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.springs[i].mu, 0.9);
        EXPECT_EQ(v.springs[i].muLng, 0.3);
        EXPECT_EQ(v.springs[i].stiffness, points[i].stiffness);
    }
    v.iface->SetTouchdownPoints(points, 2);
    ASSERT_EQ(sim.misuses().size(), 1u);
    EXPECT_EQ(sim.misuses()[0].kind, sim::MisuseKind::TooFewPoints) << sim.misuses()[0].text();
    EXPECT_EQ(sim.misuses()[0].details["points"].integer(), 2);
    EXPECT_EQ(v.springs[2].stiffness, points[2].stiffness) << "two points are not taken";
    sim.clearMisuses();
    // Points the ground could not load are not taken: a NaN (reported) or
    // an infinity anywhere, in either form.
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [what, member] : {std::pair{"stiffness", &TOUCHDOWNVTX::stiffness},
                                       {"damping", &TOUCHDOWNVTX::damping},
                                       {"mu", &TOUCHDOWNVTX::mu},
                                       {"mu_lng", &TOUCHDOWNVTX::mu_lng}}) {
        for (const double bad : {inf, std::nan("")}) {
            TOUCHDOWNVTX changed[3] = {points[0], points[1], points[2]};
            changed[1].*member = bad;
            changed[0].stiffness = 9e5;
            v.iface->SetTouchdownPoints(changed, 3);
            EXPECT_EQ(v.springs[0].stiffness, points[0].stiffness) << what << " " << bad;
        }
    }
    TOUCHDOWNVTX distant[3] = {points[0], points[1], points[2]};
    distant[2].pos.y = -inf;
    v.iface->SetTouchdownPoints(distant, 3);
    v.iface->SetTouchdownPoints(front, left, VECTOR3{1.5, -inf, -1});
    EXPECT_EQ(v.touchdown.right.y, -1.0) << "a point at infinity is not taken";
    EXPECT_EQ(sim.misuses().size(), 4u) << "each NaN is reported";
    sim.clearMisuses();
    // The largest finite values and the smallest are numbers like any other.
    TOUCHDOWNVTX extreme[3] = {points[0], points[1], points[2]};
    extreme[0].stiffness = std::numeric_limits<double>::max();
    extreme[1].mu = std::numeric_limits<double>::denorm_min();
    extreme[2].pos.y = -std::numeric_limits<double>::max();
    v.iface->SetTouchdownPoints(extreme, 3);
    EXPECT_EQ(v.springs[0].stiffness, extreme[0].stiffness);
    EXPECT_EQ(v.springs[1].mu, extreme[1].mu);
    EXPECT_EQ(v.touchdown.right.y, extreme[2].pos.y);
    EXPECT_TRUE(sim.misuses().empty());
}

TEST_F(FlightTest, ASpringPressedPastItsTravelOfAMetrePushesNoHarder) {
    // 25 t on three equally loaded points: 81.7 kN each. Springs of 1e5 N/m
    // carry it 0.817 m pressed in; springs of 5e4 N/m would carry it at
    // 1.63 m, past their metre of travel, and push 50 kN each at the most.
    struct Case {
        double stiffness;
        bool rests;
    };
    for (const Case& c : {Case{1e5, true}, Case{5e4, false}}) {
        sim::Vessel& v = create("Heavy", c.rests ? "Rests" : "Sinks");
        const TOUCHDOWNVTX points[3] = {{{0, -1, 2}, c.stiffness, 0.2 * c.stiffness, 0.5, 0.1},
                                        {{-1.5, -1, -1}, c.stiffness, 0.2 * c.stiffness, 0.5, 0.1},
                                        {{1.5, -1, -1}, c.stiffness, 0.2 * c.stiffness, 0.5, 0.1}};
        v.iface->SetTouchdownPoints(points, 3);
        landed(v);
        sim.run(180);
        const double pressedM = 25000.0 * gravityAt(sim::length(v.state.rpos)) / 3.0 / c.stiffness;
        if (c.rests)
            EXPECT_NEAR(v.altitudeM(), 1.0 - pressedM, 0.01);
        else
            EXPECT_LT(v.altitudeM(), -5.0) << "sinking on, 95 kN short of its weight";
        sim.deleteVessel(&v);
    }
}

// ---- controls ----------------------------------------------------------------------

// A surface's level moves towards its target by the step over the delay (1 s)
// in each state update, from the update after the call; all surfaces of the
// type share it.
TEST_F(FlightTest, ControlSurfaceLevelMovesToItsTargetAtItsRate) {
    sim::Vessel& v = create("FlightTestBox");
    place(v, 3000.0, {0, 0, 100});
    v.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATOR, -0.5);
    EXPECT_EQ(v.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATOR), 0.0) << "not before the update";
    for (int frame = 1; frame <= 40; ++frame) {
        sim.frame();
        const double expected = std::max(-0.5, -frame * frameS);
        ASSERT_NEAR(v.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATOR), expected, 1e-12)
            << "frame " << frame;
    }
    EXPECT_EQ(v.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM), 0.0) << "a type of its own";
    v.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATOR, 3.0);
    sim.run(60);
    EXPECT_NEAR(v.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATOR), 0.5, 1e-9) << "1 s later";
    sim.run(60);
    EXPECT_EQ(v.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATOR), 1.0) << "clamped to 1";
}

TEST_F(FlightTest, ControlsReachTheVesselOnceWhenMovedAndLeaveModuleSettingsAlone) {
    sim::Vessel& v = create("FlightTestBox");
    place(v, 3000.0, {0, 0, 100});
    v.state.afcMode = 7;  // the stick drives every surface, as AFCMODE 7 says
    // What reaches the vessel is the target its surfaces' level moves to.
    const auto level = [&v](AIRCTRL_TYPE type) { return v.controlLevels[type].target; };

    v.controls.setStick(0.5, 0.2, -0.3);
    v.controls.setElevatorTrim(0.4);
    v.controls.setThrottle(0.7);
    EXPECT_EQ(level(AIRCTRL_ELEVATOR), 0.0) << "not before the next frame";
    sim.frame();
    EXPECT_EQ(level(AIRCTRL_ELEVATOR), 0.5);
    EXPECT_EQ(level(AIRCTRL_ELEVATORTRIM), 0.4);
    EXPECT_EQ(v.thrusters[0]->level, 0.7);
    EXPECT_FALSE(v.controls.moved(sim::ControlInput::Elevator));
    EXPECT_EQ(v.controls.position(sim::ControlInput::Aileron), 0.2)
        << "held, though nothing takes it";

    // What the module sets stands until the user moves that control again.
    v.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, -0.1);
    v.iface->SetThrusterLevel(v.thrusters[0].get(), 0.2);
    sim.run(10);
    EXPECT_EQ(level(AIRCTRL_ELEVATORTRIM), -0.1);
    EXPECT_EQ(v.thrusters[0]->level, 0.2);
    v.controls.setThrottle(2.0);
    sim.frame();
    EXPECT_EQ(v.thrusters[0]->level, 1.0) << "clamped";

    // The AFC mode decides which surfaces the stick drives; trim is apart.
    v.state.afcMode = 0;
    v.controls.setStick(-1.0, 0.0, 0.0);
    v.controls.setElevatorTrim(0.3);
    sim.frame();
    EXPECT_EQ(level(AIRCTRL_ELEVATOR), 0.5);
    EXPECT_EQ(level(AIRCTRL_ELEVATORTRIM), 0.3);
}

TEST_F(FlightTest, ElevatorPitchesTheNoseTheWayItsLevelSays) {
    for (double elevator : {1.0, -1.0}) {
        sim::Vessel& v = create("FlightTestBox", "E" + std::to_string(elevator));
        place(v, 2000.0, {0, 0, 120});
        v.state.afcMode = 7;
        v.controls.setStick(elevator, 0.0, 0.0);
        sim.run(30);
        EXPECT_GT(v.iface->GetPitch() * elevator, 0.01) << "elevator " << elevator;
        sim.deleteVessel(&v);
    }
}

// ---- hold altitude ---------------------------------------------------------------

TEST_F(FlightTest, HoldAltitudeReturnsToTheAltitudeOfEngagementAndHoldsIt) {
    sim::Vessel& v = create("FlightTestBox");
    place(v, 1000.0);
    v.state.rvel = inertial(v, sim::unit(v.state.rpos) * 5.0);  // climbing when it is engaged
    EXPECT_TRUE(v.iface->ActivateNavmode(NAVMODE_HOLDALT));
    double highest = 0.0, fastestChange = 0.0;
    for (int i = 0; i < 3600; ++i) {
        const double before = v.thrusters[1]->level;
        sim.frame();
        highest = std::max(highest, v.altitudeM());
        fastestChange = std::max(fastestChange, std::fabs(v.thrusters[1]->level - before));
    }
    EXPECT_LE(fastestChange, frameS + 1e-12) << "the level moves by at most the step per step";
    EXPECT_NEAR(fastestChange, frameS, 1e-12) << "and does so while it catches the climb";
    EXPECT_NEAR(v.altitudeM(), 1000.0, 0.1);
    VECTOR3 horizon{};
    v.iface->GetHorizonAirspeedVector(horizon);
    EXPECT_NEAR(horizon.y, 0.0, 0.05) << "vertical speed";
    EXPECT_LT(highest, 1000.0 + 5.0 * 1.5) << "the climb is caught within a few metres";
    const double hoverLevel = v.thrusters[1]->level;
    EXPECT_NEAR(hoverLevel, v.totalMass() * gravityAt(radiusM() + 1000.0) / 20000.0, 0.01)
        << "the hover engine carries the weight";

    EXPECT_TRUE(v.iface->DeactivateNavmode(NAVMODE_HOLDALT));
    v.iface->SetThrusterLevel(v.thrusters[1].get(), 0.0);
    sim.run(120);
    EXPECT_EQ(v.thrusters[1]->level, 0.0)
        << "released: the host no longer throttles the hover group";
    EXPECT_LT(v.altitudeM(), 990.0);
}

// ---- determinism -----------------------------------------------------------------

TEST_F(FlightTest, TwoRunsOfTheSameInputsGiveIdenticalStates) {
    struct Final {
        sim::VesselState state;
        double fuelKg, airspeedMps;
    };
    // Each run a simulation of its own: from the same start, with the planet
    // standing as it did.
    const auto flight = [this]() {
        sim::Sim run{sim::SimOptions(dir.path(), {}, 60.0, false)};
        sim::Vessel& v = *run.createVessel("Run", "FlightTestBox").value();
        landed(v);
        v.state.afcMode = 7;
        v.controls.setThrottle(1.0);
        run.run(240);
        v.controls.setStick(0.6, 0.0, 0.0);
        run.run(240);
        v.controls.setThrottle(0.0);
        v.iface->ActivateNavmode(NAVMODE_HOLDALT);
        run.run(240);
        return Final{v.state, v.propellants[0]->mass, v.airspeedMps()};
    };
    const Final a = flight();
    const Final b = flight();
    EXPECT_EQ(std::memcmp(&a.state.rpos, &b.state.rpos, sizeof(VECTOR3)), 0);
    EXPECT_EQ(std::memcmp(&a.state.rvel, &b.state.rvel, sizeof(VECTOR3)), 0);
    EXPECT_EQ(std::memcmp(&a.state.rotation(), &b.state.rotation(), sizeof(MATRIX3)), 0);
    EXPECT_EQ(std::memcmp(&a.state.vrot, &b.state.vrot, sizeof(VECTOR3)), 0);
    EXPECT_EQ(a.fuelKg, b.fuelKg);
    EXPECT_GT(a.airspeedMps, 10.0) << "the run flew";
}

// ---- saving ------------------------------------------------------------------------

TEST_F(FlightTest, RealLinesKeepTheWritersPrecisionFromLineToLineAndBlockToBlock) {
    // The box writes MARK before the standard lines and after them. The
    // first block starts with the 2 decimals the camera's section leaves;
    // a landed box with fuel ends its standard lines with PRPLEVEL's 6, which
    // the next block starts with; an empty box in flight ends them with
    // AROT's 3.
    sim::Vessel& fuelled = create("FlightTestBox", "Fuelled");
    landed(fuelled);
    sim::Vessel& empty = create("FlightTestBox", "Empty");
    place(empty, 1000.0);
    empty.iface->SetPropellantMass(empty.propellants[0].get(), 0.0);
    sim::Vessel& last = create("FlightTestBox", "Last");
    place(last, 1000.0);
    last.iface->SetPropellantMass(last.propellants[0].get(), 0.0);
    const sim::Scenario saved = sim.saveScenario();
    const auto marks = [&](std::size_t ship) {
        std::vector<std::string> out;
        for (const std::string& line : saved.ships.at(ship).lines)
            if (line.starts_with("MARK")) out.push_back(line);
        return out;
    };
    EXPECT_THAT(marks(0), ::testing::ElementsAre("MARK 0.12", "MARK 0.123456"));
    EXPECT_THAT(marks(1), ::testing::ElementsAre("MARK 0.123456", "MARK 0.123"));
    EXPECT_THAT(marks(2), ::testing::ElementsAre("MARK 0.123", "MARK 0.123"));
    // Written alone, a block starts as the first does.
    EXPECT_EQ(sim.vesselBlock(empty).substr(0, 12), "  MARK 0.12\n");
}

// ---- the aircraft ------------------------------------------------------------------

class AircraftOnItsGear : public test::HostTest {};

// The aircraft's elevator and elevator trim drive one animation: each sets
// it to (level + 1) / 2 in every update that moves its own level, the trim,
// made later, last; nothing sums them. An animation set between updates (as
// in a post-step) stands until an update moves a level again.
TEST_F(AircraftOnItsGear, LinkedAnimationTakesTheLevelOfTheLastMadeMovingSurfaceWithoutSumming) {
    sim::Vessel& q9 = create("Q9", test::droptankerClass);
    q9.placeInFlight(0.3, 0.5, 3000.0, 0.0, {0.0, 0.0, 150.0});
    sim.frame();
    const double& animation = q9.animations.at(test::anim::elevator).state;
    const double untouched = animation;
    q9.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATOR, 0.5);
    EXPECT_EQ(animation, untouched) << "not before the update";
    sim.frame();
    EXPECT_NEAR(animation, (1.0 + frameS) / 2.0, 1e-12) << "the elevator's level";
    q9.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, -0.2);
    sim.frame();
    EXPECT_NEAR(q9.iface->GetControlSurfaceLevel(AIRCTRL_ELEVATOR), 2.0 * frameS, 1e-12);
    EXPECT_NEAR(animation, (1.0 - frameS) / 2.0, 1e-12) << "the trim's level, made later";
    sim.run(60);
    EXPECT_NEAR(animation, (1.0 + 0.5) / 2.0, 1e-12) << "the elevator's, once the trim stopped";
    q9.iface->SetAnimation(test::anim::elevator, 0.9);
    sim.run(60);
    EXPECT_EQ(animation, 0.9) << "no level moved since";
    q9.iface->SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, 0.0);
    sim.frame();
    EXPECT_NEAR(animation, (1.0 - 0.2 + frameS) / 2.0, 1e-12) << "the trim moves again";
}

// The aircraft's touchdown points carry springs made for its mass at each
// call: at any mass it can have it sits on its gear, or, collapsed, on the
// points of the collapsed gear, and stays there.
class AircraftAtEveryMass : public test::HostTest,
                            public ::testing::WithParamInterface<test::AircraftBuild> {};

INSTANTIATE_TEST_SUITE_P(Builds, AircraftAtEveryMass, test::eachBuild(), test::ParamName());

TEST_P(AircraftAtEveryMass, StaysOnItsWheelsOrItsCollapsedGear) {
    struct Case {
        const char* what;
        double tankLevel;
        bool crash;
        double lowestM, highestM;  // where the centre of mass rests, above the runway
    };
    const Case cases[] = {
        {"full tanks", 1.0, false, 1.5, 3.0},
        {"half full", 0.5, false, 1.5, 3.0},
        {"empty tanks, 4.75 t", 0.0, false, 1.5, 3.0},
        {"collapsed with full tanks", 1.0, true, 0.3, 1.3},
        {"collapsed with empty tanks, 10 kg", 0.0, true, 0.3, 1.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Vessel& q9 = create("Q9", GetParam().className);
        sim.loadBlock(q9, {"STATUS Landed Earth", "POS -80.6825000 28.5970000", "HEADING 330.00"});
        for (const auto& tank : q9.propellants)
            q9.iface->SetPropellantMass(tank.get(), c.tankLevel * tank->maxMass);
        if (c.crash) {
            // Dropped from 7 m above its wheels, gear down: it meets the
            // runway at over 10 m/s, a hard landing.
            q9.state.status = 0;
            q9.state.rpos = q9.state.rpos + sim::unit(q9.state.rpos) * 7.0;
        }
        sim.run(600);
        EXPECT_EQ(q9.definition().emptyMass, c.crash ? 10.01 : 4750.0);
        const double settledM = q9.altitudeM();
        sim.run(1200);
        EXPECT_TRUE(q9.iface->GroundContact());
        EXPECT_GT(q9.altitudeM(), c.lowestM);
        EXPECT_LT(q9.altitudeM(), c.highestM);
        EXPECT_NEAR(q9.altitudeM(), settledM, 0.01) << "from 10 s to 30 s";
        EXPECT_LT(q9.iface->GetAirspeed(), 0.01);
        sim.deleteVessel(&q9);
    }
}

TEST_F(AircraftOnItsGear, RestsOnItsGearAndAcceleratesOnFullThrottle) {
    sim::Vessel& q9 = create("Q9", test::droptankerClass);
    if (q9.airfoils.empty()) GTEST_SKIP() << "the aircraft does not define its airframe yet";
    sim.loadBlock(q9, {"STATUS Landed Earth", "POS -80.6825000 28.5970000", "HEADING 330.00",
                       "PRPLEVEL 0:1.000000 1:1.000000 2:1.000000"});
    sim.run(120);
    EXPECT_TRUE(q9.iface->GroundContact());
    EXPECT_LT(q9.iface->GetAirspeed(), 0.01) << "standing on its gear";
    const double altitudeM = q9.altitudeM();
    EXPECT_GT(altitudeM, 1.5);
    EXPECT_LT(altitudeM, 3.0);

    q9.controls.setThrottle(1.0);
    sim.run(120);
    EXPECT_TRUE(q9.iface->GroundContact());
    EXPECT_GT(q9.iface->GetAirspeed(), 2.0 * 10.0) << "2 s at full throttle";
    EXPECT_NEAR(q9.altitudeM(), altitudeM, 0.3) << "still on its gear";
}

}  // namespace
