// The cockpit instruments and the cockpit camera as the host sees them: the
// animation states and the camera offset the aircraft sets each step, from
// pinned queries.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "aircraft_fixture.h"

namespace {

// Instrument animations by creation index, as the host numbers them.
using namespace test::anim;

constexpr double feetPerMetre = 3.28083;
constexpr double altimeterDatumM = 2.44;  // the altimeter reads 0 ft here
constexpr double knot = 1.0 / 1.9438445;  // m/s
constexpr double pi = std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

class GaugesFixture : public test::HostTest {
protected:
    explicit GaugesFixture(const test::AircraftBuild& build) : q9(create("Q9", build.className)) {}

    double state(Anim a) const { return q9.animations[a].state; }
    void pinFeet(double feet) { q9.pins.altitude = altimeterDatumM + feet / feetPerMetre; }

    sim::Vessel& q9;
};

class Gauges : public test::EachBuild<GaugesFixture> {};

INSTANTIATE_TEST_SUITE_P(Builds, Gauges, test::eachBuild(), test::ParamName());

// ---- altimeter ----------------------------------------------------------------

struct AltimeterStep {
    double feet;
    double needle;
    std::array<double, 5> drums;  // units, tens, hundreds, thousands, ten thousands
};

struct AltimeterCase {
    const char* name;
    std::vector<AltimeterStep> steps;  // from the first step after the module loads
};

const AltimeterCase altimeterCases[] = {
    // Positions come from the previous step's flags: at first every drum the
    // altitude reaches shows the leading digit.
    {"Steady5000FeetFromTheFirstStep",
     {{5000.12, 50.0012, {0.5, 0.5, 0.5, 0.5, 0.0}},
      {5000.12, 49.0012, {0.0, 0.0, 0.0, 0.5, 0.0}}}},
    // In the crossing step units, tens, hundreds and thousands read positions
    // 2, 1, 0 and 0 of "1000.3"; one step later 3, 2, 1 and 0.
    {"ClimbingThrough1000Feet",
     {{999.7, 9.997, {0.9, 0.9, 0.9, 0.0, 0.0}},
      {999.7, 8.997, {0.9, 0.9, 0.9, 0.0, 0.0}},
      {1000.3, 8.003, {0.0, 0.0, 0.1, 0.1, 0.0}},
      {1000.3, 7.003, {0.0, 0.0, 0.0, 0.1, 0.0}}}},
    // The counter winds on by one hundred feet per step, up after the climb and
    // down to 0 at the datum (2.44 m), where the units drum reads "0.".
    {"NeedleFollowsAFastClimbAndFallsBackAtTheDatum",
     {{557.0, 5.57, {0.5, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 4.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 3.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 2.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 1.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 0.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {557.0, 0.57, {0.7, 0.5, 0.5, 0.0, 0.0}},
      {0.0, -5.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, -4.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, -3.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, -2.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, -1.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, 0.0, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {0.0, 0.0, {0.0, 0.0, 0.0, 0.0, 0.0}}}},
    // Below zero the units drum keeps its digit, the others go to 0, and the
    // counter falls to 0 and stays there.
    {"BelowZero",
     {{12345.6, 123.456, {0.1, 0.1, 0.1, 0.1, 0.1}},
      {12345.6, 122.456, {0.5, 0.4, 0.3, 0.2, 0.1}},
      {-50.0, -2.5, {0.5, 0.0, 0.0, 0.0, 0.0}},
      {-50.0, -1.5, {0.5, 0.0, 0.0, 0.0, 0.0}},
      {-50.0, -0.5, {0.5, 0.0, 0.0, 0.0, 0.0}},
      {-50.0, -0.5, {0.5, 0.0, 0.0, 0.0, 0.0}}}},
    // At 105 ft the hundreds drum counts; coming down, a drum whose position
    // falls on the point of the text ("50.", "9.7") reads 0.
    {"DescendingOntoThePointOfTheText",
     {{105.0, 1.05, {0.1, 0.1, 0.1, 0.0, 0.0}},
      {105.0, 0.05, {0.5, 0.0, 0.1, 0.0, 0.0}},
      {50.0, -0.5, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {50.0, 0.5, {0.0, 0.5, 0.0, 0.0, 0.0}},
      {9.7, 0.097, {0.0, 0.0, 0.0, 0.0, 0.0}},
      {9.7, 0.097, {0.9, 0.0, 0.0, 0.0, 0.0}}}},
    // From 1000000 ft up, infinity included, the drums are pegged at nines.
    {"PeggedAtNinesFromAMillionFeetToInfinity",
     {{2e6, 2e4, {0.9, 0.9, 0.9, 0.9, 0.9}},
      {1e300, 1e298, {0.9, 0.9, 0.9, 0.9, 0.9}},
      {inf, inf, {0.9, 0.9, 0.9, 0.9, 0.9}}}},
};

class Altimeter : public test::EachBuild<GaugesFixture, test::BuildCase<AltimeterCase>> {};

void expectClose(double actual, double expected, const std::string& what) {
    if (std::isinf(expected))
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST_P(Altimeter, NeedleAndDrumsFollowTheAltitude) {
    constexpr Anim drums[] = {altUnits, altTens, altHundreds, altThousands, altTenThousands};
    constexpr const char* drumNames[] = {"units", "tens", "hundreds", "thousands", "ten thousands"};
    int step = 0;
    for (const AltimeterStep& s : GetParam().row.steps) {
        ++step;
        pinFeet(s.feet);
        sim.frame();
        const std::string at =
            "step " + std::to_string(step) + " at " + std::to_string(s.feet) + " ft: ";
        expectClose(state(altNeedle), s.needle, at + "needle");
        for (int i = 0; i < 5; ++i)
            expectClose(state(drums[i]), s.drums[i], at + drumNames[i] + " drum");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Altimeter, test::eachBuild(altimeterCases), test::ParamName());

// ---- the other flight instruments and the throttle lever --------------------------

struct InstrumentCase {
    const char* name;
    std::optional<double> sim::Pins::*query;  // pinned to value; null: value is the main level
    double value;
    Anim anim;
    double expected;
};

const InstrumentCase instrumentCases[] = {
    {"AirspeedAtRestShowsState1", &sim::Pins::airspeed, 0.0, airspeed, 1.0},
    {"AirspeedAt300Knots", &sim::Pins::airspeed, 300.0 * knot, airspeed, 0.5},
    {"AirspeedAt600Knots", &sim::Pins::airspeed, 600.0 * knot, airspeed, 0.0},
    {"AirspeedAbove600KnotsStaysAtTheStop", &sim::Pins::airspeed, 700.0 * knot, airspeed, 0.0},
    {"CompassFromTheFocusHeading", &sim::Pins::heading, pi, compass, pi / 6.25 + 0.001},
    {"BankLevel", &sim::Pins::bank, 0.0, bank, 0.5},
    {"BankPlusPiLimitedToOne", &sim::Pins::bank, pi, bank, 1.0},
    {"BankMinusPiLimitedToZero", &sim::Pins::bank, -pi, bank, 0.0},
    {"PitchDown", &sim::Pins::pitch, -0.6, pitch, 0.4},
    {"PitchPlusPiLimitedToOne", &sim::Pins::pitch, pi, pitch, 1.0},
    {"PitchMinusPiLimitedToZero", &sim::Pins::pitch, -pi, pitch, 0.0},
    {"PitchAtTheTopOfTheScale", &sim::Pins::pitch, 2.9, pitch, 5.9 / 6.0},
    {"ThrottleLeverShowsTheMainLevel", nullptr, 0.7, throttle, 0.7},
};

// The angle-of-attack needle turns 6 per radian in the build with drop tanks
// and 1 in the build without.
const test::BuildCase<InstrumentCase> instrumentCasesByBuild[] = {
    {test::withDropTanks, {"AoaTimesSix", &sim::Pins::aoa, 0.1, aoaNeedle, 0.6}},
    {test::withDropTanks, {"AoaNotLimited", &sim::Pins::aoa, -0.5, aoaNeedle, -3.0}},
    {test::withoutDropTanks, {"AoaItself", &sim::Pins::aoa, 0.1, aoaNeedle, 0.1}},
    {test::withoutDropTanks, {"AoaNotLimited", &sim::Pins::aoa, -0.5, aoaNeedle, -0.5}},
};

class Instrument : public test::EachBuild<GaugesFixture, test::BuildCase<InstrumentCase>> {};

TEST_P(Instrument, ShowsItsQuery) {
    const InstrumentCase& c = GetParam().row;
    if (c.query)
        q9.pins.*c.query = c.value;
    else
        q9.group(THGROUP_MAIN)->thrusters.at(0)->level = c.value;
    sim.frame();
    EXPECT_NEAR(state(c.anim), c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, Instrument,
                         test::eachBuild(instrumentCases, instrumentCasesByBuild),
                         test::ParamName());

TEST_P(Gauges, CompassReadsTheFocusVesselsHeading) {
    sim::Vessel& other = create("Other", "TXV\\T-Q9-Kessling1");
    q9.pins.heading = 1.0;
    other.pins.heading = 2.0;
    sim.pins.focus = &other;
    sim.frame();
    EXPECT_NEAR(state(compass), 2.0 / 6.25 + 0.001, 1e-12) << "the other vessel's heading";
    sim.pins.focus = nullptr;
    sim.frame();
    EXPECT_NEAR(state(compass), 0.001, 1e-12) << "no focus: heading 0";
}

// ---- clock ----------------------------------------------------------------------------

TEST_P(Gauges, ClockFastestHandCompletesATurnAfter1191StepsAndMovesTheMiddleHand) {
    sim.run(1190);
    EXPECT_NEAR(state(clockSeconds), 1190 * 0.00084, 1e-9);
    EXPECT_EQ(state(clockMinutes), 0.0);
    sim.frame();
    EXPECT_EQ(state(clockSeconds), 0.0) << "the part beyond the turn is dropped";
    EXPECT_NEAR(state(clockMinutes), 0.016666666, 1e-12);
    EXPECT_EQ(state(clockHours), 0.0);
    sim.frame();
    EXPECT_NEAR(state(clockSeconds), 0.00084, 1e-12);
}

TEST_P(Gauges, ClockRunsWithTheTimeAcceleration) {
    sim.setTimeAcceleration(10.0);
    sim.run(100);
    EXPECT_NEAR(state(clockSeconds), 100 * 10 * 0.00084, 1e-9);
}

// ---- fuel gauges ------------------------------------------------------------------------

// The build with drop tanks reads their gauges from their tanks.
using DropTankGauges = Gauges;

INSTANTIATE_TEST_SUITE_P(WithDropTanks, DropTankGauges, ::testing::Values(test::withDropTanks),
                         test::ParamName());

TEST_P(DropTankGauges, FuelGaugesReadTheTanksAndRestAt0325OnceTheDropTanksAreGone) {
    ASSERT_EQ(q9.propellants.size(), 3u) << "internal tank and two drop tanks";
    sim.frame();
    EXPECT_NEAR(state(fuelInternal), 0.0, 1e-6) << "full";
    EXPECT_NEAR(state(fuelDropTank1), 0.0, 1e-6) << "full";
    EXPECT_NEAR(state(fuelDropTank2), 0.0, 1e-6) << "full";

    q9.propellants[0]->mass = 5000.0;
    q9.propellants[1]->mass = 700.0;
    q9.propellants[2]->mass = 0.0;
    sim.frame();
    EXPECT_NEAR(state(fuelInternal), 0.25, 1e-6);
    EXPECT_NEAR(state(fuelDropTank1), 1.0 / 6.0, 1e-6);
    EXPECT_NEAR(state(fuelDropTank2), 1.0 / 3.0, 1e-6) << "empty: a third of the scale";

    // Released tanks: their resources are deleted.
    for (int tank = 0; tank < 2; ++tank) {
        PROPELLANT_HANDLE dropTank = q9.propellants.at(1).get();
        q9.iface->DelPropellantResource(dropTank);
        ASSERT_EQ(dropTank, nullptr);
    }
    q9.propellants[0]->mass = 10000.0;
    sim.frame();
    EXPECT_EQ(state(fuelDropTank1), 0.325);
    EXPECT_EQ(state(fuelDropTank2), 0.325);
    EXPECT_NEAR(state(fuelInternal), 1.0 / 6.0, 1e-6) << "the internal gauge keeps working";
}

// The build without drop tanks has no drop-tank resources and asks the host
// nothing about them: their gauges rest at 0.325.
using NoDropTankGauges = Gauges;

INSTANTIATE_TEST_SUITE_P(WithoutDropTanks, NoDropTankGauges,
                         ::testing::Values(test::withoutDropTanks), test::ParamName());

TEST_P(NoDropTankGauges, DropTankGaugesRestAt0325FromTheFirstStepAndTheInternalOneWorks) {
    ASSERT_EQ(q9.propellants.size(), 1u) << "the internal tank alone";
    sim.calls.enabled = true;
    for (const double internalKg : {20000.0, 5000.0, 0.0}) {
        q9.propellants[0]->mass = internalKg;
        sim.frame();
        EXPECT_EQ(state(fuelDropTank1), 0.325) << "step " << sim.frameCount();
        EXPECT_EQ(state(fuelDropTank2), 0.325) << "step " << sim.frameCount();
        EXPECT_NEAR(state(fuelInternal), (20000.0 - internalKg) / 20000.0 / 3.0, 1e-6)
            << internalKg << " kg";
    }
    EXPECT_TRUE(sim.calls.named("GetPropellantCount").empty());
    EXPECT_TRUE(sim.calls.named("GetPropellantMass").empty());
}

// ---- cockpit camera -------------------------------------------------------------------

struct CameraCase {
    const char* name;
    double aoa;
    double airspeedMps;
    double offsetY;
};

const CameraCase cameraCases[] = {
    {"SinksWithTheAngleOfAttack", 0.2, 150.0, 4.0 - 0.24},
    {"SinkLimitedAtHalfARadian", 0.5, 150.0, 4.0 - 0.333},
    {"RisesAtANegativeAngle", -0.1, 150.0, 4.0 + 0.12},
    {"NeutralAtRest", 0.5, 0.99, 4.0},
    {"MovesFrom1MpsOn", 0.5, 1.0, 4.0 - 0.333},
};

class Camera : public test::EachBuild<GaugesFixture, test::BuildCase<CameraCase>> {};

TEST_P(Camera, OffsetFollowsTheAngleOfAttack) {
    const CameraCase& c = GetParam().row;
    q9.pins.aoa = c.aoa;
    q9.pins.airspeed = c.airspeedMps;
    sim.frame();
    EXPECT_EQ(q9.definition().cameraOffset.x, 0.0);
    EXPECT_NEAR(q9.definition().cameraOffset.y, c.offsetY, 1e-12);
    EXPECT_EQ(q9.definition().cameraOffset.z, -2.3);
}

INSTANTIATE_TEST_SUITE_P(Cases, Camera, test::eachBuild(cameraCases), test::ParamName());

}  // namespace
