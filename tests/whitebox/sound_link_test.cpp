// The aircraft's sound link on its own source, linked in: the ranges every
// operation checks before it calls the add-on, and the log entry of each way
// a connection fails. No host can make the aircraft pass an id or slot out
// of range, or a null vessel handle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "aircraft/sound_link.h"
#include "allocation/counting_allocator.h"
#include "sound_fixture.h"

namespace {

using ::testing::HasSubstr;

// The operations of the sound link. A new one needs its case both in exportOf(), which names the
// export it must reach, and in call(), which runs it.
enum class Op { load, play, stop, isPlaying, option };

const char* exportOf(Op op) {
    switch (op) {
        case Op::load:
            return "LoadVesselWaveOBSound3";
        case Op::play:
            return "PlayVesselWaveOBSound3";
        case Op::stop:
            return "StopVesselWave3";
        case Op::isPlaying:
            return "IsPlayingVesselWave3";
        case Op::option:
            return "SoundOption3";
    }
    // Reached only by a value that is none of the enumerators; the function still has to return
    // something.
    return "";
}

/// The operation with a slot, or for Op::option an option number; its result.
int call(Op op, int id, int number) {
    switch (op) {
        case Op::load:
            return soundLoad(id, number, "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav", 1);
        case Op::play:
            return soundPlay(id, number, true, 255, 0);
        case Op::stop:
            return soundStop(id, number);
        case Op::isPlaying:
            return soundIsPlaying(id, number) ? 1 : 0;
        case Op::option:
            return soundOption(id, number, 0);
    }
    return 0;
}

class SoundLinkTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, whatever is written here: the host
    // and its add-on are up before the connection is made. Moving id above them would connect too
    // early.
    SoundLinkTest() : id(ConnectToOrbiterSoundDLL3(reinterpret_cast<OBJHANDLE>(&vessel))) {}

    sim::Sim sim{sim::SimOptions(test::hostRoot())};
    test::SoundAddon addon{sim.soundAddon()};
    int vessel = 0;  // stands for a vessel: the add-on only tells handles apart
    int id;
};

TEST_F(SoundLinkTest, OperationsOutsideTheirRangesNeverReachTheAddon) {
    ASSERT_EQ(id, addon.idOf(&vessel));
    ASSERT_GE(id, 0);
    struct Case {
        Op op;
        int id;
        int number;  // slot 1..60, option 1..17
        bool reaches;
    };
    std::vector<Case> cases;
    for (const Op op : {Op::load, Op::play, Op::stop, Op::isPlaying}) {
        for (const int badId : {-1, 60, INT_MIN, INT_MAX})
            cases.push_back({op, badId, 1, false});
        for (const int badSlot : {0, 61, -1})
            cases.push_back({op, id, badSlot, false});
        for (const int goodId : {0, 59})
            cases.push_back({op, goodId, 1, true});
        for (const int goodSlot : {1, 60})
            cases.push_back({op, id, goodSlot, true});
    }
    for (const int badOption : {0, 18, -1})
        cases.push_back({Op::option, id, badOption, false});
    for (const int badId : {-1, 60})
        cases.push_back({Op::option, badId, 1, false});
    for (const int goodOption : {1, 17})
        cases.push_back({Op::option, id, goodOption, true});
    cases.push_back({Op::option, 59, 5, true});

    for (const Case& c : cases) {
        const long before = addon.calls(exportOf(c.op));
        const int result = call(c.op, c.id, c.number);
        EXPECT_EQ(addon.calls(exportOf(c.op)) - before, c.reaches ? 1 : 0)
            << exportOf(c.op) << " with id " << c.id << " and " << c.number;
        if (!c.reaches) {
            EXPECT_EQ(result, 0) << exportOf(c.op) << " with id " << c.id << " and " << c.number;
        }
    }
}

TEST_F(SoundLinkTest, OperationsPassTheirArgumentsAndResults) {
    ASSERT_EQ(soundLoad(id, 9, "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav", 1), 1);
    EXPECT_FALSE(soundIsPlaying(id, 9));
    // Volume and frequency differ, so swapped arguments would show in the slot.
    EXPECT_EQ(soundPlay(id, 9, true, 180, 19000), 1);
    EXPECT_TRUE(soundIsPlaying(id, 9));
    // A copy of the slot as it is now; after the next play the slot has to be fetched again.
    OrbhostSoundSlot slot = addon.slot(id, 9);
    EXPECT_STREQ(slot.file, "Sound\\TXV-Q9B-Vantor-v2\\EngInt.wav");
    EXPECT_EQ(slot.extendedPlay, 1);
    EXPECT_EQ(slot.loop, 1);
    EXPECT_EQ(slot.volume, 180);
    EXPECT_EQ(slot.frequency, 19000);
    EXPECT_EQ(soundStop(id, 9), 1);
    EXPECT_FALSE(soundIsPlaying(id, 9));
    // Played again without looping, so that the loop flag is seen passing through both as 1 and as
    // 0.
    EXPECT_EQ(soundPlay(id, 9, false, 255, 0), 1);
    EXPECT_EQ(addon.slot(id, 9).loop, 0);
    EXPECT_EQ(soundOption(id, 16, 1), 1);
    EXPECT_EQ(addon.option(id, 16), 1);
    // The id and the slot are in range, so the 0 comes from the add-on, which finds no such file.
    EXPECT_EQ(soundLoad(id, 10, "Sound\\none.wav", 1), 0) << "the add-on's result is not passed on";
}

/// An export of the add-on, and whether a connection needs it.
struct ExportCase {
    const char* name;
    bool required;
};

// Every export the add-on's third version has, but its version query.
constexpr ExportCase exportCases[] = {
    {"LoadVesselWaveOBSound3", true},
    {"PlayVesselWaveOBSound3", true},
    {"PlayVesselExclusiveWaveOBSound3", true},
    {"StopVesselWave3", true},
    {"IsPlayingVesselWave3", true},
    {"IsPlayingRadioVesselWave", true},
    {"SoundOption3", true},
    {"SetFrequency", true},
    {"GetVesselSoundID3", true},
    {"ReplaceStockOBSound3", true},
    {"GetVersionOBSound3", false},
};

/// A simulation without the host's add-on, where a test loads add-ons of its
/// own that lack one export each, in a working folder of its own for the log.
class AddonLackingAnExport : public ::testing::Test {
protected:
    static sim::SimOptions withoutSound() {
        sim::SimOptions options(test::hostRoot());
        options.sound = false;
        return options;
    }
    /// The test add-on without one export, loaded; null (and a failure) if it cannot be.
    static void* openWithout(const std::string& exportName) {
        std::string error;
        void* addon = sim::loader::open(
            sim::moduleLibraryPath(test::hostRoot(),
                                   "Tests\\SoundExports-without-" + exportName + "\\OrbiterSound"),
            error);
        if (!addon) ADD_FAILURE() << error;
        return addon;
    }

    test::ScratchWorkingDirectory cwd;
    int vessel = 0;
    const OBJHANDLE handle = reinterpret_cast<OBJHANDLE>(&vessel);
    sim::Sim sim{withoutSound()};
};

TEST_F(AddonLackingAnExport, ConnectionNeedsEveryExportButTheVersionQuery) {
    for (const ExportCase& c : exportCases) {
        SCOPED_TRACE(std::string("an add-on without ") + c.name);
        void* addon = openWithout(c.name);
        ASSERT_NE(addon, nullptr);
        const std::size_t logged = test::fileLines(test::soundConnectLog).size();
        EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), c.required ? -1 : 0);
        const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
        ASSERT_EQ(log.size(), logged + (c.required ? 1 : 0)) << test::joined(log);
        if (c.required) {
            EXPECT_THAT(log.back(), HasSubstr(std::string("lacks ") + c.name));
        }
        sim::loader::close(addon);
    }
}

// A connection allocates nothing, so that no failure to allocate can throw
// out of the module: neither the lookups nor the log entries of its failures.
TEST_F(AddonLackingAnExport, FailingConnectionsAllocateNothing) {
    void* old = openWithout("ReplaceStockOBSound3");
    ASSERT_NE(old, nullptr);
    long allocations = 0;
    {
        test::AllocationCount count;
        EXPECT_EQ(ConnectToOrbiterSoundDLL3(nullptr), -1);
        EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), -1) << "too old";
        allocations = count.value();
    }
    sim::loader::close(old);
    {
        test::AllocationCount count;
        EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), -1) << "not loaded";
        allocations += count.value();
    }
    EXPECT_EQ(allocations, 0);
    const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
    ASSERT_EQ(log.size(), 3u) << test::joined(log);
    EXPECT_THAT(log[1], HasSubstr("is too old: it lacks ReplaceStockOBSound3"));
}

TEST(SoundLinkConnection, EachFailureAppendsOneEntryNamingItsStep) {
    // Set up before any connection, so the log starts out absent and can be replaced by a
    // directory at the end.
    test::ScratchWorkingDirectory cwd;
    int vessel = 0;
    const auto handle = reinterpret_cast<OBJHANDLE>(&vessel);
    {
        // Lives only in this block: its add-on must be gone before the host without sound starts.
        sim::Sim sim{sim::SimOptions(test::hostRoot())};
        const test::SoundAddon addon(sim.soundAddon());
        const int id = ConnectToOrbiterSoundDLL3(handle);
        EXPECT_EQ(id, addon.idOf(&vessel));
        EXPECT_GE(id, 0);
        EXPECT_TRUE(test::fileLines(test::soundConnectLog).empty()) << "a connection that worked";
        EXPECT_EQ(ConnectToOrbiterSoundDLL3(nullptr), -1);
        // Still 1, from the connection that worked: the null handle was refused before the add-on
        // was asked.
        EXPECT_EQ(addon.calls("GetVesselSoundID3"), 1);
    }
    sim::SimOptions options(test::hostRoot());
    options.sound = false;
    sim::Sim sim(options);
    EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), -1);
    std::string error;
    // An add-on that is loaded but lacks one export, which is a different failure from no add-on
    // at all.
    void* old = sim::loader::open(test::soundAddonWithoutSetFrequencyFile(), error);
    ASSERT_NE(old, nullptr) << error;
    EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), -1);
    // No id was requested, so the exports are checked before the add-on is used.
    EXPECT_EQ(test::SoundAddon(old).calls("GetVesselSoundID3"), 0);
    sim::loader::close(old);

    const std::vector<std::string> log = test::fileLines(test::soundConnectLog);
    // Four attempts so far, one of which worked, leave three entries in the order of the failures.
    // Stops here on another count, since the lines below index the log.
    ASSERT_EQ(log.size(), 3u) << test::joined(log);
    EXPECT_THAT(log[0], HasSubstr("no vessel handle"));
    EXPECT_THAT(log[1], HasSubstr("OrbiterSound.dll is not loaded"));
    EXPECT_THAT(log[2], HasSubstr("lacks SetFrequency"));

    // A log that cannot be written loses the entry, nothing else.
    std::filesystem::remove(test::soundConnectLog);
    // A directory in the log's place makes opening it for writing fail. The attempt must still
    // return -1 as before.
    std::filesystem::create_directory(test::soundConnectLog);
    EXPECT_EQ(ConnectToOrbiterSoundDLL3(handle), -1);
    EXPECT_TRUE(std::filesystem::is_directory(test::soundConnectLog));
}

}  // namespace
