// The landing gear through the host: gear and lever travel, struts and
// touchdown points, touchdown smoke, damage with its crash regime and repair,
// the gear and damage warnings, wheel rotation and nose-wheel steering.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"

namespace {

using test::AircraftTest;
using test::expectTouchdown;
namespace anim = test::anim;
namespace thruster = test::thruster;

// Both struts stand at this extension when a strut case begins, so a row of the strut table that
// ends at this value says the strut was not moved at all.
constexpr double initialStrut = 0.80874;
// Travel per step, where 0 is gear down and 1 is gear up. 80 steps reach 0.9936 and the 81st would
// reach 1.00602, which is limited to 1; that is where the 81 in the tests below comes from.
constexpr double gearRate = 0.01242;
constexpr double tolerance = 1e-9;

// Slots by which the tests look up a sound's start count, request count and playing state. They
// must match the slots the aircraft plays on.
constexpr int gearSlot = 2;
constexpr int damageWarningSlot = 11;
constexpr int gearWarningSlot = 12;

// The touchdown point sets, nose then left and right main wheel, for strut
// extensions and collapse offsets.
sim::TouchdownPoints extendedPoints(double nose, double main) {
    // A strut extended by 1 lowers its point by 0.555, so a fully extended nose strut gives y =
    // -2.179134 - 0.555 = -2.734134. Both main wheels share one extension.
    return {{0.0, -2.179134 - 0.555 * nose, 3.10011},
            {-1.285973, -1.950272 - 0.555 * main, -2.175774},
            {1.285973, -1.950272 - 0.555 * main, -2.175774}};
}
// The struts count here in the same way as with the gear down; only the base heights and the
// fore-and-aft positions differ.
sim::TouchdownPoints gearUpPoints(double nose, double main) {
    return {{0.0, -2.261324 - 0.555 * nose, 2.880787},
            {-1.285973, -1.929382 - 0.555 * main, -0.5808983},
            {1.285973, -1.929382 - 0.555 * main, -0.5808983}};
}
const sim::TouchdownPoints collapsedPoints{{0.0, -1.0094451, 3.129205},
                                           {-1.285973, -1.015611, -2.173487},
                                           {1.285973, -1.015611, -2.173487}};
// Offsets are zero or negative and are added to the height, so a more negative offset puts the
// point lower and raises the aircraft. An offset of -0.05 gives a nose height of -1.144451.
sim::TouchdownPoints repairPoints(double nose, double left, double right) {
    return {{0.0, nose - 1.094451, 3.10011},
            {-1.285973, left - 1.15611, -2.175774},
            {1.285973, right - 1.15611, -2.175774}};
}

/// A repair from collapse offsets of 0: the empty mass the key sets, the
/// step in which the repair completes, the limits of the offsets, and the
/// heights of the repair points of that step.
struct Repair {
    double keyEmptyMassKg;
    // Counts the repair steps after the step that handles the key, the completing step included.
    int steps;
    // Lowest offsets the repair reaches. Each step takes 0.05 off, and the limit holds a strut
    // that would pass it.
    double noseLimit, mainLimit;
    // Heights in the completing step, which the loop over the earlier steps does not cover.
    double noseY, mainY;
};
// With drop tanks, step 22 brings the offsets to -1.10, past the nose limit but not the main one;
// step 23 passes -1.138262 and completes, at -1.138262 - 1.15611 = -2.294372. Without drop tanks,
// step 20 reaches -1.0, past the main limit of -0.981637, and the repair completes although the
// nose is short of its own limit: -1.0 - 1.094451 = -2.094451.
const test::ByBuild<Repair> repairs{{4750.0, 23, -1.084683, -1.138262, -2.179134, -2.294372},
                                    {12000.0, 20, -1.893423, -0.981637, -2.094451, -2.137747}};

// The points of a hard landing with the gear down after one repair: the build
// without drop tanks lowers the collapsed set by the offsets the repair left.
const test::ByBuild<sim::TouchdownPoints> hardLandingAfterRepair{
    collapsedPoints,
    {{0.0, -2.0094451, 3.129205},
     {-1.285973, -1.997248, -2.173487},
     {1.285973, -1.997248, -2.173487}}};

/// The touchdown points a SetTouchdownPoints call of the log passed.
sim::TouchdownPoints pointsOf(const sim::CallRecord& call) {
    // The order of the arguments is front, left, right, the same order in which the point sets
    // above are written.
    return {call.args.at(0).vector(), call.args.at(1).vector(), call.args.at(2).vector()};
}

// Flight situations and checks that several gear tests share. The helpers change the pinned flight
// state and leave it changed, so a test that goes on after one of them starts from the speed,
// height and sink the helper set last.
class GearFixture : public AircraftTest {
protected:
    using AircraftTest::AircraftTest;

    /// Raises the gear in flight at 1000 m and waits until it is up.
    void raiseGear() {
        fly(150.0, 1000.0);
        // The key toggles the gear, so this helper needs the gear down at the start; with the gear
        // up the same key would lower it.
        queueKey(OAPI_KEY_G);
        // One step handles the key without moving the gear, then 81 steps carry it to the stop.
        step(1 + 81);
    }
    /// A landing at 10 m/s sink: the gear collapses and the aircraft stands on the ground.
    void crashLand() {
        // A sink of 10 m/s at 50 m is inside both limits of the damage check (below 100 m, at
        // least 9.5 m/s), so this one step arms the collapse.
        fly(80.0, 50.0, -10.0);
        step();
        // The aircraft must be on the ground in the very next step: another step in the air with a
        // gentler sink would clear the armed damage.
        roll(0.0);
        step();
    }
    // Takes the extensions from the animations, so it checks that the points agree with the struts
    // as shown, whatever their values. Tests that need particular extensions pass the numbers
    // themselves.
    sim::TouchdownPoints extendedAtStruts() const {
        return extendedPoints(animState(anim::noseStrut), animState(anim::mainStrut));
    }
    sim::TouchdownPoints gearUpAtStruts() const {
        return gearUpPoints(animState(anim::noseStrut), animState(anim::mainStrut));
    }
    // Reads the state left at the end of the step. It does not show whether other values were
    // written earlier in the same step; the tests on the call log do that.
    void expectCrashRegime() {
        EXPECT_EQ(q9.definition().cw, (std::array<double, 4>{777.0, 777.0, 3.0, 3.0}));
        EXPECT_EQ(q9.definition().emptyMass, 10.01);
        EXPECT_EQ(q9.frictionLng, 0.5);
        EXPECT_EQ(q9.frictionLat, 0.5);
        EXPECT_EQ(q9.thrusters.at(thruster::main)->max0, 0.0);
        EXPECT_EQ(thrusterLevel(thruster::main), 0.0);
    }
    // Reports requests made since the previous call and moves the caller's count forward. Call it
    // once per step, starting from the current count; a skipped step would have its request
    // credited to the next one.
    bool damageWarningRequestedThisStep(int& requestsSoFar) {
        const int now = soundSlot(damageWarningSlot).playRequests;
        const bool requested = now > requestsSoFar;
        requestsSoFar = now;
        return requested;
    }
};

class GearTest : public test::EachBuild<GearFixture> {};

INSTANTIATE_TEST_SUITE_P(Builds, GearTest, test::eachBuild(), test::ParamName());

// ---- gear and lever travel ----------------------------------------------------------------

TEST_P(GearTest, GearLeverAnimationFollowsTheLeversOwnPosition) {
    // The lever gets a position of its own while the gear is left alone, so a lever that merely
    // copied the gear would show 0 here instead of 0.51242.
    sim.loadBlock(q9, {"GEARLEVER 1 0.5"});
    step();
    EXPECT_DOUBLE_EQ(animState(anim::gearLever), 0.5 + gearRate);
    EXPECT_EQ(animState(anim::gear), 0.0) << "the gear has no command";
}

TEST_P(GearTest, GearKeyOnTheGroundWaitsForLiftOff) {
    roll(50.0);
    queueKey(OAPI_KEY_G);
    // The key step and five more: enough for a gear that wrongly moved to show 5 * 0.01242 =
    // 0.0621.
    step(1 + 5);
    EXPECT_EQ(animState(anim::gear), 0.0);
    EXPECT_EQ(animState(anim::gearLever), 0.0);
    // Counts the calls as well as checking the state, since setting the animation to 0 again would
    // leave the state unchanged.
    EXPECT_EQ(animationSetsThisFrame(anim::gear), 0) << "the gear moved on the ground";
    EXPECT_EQ(soundSlot(gearSlot).starts, 0) << "the gear key sounds only in the air";

    // The key is not pressed again. The request made on the ground is still held and starts the
    // travel in the first step in the air.
    fly(150.0, 1000.0);
    step();
    EXPECT_DOUBLE_EQ(animState(anim::gear), gearRate);
    EXPECT_DOUBLE_EQ(animState(anim::gearLever), gearRate);
}

TEST_P(GearTest, GearRetractsIn81StepsAndClearsItsCommand) {
    step(10);
    // The drag factor is written only while the gear travels. It therefore stays 0 here and jumps
    // to 1 - 0.01242 = 0.98758 in the first step of the retraction.
    EXPECT_EQ(gearDragFactor(), 0.0) << "a gear that does not move leaves its drag factor alone";

    queueKey(OAPI_KEY_G);
    step();
    EXPECT_EQ(soundSlot(gearSlot).starts, 1) << "the gear key sounds in the air";
    // Step 1 is the step after the key, in which the gear moves for the first time.
    for (int i = 1; i <= 81; ++i) {
        step();
        const double expected = std::min(i * gearRate, 1.0);
        // Stops the test at once, because a gear that halted early would otherwise fail in each of
        // the remaining steps.
        ASSERT_EQ(animationSetsThisFrame(anim::gear), 1) << "the gear stopped in step " << i;
        EXPECT_NEAR(animState(anim::gear), expected, tolerance) << "step " << i;
        EXPECT_NEAR(animState(anim::gearLever), expected, tolerance) << "step " << i;
        EXPECT_NEAR(gearDragFactor(), 1.0 - expected, tolerance) << "step " << i;
    }
    // Exact, unlike the comparisons in the loop: the last step must land on the stop itself and
    // not at 1.00602.
    EXPECT_EQ(animState(anim::gear), 1.0);
    EXPECT_EQ(animState(anim::gearLever), 1.0);
    EXPECT_EQ(gearDragFactor(), 0.0);

    step();
    EXPECT_EQ(animationSetsThisFrame(anim::gear), 0)
        << "the command did not end in the step that reached the stop";
    EXPECT_EQ(animationSetsThisFrame(anim::gearLever), 0);
}

// ---- struts and touchdown points ------------------------------------------------------

struct StrutPhase {
    // Chooses between rolling and flying at 1000 m; the remaining values are then pinned for the
    // whole phase.
    bool ground;
    double airspeedMps;
    double pitchRad;
    double pathAccel;  // m/s², or atRest
    int steps;
    double nose, main;  // strut extensions at the end
};

// The phases of a case run one after the other on the same aircraft, so each starts from the
// struts the one before left. This is how a case gets a low main strut: a pitch of -0.02 rad at 70
// m/s first sets it to 0.06.
struct StrutCase {
    const char* name;
    std::vector<StrutPhase> phases;
};

constexpr bool air = false, ground = true;

// Each case starts from the struts at their initial 0.80874.
const StrutCase strutCases[] = {
    {"lift-off at 100 m/s extends both struts fully in the fourth step",
     {{air, 100.0, 0.0, 0.0, 3, 0.97374, 0.97374}, {air, 100.0, 0.0, 0.0, 1, 1.0, 1.0}}},
    {"below 100 m/s in the air the struts stay",
     {{air, 99.9, 0.0, 0.0, 3, initialStrut, initialStrut}}},
    {"pitch up 0.02 rad at 70 m/s", {{ground, 70.0, 0.02, 0.0, 1, 0.54, 0.54}}},
    {"pitch down 0.02 rad at 70 m/s", {{ground, 70.0, -0.02, 0.0, 1, 0.0, 0.06}}},
    {"pitch up 0.1 rad at 70 m/s", {{ground, 70.0, 0.1, 0.0, 1, 0.85, 0.85}}},
    {"at 25 m/s the speed model rules, not the pitch", {{ground, 25.0, -0.02, 0.0, 1, 0.85, 0.85}}},
    {"rolling at 10 m/s without acceleration", {{ground, 10.0, 0.0, 0.0, 1, 0.4, 0.85}}},
    {"rolling at 10 m/s, accelerating", {{ground, 10.0, 0.0, 1.5, 1, initialStrut, 0.8}}},
    {"rolling at 10 m/s, accelerating at 1 m/s2", {{ground, 10.0, 0.0, 1.0, 1, initialStrut, 0.8}}},
    {"rolling at 10 m/s, accelerating gently",
     {{ground, 10.0, 0.0, 0.5, 1, initialStrut, initialStrut}}},
    {"taxiing at 3 m/s raises a low main strut to 0.62",
     {{ground, 70.0, -0.02, 0.0, 1, 0.0, 0.06},
      {ground, 3.0, 0.0, 0.5, 2, 0.0, 0.0902},
      {ground, 3.0, 0.0, 0.5, 40, 0.0, 0.62}}},
    {"taxiing drops a main strut above 0.62 at once",
     {{ground, 3.0, 0.0, 0.5, 1, initialStrut, 0.62}}},
    {"at 5.5 m/s the taxiing model", {{ground, 5.5, 0.0, 0.5, 1, initialStrut, 0.62}}},
    {"taxiing at a steady speed", {{ground, 3.0, 0.0, 0.0, 1, initialStrut, 0.62}}},
    {"taxiing, slowing at 1 m/s2, is no braking",
     {{ground, 3.0, 0.0, -1.0, 1, initialStrut, initialStrut}}},
    {"braking while taxiing",
     {{ground, 3.0, 0.0, -2.0, 1, 0.79564, 0.83384},
      {ground, 3.0, 0.0, -2.0, 1, 0.78254, 0.85},
      {ground, 3.0, 0.0, -2.0, 60, 0.1, 0.85}}},
    {"standing",
     {{ground, 0.5, 0.0, 0.0, 1, 0.84384, 0.79364}, {ground, 0.5, 0.0, 0.0, 20, 0.85, 0.62}}},
    {"standing lifts a low main strut to 0.62 at once",
     {{ground, 70.0, -0.02, 0.0, 1, 0.0, 0.06}, {ground, 1.0, 0.0, 0.0, 1, 0.0351, 0.62}}},
    {"a focus vessel at rest moves no strut by acceleration",
     {{ground, 3.0, 0.0, test::atRest, 3, initialStrut, initialStrut}}},
    {"at 100 m/s on the ground the pitch model rules", {{ground, 100.0, 0.02, 0.0, 1, 0.54, 0.54}}},
    {"a pitch value of 0.052 sets both struts",
     {{ground, 70.0, -0.0125333333333, 0.0, 1, 0.052, 0.052}}},
    {"a pitch value of 0.04 leaves the main strut mirrored to 0",
     {{ground, 70.0, -0.0133333333333, 0.0, 1, 0.04, 0.0}}},
};

class StrutTest : public test::EachBuild<GearFixture, test::BuildCase<StrutCase>> {};

// Some of the table's numbers, traced. In the air at 100 m/s a strut gains 0.055 a step: 0.80874 +
// 3 * 0.055 = 0.97374, and the fourth step is limited to 1. On the pitch model the rows fit 15 *
// pitch + 0.24: 0.02 rad gives 0.54, and -0.02 rad gives -0.06, which leaves the nose at 0 and the
// main strut mirrored to 0.06. While braking the nose loses 0.0131 a step and the main strut gains
// 0.0251 up to 0.85.
TEST_P(StrutTest, StrutsFollowSpeedPitchAndAccelerationAndCarryTheTouchdownPoints) {
    int phase = 0;
    for (const StrutPhase& p : GetParam().row.phases) {
        SCOPED_TRACE("phase " + std::to_string(++phase));
        if (p.ground)
            roll(p.airspeedMps);
        else
            fly(p.airspeedMps, 1000.0);
        q9.pins.pitch = p.pitchRad;
        setPathAccel(p.pathAccel);
        step(p.steps);
        EXPECT_NEAR(animState(anim::noseStrut), p.nose, tolerance);
        EXPECT_NEAR(animState(anim::mainStrut), p.main, tolerance);
        expectTouchdown(q9.touchdown, extendedPoints(p.nose, p.main));
        // The count fixes the two places in a step that set the points; the check above sees only
        // the last of them.
        EXPECT_EQ(callsThisFrame("SetTouchdownPoints").size(), 2u)
            << "the extended set, after the struts and after the damage check";
        // Each strut's animation is set only to its limited extension.
        for (const sim::CallRecord* r : callsThisFrame("SetAnimation")) {
            // The first argument of the call is the animation's index and the second its new
            // state. Other animations set in the same step are passed over.
            const UINT a = static_cast<UINT>(r->args.at(0).integer());
            if (a == anim::noseStrut || a == anim::mainStrut) {
                EXPECT_NEAR(r->args.at(1).real(), a == anim::noseStrut ? p.nose : p.main, tolerance)
                    << "animation " << a;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Struts, StrutTest, test::eachBuild(strutCases), test::ParamName());

TEST_P(GearTest, StrutsExtendInTheAirOnlyWithTheGearDown) {
    raiseGear();
    // Puts the struts short of full extension. At 150 m/s in the air with the gear down one step
    // would add 0.055 to each, so 0.5 afterwards shows that the raised gear kept them still.
    sim.loadBlock(q9, {"vspd3 0.5", "vspd6 0.5"});
    step();
    EXPECT_EQ(animState(anim::noseStrut), 0.5);
    EXPECT_EQ(animState(anim::mainStrut), 0.5);
}

TEST_P(GearTest, WithoutAFocusVesselNoStrutMovesByAcceleration) {
    roll(3.0);
    setPathAccel(-2.0);
    // A null pointer pins the answer "no focus vessel", whereas reset() below removes the pin. The
    // two are not interchangeable.
    sim.pins.focus = nullptr;
    step(3);
    EXPECT_EQ(animState(anim::noseStrut), initialStrut);
    EXPECT_EQ(animState(anim::mainStrut), initialStrut);
    // The same braking with the aircraft in focus, as in the table above.
    sim.pins.focus.reset();
    // The braking set earlier is still in force: 0.80874 - 2 * 0.0131 = 0.78254.
    step(2);
    EXPECT_NEAR(animState(anim::noseStrut), 0.78254, tolerance);
}

TEST_P(GearTest, RetractingGearKeepsItsPointsUntilPastOneTenthThenTakesTheGearUpSet) {
    step(4);  // struts fully extended
    queueKey(OAPI_KEY_G);
    step();
    // Section order: the gear-up points follow the position of the step before.
    step();
    // Steps 2 to 9 of the travel end at positions from 0.02484 to 0.11178. Even step 9 sets no
    // points, because it still works from the 0.09936 of step 8.
    for (int i = 2; i <= 9; ++i) {
        step();
        EXPECT_TRUE(callsThisFrame("SetTouchdownPoints").empty())
            << "points set at gear position " << animState(anim::gear);
    }
    step();
    // One call, not two: past one tenth only the gear-up set is written, and the extended set is
    // left out.
    EXPECT_EQ(callsThisFrame("SetTouchdownPoints").size(), 1u);
    expectTouchdown(q9.touchdown, gearUpPoints(1.0, 1.0));
}

// ---- touchdown smoke ----------------------------------------------------------------------------

// From a counter of 3 it reaches 9 exactly: the smoke neither starts nor ends
// at 9, and ends in the step that passes 10.
TEST_P(GearTest, TouchdownSmokeAtACounterOfNineExactly) {
    roll(60.0);
    // The counter grows by 1.5 a step on the ground: 4.5, 6, 7.5, 9 and 10.5 in the five steps.
    sim.loadBlock(q9, {"HIT 3"});
    const double levels[] = {1, 1, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        step();
        std::vector<double> set;
        for (const sim::CallRecord* r : callsThisFrame("SetThrusterLevel"))
            if (r->args.at(0) == test::handle("thruster", thruster::smokeLeft))
                set.push_back(r->args.at(1).real());
        // The comparison with a one-element list also demands exactly one write per step, so
        // setting the smoke on and off within a step would fail even if the last level were right.
        EXPECT_EQ(set, std::vector<double>{levels[i]}) << "step " << i + 1;
    }
}

TEST_P(GearTest, TouchdownSmokeRunsFromTheSecondToTheFifthStepOnTheGround) {
    // Steps in the air bring the counter to 1, the start the expected levels rely on.
    step(2);
    roll(60.0);
    // From 1 the counter goes 2.5, 4, 5.5, 7, 8.5, 10. At 2.5 there is no smoke yet, from 4 on
    // there is, and at 10, past 9, it ends.
    const double expected[] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        step();
        EXPECT_EQ(thrusterLevel(thruster::smokeLeft), expected[i]) << "step " << i + 1;
        EXPECT_EQ(thrusterLevel(thruster::smokeRight), expected[i]) << "step " << i + 1;
    }
}

// The build without drop tanks ends a smoke run in every step, so in the first
// step in the air after a run it sets both smoke levels to 0 once more.
const test::ByBuild<std::size_t> smokeWritesInTheFirstStepInTheAir{0, 2};

TEST_P(GearTest, TouchdownSmokeIsSetOffOnceMoreInTheFirstStepInTheAirOnlyWithoutDropTanks) {
    roll(60.0);
    // Long enough for the smoke run to end on the ground, so that the writes counted below belong
    // to the first steps in the air and not to a run still going.
    step(8);
    fly(150.0, 1000.0);
    const sim::Value smoke[] = {sim::HandleRef{"thruster", thruster::smokeLeft},
                                sim::HandleRef{"thruster", thruster::smokeRight}};
    // Counts the writes to both smoke thrusters together, hence 2 for one write each, and checks
    // on the way that each of them switches the smoke off.
    const auto smokeWrites = [&] {
        std::size_t n = 0;
        for (const sim::CallRecord* r : callsThisFrame("SetThrusterLevel"))
            if (r->args.at(0) == smoke[0] || r->args.at(0) == smoke[1]) {
                EXPECT_EQ(r->args.at(1).real(), 0.0);
                ++n;
            }
        return n;
    };
    step();
    EXPECT_EQ(smokeWrites(), smokeWritesInTheFirstStepInTheAir[build]);
    step();
    EXPECT_EQ(smokeWrites(), 0u) << "in the air the counter stands at 1";
}

// ---- damage
// ---------------------------------------------------------------------------------------

struct SinkCase {
    double altitudeM;
    double verticalSpeedMps;
    bool damaged;
};

// The height limit is exclusive and the sink limit inclusive: 99.9 m at -9.5 m/s collapses, while
// 100 m at -12 m/s and 50 m at -9.49 m/s do not.
TEST_P(GearTest, GearDownSinkingAt9Point5Below100MetresArmsTheCollapse) {
    const SinkCase cases[] = {
        {99.9, -9.5, true}, {50.0, -20.0, true}, {100.0, -12.0, false}, {50.0, -9.49, false}};
    for (const SinkCase& c : cases) {
        SCOPED_TRACE("altitude " + std::to_string(c.altitudeM) + " m, vertical speed " +
                     std::to_string(c.verticalSpeedMps) + " m/s");
        fly(150.0, 1000.0);
        // The struts need four steps from their initial extension to reach 1, which the expected
        // points for the undamaged cases assume.
        step(5);  // struts out, any armed damage cleared
        fly(80.0, c.altitudeM, c.verticalSpeedMps);
        step();
        expectTouchdown(q9.touchdown, c.damaged ? collapsedPoints : extendedPoints(1.0, 1.0));
    }
}

// Below its limits the build without drop tanks writes the normal regime in
// every step, damaged or not, and the crash regime then over it.
const test::ByBuild<std::vector<double>> emptyMassWritesOnTheGround{{10.01}, {4750.0, 10.01}};

TEST_P(GearTest, CollapsedAircraftOnTheGroundIsHeldInTheCrashRegimeEveryStep) {
    crashLand();
    // Taken after the crash landing, so that requests made during it do not count for the first
    // step of the loop.
    int warnings = soundSlot(damageWarningSlot).playRequests;
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE("step " + std::to_string(i) + " on the ground");
        step();
        expectCrashRegime();
        std::vector<double> masses;
        for (const sim::CallRecord* r : callsThisFrame("SetEmptyMass"))
            masses.push_back(r->args.at(0).real());
        // Compares the whole sequence of writes, so the crash value must also be the last one; in
        // the other order the aircraft would end the step with its normal mass.
        EXPECT_EQ(masses, emptyMassWritesOnTheGround[build]);
        EXPECT_EQ(thrusterLevel(thruster::smokeLeft), 1.0);
        EXPECT_EQ(thrusterLevel(thruster::smokeRight), 1.0);
        expectTouchdown(q9.touchdown, collapsedPoints);
        EXPECT_TRUE(damageWarningRequestedThisStep(warnings));
        EXPECT_FALSE(soundSlot(damageWarningSlot).loop)
            << "the damage warning plays once per request";
    }
}

TEST_P(GearTest, CrashRegimeWritesItsValuesInOrder) {
    crashLand();
    step();
    std::vector<test::Call> writes;
    // The log holds calls from earlier steps and possibly other vessels. Only this aircraft's
    // calls in the current step may enter the sequence.
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.frame != sim.frameCount() || r.vessel != q9.name) continue;
        if (r.call == "SetThrusterLevel" || r.call == "SetThrusterMax0" || r.call == "SetCW" ||
            r.call == "SetEmptyMass" || r.call == "SetSurfaceFrictionCoeff")
            writes.push_back(test::callOf(r));
    }
    const sim::Value main = test::handle("thruster", thruster::main);
    const std::vector<test::Call> crash = {
        test::call("SetThrusterLevel", nullptr, main, 0.0),
        test::call("SetThrusterMax0", nullptr, main, 0.0),
        test::call("SetCW", nullptr, 777.0, 777.0, 3.0, 3.0),
        test::call("SetEmptyMass", nullptr, 10.01),
        test::call("SetSurfaceFrictionCoeff", nullptr, 0.5, 0.5),
        test::call("SetThrusterLevel", nullptr, test::handle("thruster", thruster::smokeLeft), 1.0),
        test::call("SetThrusterLevel", nullptr, test::handle("thruster", thruster::smokeRight),
                   1.0)};
    // Looks for the crash writes as one unbroken run among the calls kept above. Writes before or
    // after it are allowed, which the build without drop tanks needs because it writes the normal
    // regime first.
    EXPECT_NE(std::search(writes.begin(), writes.end(), crash.begin(), crash.end()), writes.end())
        << "the step wrote:" << test::lines(writes);
}

TEST_P(GearTest, DamageArmedInTheAirIsClearedInTheAirAndTheTouchdownIsNormal) {
    step(4);
    // Inside both limits of the damage check, but still off the ground.
    fly(80.0, 90.0, -10.0);
    step();
    expectTouchdown(q9.touchdown, collapsedPoints);

    // The warnings come before the damage check: this step still warns of the armed damage.
    fly(80.0, 20.0, -5.0);
    // The sink of 5 m/s is below the limit, so the check clears the damage and restores the
    // extended points within this step.
    step();
    expectTouchdown(q9.touchdown, extendedPoints(1.0, 1.0));
    EXPECT_TRUE(soundSlot(damageWarningSlot).playing);

    roll(60.0);
    step(3);
    EXPECT_FALSE(soundSlot(damageWarningSlot).playing) << "the damage warning is stopped";
    EXPECT_EQ(q9.definition().cw, (std::array<double, 4>{0.3, 0.3, 0.67, 0.92}))
        << "not the crash regime";
    // On the ground the struts no longer stand at 1, so the points are compared with the
    // extensions now shown.
    expectTouchdown(q9.touchdown, extendedAtStruts());
}

TEST_P(GearTest, GearUpBelowFiveMetresCollapsesTheGearEvenInTheAir) {
    raiseGear();
    const int warnings = soundSlot(damageWarningSlot).playRequests;
    // Exactly 5 m is still outside the limit, which is exclusive; 4.9 m below is inside.
    fly(80.0, 5.0);
    step();
    expectTouchdown(q9.touchdown, gearUpAtStruts());
    EXPECT_EQ(soundSlot(damageWarningSlot).playRequests, warnings);

    fly(80.0, 4.9);
    step();
    expectTouchdown(q9.touchdown, collapsedPoints);
    step();
    // Counted from before both approaches, so it also shows that neither the step at 5 m nor the
    // collapsing step itself asked for the warning.
    EXPECT_EQ(soundSlot(damageWarningSlot).playRequests, warnings + 1)
        << "the damage warning follows in the next step";
}

// ---- repair
// ---------------------------------------------------------------------------------------

TEST_P(GearTest, RepairRaisesTheAircraftStepByStepAndTheNormalRegimeReturnsInTheNextStep) {
    const Repair& r = repairs[build];
    crashLand();
    queueKey(OAPI_KEY_2);
    // This step only handles the key. Its values stand at the end of the step, after the crash
    // regime has been written, and the crash regime replaces them again in the next one.
    step();
    EXPECT_EQ(q9.definition().emptyMass, r.keyEmptyMassKg) << "the key's mass, until the next step";
    EXPECT_EQ(q9.thrusters.at(thruster::main)->max0, 440000.0) << "the key's thrust";
    EXPECT_EQ(q9.definition().cw, (std::array<double, 4>{0.3, 0.3, 0.6, 0.9})) << "the key's drag";
    EXPECT_EQ(q9.frictionLng, 0.1) << "the key's friction";
    EXPECT_EQ(q9.frictionLat, 0.5);
    // Covers each repair step but the last, which sets two point sets and is checked separately.
    for (int i = 1; i < r.steps; ++i) {
        SCOPED_TRACE("repair step " + std::to_string(i));
        step();
        const double offset = -0.05 * i;
        // The nose and main limits take hold at different times. With drop tanks in step 22 the
        // offset is -1.10: the nose is held at -1.084683 while the main wheels still use -1.10.
        const double main = std::max(offset, r.mainLimit);
        expectTouchdown(q9.touchdown, repairPoints(std::max(offset, r.noseLimit), main, main));
        EXPECT_EQ(q9.definition().cw[0], 777.0) << "the crash regime holds while the repair runs";
    }
    step();
    const std::vector<const sim::CallRecord*> points = callsThisFrame("SetTouchdownPoints");
    ASSERT_EQ(points.size(), 2u) << "the repair points, then the extended ones";
    // The final state holds only the extended points, so the repair points of this step have to be
    // taken from the call log.
    const sim::TouchdownPoints lastRepair = pointsOf(*points[0]);
    EXPECT_NEAR(lastRepair.front.y, r.noseY, tolerance) << "nose repair point";
    EXPECT_NEAR(lastRepair.left.y, r.mainY, tolerance) << "left main repair point";
    EXPECT_NEAR(lastRepair.right.y, r.mainY, tolerance) << "right main repair point";
    expectTouchdown(q9.touchdown, extendedAtStruts());
    EXPECT_FALSE(soundSlot(damageWarningSlot).playing) << "the repair ended in step " << r.steps;
    EXPECT_EQ(q9.definition().cw[0], 777.0) << "the normal regime returns only in the next step";

    step();
    EXPECT_EQ(q9.definition().cw, (std::array<double, 4>{0.3, 0.3, 0.67, 0.92}));
    // Both builds return to the same mass here, although the key sets 12000 in the build without
    // drop tanks.
    EXPECT_EQ(q9.definition().emptyMass, 4750.0);
    EXPECT_EQ(q9.thrusters.at(thruster::main)->max0, 440000.0);
    // The request ended with the repair: the steps after it set no repair points.
    for (const sim::CallRecord* call : callsThisFrame("SetTouchdownPoints"))
        expectTouchdown(pointsOf(*call), extendedAtStruts());
    // The touchdown counter restarts from 0: the crash regime's smoke goes
    // on until 1.5 steps past 9, the seventh step after the repair.
    for (int i = 2; i <= 6; ++i) {
        // The counter passes 3, 4.5, 6, 7.5 and reaches 9 in step 6, where the smoke is still on;
        // step 7 makes it 10.5.
        step();
        EXPECT_EQ(thrusterLevel(thruster::smokeLeft), 1.0) << "step " << i << " after the repair";
    }
    step();
    EXPECT_EQ(thrusterLevel(thruster::smokeLeft), 0.0) << "step 7 after the repair";

    // The offsets stay at their limits, so a second repair completes at once.
    crashLand();
    queueKey(OAPI_KEY_2);
    // The first of the two steps handles the key, the second is the whole repair.
    step();
    step();
    expectTouchdown(q9.touchdown, extendedAtStruts());
    EXPECT_FALSE(soundSlot(damageWarningSlot).playing);
    step();
    EXPECT_EQ(q9.definition().cw[0], 0.3);
}

TEST_P(GearTest, RepairWaitsWhileTheAircraftIsOffTheGround) {
    crashLand();
    queueKey(OAPI_KEY_2);
    step();
    fly(80.0, 50.0);
    // A repair that ran on in the air would take the offsets to -0.15 here, and the step on the
    // ground would then set -0.20 instead of -0.05.
    step(3);
    roll(0.0);
    step();
    bool repairSet = false;
    for (const sim::CallRecord* call : callsThisFrame("SetTouchdownPoints")) {
        const sim::TouchdownPoints points = pointsOf(*call);
        // The nose height, -1.144451 for the first repair step, picks the repair set out from the
        // other sets of the step; the full comparison follows only for that one.
        if (std::abs(points.front.y - repairPoints(-0.05, -0.05, -0.05).front.y) < tolerance) {
            expectTouchdown(points, repairPoints(-0.05, -0.05, -0.05));
            repairSet = true;
        }
    }
    EXPECT_TRUE(repairSet) << "the first step of the repair comes on the ground";
}

TEST_P(GearTest, AfterARepairOnlyTheHardLandingWithoutDropTanksLowersTheCollapsedPoints) {
    crashLand();
    queueKey(OAPI_KEY_2);
    // The key step and then the complete repair, so that the offsets it leaves are the ones the
    // hard landing may use.
    step(1 + repairs[build].steps);

    fly(150.0, 1000.0);
    step(5);
    fly(80.0, 50.0, -10.0);
    step();
    // Without drop tanks the nose goes from -1.0094451 down by the 1.0 of the repair to
    // -2.0094451, and the main wheels from -1.015611 by 0.981637 to -1.997248.
    expectTouchdown(q9.touchdown, hardLandingAfterRepair[build]);

    fly(150.0, 1000.0);
    step(5);
    raiseGear();
    fly(80.0, 4.9);
    step();
    // The same offsets are still there, yet a collapse through flying below 5 m with the gear up
    // uses the plain collapsed set in both builds.
    expectTouchdown(q9.touchdown, collapsedPoints);
}

// ---- warnings ----------------------------------------------------------------------------------

TEST_P(GearTest, GearWarningLoopsWhileSinkingLowWithTheGearUp) {
    raiseGear();
    fly(100.0, 140.0, -1.0);
    step();
    // A copy of the slot as it stands after this step; its request count is the base for the
    // comparison further down.
    OrbhostSoundSlot warning = soundSlot(gearWarningSlot);
    EXPECT_TRUE(warning.playing);
    EXPECT_TRUE(warning.loop);
    EXPECT_EQ(warning.volume, 255);
    EXPECT_EQ(warning.frequency, 0);

    // Between -0.5 and -0.05 m/s the play is followed by a stop in the same step.
    fly(100.0, 140.0, -0.3);
    step();
    EXPECT_EQ(soundSlot(gearWarningSlot).playRequests, warning.playRequests + 1);
    EXPECT_FALSE(soundSlot(gearWarningSlot).playing);

    fly(100.0, 140.0, -1.0);
    step();
    // No sink at all would stop the warning below 150 m. At 150 m neither the play nor the stop is
    // reached.
    fly(100.0, 150.0, 0.0);
    step();
    EXPECT_TRUE(soundSlot(gearWarningSlot).playing) << "at 150 m the warning keeps its state";

    // Lowering: the warning goes on while the gear moves and stops once it is down,
    // one step after the travel ended, since the warnings come before the travel.
    fly(100.0, 140.0, -1.0);
    queueKey(OAPI_KEY_G);
    step(1 + 81);
    EXPECT_EQ(animState(anim::gear), 0.0);
    EXPECT_TRUE(soundSlot(gearWarningSlot).playing);
    step();
    EXPECT_FALSE(soundSlot(gearWarningSlot).playing) << "the gear is down";
}

// The two results differ when a step plays the warning and then stops it: the request is counted,
// but the sound is not playing at the end.
struct WarningCase {
    double altitudeM, verticalSpeedMps;
    bool played, playing;  // in a step from the warning stopped
};

// Below 150 m the play needs a vertical speed of -0.05 m/s or less, and the stop comes for
// anything above -0.5 m/s. Between the two limits both act in turn.
TEST_P(GearTest, GearWarningThresholds) {
    raiseGear();
    const WarningCase cases[] = {
        {140.0, -0.05, true, false},    // the play's threshold, and the stop
        {140.0, -0.049, false, false},  // the stop alone
        {140.0, -0.5, true, true},      // the stop's threshold: played, not stopped
        {140.0, -0.4999, true, false},  // played, then stopped
        {149.9, -1.0, true, true},     {150.0, -1.0, false, false},  // at 150 m it keeps its state
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.altitudeM) + " m, vertical speed " +
                     std::to_string(c.verticalSpeedMps) + " m/s");
        // Level flight at 140 m stops the warning left over from the case before, so each case
        // starts from silence.
        fly(100.0, 140.0, 0.0);
        step();
        ASSERT_FALSE(soundSlot(gearWarningSlot).playing);
        const int plays = soundSlot(gearWarningSlot).playRequests;
        fly(100.0, c.altitudeM, c.verticalSpeedMps);
        step();
        EXPECT_EQ(soundSlot(gearWarningSlot).playRequests > plays, c.played);
        EXPECT_EQ(soundSlot(gearWarningSlot).playing != 0, c.playing);
    }
}

// ---- wheels and steering ------------------------------------------------------------------------

struct SteeringCase {
    bool ground;
    double airspeedMps;
    double rudder;
    bool couple;
};

// The couple acts above 0.333 m/s and below 99 m/s on the ground; the cases sit just inside and
// just outside these limits.
TEST_P(GearTest, NoseWheelSteersWithTheRudderByACoupleOnlyWhileRolling) {
    const SteeringCase cases[] = {
        {ground, 50.0, 1.0, true},  {ground, 0.334, 1.0, true},  {ground, 98.9, -0.5, true},
        {ground, 99.0, 1.0, false}, {ground, 0.333, 1.0, false}, {air, 50.0, 1.0, false},
    };
    for (const SteeringCase& c : cases) {
        SCOPED_TRACE(std::string(c.ground ? "on the ground" : "in the air") + " at " +
                     std::to_string(c.airspeedMps) + " m/s, rudder " + std::to_string(c.rudder));
        if (c.ground)
            roll(c.airspeedMps);
        else
            fly(c.airspeedMps, 1000.0);
        setRudder(c.rudder);
        step();
        std::vector<test::Call> forces;
        for (const sim::CallRecord* r : callsThisFrame("AddForce"))
            forces.push_back(test::callOf(*r));
        // Equal and opposite forces at 3.33 ahead and behind turn the aircraft without pushing it
        // sideways. A rudder of -0.5 gives f = -1500000, which reverses both.
        const double f = 3000000.0 * c.rudder;
        const std::vector<test::Call> couple = {
            test::call("AddForce", nullptr, _V(f, 0, 0), _V(0, 0, 3.33)),
            test::call("AddForce", nullptr, _V(-f, 0, 0), _V(0, 0, -3.33))};
        EXPECT_EQ(forces, c.couple ? couple : std::vector<test::Call>{});
        // Maps the rudder's -1 to 1 onto 0 to 1, so -0.5 shows as 0.25. On the ground the wheel
        // follows the rudder even at speeds where no couple acts; in the air it stands straight at
        // 0.5.
        EXPECT_DOUBLE_EQ(animState(anim::noseSteer), c.ground ? (c.rudder + 1.0) * 0.5 : 0.5);
    }
}

struct WheelCase {
    double airspeedMps;
    double perStep;  // turns
};

// Up to 30 m/s the turn per step fits 1.7 * airspeed / 300, so 3 m/s gives 0.017; at 40 m/s it is
// 0.1. At 0.333 m/s and just below, the rotation is held at 0.
TEST_P(GearTest, WheelsTurnEachStepWithTheAirspeed) {
    const WheelCase cases[] = {{3.0, 0.017}, {30.0, 0.17}, {40.0, 0.1},
                               {0.3, 0.0},   {0.333, 0.0}, {0.334, 1.7 * 0.334 / 300.0},
                               {0.26, 0.0}};
    for (const WheelCase& c : cases) {
        SCOPED_TRACE("rolling at " + std::to_string(c.airspeedMps) + " m/s");
        // A step at 0.3 m/s sets the rotation back to 0, which the sums below need as their start.
        roll(0.3);
        step();  // back to 0
        roll(c.airspeedMps);
        for (int i = 1; i <= 5; ++i) {
            step();
            EXPECT_NEAR(animState(anim::wheelSpin), i * c.perStep, tolerance) << "step " << i;
        }
    }
}

TEST_P(GearTest, WheelRotationWrapsInTheStepAfterPassingOneTurn) {
    roll(30.0);
    step(6);
    // Six steps of 0.17 pass one turn, and the value over 1 is still shown.
    EXPECT_NEAR(animState(anim::wheelSpin), 1.02, tolerance);
    step();
    // The rotation restarts from 0 and the 0.02 beyond the turn is dropped; carrying it over would
    // give 0.19.
    EXPECT_NEAR(animState(anim::wheelSpin), 0.17, tolerance);
}

TEST_P(GearTest, WheelsAreShownTurningOnlyWithTheGearBelowFiveHundredths) {
    roll(3.0);
    // The last number of the line is the gear position, and 0.05 itself already counts as too far
    // up.
    for (const auto& [line, shown] : {std::pair{"GEAR 0 0.049", true}, {"GEAR 0 0.05", false}}) {
        SCOPED_TRACE(line);
        sim.loadBlock(q9, {line});
        step();
        EXPECT_EQ(animationSetsThisFrame(anim::wheelSpin), shown ? 1 : 0);
    }
}

TEST_P(GearTest, NoseWheelIsStraightenedInTheAirOnlyWhileTheGearIsNotUp) {
    raiseGear();
    step();
    EXPECT_EQ(animationSetsThisFrame(anim::noseSteer), 0) << "gear up";
    queueKey(OAPI_KEY_G);
    // The key step and the first step of travel. The steering of that second step still saw the
    // gear fully up.
    step(2);
    EXPECT_EQ(animationSetsThisFrame(anim::noseSteer), 0)
        << "the gear's first step down comes after the steering";
    step();
    EXPECT_EQ(animationSetsThisFrame(anim::noseSteer), 1) << "gear lowering";
    EXPECT_EQ(animState(anim::noseSteer), 0.5);
}

TEST_P(GearTest, WheelsKeepTheirTurnAtWalkingPaceAndAreShownOnlyOnTheGround) {
    roll(3.0);
    step(2);
    roll(0.25);
    // At 0.25 m/s the rotation is kept, unlike at 0.3 m/s, where it goes back to 0.
    step(3);
    EXPECT_EQ(animationSetsThisFrame(anim::wheelSpin), 0);
    fly(40.0, 1000.0);
    // Three steps at 40 m/s add 0.1 turns each, though the animation is not set.
    step(3);
    EXPECT_EQ(animationSetsThisFrame(anim::wheelSpin), 0);
    EXPECT_NEAR(animState(anim::wheelSpin), 0.034, tolerance);
    roll(3.0);
    step();
    // The 0.034 from the first roll, 0.3 gathered in the air and 0.017 for this step appear
    // together, once the wheels are shown again.
    EXPECT_NEAR(animState(anim::wheelSpin), 0.034 + 0.3 + 0.017, tolerance)
        << "the turn went on in the air";
}

}  // namespace
