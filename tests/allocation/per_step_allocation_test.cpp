// The aircraft module's per-step routine under a counting allocator: a
// program of its own, since it replaces the global operator new. The routine
// is called as the host calls it, with nothing else of the frame counted;
// key presses and the rest of each frame run uncounted in between.
#include <gtest/gtest.h>

#include "aircraft_fixture.h"
#include "allocation/counting_allocator.h"

namespace {

/// The engine running from the start, as a scenario leaves it, so that every
/// engine sound plays.
class PerStepAllocation : public test::EachBuild<test::AircraftTest> {
protected:
    PerStepAllocation() : EachBuild(std::vector<std::string>{"ENG STAT 1"}) {}

    /// One post-step of the aircraft, counted, then the rest of a frame.
    long countedStep() {
        auto& callbacks = *static_cast<VESSEL2*>(q9.iface);
        long counted = 0;
        {
            test::AllocationCount count;
            callbacks.clbkPostStep(sim.simTime(), sim.stepLength(), sim.mjd());
            counted = count.value();
        }
        step();
        return counted;
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, PerStepAllocation, test::eachBuild(), test::ParamName());

TEST_P(PerStepAllocation, PerStepRoutineAllocatesNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    // The call log's records are allocated in the host library, which binds to
    // the program's operator new as the module does: a count that misses
    // them would miss the module's too.
    ASSERT_GT(countedStep(), 0) << "the counter does not see allocations made in the host library";
    sim.calls.enabled = false;

    struct Phase {
        const char* what;
        double mainLevel;
        bool inside;
        double airspeedMps, altitudeM;
        bool restartEngine;  // stop and start: the running sounds wait for the start sound
    };
    const Phase phases[] = {
        {"engine and afterburner in the cockpit view", 1.0, true, 150.0, 1000.0, false},
        {"engine and afterburner outside", 1.0, false, 150.0, 1000.0, false},
        {"idle beyond both limits", 0.0, true, 800.0, 18000.0, false},
        {"during the start sound", 0.5, true, 150.0, 1000.0, true},
    };
    for (const Phase& p : phases) {
        fly(p.airspeedMps, p.altitudeM);
        q9.thrusters.at(test::thruster::main)->level = p.mainLevel;
        sim.cameraInternal = p.inside;
        if (p.restartEngine) {
            queueKey(OAPI_KEY_E);
            queueKey(OAPI_KEY_E);
            step();
            ASSERT_EQ(soundSlot(5).playing, 1) << "the engine did not start again";
        }
        long allocations = 0;
        for (int i = 0; i < 300; ++i)
            allocations += countedStep();
        EXPECT_EQ(allocations, 0) << p.what << ": allocations in 300 steps";
    }
}

}  // namespace
