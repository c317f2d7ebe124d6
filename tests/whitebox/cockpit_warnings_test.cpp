// The HUD's gear warnings on the aircraft's own objects, linked in: damage
// and the gear position are set directly, as no host can bring about a
// collapsed gear that is also retracted in the air.
#include <gtest/gtest.h>

#include "aircraft/aircraft_state.h"
#include "aircraft_whitebox.h"
#include "hud_fixture.h"

namespace {

using test::HudText;

class CockpitWarningsTest : public test::HostTest {
protected:
    CockpitWarningsTest() {
        sim.registerModule(test::linkedBuild.className, ovcInit, ovcExit);
        sim.hudMode = HUD_SURFACE;
    }
    // The state outlives the vessels; every case leaves it as it found it.
    void TearDown() override {
        aircraftState = saved;
        HostTest::TearDown();
    }

    const AircraftState saved = aircraftState;
};

TEST_F(CockpitWarningsTest, GearWarningsShareOnePlaceAndGearNotDownIsDrawnOverTheDamage) {
    struct Case {
        double altitudeM, gearPos, verticalMps, gearDamage;
        std::vector<const char*> warnings;  // at (52, 190), in drawing order
    };
    const char* blank = "          ";
    const char* damage = "WARNING !! GEAR DAMAGE";
    const char* notDown = "WARNING!! GEAR NOT DOWN";
    const Case cases[] = {
        {1000.0, 0.0, 0.0, 0.0, {blank}},           {1000.0, 0.0, 0.0, 1.0, {damage}},
        {149.9, 0.5, -0.05, 0.0, {blank, notDown}}, {150.0, 0.5, -0.05, 0.0, {blank}},
        {149.9, 0.5, -0.04, 0.0, {blank}},          {149.9, 0.0, -5.0, 0.0, {blank}},
        {100.0, 1.0, -2.0, 1.0, {damage, notDown}},
    };
    sim::Vessel& q9 = create("Q9", test::linkedBuild.className);
    for (const Case& c : cases) {
        aircraftState.gearPos = c.gearPos;
        aircraftState.gearDamage = c.gearDamage;
        q9.pins.altitude = c.altitudeM;
        q9.pins.horizonAirspeed = VECTOR3{0.0, c.verticalMps, 120.0};

        std::vector<HudText> expected;
        for (const char* w : c.warnings)
            expected.push_back({52, 190, w});
        std::vector<HudText> warnings;
        for (const HudText& t : test::textsOf(test::ownOps(q9, sim::drawHud(q9))))
            if (t.x == 52 && t.y == 190) warnings.push_back(t);
        EXPECT_EQ(warnings, expected)
            << "altitude " << c.altitudeM << " m, gear " << c.gearPos << ", vertical speed "
            << c.verticalMps << " m/s, damage " << c.gearDamage;
    }
}

TEST_F(CockpitWarningsTest, FlapsLineShowsTheFlapPosition) {
    aircraftState.flapsPos = 0.5;
    sim::Vessel& q9 = create("Q9", test::linkedBuild.className);
    q9.pins.altitude = 1000.0;
    bool shown = false;
    for (const HudText& t : test::textsOf(test::ownOps(q9, sim::drawHud(q9))))
        shown = shown || t == HudText{185, 230, "FLAPS 0.50"};
    EXPECT_TRUE(shown) << "FLAPS 0.50 at (185, 230)";
}

}  // namespace
