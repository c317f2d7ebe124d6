// White-box checks of the aircraft's module-wide state, which no host sees:
// this program links the aircraft's sources and hands the host their entry
// points in place of the module library.
#include <gtest/gtest.h>

#include <cstdio>

#include "aircraft/aircraft_state.h"
#include "aircraft_whitebox.h"

namespace {

// The state as the library's loading left it: the record is initialised
// statically (constinit), before this copy is made and before any test runs,
// whatever order the tests run in.
const AircraftState stateAtLoad = aircraftState;

// Every documented initial value, the record's and the sections' own.
TEST(AircraftStateAtLoad, HoldsTheDocumentedInitialValues) {
    const AircraftState& s = stateAtLoad;
    for (MESHHANDLE mesh :
         {s.meshAircraft, s.meshCockpit, s.meshCockpitLit, s.meshMissile1, s.meshMissile2})
        EXPECT_EQ(mesh, nullptr);
    for (THRUSTER_HANDLE thruster :
         {s.thMain, s.thBoost, s.thHover[0], s.thHover[1], s.thRetro[0], s.thRetro[1]})
        EXPECT_EQ(thruster, nullptr);
    EXPECT_FALSE(s.beacon1.active);
    EXPECT_FALSE(s.beacon2.active);
    EXPECT_STREQ(s.altText, "");
    for (int command : {s.airbrakeCmd, s.gearLeverCmd, s.flapsCmd, s.gearCmd})
        EXPECT_EQ(command, 0);
    EXPECT_EQ(s.engineSoundFreq, 22000.0);
    EXPECT_EQ(s.noseStrut, 0.80874);
    EXPECT_EQ(s.mainStrut, 0.80874);
    EXPECT_EQ(s.firstSet, 1.0);
    // The doubles that start at 0.
    const struct {
        const char* name;
        double value;
    } zeros[] = {
        {"pathAccel", s.pathAccel},
        {"gearPos", s.gearPos},
        {"gearDragFactor", s.gearDragFactor},
        {"gearLeverPos", s.gearLeverPos},
        {"mainLevelSnapshot", s.mainLevelSnapshot},
        {"airbrakePos", s.airbrakePos},
        {"flapsPos", s.flapsPos},
        {"lightsOn", s.lightsOn},
        {"lightsChanged", s.lightsChanged},
        {"engineOn", s.engineOn},
        {"altHoldModeId", s.altHoldModeId},
        {"missileLaunchReq", s.missileLaunchReq},
        {"missilesFired", s.missilesFired},
        {"tankDropReq", s.tankDropReq},
        {"tanksDropped", s.tanksDropped},
        {"refuelReq", s.refuelReq},
        {"gearDamage", s.gearDamage},
        {"collapseNose", s.collapseNose},
        {"collapseLeft", s.collapseLeft},
        {"collapseRight", s.collapseRight},
        {"repairReq", s.repairReq},
        {"hitCounter", s.hitCounter},
        {"boostOn", s.boostOn},
        {"wheelRoll", s.wheelRoll},
        {"altHas10", s.altHas10},
        {"altHas100", s.altHas100},
        {"altHas1000", s.altHas1000},
        {"altHas10000", s.altHas10000},
        {"drumUnits", s.drumUnits},
        {"drumTens", s.drumTens},
        {"drumHundreds", s.drumHundreds},
        {"drumThousands", s.drumThousands},
        {"drumTenThousands", s.drumTenThousands},
        {"altHundredsCount", s.altHundredsCount},
        {"clockSeconds", s.clockSeconds},
        {"clockMinutes", s.clockMinutes},
        {"clockHours", s.clockHours},
    };
    for (const auto& [name, value] : zeros)
        EXPECT_EQ(value, 0.0) << name;
}

using AircraftStateTest = test::AircraftWhiteBox;

TEST_F(AircraftStateTest, ConstructionLoadsTheMeshesAndTheStateOutlivesTheVessels) {
    const AircraftState& s = state;
    // Values no vessel would start from, so that a reset shows.
    state.gearPos = 1.0;
    state.noseStrut = 0.25;
    state.mainStrut = 0.5;
    state.gearDamage = 1.0;
    state.missilesFired = 2.0;
    state.tanksDropped = 1.0;
    state.engineSoundFreq = 15000.0;
    std::snprintf(state.altText, sizeof state.altText, "%s", "1234.5");
    createAircraft();

    const auto expectKept = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(s.gearPos, 1.0);
        EXPECT_EQ(s.noseStrut, 0.25);
        EXPECT_EQ(s.mainStrut, 0.5);
        EXPECT_EQ(s.gearDamage, 1.0);
        EXPECT_EQ(s.missilesFired, 2.0);
        EXPECT_EQ(s.tanksDropped, 1.0);
        EXPECT_EQ(s.engineSoundFreq, 15000.0);
        EXPECT_STREQ(s.altText, "1234.5");
        EXPECT_EQ(s.meshAircraft, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2"));
        EXPECT_EQ(s.meshCockpit, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit"));
        EXPECT_EQ(s.meshCockpitLit, sim.loadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit_n"));
        EXPECT_EQ(s.meshMissile1, sim.loadMeshGlobal("P58\\P-Q9-Kessling1"));
        EXPECT_EQ(s.meshMissile2, sim.loadMeshGlobal("P58\\P-Q9-Kessling2"));
        EXPECT_NE(s.meshAircraft, nullptr);
    };
    expectKept("after the construction");
    sim.deleteVessel(sim.find("Q9"));
    createAircraft();
    expectKept("after a second vessel's construction");
}

}  // namespace
