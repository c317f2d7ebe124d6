// The frames of the host's world as the simulator's: its Euler angles, Earth
// tilted, precessing and turning as Config/Earth.cfg says, the air turning
// with it, and what the queries and status records make of a vessel in them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "frames.h"
#include "host_fixture.h"
#include "planet.h"
#include "vessel.h"

namespace {

constexpr double radPerDeg = std::numbers::pi / 180.0;

double largestDifference(const MATRIX3& a, const MATRIX3& b) {
    const double d[] = {a.m11 - b.m11, a.m12 - b.m12, a.m13 - b.m13, a.m21 - b.m21, a.m22 - b.m22,
                        a.m23 - b.m23, a.m31 - b.m31, a.m32 - b.m32, a.m33 - b.m33};
    double most = 0.0;
    for (double x : d)
        most = std::max(most, std::fabs(x));
    return most;
}

TEST(EulerAngles, AreTheSimulatorsAndReadBackFromTheirMatrix) {
    // The simulator's R = Rx'(a) Ry'(b) Rz'(g): m13 = -sin b, m23 = sin a cos b,
    // m33 = cos a cos b, m12 = cos b sin g, m11 = cos b cos g.
    const VECTOR3 cases[] = {
        {0.3, -0.2, 0.1}, {-2.5, 1.2, 3.0}, {3.1, -1.5, -0.4}, {0.0, 0.0, 0.0}};
    for (const VECTOR3& a : cases) {
        const MATRIX3 r = sim::rotationFromEuler(a);
        EXPECT_NEAR(r.m13, -std::sin(a.y), 1e-15);
        EXPECT_NEAR(r.m23, std::sin(a.x) * std::cos(a.y), 1e-15);
        EXPECT_NEAR(r.m33, std::cos(a.x) * std::cos(a.y), 1e-15);
        EXPECT_NEAR(r.m12, std::cos(a.y) * std::sin(a.z), 1e-15);
        EXPECT_NEAR(r.m11, std::cos(a.y) * std::cos(a.z), 1e-15);
        const VECTOR3 back = sim::eulerFromRotation(r);
        EXPECT_NEAR(back.x, a.x, 1e-12);
        EXPECT_NEAR(back.y, a.y, 1e-12);
        EXPECT_NEAR(back.z, a.z, 1e-12);
    }
    // Nose straight up or down: the angles read back differ, the attitude not.
    for (const VECTOR3& a :
         {VECTOR3{0.7, std::numbers::pi / 2, 0.4}, VECTOR3{-1.1, -std::numbers::pi / 2, 2.0}}) {
        const MATRIX3 r = sim::rotationFromEuler(a);
        EXPECT_LT(largestDifference(sim::rotationFromEuler(sim::eulerFromRotation(r)), r), 1e-9);
    }
}

bool sameBits(const MATRIX3& a, const MATRIX3& b) {
    return std::memcmp(&a, &b, sizeof(MATRIX3)) == 0;
}
bool sameBits(const VECTOR3& a, const VECTOR3& b) {
    return std::memcmp(&a, &b, sizeof(VECTOR3)) == 0;
}

TEST(WholeTurns, AreTakenOffBitForBitAsFmodTakesThem) {
    const double turn = 2.0 * std::numbers::pi;
    // Bit for bit: the same double, the sign of a zero and a NaN included.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::vector<double> angles = {0.0,
                                  -0.0,
                                  1e-300,
                                  turn,
                                  -turn,
                                  999999.9,
                                  1e6,
                                  3e7,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Whole turns as doubles and their neighbours, where a count one off
    // would show.
    for (double n : {1.0, 2.0, 3.0, 439.0, 65536.0, 159154.0}) {
        const double at = n * turn;
        angles.insert(angles.end(), {at, std::nextafter(at, 0.0), std::nextafter(at, 2e6),
                                     std::fma(n, turn, 0.0)});
    }
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> uniform(0.0, 1e6);
    for (int i = 0; i < 100000; ++i)
        angles.push_back(uniform(random));
    for (double a : angles)
        EXPECT_TRUE(same(sim::lessWholeTurns(a), std::fmod(a, turn)))
            << a << ": " << sim::lessWholeTurns(a) << " against " << std::fmod(a, turn);
}

TEST(VesselAttitude, IsItsRotationAndTheAnglesReadBackAsSet) {
    // A rotation the flight model makes, which its own Euler angles do not
    // rebuild to the last bit.
    const MATRIX3 turned = sim::product(sim::rotationFromEuler({0.3, -0.2, 0.1}),
                                        sim::rotationFromEuler({0.01, 0.02, -0.03}));
    const VECTOR3 angles = sim::eulerFromRotation(turned);
    ASSERT_FALSE(sameBits(sim::rotationFromEuler(angles), turned));

    sim::VesselState s;
    s.setArot({0.5, 0.5, 0.5});
    s.setRotation(turned);
    EXPECT_TRUE(sameBits(s.rotation(), turned));
    EXPECT_TRUE(sameBits(s.arot(), angles)) << "the angles follow the rotation set";
    s.setArot(s.arot());
    EXPECT_TRUE(sameBits(s.rotation(), turned)) << "its own angles set back keep the rotation";

    // Nose straight up: the angles given read back, not those of the matrix.
    const VECTOR3 upright{0.7, std::numbers::pi / 2, 0.4};
    s.setArot(upright);
    EXPECT_TRUE(sameBits(s.arot(), upright));
    EXPECT_TRUE(sameBits(s.rotation(), sim::rotationFromEuler(upright)));

    const sim::VesselState fresh;
    EXPECT_TRUE(sameBits(fresh.rotation(), sim::rotationFromEuler({0.0, 0.0, 0.0})));
    EXPECT_TRUE(sameBits(fresh.arot(), VECTOR3{0.0, 0.0, 0.0}));
}

class Earth : public ::testing::Test {
protected:
    static constexpr double j2000Mjd = 51544.5;
    static constexpr double siderealDayS = 86164.10132;
    static constexpr double obliquityRad = 0.4090928023;
    const sim::Planet earth = sim::Planet::read(test::hostRoot(), "Earth").value();
};

TEST_F(Earth, AFramesTurnKeptForTheNextIsTheTurnWorkedOutAnew) {
    sim::StepTurn turn;
    // Frames of one length, of another, and of the first again.
    const double steps[] = {1.0 / 60, 1.0 / 60, 1.0 / 60, 0.1, 0.1, 1.0 / 60};
    double t = 0.0;
    for (double dtS : steps) {
        const sim::PlanetFrame now = earth.frameAt(51982.5, t);
        const sim::PlanetFrame kept = turn.after(now, dtS);
        EXPECT_TRUE(sameBits(kept.rotation, now.after(dtS).rotation)) << t << " s, " << dtS;
        t += dtS;
    }
}

TEST_F(Earth, TurnsEastwardOnceASiderealDayAboutAnAxisTiltedByItsObliquity) {
    const sim::PlanetFrame now = earth.frameAt(51982.5, 1000.0);
    EXPECT_NEAR(std::acos(now.axis.y), obliquityRad, 1e-6) << "from the ecliptic's pole";
    EXPECT_NEAR(sim::length(sim::mul(now.rotation, {0.0, 1.0, 0.0}) - now.axis), 0.0, 1e-15);
    // Back where it was a sidereal day later, but for a day's precession.
    EXPECT_LT(
        largestDifference(earth.frameAt(51982.5, 1000.0 + siderealDayS).rotation, now.rotation),
        1e-6);
    // A point on the equator moves east, as fast as the turning says, and
    // where the rotation takes it.
    const VECTOR3 point = now.toGlobal(sim::positionFromSurface(0.5, 0.0, 6.4e6));
    const VECTOR3 east = now.toGlobal({-std::sin(0.5), 0.0, std::cos(0.5)});
    const VECTOR3 v = now.surfaceVelocity(point);
    EXPECT_NEAR(sim::dot(v, east), 2.0 * std::numbers::pi * 6.4e6 / siderealDayS, 1e-9);
    const auto pointAt = [&](double t) {
        return earth.frameAt(51982.5, t).toGlobal(sim::positionFromSurface(0.5, 0.0, 6.4e6));
    };
    // The axis's own precession moves the point too, by 5e-5 m/s: the spin
    // leaves it out.
    EXPECT_NEAR(sim::length(pointAt(1000.5) - pointAt(999.5) - v), 0.0, 1e-4);
    EXPECT_LT(largestDifference(now.after(1.0).rotation, earth.frameAt(51982.5, 1001.0).rotation),
              1e-10);
    // The date and the simulated time tell one moment together.
    EXPECT_LT(
        largestDifference(earth.frameAt(51982.5 + 1000.0 / 86400.0, 0.0).rotation, now.rotation),
        1e-9);
}

TEST_F(Earth, ItsAxisPrecessesWestwardOnceInThePrecessionPeriod) {
    // A quarter of the period after J2000 the node has moved 90 degrees on:
    // the axis leans towards x instead of z.
    const double quarter = -9413040.4 / 4.0;
    const VECTOR3 at2000 = earth.frameAt(j2000Mjd, 0.0).axis;
    const VECTOR3 later = earth.frameAt(j2000Mjd - quarter, 0.0).axis;
    EXPECT_NEAR(at2000.x, 0.0, 1e-12);
    EXPECT_NEAR(at2000.z, std::sin(obliquityRad), 1e-12);
    EXPECT_NEAR(later.x, std::sin(obliquityRad), 1e-9);
    EXPECT_NEAR(later.z, 0.0, 1e-9);
}

TEST(Planet, APrecessionReferenceTiltsTheAxisAsItsOwnTiltWould) {
    // Tilting the precession's reference by e at node l, the axis upright on
    // it, leans the axis as an obliquity of e at node l does.
    test::ScratchDir a, b;
    a.write("Config/Earth.cfg", "Size = 6e6\nMass = 6e24\nObliquity = 0.3\nLAN = 1.2\n");
    b.write("Config/Earth.cfg",
            "Size = 6e6\nMass = 6e24\nPrecessionObliquity = 0.3\nPrecessionLAN = 1.2\n");
    const VECTOR3 own = sim::Planet::read(a.path(), "Earth").value().frameAt(51544.5, 0.0).axis;
    const VECTOR3 ref = sim::Planet::read(b.path(), "Earth").value().frameAt(51544.5, 0.0).axis;
    EXPECT_NEAR(sim::length(own - ref), 0.0, 1e-12);
    EXPECT_GT(std::fabs(own.x), 0.1);
}

TEST(Planet, AReferenceBarelyTiltedTurnsThePlanetAsTheEclipticsPoleDoes) {
    // The whole frame, its turn about the axis included, over the
    // precession and the days: the ecliptic's pole as the reference and a
    // reference a hair off it give the same planet.
    const char* earth =
        "Size = 6e6\nMass = 6e24\nObliquity = 0.41\nLAN = 0.7\nSidRotPeriod = 86164.1\n"
        "SidRotOffset = 4.9\nPrecessionPeriod = -9413040.4\n";
    test::ScratchDir pole, hair;
    pole.write("Config/Earth.cfg", earth);
    hair.write("Config/Earth.cfg", std::string(earth) + "PrecessionObliquity = 1e-13\n");
    const sim::Planet a = sim::Planet::read(pole.path(), "Earth").value();
    const sim::Planet b = sim::Planet::read(hair.path(), "Earth").value();
    for (const auto& [mjd, t] : {std::pair{51544.5, 0.0}, {51982.5, 1234.5}, {40000.0, 5e6}}) {
        const sim::PlanetFrame fa = a.frameAt(mjd, t), fb = b.frameAt(mjd, t);
        EXPECT_LT(largestDifference(fa.rotation, fb.rotation), 1e-11) << mjd << " " << t;
        EXPECT_LT(sim::length(fa.spin - fb.spin), 1e-15) << mjd << " " << t;
    }
}

/// Plain vessels on the build's Earth.
class VesselFrames : public test::HostTest {
protected:
    VesselFrames() : HostTest(root()) {}
    static std::filesystem::path root() {
        static test::ScratchDir dir;
        test::addPlanet(dir.path());
        dir.write("Config/Probe.cfg", "ClassName = Probe\nMass = 1000\n");
        return dir.path();
    }
};

TEST_F(VesselFrames, TheSurfaceAnswersFollowTheStateHoweverItIsWritten) {
    // Answers asked after a frame, then after a change written straight into
    // the state, are those of a vessel given that state afresh.
    const auto answers = [](const sim::Vessel& v) {
        const VECTOR3 h = v.horizonAirspeed();
        return std::array<double, 7>{v.pitch(), v.bank(), v.heading(), v.angleOfAttack(),
                                     h.x,       h.y,      h.z};
    };
    struct Change {
        const char* what;
        std::function<void(sim::VesselState&)> change;
    };
    const Change changes[] = {
        {"velocity",
         [](sim::VesselState& s) {
             s.rvel = s.rvel + VECTOR3{5.0, 10.0, -3.0};
         }},
        {"position", [](sim::VesselState& s) { s.rpos = s.rpos * (1.0 + 1e-3); }},
        {"attitude",
         [](sim::VesselState& s) {
             s.setArot(s.arot() + VECTOR3{0.1, 0.0, 0.2});
         }},
        {"landed", [](sim::VesselState& s) { s.status = 1; }},
    };
    int made = 0;
    for (const Change& c : changes) {
        sim::Vessel& v = create("Flying" + std::to_string(made++), "Probe");
        v.placeInFlight(0.3, 0.6, 4000.0, 1.0, {2.0, -3.0, 150.0});
        v.state.vrot = {0.05, 0.1, -0.02};
        sim.frame();
        const std::array<double, 7> before = answers(v);
        c.change(v.state);
        sim::Vessel& fresh = create("Fresh" + std::to_string(made++), "Probe");
        fresh.state = v.state;
        const std::array<double, 7> after = answers(v);
        EXPECT_EQ(after, answers(fresh)) << c.what;
        EXPECT_NE(after, before) << c.what << " changed nothing the test looks at";
    }
}

TEST_F(VesselFrames, AScenarioBlockMeansWhatTheSimulatorMadeOfIt) {
    // These lines, read by the simulator at this date, put the vessel over
    // the sea near the equator, fast through the air and nose down
    // (measured in its first frame there: lng -73.8523, lat 5.4894, alt
    // 3200.1 m, 566.6 m/s, pitch -34.3, bank 148.6 degrees).
    sim::Scenario scenario;
    scenario.mjd = 51982.50048861618;
    scenario.ships = {{"Probe",
                       "Probe",
                       {"STATUS Orbiting Earth", "RPOS 901201.688 3057657.575 -5519884.127",
                        "RVEL -90.0601 121.6516 53.3267", "AROT -67.490 -33.968 -10.349"},
                       0}};
    ASSERT_TRUE(sim.loadScenario(scenario, "old.scn"));
    const sim::Vessel& v = *sim.find("Probe");
    EXPECT_NEAR(v.longitude() / radPerDeg, -73.8523, 2e-3);
    EXPECT_NEAR(v.latitude() / radPerDeg, 5.4894, 2e-3);
    EXPECT_NEAR(v.altitudeM(), 3200.1, 0.5);
    EXPECT_NEAR(v.airspeedMps(), 567.7, 0.5);
    EXPECT_NEAR(v.pitch() / radPerDeg, -34.3, 0.1);
    EXPECT_NEAR(v.bank() / radPerDeg, 148.6, 0.1);
}

TEST_F(VesselFrames, TheAirTurnsWithThePlanet) {
    sim::Vessel& v = create("Still", "Probe");
    v.placeInFlight(0.3, 0.6, 2000.0, 0.0);
    EXPECT_NEAR(v.airspeedMps(), 0.0, 1e-9) << "carried round with the planet: no wind";
    // At rest in the global frame the air blows past from the east.
    v.state.rvel = {0.0, 0.0, 0.0};
    const double radiusM = sim.planet().radiusM() + 2000.0;
    const double groundMps = 2.0 * std::numbers::pi * radiusM * std::cos(0.6) / 86164.10132;
    VECTOR3 horizon{};
    v.iface->GetHorizonAirspeedVector(horizon);
    EXPECT_NEAR(horizon.x, -groundMps, 1e-6);
    EXPECT_NEAR(horizon.y, 0.0, 1e-6);
    EXPECT_NEAR(horizon.z, 0.0, 1e-6);
    EXPECT_NEAR(v.iface->GetAirspeed(), groundMps, 1e-6);
}

TEST_F(VesselFrames, OverThePoleTheHorizonStillHasItsThreeDirections) {
    // East is undefined there; any horizontal direction serves, none is zero.
    const VECTOR3 axis = sim.planetFrame().axis;
    for (const VECTOR3& pole : {axis, axis * -1.0, VECTOR3{0.0, 0.0, 1.0}}) {
        for (const VECTOR3& spin : {axis, VECTOR3{0.0, 0.0, 1.0}}) {
            const sim::Horizon h = sim::horizonAt(pole, spin);
            EXPECT_NEAR(sim::length(h.east), 1.0, 1e-12);
            EXPECT_NEAR(sim::length(h.north), 1.0, 1e-12);
            EXPECT_NEAR(sim::dot(h.east, h.up), 0.0, 1e-12);
            EXPECT_NEAR(sim::dot(h.north, h.up), 0.0, 1e-12);
        }
    }
    sim::Vessel& v = create("Polar", "Probe");
    v.placeInFlight(0.0, std::numbers::pi / 2, 1000.0, 0.0);
    EXPECT_TRUE(std::isfinite(v.heading()));
}

TEST_F(VesselFrames, APositiveRateAboutXPitchesTheNoseUp) {
    // The simulator's sense of VROT: its frames are left-handed.
    sim::Vessel& v = create("Turning", "Probe");
    v.placeInFlight(0.3, 0.6, 400000.0, 1.0);
    v.state.vrot = v.state.vrot + VECTOR3{10.0 * radPerDeg, 0.0, 0.0};
    sim.run(60);
    EXPECT_NEAR(v.pitch() / radPerDeg, 10.0, 0.01);
    EXPECT_NEAR(v.bank(), 0.0, 1e-4);
}

TEST_F(VesselFrames, ALandedVesselsStatusHoldsItsHeightAndItsAttitudeOnThePlanet) {
    // As the simulator's: vrot.x is the height, arot the attitude against the
    // turning planet; a record of it lands a vessel just so.
    sim::Vessel& v = create("Parked", "Probe");
    sim.loadBlock(v, {"STATUS Landed Earth", "POS 10.0000000 20.0000000", "HEADING 30.00"});
    sim.run(600);
    VESSELSTATUS2 status{};
    status.version = 2;
    v.iface->GetStatusEx(&status);
    EXPECT_EQ(status.status, 1);
    EXPECT_NEAR(status.vrot.x, 0.996, 1e-3) << "1 m above its points, pressed in by its weight";
    const VECTOR3 up = sim::mul(sim::rotationFromEuler(status.arot), {0.0, 1.0, 0.0});
    const VECTOR3 local = sim::positionFromSurface(10.0 * radPerDeg, 20.0 * radPerDeg, 1.0);
    EXPECT_NEAR(sim::length(up - local), 0.0, 5e-3)
        << "upright on the planet where it stands, its points pressed in by its weight";
    EXPECT_GT(
        sim::length(sim::mul(sim::rotationFromEuler(v.state.arot()), {0.0, 1.0, 0.0}) - local), 0.1)
        << "which the global attitude is not";
    EXPECT_NEAR(status.surf_hdg / radPerDeg, 30.0, 1e-9);
    EXPECT_NEAR(sim::length(status.rpos - v.state.rpos), 0.0, 1e-9) << "the position is global";

    const sim::Vessel& copy = *sim.createVessel("Copy", "Probe", nullptr, &status).value();
    EXPECT_EQ(copy.state.status, 1);
    EXPECT_NEAR(sim::length(copy.state.rpos - v.state.rpos), 0.0, 1e-6);
    EXPECT_LT(largestDifference(copy.attitude(), v.attitude()), 1e-12);
}

}  // namespace
