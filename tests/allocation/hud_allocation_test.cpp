// The aircraft's HUD callback under the counting allocator, called as the host
// calls it, on a sketchpad that keeps nothing: what is counted is the
// module's drawing and the host's default elements that it calls for.
#include <gtest/gtest.h>

#include "aircraft_fixture.h"
#include "allocation/counting_allocator.h"
#include "hud.h"

namespace {

/// Counts what is drawn and keeps nothing, so that it allocates nothing.
class TallyPad : public oapi::Sketchpad {
public:
    bool Text(int, int, const char*, int) override {
        ++drawn;
        return true;
    }
    void Ellipse(int, int, int, int) override { ++drawn; }
    void Line(int, int, int, int) override { ++drawn; }
    void Rectangle(int, int, int, int) override { ++drawn; }

    int drawn = 0;
};

class HudAllocation : public test::EachBuild<test::AircraftTest> {
protected:
    /// One HUD in every mode that has one, counted.
    long countedHuds() {
        auto& callbacks = *static_cast<VESSEL3*>(q9.iface);
        const HUDPAINTSPEC paint = sim::hudPaint(sim::hudSurfacePx, sim::hudSurfacePx);
        long counted = 0;
        for (const int mode : {HUD_ORBIT, HUD_SURFACE, HUD_DOCKING}) {
            sim.hudMode = mode;
            TallyPad pad;
            {
                test::AllocationCount count;
                callbacks.clbkDrawHUD(mode, &paint, &pad);
                counted += count.value();
            }
            EXPECT_GT(pad.drawn, 0) << "nothing drawn in HUD mode " << mode;
        }
        return counted;
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, HudAllocation, test::eachBuild(), test::ParamName());

TEST_P(HudAllocation, DrawingTheHudAllocatesNothing) {
    if (!test::allocationsOfLibrariesCounted) GTEST_SKIP() << test::allocationsOfLibrariesUncounted;
    // The call log's records are allocated in the host library, which binds to
    // the program's operator new as the module does.
    ASSERT_GT(countedHuds(), 0) << "the counter does not see allocations made in the host library";
    sim.calls.enabled = false;

    EXPECT_EQ(countedHuds(), 0) << "gear down, high and level";
    fly(150.0, 100.0, -2.0);
    queueKey(OAPI_KEY_G);
    step(10);
    EXPECT_EQ(countedHuds(), 0) << "gear retracting, low and sinking: the warning line";
    q9.pins.airspeed = 1e300;
    q9.pins.altitude = 1e300;
    EXPECT_EQ(countedHuds(), 0) << "values too long for the text buffer";
}

}  // namespace
