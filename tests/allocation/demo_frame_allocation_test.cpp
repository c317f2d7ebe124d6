// The demo's frames under the counting allocator, flown as orbhost flies
// them: the script before each frame, the flight recorder writing its traces
// after it, the aircraft, both missiles and the tanks alive, the call log off;
// once with the camera outside and once in the virtual cockpit, where the
// host draws the HUD in every frame.
#include <gtest/gtest.h>

#include <optional>

#include "allocation/counting_allocator.h"
#include "flight_recorder.h"
#include "host_fixture.h"
#include "script.h"

namespace {

class DemoFrameAllocation : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Views, DemoFrameAllocation, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "InTheVirtualCockpit" : "Outside";
                         });

TEST_P(DemoFrameAllocation, FramesWithoutAReleaseOrAnEventAllocateNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    test::ScratchDir out;
    sim::Sim sim(sim::SimOptions(test::hostRoot()));
    sim.calls.enabled = false;
    const std::filesystem::path scenarios = test::hostRoot() / "Scenarios";
    ASSERT_TRUE(sim.loadScenario(scenarios / "Demo.scn"));
    if (GetParam()) {
        ASSERT_EQ(sim.showCockpit(COCKPIT_VIRTUAL), COCKPIT_VIRTUAL);
    }
    sim::Result<sim::Script> script = sim::readScript(scenarios / "Demo.script");
    ASSERT_TRUE(script) << script.error().text();
    // The HUD pictures the script takes are outside the frames measured here.
    sim::ScriptHooks hooks;
    hooks.snapshot = [](const std::string&) { return sim::Status(sim::Ok{}); };
    sim::ScriptRunner runner(std::move(*script), std::move(hooks));
    sim::FlightRecorder recorder(sim, out.path(), 10.0);

    long quietFrames = 0, allocations = 0, releaseAllocations = 0;
    while (!runner.stopped() && sim.simTime() < 600.0) {
        ASSERT_TRUE(runner.beforeFrame(sim));
        const std::size_t vessels = sim.vessels().size();
        const std::size_t events = recorder.events().size();
        long counted = 0;
        {
            test::AllocationCount count;
            sim.frame();
            recorder.afterFrame();
            counted = count.value();
        }
        // A release creates a vessel and its trace, an event is a line of
        // text: those frames may allocate.
        if (sim.vessels().size() != vessels || recorder.events().size() != events) {
            releaseAllocations += counted;
            continue;
        }
        ++quietFrames;
        allocations += counted;
    }
    EXPECT_TRUE(runner.stopped()) << "the demo flew to its end";
    EXPECT_GT(releaseAllocations, 0) << "the counter does not see the releases allocate";
    EXPECT_GT(quietFrames, 14000);
    EXPECT_EQ(allocations, 0) << "in " << quietFrames << " frames";
    if (GetParam()) {
        EXPECT_TRUE(sim.latestHud()) << "the HUD was drawn";
    }
}

}  // namespace
