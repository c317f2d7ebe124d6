// The aircraft's keys through the host: which presses it takes, what each row
// does to the vessel and which cue it plays; the engine key's two rows, the
// flap steps, and the tyre smoke of the wheel-brake keys.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft_fixture.h"

namespace {

using test::AircraftTest;
namespace anim = test::anim;
namespace thruster = test::thruster;

constexpr DWORD leftShift = 0x2A, rightShift = 0x36, leftCtrl = 0x1D;

bool isQuery(std::string_view call) {
    return call.starts_with("Get") || call.starts_with("oapiGet") || call == "GroundContact" ||
           call == "oapiCameraInternal";
}

/// What one key callback did.
struct Press {
    int result;
    int hostCalls;                          // all of them, queries too
    std::vector<std::string> actions;       // the calls that are not queries or sound, in order
    std::vector<OrbhostSoundEvent> sounds;  // the add-on's events during the call
};

class KeyFixture : public AircraftTest {
public:
    using AircraftTest::AircraftTest;
    using AircraftTest::fly;
    using AircraftTest::roll;
    using AircraftTest::step;

    /// Calls the aircraft's key callback as the host delivers a buffered key,
    /// with Shift and Ctrl held, and records what it did.
    Press press(DWORD key, bool down = true) {
        std::array<char, 256> keyboard{};
        for (DWORD modifier : {leftShift, rightShift, leftCtrl})
            keyboard[modifier] = '\x80';
        const std::size_t callsBefore = sim.calls.records().size();
        const std::size_t soundsBefore = sound.events().size();
        Press p{};
        p.result = callbacks().clbkConsumeBufferedKey(key, down, keyboard.data());
        const auto& records = sim.calls.records();
        p.hostCalls = static_cast<int>(records.size() - callsBefore);
        for (std::size_t i = callsBefore; i < records.size(); ++i)
            if (!isQuery(records[i].call) && !test::isSoundAddonCall(records[i].call))
                p.actions.push_back(records[i].call);
        const std::vector<OrbhostSoundEvent> events = sound.events();
        p.sounds.assign(events.begin() + static_cast<std::ptrdiff_t>(soundsBefore), events.end());
        return p;
    }
    int directKeys(std::array<char, 256>& keyboard) {
        return callbacks().clbkConsumeDirectKey(keyboard.data());
    }
    void viewFromOutside() { sim.cameraInternal = false; }

protected:
    VESSEL2& callbacks() { return *static_cast<VESSEL2*>(q9.iface); }
};

// ---- the table of buffered keys ------------------------------------------------------------

using World = void (*)(KeyFixture&);

struct KeyRow {
    const char* name;
    DWORD key;
    World refusing;   // a world in which the row's precondition fails; null: it has none
    World accepting;  // a world in which the row acts; null: the fixture's flight at 1000 m
    int result;
    int slot;  // the cue played once at the wave's own frequency; 0 none
    int volume;
    std::vector<std::string> actions;  // what the press does to the vessel at once
};

void asCreated(KeyFixture&) {}
void damagedGear(KeyFixture& t) {
    t.fly(80.0, 50.0, -10.0);
    t.step();
}
void standing(KeyFixture& t) {
    t.roll(0.5);
}
void at10Metres(KeyFixture& t) {
    t.fly(150.0, 10.0);
}
void outsideView(KeyFixture& t) {
    t.viewFromOutside();
}
void engineRunning(KeyFixture& t) {
    t.press(OAPI_KEY_E);
}

// clang-format off
const KeyRow keyRows[] = {
    {"repair", OAPI_KEY_2, asCreated, damagedGear, 1, 0, 0,
     {"SetThrusterMax0", "SetEmptyMass", "SetCW", "SetSurfaceFrictionCoeff"}},
    {"refuel", OAPI_KEY_8, asCreated, standing, 1, 0, 0, {}},
    {"speed brake", OAPI_KEY_9, nullptr, nullptr, 1, 7, 255, {}},
    {"missile", OAPI_KEY_0, at10Metres, nullptr, 1, 3, 255, {}},
    {"engine start in the cockpit", OAPI_KEY_E, nullptr, nullptr, 1, 5, 220, {"SetThrusterLevel"}},
    {"engine start outside", OAPI_KEY_E, nullptr, outsideView, 1, 5, 255, {"SetThrusterLevel"}},
    {"engine stop", OAPI_KEY_E, nullptr, engineRunning, 0, 4, 255, {"SetThrusterLevel"}},
    {"flaps up", OAPI_KEY_S, nullptr, nullptr, 1, 6, 255, {"SetAnimation"}},
    {"flaps down", OAPI_KEY_D, nullptr, nullptr, 1, 6, 255, {"SetAnimation"}},
    {"flaps travel", OAPI_KEY_F, nullptr, nullptr, 1, 6, 255, {}},
    {"gear in the air", OAPI_KEY_G, nullptr, nullptr, 1, 2, 255, {}},
    {"gear on the ground", OAPI_KEY_G, nullptr, standing, 1, 0, 0, {}},
    {"lights", OAPI_KEY_K, nullptr, nullptr, 1, 0, 0, {}},
};

// Only the build with drop tanks has the drop-tank key (the other leaves J to
// the host: see the keys outside the table).
const test::BuildCase<KeyRow> keyRowsByBuild[] = {
    {test::withDropTanks, {"drop tanks", OAPI_KEY_J, at10Metres, nullptr, 1, 0, 0,
                           {"DelPropellantResource", "DelPropellantResource"}}},
};
// clang-format on

class KeyRowTest : public test::EachBuild<KeyFixture, test::BuildCase<KeyRow>> {};
class KeyTest : public test::EachBuild<KeyFixture> {};

std::string describe(const std::vector<OrbhostSoundEvent>& events) {
    std::string out;
    for (const OrbhostSoundEvent& e : events)
        out += " [kind " + std::to_string(e.kind) + " slot " + std::to_string(e.slot) + "]";
    return out.empty() ? " none" : out;
}

TEST_P(KeyRowTest, IsTakenOnPressOnlyAndActsAndSoundsOnlyWhereItsRowAllows) {
    const KeyRow& row = GetParam().row;

    const Press release = press(row.key, false);
    EXPECT_EQ(release.result, 0) << "a release is left to the host";
    EXPECT_EQ(release.hostCalls, 0) << "a release made host calls";
    EXPECT_TRUE(release.sounds.empty()) << "a release sounded:" << describe(release.sounds);

    if (row.refusing) {
        row.refusing(*this);
        const Press refused = press(row.key);
        EXPECT_EQ(refused.result, 1) << "a refused key is still taken";
        EXPECT_EQ(refused.actions, std::vector<std::string>{}) << "a refused key acted";
        EXPECT_TRUE(refused.sounds.empty()) << "a refused key sounded:" << describe(refused.sounds);
        fly(150.0, 1000.0);
    }

    if (row.accepting) row.accepting(*this);
    const Press accepted = press(row.key);
    EXPECT_EQ(accepted.result, row.result);
    EXPECT_EQ(accepted.actions, row.actions);
    std::vector<OrbhostSoundEvent> plays;
    for (const OrbhostSoundEvent& e : accepted.sounds)
        if (e.kind == orbhostSoundEventPlay || e.kind == orbhostSoundEventUpdate)
            plays.push_back(e);
    if (row.slot == 0) {
        EXPECT_TRUE(plays.empty()) << "the row has no cue but played:" << describe(plays);
    } else {
        ASSERT_EQ(plays.size(), 1u) << "plays:" << describe(plays);
        EXPECT_EQ(plays[0].slot, row.slot);
        EXPECT_EQ(plays[0].loop, 0);
        EXPECT_EQ(plays[0].volume, row.volume);
        EXPECT_EQ(plays[0].frequency, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRowTest, test::eachBuild(keyRows, keyRowsByBuild),
                         test::ParamName());

// The build without drop tanks leaves the drop-tank key to the host as well.
const test::ByBuild<std::vector<DWORD>> keysOutsideTheTable{
    {0x01, 0x04, 0x1E, 0x23, 0x26, leftShift, 0x39},
    {0x01, 0x04, 0x1E, 0x23, 0x26, leftShift, 0x39, OAPI_KEY_J}};

TEST_P(KeyTest, KeysOutsideTheTableAreLeftToTheHost) {
    for (DWORD key : keysOutsideTheTable[build]) {
        const Press p = press(key);
        EXPECT_EQ(p.result, 0) << "key " << key;
        EXPECT_EQ(p.hostCalls, 0) << "key " << key;
        EXPECT_TRUE(p.sounds.empty()) << "key " << key;
    }
}

// ---- rows in detail, through the host's key queue ------------------------------------------

TEST_P(KeyTest, EngineKeyStartsTheEngineAndAPressWhileItRunsStopsItAndItsSounds) {
    queueKey(OAPI_KEY_E);
    step();
    EXPECT_EQ(thrusterLevel(thruster::main), 0.0015);
    EXPECT_TRUE(soundSlot(5).playing) << "the start sound";
    step();
    EXPECT_EQ(thrusterLevel(thruster::main), 0.005) << "the idle floor";

    step(60 * 4);  // the start sound has ended, the running sounds play
    for (int slot : {1, 8, 9})
        ASSERT_TRUE(soundSlot(slot).playing) << "slot " << slot;

    queueKey(OAPI_KEY_E);
    step();
    EXPECT_EQ(thrusterLevel(thruster::main), 0.0);
    for (int slot : {1, 8, 9})
        EXPECT_FALSE(soundSlot(slot).playing) << "slot " << slot;
    EXPECT_TRUE(soundSlot(4).playing) << "the stop sound";

    step(3);
    EXPECT_EQ(thrusterLevel(thruster::main), 0.005);
    EXPECT_FALSE(soundSlot(1).playing) << "a stopped engine sounds at idle";
}

TEST_P(KeyTest, FlapStepKeysMoveTheFlapsAtOnceWithinTheirTravelAndTheSurfaceFollows) {
    const double down[] = {0.25, 0.5, 0.75, 1.0, 1.0};
    for (double expected : down) {
        press(OAPI_KEY_D);
        EXPECT_EQ(animState(anim::flaps), expected);
    }
    const double up[] = {0.75, 0.5, 0.25, 0.0, 0.0};
    for (double expected : up) {
        press(OAPI_KEY_S);
        EXPECT_EQ(animState(anim::flaps), expected);
        EXPECT_EQ(flapLevel(), 0.0) << "the surface waits for the next step";
    }
    press(OAPI_KEY_D);
    step();
    EXPECT_EQ(flapLevel(), 0.25);
    EXPECT_EQ(soundSlot(6).playRequests, 11) << "every step key sounds, also at the stops";
}

struct BrakeCase {
    const char* name;
    bool ground;
    double pathAccel;
    bool left, right;  // keys held
    double smokeLeft, smokeRight;
};

TEST_P(KeyTest, WheelBrakesRaiseTyreSmokeOnlyOnTheGroundWhenSlowingHarderThan7) {
    const BrakeCase cases[] = {
        {"braking at exactly -7", true, -7.0, true, true, 0.0, 0.0},
        {"left brake below -7", true, -7.001, true, false, 0.1, 0.0},
        {"right brake below -7", true, -9.0, false, true, 0.0, 0.1},
        {"no brake held", true, -9.0, false, false, 0.0, 0.0},
        {"in the air", false, -9.0, true, true, 0.0, 0.0},
        {"focus vessel at rest", true, test::atRest, true, true, 0.0, 0.0},
    };
    for (const BrakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        roll(40.0);
        step(8);  // the touchdown smoke has run out
        if (!c.ground) fly(40.0, 1000.0);
        setPathAccel(c.pathAccel);
        sim.holdKey(OAPI_KEY_COMMA, c.left);
        sim.holdKey(OAPI_KEY_PERIOD, c.right);
        step();
        EXPECT_EQ(thrusterLevel(thruster::smokeLeft), c.smokeLeft);
        EXPECT_EQ(thrusterLevel(thruster::smokeRight), c.smokeRight);
        sim.holdKey(OAPI_KEY_COMMA, false);
        sim.holdKey(OAPI_KEY_PERIOD, false);
    }
    std::array<char, 256> keyboard{};
    keyboard[OAPI_KEY_COMMA] = '\x80';
    EXPECT_EQ(directKeys(keyboard), 0) << "the host's own wheel brakes must act as well";
}

INSTANTIATE_TEST_SUITE_P(Builds, KeyTest, test::eachBuild(), test::ParamName());

}  // namespace
