// The aircraft's key callbacks and the post-steps that carry the keys out
// (gear, flaps, speed brake, lights, crash and repair, warnings) under the
// counting allocator. Only the module's callbacks are counted, called as the
// host calls them; each frame then runs uncounted.
#include <gtest/gtest.h>

#include <array>

#include "aircraft_fixture.h"
#include "allocation/counting_allocator.h"

namespace {

class GearKeysAllocation : public test::EachBuild<test::AircraftTest> {
protected:
    VESSEL2& callbacks() { return *static_cast<VESSEL2*>(q9.iface); }

    /// A press and release, a post-step and the direct keys, counted; then a frame.
    void countedFrame(DWORD key = 0) {
        {
            test::AllocationCount count;
            if (key != 0) {
                callbacks().clbkConsumeBufferedKey(key, true, keyboard.data());
                callbacks().clbkConsumeBufferedKey(key, false, keyboard.data());
            }
            callbacks().clbkPostStep(sim.simTime(), sim.stepLength(), sim.mjd());
            callbacks().clbkConsumeDirectKey(keyboard.data());
            allocations += count.value();
        }
        step();
    }
    void countedFrames(int n) {
        for (int i = 0; i < n; ++i)
            countedFrame();
    }

    std::array<char, 256> keyboard{};
    long allocations = 0;
};

INSTANTIATE_TEST_SUITE_P(Builds, GearKeysAllocation, test::eachBuild(), test::ParamName());

TEST_P(GearKeysAllocation, KeysAndTheStepsThatCarryThemOutAllocateNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    // The call log's records are allocated in the host library, which binds to
    // the program's operator new as the module does.
    countedFrame();
    ASSERT_GT(allocations, 0) << "the counter does not see allocations made in the host library";
    allocations = 0;
    sim.calls.enabled = false;
    keyboard[OAPI_KEY_COMMA] = keyboard[OAPI_KEY_PERIOD] = '\x80';

    // In the air: engine, flaps, speed brake, lights and the gear up and down,
    // low and sinking so that the gear warning plays and stops.
    fly(150.0, 140.0, -1.0);
    for (DWORD key :
         {OAPI_KEY_E, OAPI_KEY_F, OAPI_KEY_D, OAPI_KEY_S, OAPI_KEY_9, OAPI_KEY_K, OAPI_KEY_G})
        countedFrame(key);
    countedFrames(90);
    countedFrame(OAPI_KEY_G);
    countedFrame(OAPI_KEY_K);
    countedFrames(90);

    // A hard landing, the crash regime with the brakes held, and the repair.
    fly(80.0, 50.0, -10.0);
    countedFrame();
    roll(20.0);
    setPathAccel(-8.0);
    countedFrames(5);
    countedFrame(OAPI_KEY_2);
    countedFrames(30);
    EXPECT_EQ(allocations, 0);
}

TEST_P(GearKeysAllocation, KeysQueuedThroughTheHostAllocateNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    sim.calls.enabled = false;
    fly(150.0, 140.0, -1.0);
    const auto pressed = [&](DWORD key) {
        sim.keyEvent(key, true);
        sim.keyEvent(key, false);
        sim.frame();
    };
    test::AllocationCount count;
    for (DWORD key : {OAPI_KEY_D, OAPI_KEY_S, OAPI_KEY_S, OAPI_KEY_D})
        pressed(key);
    EXPECT_EQ(count.value(), 0);
}

}  // namespace
