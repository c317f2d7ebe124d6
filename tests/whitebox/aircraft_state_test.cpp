// White-box checks of the aircraft's module-wide state, which no host sees:
// this program links the aircraft's sources and hands the host their entry
// points in place of the module library.
#include <gtest/gtest.h>

#include "aircraft/aircraft_state.h"
#include "aircraft_whitebox.h"

namespace {

class AircraftStateTest : public test::HostTest {
protected:
    AircraftStateTest() { sim.registerModule(test::linkedBuild.className, ovcInit, ovcExit); }
};

// The state is never reset, so this one test sees it fresh only because it is the only
// one of its program that creates aircraft.
TEST_F(AircraftStateTest, StartsAsDocumentedAndOutlivesTheVesselsOfTheModule) {
    const AircraftState& s = aircraftState;
    create("Q9", test::linkedBuild.className);

    // Construction loaded the template meshes into the state and reset nothing.
    EXPECT_EQ(s.meshAircraft, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2"));
    EXPECT_EQ(s.meshCockpit, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit"));
    EXPECT_EQ(s.meshCockpitLit, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit_n"));
    EXPECT_EQ(s.meshMissile1, sim.loadMeshGlobal("P58\\P-Q9-Kessling1"));
    EXPECT_EQ(s.meshMissile2, sim.loadMeshGlobal("P58\\P-Q9-Kessling2"));
    EXPECT_NE(s.meshAircraft, nullptr);
    EXPECT_EQ(s.noseStrut, 0.80874);
    EXPECT_EQ(s.mainStrut, 0.80874);
    EXPECT_EQ(s.firstSet, 1.0);
    EXPECT_EQ(s.engineSoundFreq, 22000.0);
    EXPECT_EQ(s.gearPos, 0.0);
    EXPECT_EQ(s.gearDragFactor, 0.0);
    EXPECT_EQ(s.flapsPos, 0.0);
    EXPECT_EQ(s.airbrakePos, 0.0);
    EXPECT_EQ(s.engineOn, 0.0);
    EXPECT_EQ(s.lightsOn, 0.0);
    EXPECT_FALSE(s.beacon1.active);
    EXPECT_FALSE(s.beacon2.active);
    EXPECT_EQ(s.gearDamage, 0.0);
    EXPECT_EQ(s.missilesFired, 0.0);
    EXPECT_EQ(s.tanksDropped, 0.0);
    EXPECT_STREQ(s.altText, "");

    aircraftState.gearPos = 1.0;
    aircraftState.noseStrut = 0.25;
    aircraftState.mainStrut = 0.5;
    aircraftState.gearDamage = 1.0;
    aircraftState.missilesFired = 2.0;
    aircraftState.tanksDropped = 1.0;
    sim.deleteVessel(sim.find("Q9"));
    create("Q9", test::linkedBuild.className);

    EXPECT_EQ(s.gearPos, 1.0);
    EXPECT_EQ(s.noseStrut, 0.25);
    EXPECT_EQ(s.mainStrut, 0.5);
    EXPECT_EQ(s.gearDamage, 1.0);
    EXPECT_EQ(s.missilesFired, 2.0);
    EXPECT_EQ(s.tanksDropped, 1.0);
    EXPECT_EQ(s.meshAircraft, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2"));
}

}  // namespace
