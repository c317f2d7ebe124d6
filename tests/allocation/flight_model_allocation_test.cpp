// The host's frames under the counting allocator while the flight model
// works through all its paths: at rest on the ground, released by thrust,
// rolling and braking, in flight with the controls moved, holding altitude,
// touching down and coming to rest.
#include <gtest/gtest.h>

#include "allocation/counting_allocator.h"
#include "flight_fixture.h"

namespace {

class FlightAllocation : public test::FlightTest {
protected:
    void countedFrames(int n) {
        for (int i = 0; i < n; ++i) {
            test::AllocationCount count;
            sim.frame();
            allocations += count.value();
        }
    }

    long allocations = 0;
};

TEST_F(FlightAllocation, FramesOfEveryFlightPhaseAllocateNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    {
        test::AllocationCount count;
        sim.log("counted");
        ASSERT_GT(count.value(), 0)
            << "the counter does not see allocations made in the host library";
    }
    sim::Vessel& box = create("FlightTestBox", "Box");
    sim::Vessel& feather = create("Feather", "Feather");
    landed(box);
    sim.setFocus(&box);
    place(feather, 2.0, {1.0, 0.0, 3.0});
    {
        test::AllocationCount count;
        box.controls.setThrottle(1.0);  // a control moved from outside allocates nothing either
        allocations += count.value();
    }
    countedFrames(180);
    box.controls.setThrottle(0.0);
    sim.holdKey(OAPI_KEY_COMMA, true);
    sim.holdKey(OAPI_KEY_PERIOD, true);
    countedFrames(600);  // braking to a stop: landed again

    place(box, 1500.0, {0.0, 0.0, 90.0});
    box.controls.setStick(0.3, 0.0, 0.0);
    box.controls.setElevatorTrim(-0.2);
    countedFrames(60);
    box.iface->AddForce({100.0, 0.0, 0.0}, {0.0, 0.0, 1.0});
    box.iface->ActivateNavmode(NAVMODE_HOLDALT);
    countedFrames(120);
    EXPECT_EQ(feather.state.status, 1) << "the feather came to rest";
    EXPECT_EQ(allocations, 0);
}

}  // namespace
