// The commands, requests and switches that the keys set, on the aircraft's own
// objects linked in: until the later steps act on them no host sees them. And
// the one steering case that no host can bring about.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "aircraft/aircraft_state.h"
#include "aircraft/gear.h"
#include "aircraft/shuttle_pb.h"
#include "aircraft_whitebox.h"

namespace {

using Fields = std::vector<std::pair<std::string, double>>;

// What the keys read and write, by name, so that a failure names the field.
constexpr std::pair<const char*, int AircraftState::*> commandFields[] = {
    {"gearCmd", &AircraftState::gearCmd},
    {"gearLeverCmd", &AircraftState::gearLeverCmd},
    {"flapsCmd", &AircraftState::flapsCmd},
    {"airbrakeCmd", &AircraftState::airbrakeCmd}};
// The double fields need a table of their own, because a pointer to an int member and one to a
// double member are different types. A field missing from both tables is neither compared nor
// reset, so a key that changed it by mistake would pass unnoticed.
constexpr std::pair<const char*, double AircraftState::*> valueFields[] = {
    {"gearPos", &AircraftState::gearPos},
    {"gearLeverPos", &AircraftState::gearLeverPos},
    {"flapsPos", &AircraftState::flapsPos},
    {"airbrakePos", &AircraftState::airbrakePos},
    {"lightsOn", &AircraftState::lightsOn},
    {"lightsChanged", &AircraftState::lightsChanged},
    {"engineOn", &AircraftState::engineOn},
    {"missileLaunchReq", &AircraftState::missileLaunchReq},
    {"missilesFired", &AircraftState::missilesFired},
    {"tankDropReq", &AircraftState::tankDropReq},
    {"tanksDropped", &AircraftState::tanksDropped},
    {"refuelReq", &AircraftState::refuelReq},
    {"repairReq", &AircraftState::repairReq},
    {"gearDamage", &AircraftState::gearDamage}};

// Commands come first, then values, each in table order. Two snapshots therefore hold the same
// name at the same index, and comparing the vectors can fail only on a value.
Fields keyFields(const AircraftState& s) {
    Fields out;
    for (const auto& [name, field] : commandFields)
        out.emplace_back(name, s.*field);
    for (const auto& [name, field] : valueFields)
        out.emplace_back(name, s.*field);
    return out;
}

/// The key fields at their initial values; the handles stay.
void resetKeyFields(AircraftState& s) {
    // Taken from a fresh object instead of written out as zeros, so the reset follows whatever
    // defaults AircraftState declares.
    const AircraftState initial{};
    // Copied field by field, since assigning the whole struct would overwrite the handles of the
    // vessel that the fixture has already created.
    for (const auto& [name, field] : commandFields)
        s.*field = initial.*field;
    for (const auto& [name, field] : valueFields)
        s.*field = initial.*field;
}

// Keys go straight to the vessel's handler and no frame runs in between, so a request is still in
// the state when the test compares it.
class KeyStateTest : public test::HostTest {
protected:
    KeyStateTest() {
        sim.registerModule(test::linkedBuild.className, ovcInit, ovcExit);
        q9 = &create("Q9", test::linkedBuild.className);
        // The cast is unchecked: it holds only while the module's ovcInit makes a ShuttlePB for
        // this class.
        vessel = static_cast<ShuttlePB*>(q9->iface);
        fly(150.0, 1000.0);
    }
    // The state outlives the vessels; every case leaves it as it found it.
    void TearDown() override {
        aircraftState = saved;
        HostTest::TearDown();
    }

    // Also takes the aircraft off the ground, so a test that needs contact has to set it after
    // this call, as the steering test does after the constructor.
    void fly(double airspeedMps, double altitudeM) {
        q9->pins.contact = false;
        q9->pins.airspeed = airspeedMps;
        q9->pins.altitude = altitudeM;
    }
    // Calls the handler at once with an all-zero key map, so no modifier key counts as held.
    int press(DWORD key, bool down = true) {
        char keyboard[256] = {};
        return vessel->clbkConsumeBufferedKey(key, down, keyboard);
    }

    // Members are initialised before the constructor body runs, so this copy dates from before the
    // vessel was created.
    const AircraftState saved = aircraftState;
    // The host's side of the vessel, where tests pin speed and altitude; the pointer below is the
    // module's object for the same vessel. The fixture deletes neither.
    sim::Vessel* q9 = nullptr;
    ShuttlePB* vessel = nullptr;
};

// One press, starting from the reset fields. A row names only what differs; the rest of the listed
// fields must stay as found.
struct KeyStateCase {
    const char* name;
    DWORD key;
    // These decide the rows at a limit: refuelling is accepted at 0.99 m/s but not at 1.0, a
    // missile at 10.01 m but not at 10.
    double airspeedMps, altitudeM;
    void (*before)(AircraftState&);  // the state the key finds
    void (*change)(AircraftState&);  // what the press changes; null: nothing
};

// The build without drop tanks leaves J to the host: the key changes nothing.
const test::ByBuild<void (*)(AircraftState&)> dropTankKeyChange{
    [](AircraftState& s) { s.tankDropReq = 1; }, nullptr};

// clang-format off
const KeyStateCase keyStateCases[] = {
    {"repair of a damaged gear", OAPI_KEY_2, 150, 1000, [](AircraftState& s) { s.gearDamage = 1; },
     [](AircraftState& s) { s.repairReq = 1; }},
    {"repair of an intact gear", OAPI_KEY_2, 150, 1000, nullptr, nullptr},
    {"refuel below 1 m/s", OAPI_KEY_8, 0.99, 2, nullptr, [](AircraftState& s) { s.refuelReq = 1; }},
    {"refuel at 1 m/s", OAPI_KEY_8, 1.0, 2, nullptr, nullptr},
    {"refuel requested already", OAPI_KEY_8, 0, 2, [](AircraftState& s) { s.refuelReq = 1; }, nullptr},
    {"speed brake half-way opens", OAPI_KEY_9, 150, 1000, [](AircraftState& s) { s.airbrakePos = 0.5; },
     [](AircraftState& s) { s.airbrakeCmd = 1; }},
    {"speed brake beyond half-way stows", OAPI_KEY_9, 150, 1000,
     [](AircraftState& s) { s.airbrakePos = 0.51; }, [](AircraftState& s) { s.airbrakeCmd = 2; }},
    {"first missile", OAPI_KEY_0, 150, 10.01, nullptr,
     [](AircraftState& s) { s.missileLaunchReq = 1; s.missilesFired = 1; }},
    {"second missile", OAPI_KEY_0, 150, 1000, [](AircraftState& s) { s.missilesFired = 1; },
     [](AircraftState& s) { s.missileLaunchReq = 1; s.missilesFired = 2; }},
    {"third missile", OAPI_KEY_0, 150, 1000, [](AircraftState& s) { s.missilesFired = 2; }, nullptr},
    {"missile at 10 m", OAPI_KEY_0, 150, 10, nullptr, nullptr},
    {"engine start", OAPI_KEY_E, 150, 1000, nullptr, [](AircraftState& s) { s.engineOn = 1; }},
    {"engine stop", OAPI_KEY_E, 150, 1000, [](AircraftState& s) { s.engineOn = 1; },
     [](AircraftState& s) { s.engineOn = 0; }},
    {"flap step up", OAPI_KEY_S, 150, 1000, [](AircraftState& s) { s.flapsPos = 0.6; },
     [](AircraftState& s) { s.flapsPos = 0.35; }},
    {"flap step up at 0.1", OAPI_KEY_S, 150, 1000, [](AircraftState& s) { s.flapsPos = 0.1; },
     [](AircraftState& s) { s.flapsPos = 0; }},
    {"flap step down at 0.9", OAPI_KEY_D, 150, 1000, [](AircraftState& s) { s.flapsPos = 0.9; },
     [](AircraftState& s) { s.flapsPos = 1; }},
    {"flaps half-way extend", OAPI_KEY_F, 150, 1000, [](AircraftState& s) { s.flapsPos = 0.5; },
     [](AircraftState& s) { s.flapsCmd = 1; }},
    {"flaps beyond half-way retract", OAPI_KEY_F, 150, 1000, [](AircraftState& s) { s.flapsPos = 0.75; },
     [](AircraftState& s) { s.flapsCmd = 2; }},
    {"gear up, lever below half-way", OAPI_KEY_G, 150, 1000,
     [](AircraftState& s) { s.gearPos = 1; s.gearLeverPos = 0.4; },
     [](AircraftState& s) { s.gearCmd = 2; s.gearLeverCmd = 1; }},
    {"gear half-way, lever beyond", OAPI_KEY_G, 150, 1000,
     [](AircraftState& s) { s.gearPos = 0.5; s.gearLeverPos = 0.6; },
     [](AircraftState& s) { s.gearCmd = 1; s.gearLeverCmd = 2; }},
    {"drop tanks", OAPI_KEY_J, 150, 10.01, nullptr, dropTankKeyChange[test::linkedBuild]},
    {"drop tanks gone", OAPI_KEY_J, 150, 1000, [](AircraftState& s) { s.tanksDropped = 1; }, nullptr},
    {"drop tanks at 10 m", OAPI_KEY_J, 150, 10, nullptr, nullptr},
    {"lights on", OAPI_KEY_K, 150, 1000, nullptr,
     [](AircraftState& s) { s.lightsOn = 1; s.lightsChanged = 1; }},
    {"lights off", OAPI_KEY_K, 150, 1000, [](AircraftState& s) { s.lightsOn = 1; },
     [](AircraftState& s) { s.lightsOn = 0; s.lightsChanged = 1; }},
};
// clang-format on

TEST_F(KeyStateTest, EachKeySetsOnlyWhatItsRowSaysAndItsReleaseNothing) {
    for (const KeyStateCase& c : keyStateCases) {
        SCOPED_TRACE(c.name);
        // All rows share one vessel and one state. Without the reset, "engine start" would leave
        // engineOn at 1 for the rows after it.
        resetKeyFields(aircraftState);
        if (c.before) c.before(aircraftState);
        fly(c.airspeedMps, c.altitudeM);
        const AircraftState found = aircraftState;

        // The release goes first, while the state is still as found, so the press below starts
        // from the same values.
        press(c.key, false);
        EXPECT_EQ(keyFields(aircraftState), keyFields(found)) << "the release changed the state";

        AircraftState expected = found;
        // With no change given, expected stays equal to found and the press must alter nothing.
        // Otherwise the match is exact: in "flap step up" 0.6 must become the very double 0.35.
        if (c.change) c.change(expected);
        press(c.key);
        EXPECT_EQ(keyFields(aircraftState), keyFields(expected));
    }
}

// Section 1 caps the time acceleration at 10 before the steering section runs,
// so through the host it never sees more; the section alone must still hold back.
TEST_F(KeyStateTest, SteeringCoupleHoldsBackAboveTimeAcceleration10) {
    q9->pins.contact = true;
    q9->controlLevels[AIRCTRL_RUDDER] = {1.0, 1.0};
    // Set by hand, because no frame runs here to work it out.
    aircraftState.stepAirspeedMps = 50.0;
    sim.calls.enabled = true;

    sim.setTimeAcceleration(10.5);
    noseWheelSteeringForce(aircraftState, *vessel);
    EXPECT_TRUE(sim.calls.named("AddForce").empty());

    // Exactly 10 is still allowed. This half also shows that the setup does steer, so the empty
    // result above comes from the time acceleration alone.
    sim.setTimeAcceleration(10.0);
    noseWheelSteeringForce(aircraftState, *vessel);
    // The call log is not cleared in between, so the count covers both calls: none from the first
    // and the couple's two forces from the second.
    EXPECT_EQ(sim.calls.named("AddForce").size(), 2u);
}

}  // namespace
