// Flaps, speed brake and lights through the host: travel on command, the flap
// control surface, and a light change applied to the beacons and the cockpit mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "aircraft_fixture.h"

namespace {

using test::AircraftTest;
namespace anim = test::anim;

// Leaves room for rounding in a position that is reached in steps, yet stays far below the
// smallest step checked here, 0.005.
constexpr double tolerance = 1e-9;

class FlapsTest : public test::EachBuild<AircraftTest> {
protected:
    using EachBuild::EachBuild;

    /// Steps a commanded part: where it stands after each step, and that its
    /// command ends in the step whose result would pass the end of travel
    /// (the part's animation is set only while a command runs).
    void expectTravel(UINT animation, const std::function<double()>& position,
                      const std::vector<double>& positions) {
        // Each entry stands for one step in which the command still runs, so the list's length
        // states how long the command lasts. A repeated end value means one more step spent at the
        // stop.
        for (std::size_t i = 0; i < positions.size(); ++i) {
            step();
            EXPECT_NEAR(position(), positions[i], tolerance) << "step " << i + 1;
            // A failed ASSERT leaves only this helper. The calling test goes on with its next
            // statement.
            ASSERT_EQ(animationSetsThisFrame(animation), 1)
                << "the command ended before step " << i + 1;
        }
        step();
        EXPECT_EQ(animationSetsThisFrame(animation), 0)
            << "the command did not end in step " << positions.size();
        EXPECT_NEAR(position(), positions.back(), tolerance);
    }
    // Reads the level at each call instead of once, so expectTravel sees the value after every
    // step. It captures the fixture and must not outlive it.
    std::function<double()> flapSurface() const {
        return [this] { return flapLevel(); };
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, FlapsTest, test::eachBuild(), test::ParamName());

TEST_P(FlapsTest, FlapsTravelInFourStepsAndTheirCommandEndsInTheFifth) {
    queueKey(OAPI_KEY_F);
    step();
    // The step above takes the key, and travel is counted from the next one. The fourth step lands
    // on exactly 1.0, which does not pass the end. The fifth would reach 1.25, so it stays at 1.0
    // and ends the command, hence the second 1.0.
    expectTravel(anim::flaps, flapSurface(), {0.25, 0.5, 0.75, 1.0, 1.0});
    queueKey(OAPI_KEY_F);
    step();
    expectTravel(anim::flaps, flapSurface(), {0.75, 0.5, 0.25, 0.0, 0.0});
}

// The flap animation has two writers: the module sets it to the flap
// position, and the flap surface, linked to it, sets it to (level + 1) / 2 in
// each state update in which its rate-limited level moves. So the module's
// value stands at the end of each frame it writes one in, the surface's in
// the frames its level moves without the module writing, and a flap-step
// key's value stays while the level rests.
TEST_P(FlapsTest, FlapAnimationTakesTheModulesValueInItsFramesAndTheMovingSurfacesOtherwise) {
    const auto surfaceLevel = [this] { return q9.controlLevels[AIRCTRL_FLAP].level; };
    queueKey(OAPI_KEY_F);
    step(2);
    std::vector<std::string> order;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.frame != sim.frameCount() || r.vessel != q9.name) continue;
        if ((r.call == "SetAnimation" && r.args.at(0) == sim::Value(anim::flaps)) ||
            (r.call == "SetControlSurfaceLevel" && r.args.at(0) == sim::Value(AIRCTRL_FLAP)))
            order.push_back(r.call + " " + r.args.at(1).json());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"SetAnimation 0.25", "SetControlSurfaceLevel 0.25"}));
    step();
    EXPECT_DOUBLE_EQ(animState(anim::flaps), 0.5) << "the module's value of this frame";
    EXPECT_GT(surfaceLevel(), 0.0);
    EXPECT_LT(surfaceLevel(), 0.25) << "the level lags its target";

    step(4);  // the command has ended
    ASSERT_EQ(animationSetsThisFrame(anim::flaps), 0);
    ASSERT_LT(surfaceLevel(), 1.0);
    EXPECT_DOUBLE_EQ(animState(anim::flaps), (surfaceLevel() + 1.0) / 2.0)
        << "the moving surface's value";

    for (int i = 0; i < 600 && surfaceLevel() < 1.0; ++i)
        step();
    ASSERT_DOUBLE_EQ(surfaceLevel(), 1.0);
    queueKey(OAPI_KEY_S);
    step();
    EXPECT_DOUBLE_EQ(animState(anim::flaps), 0.75) << "the key's value";
    step();
    EXPECT_DOUBLE_EQ(animState(anim::flaps), 0.75) << "the key's value while the level rests";
    step();
    ASSERT_LT(surfaceLevel(), 1.0);
    EXPECT_DOUBLE_EQ(animState(anim::flaps), (surfaceLevel() + 1.0) / 2.0)
        << "the surface's value once its level moves";
}

class RestoredFlapsTest : public FlapsTest {
protected:
    RestoredFlapsTest() : FlapsTest(std::vector<std::string>{"FLAPS 0.6"}) {}
};

// A parameterised suite is instantiated per class, so the derived fixture needs its own line even
// though FlapsTest already has one.
INSTANTIATE_TEST_SUITE_P(Builds, RestoredFlapsTest, test::eachBuild(), test::ParamName());

TEST_P(RestoredFlapsTest, FlapsRetractFromARestoredPositionInThreeSteps) {
    step();
    EXPECT_DOUBLE_EQ(flapLevel(), 0.6) << "the flap surface follows the restored position";
    queueKey(OAPI_KEY_F);
    step();
    // From 0.6 the third step would give 0.1 - 0.25 = -0.15, which passes the end. It stops at 0.0
    // and ends the command at once, so 0.0 is not repeated as it is after a full travel.
    expectTravel(anim::flaps, flapSurface(), {0.35, 0.1, 0.0});
}

TEST_P(FlapsTest, SpeedBrakeOpensIn200StepsAlsoOnTheGround) {
    roll(20.0);
    queueKey(OAPI_KEY_9);
    step();
    std::vector<double> positions;
    // The 200th entry is the first at 1.0 and is not repeated, so the command has to end in that
    // very step.
    for (int i = 1; i <= 200; ++i)
        positions.push_back(std::min(i * 0.005, 1.0));
    expectTravel(
        anim::speedBrake,
        [this] {
            // expectTravel calls this after each step, so switch and brake are compared all along
            // the travel and not just at its end.
            EXPECT_EQ(animState(anim::speedBrakeSwitch), animState(anim::speedBrake))
                << "the cockpit switch follows the speed brake";
            return animState(anim::speedBrake);
        },
        positions);
    // Exact on purpose: expectTravel would accept an end position that is off by a rounding error.
    EXPECT_EQ(animState(anim::speedBrake), 1.0);
}

// ---- lights ----------------------------------------------------------------------------------

class LightsTest : public test::EachBuild<AircraftTest> {
protected:
    // Both beacons must be in the asked state. With one on and one off this is false for either
    // argument, so beaconsActive(false) is not the opposite of beaconsActive(true).
    bool beaconsActive(bool active) const {
        return q9.beacons.at(0)->active == active && q9.beacons.at(1)->active == active;
    }
    /// The cockpit mesh at index 1 after a swap in the latest step, or a reason why not.
    ::testing::AssertionResult swappedInThisStep(const char* meshName) {
        // Looks at the latest frame only, so it must be called straight after the step that should
        // swap. Two insertions fail just as none does.
        const auto inserts = callsThisFrame("InsertMesh");
        if (inserts.size() != 1)
            return ::testing::AssertionFailure() << inserts.size() << " InsertMesh calls";
        const sim::MeshSlot& slot = q9.meshes.at(1);
        const MESHHANDLE expected = sim.loadMeshGlobal(meshName);
        if (slot.mesh != expected || !slot.used)
            return ::testing::AssertionFailure() << "mesh 1 is not " << meshName;
        if (slot.visibility != MESHVIS_VC)
            return ::testing::AssertionFailure() << "mesh 1 has visibility " << slot.visibility;
        if (!slot.offset || slot.offset->x != 0.0 || slot.offset->y != 0.2 || slot.offset->z != 4.9)
            return ::testing::AssertionFailure() << "mesh 1 is not at (0, 0.2, 4.9)";
        return ::testing::AssertionSuccess();
    }
    static constexpr const char* lit = "TXV\\T-Q9B-Vantor-v2-Cpit_n";
    static constexpr const char* unlit = "TXV\\T-Q9B-Vantor-v2-Cpit";
};

INSTANTIATE_TEST_SUITE_P(Builds, LightsTest, test::eachBuild(), test::ParamName());

TEST_P(LightsTest, LightKeySwitchesBothBeaconsAndTheCockpitMeshInTheNextStep) {
    step();
    queueKey(OAPI_KEY_K);
    step();
    EXPECT_TRUE(beaconsActive(false)) << "the key itself switches nothing";

    step();
    EXPECT_TRUE(beaconsActive(true));
    EXPECT_TRUE(swappedInThisStep(lit));
    step();
    EXPECT_TRUE(callsThisFrame("InsertMesh").empty()) << "the change is applied once";

    queueKey(OAPI_KEY_K);
    // The first step takes the key and the second applies the change, which leaves the swap in the
    // latest frame, where swappedInThisStep looks.
    step(2);
    EXPECT_TRUE(beaconsActive(false));
    EXPECT_TRUE(swappedInThisStep(unlit));
}

TEST_P(LightsTest, LightKeyPressedTwiceBetweenTwoStepsReappliesTheUnchangedState) {
    step();
    queueKey(OAPI_KEY_K);
    queueKey(OAPI_KEY_K);
    // Two presses cancel out, off to on to off, yet the mesh is inserted once more: a press asks
    // for an update whether or not the final state differs.
    step(2);
    EXPECT_TRUE(beaconsActive(false));
    EXPECT_TRUE(swappedInThisStep(unlit));
    step();
    EXPECT_TRUE(callsThisFrame("InsertMesh").empty());
}

}  // namespace
