// The sound add-on as the host offers it, and the aircraft's binding to it:
// the set-up after creation, the host without the add-on or with an add-on
// too old, and the stand-in's own bookkeeping of slots, plays and time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "aircraft/loaded_library.h"
#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "orbhost_app.h"
#include "sound_addon.h"
#include "sound_fixture.h"

namespace {

using test::SoundAddon;
using ::testing::HasSubstr;

// The handle is the vessel object's own address, so a test can ask the add-on for the id of a
// vessel it holds by reference.
OBJHANDLE handleOf(sim::Vessel& vessel) {
    return static_cast<OBJHANDLE>(&vessel);
}

// The root is taken by value and moved on, since the options are built from it. Only the wave
// tests give a root of their own.
sim::SimOptions optionsWithSound(bool sound, std::filesystem::path root = test::hostRoot()) {
    sim::SimOptions options(std::move(root));
    options.sound = sound;
    return options;
}

// Matches anywhere in a line and returns whole lines, so a caller can count the entries and not
// merely learn that one exists.
std::vector<std::string> logLinesWith(const sim::Sim& sim, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : sim.logLines())
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

/// A simulation with or without the add-on; fails on misuse like HostTest.
class SoundTest : public ::testing::Test {
protected:
    // The choice has to be made here: sim is built from these options, and a later change of them
    // would not reach a running host.
    explicit SoundTest(bool sound = true) : sim(optionsWithSound(sound)) {}
    // Runs after each test body while sim still exists. A test derived from this fixture that
    // provokes a misuse on purpose would have to clear the reports before it ends.
    void TearDown() override {
        EXPECT_TRUE(sim.misuses().empty()) << "host misuse reports:" << test::joined(sim.misuses());
    }
    // The simulation owns the vessel. The reference is good until the vessel is deleted or the
    // simulation ends.
    sim::Vessel& createAircraft(const std::string& name, const char* className) {
        sim::Result<sim::Vessel*> v = sim.createVessel(name, className);
        if (!v) ADD_FAILURE() << "creating " << name << ": " << v.error().text();
        return *v.value();
    }
    // Each call wraps the same library handle again. The bookkeeping lives in the add-on, so what
    // happened through one wrapper or through a raw function pointer shows in the next.
    SoundAddon addon() const { return SoundAddon(sim.soundAddon()); }

    sim::Sim sim;
};

// ---- the aircraft's set-up ------------------------------------------------------------

struct ExpectedWave {
    // Slots are numbered from 1, and the twelve rows use 1 to 12 once each, though not in
    // ascending order.
    int slot;
    const char* file;
    // Passed to the load call as its last argument, and expected back unchanged in the load event.
    int extendedPlay;
    double durationS;  // of the shipped placeholder
};

// In the order the aircraft loads them.
constexpr ExpectedWave expectedWaves[] = {
    {1, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Eng.wav", 3, 1.0},
    {4, "Sound\\TXV-Q9B-Vantor-v2\\EngStop.wav", 2, 2.0},
    {5, "Sound\\TXV-Q9B-Vantor-v2\\EngStart.wav", 2, 3.0},
    {8, "Sound\\TXV-Q9B-Vantor-v2\\EngExt.wav", 2, 1.0},
    {9, "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav", 1, 1.0},
    {7, "Sound\\TXV-Q9B-Vantor-v2\\brake.wav", 2, 1.0},
    {6, "Sound\\TXV-Q9B-Vantor-v2\\flaps.wav", 2, 1.0},
    {10, "Sound\\TXV-Q9B-Vantor-v2\\After.wav", 3, 1.0},
    {2, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Gear.wav", 2, 2.0},
    {3, "Sound\\TXV-Q9B-Vantor-v2\\P-Q9B-Vantor-v2-Launch.wav", 3, 1.5},
    {11, "Sound\\TXV-Q9B-Vantor-v2\\Warning.wav", 1, 1.0},
    {12, "Sound\\TXV-Q9B-Vantor-v2\\Warning2.wav", 1, 1.0},
};

// Pairs of option and value, in the order of the calls. Option 16 is the one set to 1; the other
// six are set to 0.
constexpr std::array<std::array<int, 2>, 7> expectedOptions = {
    {{5, 0}, {6, 0}, {1, 0}, {13, 0}, {14, 0}, {16, 1}, {17, 0}}};

// The sound is on through the default argument of SoundTest's constructor. Each test runs once per
// aircraft build, with the class name taken from the parameter.
class AircraftSoundSetup : public SoundTest,
                           public ::testing::WithParamInterface<test::AircraftBuild> {};

INSTANTIATE_TEST_SUITE_P(Builds, AircraftSoundSetup, test::eachBuild(), test::ParamName());

// Two aircraft are needed to show that each uses its own id: with a single one, an id mixed up
// between vessels would go unnoticed.
TEST_P(AircraftSoundSetup, EachAircraftLoadsTwelveSlotsInOrderThenSetsSevenOptionsOnItsOwnId) {
    ASSERT_NE(sim.soundAddon(), nullptr) << "the host did not load the sound add-on";
    sim::Vessel& first = createAircraft("Q9", GetParam().className);
    sim::Vessel& second = createAircraft("Q9b", GetParam().className);
    const SoundAddon sound = addon();
    const int ids[] = {sound.idOf(handleOf(first)), sound.idOf(handleOf(second))};
    EXPECT_NE(ids[0], ids[1]);

    const std::vector<OrbhostSoundEvent> events = sound.events();
    // One connect, twelve loads and seven options make 20 events a vessel, so 40 for both. The
    // count is asserted because the loop below walks a raw pointer through the vector and would
    // run past its end if events were missing.
    const std::size_t perVessel = 1 + std::size(expectedWaves) + expectedOptions.size();
    ASSERT_EQ(events.size(), 2 * perVessel) << "events other than connect, loads and options";
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE("vessel " + std::to_string(v));
        // Valid ids run from 0 to 59, and -1 means that none was given.
        EXPECT_GE(ids[v], 0);
        EXPECT_LT(ids[v], 60);
        // The second aircraft is created after the first has finished its set-up, so the events
        // form two unbroken blocks: vessel 0 starts at index 0, vessel 1 at index 20.
        const OrbhostSoundEvent* e = &events[v * perVessel];
        EXPECT_EQ(e->kind, orbhostSoundEventConnect);
        EXPECT_EQ(e->id, ids[v]);
        for (const ExpectedWave& w : expectedWaves) {
            ++e;
            EXPECT_EQ(e->kind, orbhostSoundEventLoad) << "slot " << w.slot;
            EXPECT_EQ(e->id, ids[v]);
            EXPECT_EQ(e->slot, w.slot);
            EXPECT_STREQ(e->file, w.file) << "slot " << w.slot;
            EXPECT_EQ(e->extendedPlay, w.extendedPlay) << "slot " << w.slot;
            // The event shows what was asked for, the slot what came of it. A load call for a wave
            // that can't be read would still carry the right arguments, so both are checked.
            const OrbhostSoundSlot slot = sound.slot(ids[v], w.slot);
            EXPECT_TRUE(slot.loaded) << w.file << " is not shipped or not readable";
            EXPECT_DOUBLE_EQ(slot.durationS, w.durationS) << w.file;
            EXPECT_FALSE(slot.playing) << "slot " << w.slot << " plays after the set-up";
        }
        for (const auto& [option, value] : expectedOptions) {
            ++e;
            EXPECT_EQ(e->kind, orbhostSoundEventOption);
            // An option call with any other id would change another vessel's options.
            EXPECT_EQ(e->id, ids[v]);
            EXPECT_EQ(e->option, option);
            EXPECT_EQ(e->value, value) << "option " << option;
        }
    }
    // The set-up never asks the add-on for its version.
    EXPECT_EQ(sound.calls("GetVersionOBSound3"), 0);
}

// The call log shows each call the set-up made of the add-on, with what it
// returned, as calls of the vessel being set up.
TEST_P(AircraftSoundSetup, CallLogHoldsTheSetUpsAddonCallsWithTheirArgumentsAndResults) {
    // Recording has to be on before the aircraft is created, because the set-up is over by the
    // time createVessel returns.
    sim.calls.enabled = true;
    sim::Vessel& q9 = createAircraft("Q9", GetParam().className);
    const int id = addon().idOf(handleOf(q9));
    // In an expected call the value after the name is the result and the rest are the arguments.
    // The connect call returns the id, and its handle argument appears as the vessel's name; each
    // load and option call returns 1.
    std::vector<test::Call> expected = {test::call("GetVesselSoundID3", id, "Q9")};
    for (const ExpectedWave& w : expectedWaves)
        expected.push_back(
            test::call("LoadVesselWaveOBSound3", 1, id, w.slot, w.file, w.extendedPlay));
    for (const auto& [option, value] : expectedOptions)
        expected.push_back(test::call("SoundOption3", 1, id, option, value));

    std::vector<test::Call> made;
    // The log also holds calls that don't go to the add-on. They are skipped, and the order of
    // those that remain is kept.
    for (const sim::CallRecord& r : sim.calls.records())
        if (test::isSoundAddonCall(r.call)) {
            EXPECT_EQ(r.vessel, "Q9") << r.call;
            made.push_back(test::callOf(r));
        }
    // Comparing the whole sequence catches a missing, extra or reordered call as well as a wrong
    // argument.
    EXPECT_EQ(made, expected) << "made:" << test::lines(made);
}

// ---- without the add-on, or with one too old --------------------------------------------

class WithoutSoundAddon : public SoundTest,
                          public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    WithoutSoundAddon() : SoundTest(false) {}
    // Gives each test a working directory of its own, so that the one-entry counts on the
    // connection log don't include entries of another test.
    test::ScratchWorkingDirectory cwd;
};

INSTANTIATE_TEST_SUITE_P(Builds, WithoutSoundAddon, test::eachBuild(), test::ParamName());

// Ten frames follow the creation to show that a missing add-on is reported once and not again with
// every step. Two logs are read: the aircraft's connection log and the host's own, each with one
// entry.
TEST_P(WithoutSoundAddon, TheAircraftFliesOnAndItsConnectionLogsOneEntry) {
    EXPECT_EQ(sim.soundAddon(), nullptr);
    createAircraft("Q9", GetParam().className);
    sim.run(10);
    const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
    ASSERT_EQ(log.size(), 1u) << test::joined(log);
    EXPECT_THAT(log[0], HasSubstr("OrbiterSound.dll is not loaded"));
    EXPECT_EQ(logLinesWith(sim, "no sound").size(), 1u) << test::joined(sim.logLines());
}

// An add-on library loaded by the test stays loaded until the simulation has ended.
class AddonWithoutSetFrequency : public WithoutSoundAddon {
protected:
    // The base has already started the simulation without sound, so the host brings no add-on of
    // its own and this library is the one a module can find by name. It must be open before an
    // aircraft is created, as the connection is made during the set-up.
    AddonWithoutSetFrequency() {
        std::string error;
        library = sim::loader::open(test::soundAddonWithoutSetFrequencyFile(), error);
        if (!library) ADD_FAILURE() << error;
    }
    // This body runs before the base destroys sim. The aircraft may still hold function pointers
    // into the library, so all vessels are deleted first and the library is closed last; the other
    // order would leave those pointers dangling.
    ~AddonWithoutSetFrequency() override {
        while (!sim.vessels().empty())
            sim.deleteVessel(sim.vessels().back().get());
        if (library) sim::loader::close(library);
    }
    // Stays null if opening failed. The test asserts on it, and the destructor then has nothing to
    // close.
    void* library = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Builds, AddonWithoutSetFrequency, test::eachBuild(), test::ParamName());

// The refusal must hold beyond the set-up: the frames run afterwards give the aircraft the chance
// to play, stop or query a slot, and none of that may reach the add-on.
TEST_P(AddonWithoutSetFrequency, IsRefusedAndTheVesselsIdKeepsEveryOperationAway) {
    ASSERT_NE(library, nullptr);
    // Modules look the add-on up by its library name. If another library answered to that name,
    // the zero counts below would prove nothing about this one.
    ASSERT_EQ(loaded_library::find(sound_addon::libraryName), library)
        << "the test's add-on is not the one a module finds";
    createAircraft("Q9", GetParam().className);
    sim.run(10);

    const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
    ASSERT_EQ(log.size(), 1u) << test::joined(log);
    EXPECT_THAT(log[0], HasSubstr("SetFrequency"));
    // The connection found every other export and kept it, but never asked
    // for an id: the vessel's -1 stops its loads and options before the add-on.
    const SoundAddon sound(library);
    for (const char* name : {"GetVesselSoundID3", "LoadVesselWaveOBSound3", "SoundOption3",
                             "PlayVesselWaveOBSound3", "StopVesselWave3", "IsPlayingVesselWave3"})
        EXPECT_EQ(sound.calls(name), 0) << name;
    EXPECT_TRUE(sound.events().empty());
}

// ---- the stand-in's own bookkeeping -------------------------------------------------------

/// Drives the host's add-on directly, as a module bound to it would.
class SoundStandIn : public SoundTest {
protected:
    // Fetches the exports by name and then connects. The connection comes last in this body but
    // before any test, because loads, plays and stops all need the id it returns.
    SoundStandIn() {
        const SoundAddon sound = addon();
        load = sound.function<sound_addon::LoadVesselWaveFunc>("LoadVesselWaveOBSound3");
        play = sound.function<sound_addon::PlayVesselWaveFunc>("PlayVesselWaveOBSound3");
        stop = sound.function<sound_addon::StopVesselWaveFunc>("StopVesselWave3");
        isPlaying = sound.function<sound_addon::IsPlayingVesselWaveFunc>("IsPlayingVesselWave3");
        connect = sound.function<sound_addon::GetVesselSoundIdFunc>("GetVesselSoundID3");
        id = connect(reinterpret_cast<OBJHANDLE>(&vessel));
    }

    // Reads the add-on's whole event history anew on each call and keeps its order, so a count
    // taken later includes everything since the simulation began.
    std::vector<OrbhostSoundEvent> eventsOf(int kind) const {
        std::vector<OrbhostSoundEvent> found;
        for (const OrbhostSoundEvent& e : addon().events())
            if (e.kind == kind) found.push_back(e);
        return found;
    }

    sound_addon::LoadVesselWaveFunc load = nullptr;
    sound_addon::PlayVesselWaveFunc play = nullptr;
    sound_addon::StopVesselWaveFunc stop = nullptr;
    sound_addon::IsPlayingVesselWaveFunc isPlaying = nullptr;
    sound_addon::GetVesselSoundIdFunc connect = nullptr;
    int vessel = 0;  // stands for a vessel: the add-on only tells handles apart
    // The same value the add-on returns when it refuses an id; the constructor replaces it.
    int id = -1;
};

constexpr const char* startWave = "Sound\\TXV-Q9B-Vantor-v2\\EngStart.wav";  // 3 s
constexpr const char* loopWave = "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav";     // 1 s

// The time is counted in frames of 1/60 s. The play starts at frame 30, or 0.5 s, and the wave
// lasts 180 frames, so it must be over at frame 210.
TEST_F(SoundStandIn, APlayOnceEndsWhenItsWavesDurationIsOver) {
    ASSERT_TRUE(load(id, 5, startWave, 2));
    sim.run(30);
    // The third argument chooses between a loop (1) and a single play (0); volume and frequency
    // follow. A frequency of 0 is accepted although it lies below the lowest real one, 3000.
    ASSERT_TRUE(play(id, 5, 0, 255, 0));
    sim.run(179);  // 60 frames a second: 2.983 s of the 3 s
    EXPECT_TRUE(isPlaying(id, 5));
    // A play while it plays neither restarts nor prolongs it.
    EXPECT_TRUE(play(id, 5, 0, 220, 0));
    // Reaches exactly 3 s after the start. The slot counts as silent at that very moment, not one
    // frame later.
    sim.run(1);
    EXPECT_FALSE(isPlaying(id, 5)) << "still playing 3 s after it started";
    const OrbhostSoundSlot slot = addon().slot(id, 5);
    // The second request was accepted and counted, but it began no new play: starts counts
    // beginnings, playRequests every accepted call.
    EXPECT_EQ(slot.starts, 1);
    EXPECT_EQ(slot.playRequests, 2);
    EXPECT_DOUBLE_EQ(slot.startedS, 0.5);

    ASSERT_TRUE(play(id, 5, 0, 255, 0));
    EXPECT_TRUE(isPlaying(id, 5)) << "a play after the end starts it again";
    EXPECT_EQ(addon().slot(id, 5).starts, 2);
}

TEST_F(SoundStandIn, ALoopPlayedAgainChangesVolumeAndFrequencyWithoutRestarting) {
    ASSERT_TRUE(load(id, 9, loopWave, 1));
    ASSERT_TRUE(play(id, 9, 1, 180, 19000));
    sim.run(90);  // past the wave's second
    // Repeats one request frame after frame. The first turn changes volume and frequency and so
    // logs an update; the two after it find nothing to change. With the play that began the loop,
    // this makes four requests.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(play(id, 9, 1, 210, 18200));
        sim.run(1);
    }
    OrbhostSoundSlot slot = addon().slot(id, 9);
    EXPECT_TRUE(slot.playing);
    EXPECT_EQ(slot.volume, 210);
    EXPECT_EQ(slot.frequency, 18200);
    EXPECT_EQ(slot.starts, 1) << "the loop restarted";
    // The start time is still that of the first play. The end of the current pass is reckoned from
    // it further down.
    EXPECT_DOUBLE_EQ(slot.startedS, 0.0);
    EXPECT_EQ(slot.playRequests, 4);
    // The same request again changes nothing, so it is logged once.
    ASSERT_EQ(eventsOf(orbhostSoundEventUpdate).size(), 1u);
    EXPECT_EQ(eventsOf(orbhostSoundEventPlay).size(), 1u);

    // Played once, the loop ends with its current pass: it started at 0 s, so at 2 s.
    sim.run(2);  // 1.583 s
    // The loop flag is now 0 at frame 95, in the second pass, which runs from frame 60 to 120. The
    // slot therefore plays on at frame 119 and is silent at 120.
    ASSERT_TRUE(play(id, 9, 0, 210, 18200));
    sim.run(24);  // 1.983 s
    EXPECT_TRUE(isPlaying(id, 9));
    sim.run(1);
    EXPECT_FALSE(isPlaying(id, 9));
}

// A stop succeeds whether or not the slot plays, but only one that ends a play leaves an event. A
// caller may thus stop a slot every frame without filling the history.
TEST_F(SoundStandIn, StopEndsALoopOnceAndIsPlayingFollows) {
    ASSERT_TRUE(load(id, 1, loopWave, 3));
    ASSERT_TRUE(play(id, 1, 1, 255, 13000));
    sim.run(5);
    EXPECT_TRUE(isPlaying(id, 1));
    EXPECT_TRUE(stop(id, 1));
    EXPECT_FALSE(isPlaying(id, 1));
    EXPECT_FALSE(addon().slot(id, 1).playing);
    EXPECT_TRUE(stop(id, 1));
    EXPECT_EQ(eventsOf(orbhostSoundEventStop).size(), 1u) << "a stop of a silent slot is logged";
    EXPECT_FALSE(isPlaying(id, 2)) << "a slot never loaded plays";
}

// Ids run from 0 to 59, slots from 1 to 60, volumes from 0 to 255, and frequencies from 3000 to
// 44100 or 0.
TEST_F(SoundStandIn, RequestsOutOfRangeChangeNothing) {
    ASSERT_TRUE(load(id, 1, loopWave, 3));
    struct Case {
        int id, slot, volume, frequency;
    };
    // Each row breaks one rule and keeps the others, so a refusal has a single cause. The first
    // eight step just past a limit; the last names a valid slot that has no wave.
    const Case cases[] =
        {
            {-1, 1, 255, 0},    {60, 1, 255, 0},     {id, 0, 255, 0},
            {id, 61, 255, 0},   {id, 1, -1, 0},      {id, 1, 256, 0},
            {id, 1, 255, 2999}, {id, 1, 255, 44101}, {id, 2, 255, 0},  // loaded with nothing
        };
    for (const Case& c : cases) {
        EXPECT_FALSE(play(c.id, c.slot, 1, c.volume, c.frequency))
            << "id " << c.id << " slot " << c.slot << " volume " << c.volume << " frequency "
            << c.frequency;
    }
    EXPECT_FALSE(addon().slot(id, 1).playing);
    EXPECT_FALSE(load(id, 61, loopWave, 3));
    // The limits themselves are allowed. The first call starts the loop and the second alters it,
    // giving one play and one update; a total of two also shows that none of the refused requests
    // was logged.
    EXPECT_TRUE(play(id, 1, 1, 0, 3000));
    EXPECT_TRUE(play(id, 1, 1, 255, 44100));
    EXPECT_EQ(eventsOf(orbhostSoundEventPlay).size() + eventsOf(orbhostSoundEventUpdate).size(),
              2u);
}

TEST_F(SoundStandIn, IdsAreOnePerVesselUntilSixtyAreTaken) {
    // Sixty separate elements give sixty distinct addresses. With the fixture's own vessel that is
    // one more than there are ids.
    std::array<int, 60> others{};  // stand for further vessels
    std::vector<int> given{id};
    // Connects 59 further handles, which with the fixture's id makes 60. The last element is held
    // back for the request that must fail.
    for (std::size_t i = 0; i < 59; ++i)
        given.push_back(connect(reinterpret_cast<OBJHANDLE>(&others[i])));
    // Sorted, so the test asks that the numbers 0 to 59 are each given once, not in which order.
    std::sort(given.begin(), given.end());
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(given[i], i);
    EXPECT_EQ(connect(reinterpret_cast<OBJHANDLE>(&others[59])), -1) << "a 61st id";
    EXPECT_EQ(connect(nullptr), -1);

    // A handle seen again is a new vessel at an old address: same id, nothing kept.
    ASSERT_TRUE(load(id, 1, loopWave, 3));
    ASSERT_TRUE(play(id, 1, 1, 255, 0));
    // Every id is taken by now, yet a known handle is not refused: it needs no free one. Its slots
    // are emptied, and the loop started just above ends with them.
    EXPECT_EQ(connect(reinterpret_cast<OBJHANDLE>(&vessel)), id);
    EXPECT_FALSE(addon().slot(id, 1).loaded);
    EXPECT_FALSE(isPlaying(id, 1));
}

// The host allows one simulation at a time; each loads the add-on anew.
TEST(SoundAddonLifetime, EachSimulationStartsWithAFreshAddon) {
    // Declared outside the block so that both simulations see the same address. An add-on that
    // kept its table between them would recognise it.
    int vessel = 0;
    {
        sim::Sim first(optionsWithSound(true));
        const SoundAddon sound(first.soundAddon());
        const int id = sound.function<sound_addon::GetVesselSoundIdFunc>("GetVesselSoundID3")(
            reinterpret_cast<OBJHANDLE>(&vessel));
        ASSERT_TRUE(sound.function<sound_addon::LoadVesselWaveFunc>("LoadVesselWaveOBSound3")(
            id, 1, loopWave, 3));
        // The connection and the load. This proves that there was something to forget before the
        // second simulation starts.
        ASSERT_EQ(sound.events().size(), 2u);
    }
    sim::Sim second(optionsWithSound(true));
    const SoundAddon sound(second.soundAddon());
    EXPECT_TRUE(sound.events().empty());
    // idOf only looks a handle up and doesn't connect it, so an unknown one gives -1.
    EXPECT_EQ(sound.idOf(&vessel), -1);
    EXPECT_FALSE(sound.slot(0, 1).loaded);
}

// Waves read from a host folder of the test's own, with the add-on copied in.
TEST(SoundStandInWaves, DurationComesFromTheHeaderAndABadFileLeavesTheSlotEmpty) {
    // Declared before the simulation and so destroyed after it: the host is gone before the folder
    // that holds its add-on is removed.
    test::ScratchDir root;
    // copy_file makes no folders, so the add-on's folder has to exist first.
    std::filesystem::create_directories(test::soundAddonFile(root.path()).parent_path());
    std::filesystem::copy_file(test::soundAddonFile(test::hostRoot()),
                               test::soundAddonFile(root.path()));

    // Writes the low byte first, as RIFF files need. A rate of 8000, or 0x1F40, becomes the bytes
    // 40 1F 00 00.
    const auto le = [](unsigned v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // Builds the 16-byte format chunk. The block size is that of one sample across all channels:
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes, and 44100 of them a second give a byte rate of
    // 176400.
    const auto fmt = [&](unsigned format, unsigned channels, unsigned rate, unsigned bits) {
        const unsigned block = channels * bits / 8;
        return "fmt " + le(16, 4) + le(format, 2) + le(channels, 2) + le(rate, 4) +
               le(rate * block, 4) + le(block, 2) + le(bits, 2);
    };
    // The filler 0x80 is silence in 8-bit waves. Only the length matters here.
    const auto data = [&](unsigned bytes) {
        return "data" + le(bytes, 4) + std::string(bytes, '\x80');
    };
    // The RIFF size counts what follows it, which is the four letters of WAVE and the chunks, but
    // not the eight bytes before.
    const auto riff = [&](const std::string& chunks) {
        return "RIFF" + le(static_cast<unsigned>(chunks.size() + 4), 4) + "WAVE" + chunks;
    };
    struct Case {
        const char* name;
        std::string bytes;
        double durationS;  // negative: the slot stays empty
    };
    // A duration is the data size over the byte rate: 4000 / 8000 gives 0.5 s, 176400 / 176400
    // gives 1 s, 800 / 8000 gives 0.1 s. The rest must be refused: no RIFF file at all, a format
    // other than 1, no data, data ahead of its format, and a format chunk cut to four bytes.
    const Case cases[] = {
        {"mono8", riff(fmt(1, 1, 8000, 8) + data(4000)), 0.5},
        {"stereo16", riff(fmt(1, 2, 44100, 16) + data(44100 * 4)), 1.0},
        // An odd-sized chunk before the data is padded to an even length.
        {"listchunk",
         riff(fmt(1, 1, 8000, 8) + "LIST" + le(3, 4) + std::string("abc\0", 4) + data(800)), 0.1},
        {"text", "this is not a wave file, just some text", -1},
        {"adpcm", riff(fmt(2, 1, 8000, 4) + data(800)), -1},
        {"nodata", riff(fmt(1, 1, 8000, 8)), -1},
        {"datafirst", riff(data(800) + fmt(1, 1, 8000, 8)), -1},
        {"shortfmt", riff("fmt " + le(4, 4) + le(1, 2) + le(1, 2)), -1},
    };
    for (const Case& c : cases)
        root.write(std::string("Sound/T/") + c.name + ".wav", c.bytes);

    sim::Sim sim(optionsWithSound(true, root.path()));
    ASSERT_NE(sim.soundAddon(), nullptr);
    const SoundAddon sound(sim.soundAddon());
    const auto load = sound.function<sound_addon::LoadVesselWaveFunc>("LoadVesselWaveOBSound3");
    const auto play = sound.function<sound_addon::PlayVesselWaveFunc>("PlayVesselWaveOBSound3");
    int vessel = 0;
    const int id = sound.function<sound_addon::GetVesselSoundIdFunc>("GetVesselSoundID3")(
        reinterpret_cast<OBJHANDLE>(&vessel));
    int slot = 0;
    // Each case gets a slot of its own, so a refused wave can't be hidden by one loaded earlier.
    for (const Case& c : cases) {
        ++slot;
        const std::string file = std::string("Sound\\T\\") + c.name + ".wav";
        EXPECT_EQ(load(id, slot, file.c_str(), 0) != 0, c.durationS >= 0) << c.name;
        const OrbhostSoundSlot s = sound.slot(id, slot);
        EXPECT_EQ(s.loaded != 0, c.durationS >= 0) << c.name;
        // The file name is kept even if the load failed, so it can't be used to tell a loaded slot
        // from an empty one.
        EXPECT_STREQ(s.file, file.c_str());
        if (c.durationS >= 0) {
            EXPECT_DOUBLE_EQ(s.durationS, c.durationS) << c.name;
        } else {
            EXPECT_FALSE(play(id, slot, 1, 255, 0)) << c.name << ": an empty slot plays";
            // The refusal has to reach the host's log once, with the file's name in it.
            EXPECT_EQ(logLinesWith(sim, std::string(c.name) + ".wav").size(), 1u)
                << c.name << " is not logged:" << test::joined(sim.logLines());
        }
    }
    EXPECT_FALSE(load(id, ++slot, "Sound\\T\\missing.wav", 0));
    EXPECT_EQ(logLinesWith(sim, "missing.wav").size(), 1u);
    // This test has no fixture whose TearDown would look for misuse, so it does so itself.
    EXPECT_TRUE(sim.misuses().empty());
}

// ---- orbhost ----------------------------------------------------------------------------

TEST(OrbhostSound, NoSoundRunsTheDemoWithoutTheAddon) {
    test::ScratchWorkingDirectory cwd;
    // The order matters, because both runs share the working directory and its connection log. The
    // run with sound must find the log empty; after the other run it would see that one's entry.
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with sound" : "--no-sound");
        // A folder for each run keeps the two host logs apart.
        const std::filesystem::path out = cwd.dir().path() / (sound ? "with" : "without");
        std::vector<std::string> args = {"run",   "Demo.scn",  "--frames",
                                         "5",     "--root",    test::hostRoot().string(),
                                         "--out", out.string()};
        if (!sound) args.push_back("--no-sound");
        std::ostringstream stdOut, stdErr;
        ASSERT_EQ(orbhost::main(args, "orbhost", stdOut, stdErr), 0) << stdErr.str();
        const std::vector<std::string> log = test::fileLines(out / "orbhost.log");
        const auto has = [&log](const char* text) {
            return std::any_of(log.begin(), log.end(), [text](const std::string& l) {
                return l.find(text) != std::string::npos;
            });
        };
        EXPECT_EQ(has("loaded the sound add-on"), sound) << test::joined(log);
        EXPECT_EQ(has("no sound"), !sound) << test::joined(log);
        // The demo's one aircraft writes one entry when it finds no add-on.
        EXPECT_EQ(test::fileLines(test::soundConnectLog).size(), sound ? 0u : 1u);
    }
    std::ostringstream help, err;
    orbhost::main({"--help"}, "orbhost", help, err);
    EXPECT_THAT(help.str(), HasSubstr("--no-sound"));
}

}  // namespace
