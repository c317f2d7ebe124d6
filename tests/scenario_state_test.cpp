// The aircraft's lines in its scenario block, through the host: what a save
// writes after the host's standard lines, what loading restores, and which
// lines go on to the host's default parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "files.h"
#include "sound_addon.h"
#include "sound_fixture.h"
#include "standard_lines.h"

namespace {

using Lines = std::vector<std::string>;

Lines linesOf(const std::string& text) {
    Lines out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

/// A scenario whose one ship, "Q9", is an aircraft of a class with these block lines.
std::string scenarioText(const char* className, const Lines& lines) {
    std::string text = "BEGIN_SHIPS\nQ9:" + std::string(className) + "\n";
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text + "END\nEND_SHIPS\n";
}

/// The aircraft's own lines in a vessel's saved block: those after the host's
/// standard lines, which the block must begin with, without the two blanks
/// the host's writers put in front of a key.
Lines aircraftLines(sim::Sim& sim, sim::Vessel& vessel) {
    const std::string block = sim.vesselBlock(vessel);
    std::string standard;
    sim::writeStandardLines(vessel, standard);
    if (!block.starts_with(standard)) {
        ADD_FAILURE() << "the saved block does not begin with the host's standard lines:\n"
                      << block;
        return {};
    }
    Lines out;
    for (const std::string& line : linesOf(block.substr(standard.size()))) {
        EXPECT_TRUE(line.starts_with("  ")) << "\"" << line << "\" is not indented by two blanks";
        out.push_back(line.substr(line.starts_with("  ") ? 2 : 0));
    }
    return out;
}

/// The value on a key's line; none when no line has the key.
std::optional<std::string> valueOf(const Lines& lines, const std::string& key) {
    for (const std::string& line : lines)
        if (line.starts_with(key + " ")) return line.substr(key.size() + 1);
    return std::nullopt;
}

/// The lines handed to the host's default parser, in order.
Lines parsedByHost(const sim::Sim& sim) {
    Lines out;
    for (const sim::CallRecord* r : sim.calls.named("ParseScenarioLineEx"))
        out.push_back(r->args.at(0).text());
    return out;
}

/// The callback of the module's a record was made in: the last one begun
/// before it.
std::string callbackOf(const sim::Sim& sim, const sim::CallRecord& record) {
    std::string callback;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (&r == &record) break;
        if (r.kind == sim::CallKind::Callback) callback = r.call;
    }
    return callback;
}

// Reals keep the precision the host's standard lines leave: a block that
// lists no tanks empties them, so that without a PRPLEVEL line the last is
// AROT's, with 3 decimals.
constexpr const char* freshLines[] = {"LIGHTS 0", "vspd3 0.809", "vspd6 0.809", "FIRSTSET 1"};

/// One simulation at a time, restarted for a fresh module: the aircraft's
/// state lives as long as its module is loaded.
class ScenarioStateFixture : public ::testing::Test {
protected:
    explicit ScenarioStateFixture(const test::AircraftBuild& build) : build(build) { start(); }
    void TearDown() override { checkMisuses(); }

    void start(bool sound = true) {
        if (sim) checkMisuses();
        sim.reset();
        sim = std::make_unique<sim::Sim>(sim::SimOptions(test::hostRoot(), {}, 60.0, sound));
        sim->calls.enabled = true;
    }

    /// The aircraft loaded from a scenario; null when the scenario was refused.
    sim::Vessel* load(const std::string& text) {
        sim::Result<sim::Scenario> scenario = sim::parseScenario(text, "test.scn");
        if (!scenario) {
            ADD_FAILURE() << scenario.error().text();
            return nullptr;
        }
        if (sim::Status loaded = sim->loadScenario(*scenario, "test.scn"); !loaded) {
            ADD_FAILURE() << loaded.error().text();
            return nullptr;
        }
        return sim->find("Q9");
    }
    sim::Vessel* load(const Lines& lines) { return load(scenarioText(build.className, lines)); }

    /// The aircraft's lines, and the scenario, saved once the control
    /// surfaces' levels have reached their targets: the module saves the
    /// trim's level, which moves to what was set only over the state updates
    /// that follow.
    Lines saved(sim::Vessel& q9) {
        reachTargets();
        return aircraftLines(*sim, q9);
    }
    sim::Scenario savedScenario() {
        reachTargets();
        return sim->saveScenario();
    }
    void reachTargets() {
        for (const auto& v : sim->vessels())
            for (sim::ControlLevel& c : v->controlLevels)
                c.level = c.target;
    }

    /// The main engine's level, as the host keeps it.
    static void setMainLevel(sim::Vessel& q9, double level) {
        q9.group(THGROUP_MAIN)->thrusters.at(0)->level = level;
    }
    /// Starts the engine-running sound of the vessel at the add-on, as the
    /// engine's own cue would.
    void playEngineSound(sim::Vessel& q9) {
        const test::SoundAddon addon(sim->soundAddon());
        const auto play = addon.function<sound_addon::PlayVesselWaveFunc>("PlayVesselWaveOBSound3");
        ASSERT_TRUE(play);
        play(addon.idOf(&q9), 1, 1, 255, 0);
        ASSERT_EQ(addon.slot(addon.idOf(&q9), 1).playing, 1) << "the engine sound did not start";
    }
    static double trim(const sim::Vessel& q9) {
        return q9.controlLevels[AIRCTRL_ELEVATORTRIM].target;
    }

    const test::AircraftBuild build;
    std::unique_ptr<sim::Sim> sim;

private:
    void checkMisuses() {
        EXPECT_TRUE(sim->misuses().empty())
            << "host misuse reports:" << test::joined(sim->misuses());
    }
};

class ScenarioStateTest : public test::EachBuild<ScenarioStateFixture> {};

INSTANTIATE_TEST_SUITE_P(Builds, ScenarioStateTest, test::eachBuild(), test::ParamName());

TEST_P(ScenarioStateTest, FreshModuleWritesLightsStrutsAndFirstSetAfterTheStandardLines) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    EXPECT_EQ(saved(*q9), Lines(std::begin(freshLines), std::end(freshLines)));
}

// The log shows the base class's save, which writes the standard lines,
// between the snapshot of the main level and the aircraft's own lines.
TEST_P(ScenarioStateTest, SaveTakesTheMainLevelThenHasTheBaseClassWriteTheStandardLinesFirst) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    sim->calls.clear();
    saved(*q9);
    std::vector<std::string> calls;
    for (const sim::CallRecord& r : sim->calls.records())
        if (r.vessel == q9->name) calls.push_back(sim::kindName(r.kind) + (" " + r.call));
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "callback clbkSaveState");
    EXPECT_EQ(calls[1], "call GetThrusterLevel");
    EXPECT_EQ(calls[2], "call VESSEL2::clbkSaveState");
    const auto ownLines = std::count_if(calls.begin() + 3, calls.end(), [](const std::string& c) {
        return c.starts_with("call oapiWriteScenario_");
    });
    EXPECT_EQ(ownLines, static_cast<long>(std::size(freshLines))) << test::joined(calls);
}

TEST_P(ScenarioStateTest, SavingSwitchesTheFirstLightOnAndStillWritesTheLightsOff) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    ASSERT_EQ(q9->beacons.size(), 2u);
    ASSERT_FALSE(q9->beacons[0]->active);

    const Lines lines = saved(*q9);
    EXPECT_TRUE(q9->beacons[0]->active) << "the save leaves the first light off";
    EXPECT_FALSE(q9->beacons[1]->active) << "the save switched the second light on";
    EXPECT_EQ(valueOf(lines, "LIGHTS"), "0");
}

/// A block, and what a save right after loading it writes for one key
/// (none: no line).
struct LoadCase {
    const char* name;
    Lines block;
    const char* key;
    std::optional<std::string> saved;
};

const LoadCase loadCases[] = {
    // What a line restores, as the next save writes it: integers truncated
    // toward zero, reals with the writer's precision: 3 decimals after AROT,
    // 6 after the tank levels.
    {"GearPartWayIsWrittenAsZero", {"GEAR 0 0.7"}, "GEAR", "0"},
    {"GearUpIsWrittenAsOne", {"GEAR 1 1"}, "GEAR", "1"},
    {"GearPositionIsOptional", {"GEAR 1"}, "GEAR", std::nullopt},
    {"GearLeverInLowerCase", {"gearlever 1 0.5"}, "GEARLEVER", "0"},
    {"GearLeverLineSetsNothingOfTheGear", {"GEARLEVER 1 1"}, "GEAR", std::nullopt},
    {"EngineOn", {"ENG STAT 1"}, "ENG STAT", "1"},
    {"EngineSoundLineLeavesTheEngineOff", {"ENG STAT2 1"}, "ENG STAT", std::nullopt},
    {"Flaps", {"FLAPS 0.5"}, "FLAPS", "0.500"},
    {"FlapsAfterTheTankLevels", {"PRPLEVEL 0:0.5", "FLAPS 0.5"}, "FLAPS", "0.500000"},
    {"FlapsValueEndsAtItsLastDigit", {"FLAPS 0.75xyz"}, "FLAPS", "0.750"},
    {"KeyWithAnotherFirstLetterIsNotTheKey", {"XLAPS 0.5"}, "FLAPS", std::nullopt},
    {"DamageIsNotRestored", {"DAMAGE 1"}, "DAMAGE", std::nullopt},
    {"LightsAreNotRestored", {"LIGHTS 1"}, "LIGHTS", "0"},
    {"SwitchedIsNotRead", {"SWITCHED 1"}, "SWITCHED", std::nullopt},
    {"NoseStrut", {"VSPD3 0.25"}, "vspd3", "0.250"},
    {"MainStrutAtZeroIsNotWritten", {"vspd6 0"}, "vspd6", std::nullopt},
    {"NoseStrutAtZeroIsNotWritten", {"vspd3 0"}, "vspd3", std::nullopt},
    {"NoseStrutFullyExtended", {"vspd3 1"}, "vspd3", "1.000"},
    {"Trim", {"TRIM -0.1"}, "TRIM", "-0.100"},
    {"FirstSetCleared", {"FIRSTSET 0"}, "FIRSTSET", std::nullopt},
    {"HitCounter", {"HIT 10"}, "HIT", "10"},
    {"IntegerWithPlusSign", {"HIT\t+3"}, "HIT", "3"},
    {"IntegerEndsAtItsLastDigit", {"FIRSTSET 0.9"}, "FIRSTSET", std::nullopt},
    // A value that cannot be read leaves its variable as it was.
    {"GearCommandUnreadableSoNoPosition", {"GEAR x 0.5"}, "GEAR", std::nullopt},
    {"GearCommandBeyondIntSoNoPosition", {"GEAR 99999999999 0.3"}, "GEAR", std::nullopt},
    {"FlapsNotANumber", {"FLAPS nan"}, "FLAPS", std::nullopt},
    {"FlapsMissing", {"FLAPS"}, "FLAPS", std::nullopt},
    {"StrutInfinite", {"vspd3 inf"}, "vspd3", "0.809"},
    {"StrutBeyondDouble", {"vspd6 1e999"}, "vspd6", "0.809"},
    {"EngineBeyondInt", {"ENG STAT 2147483648"}, "ENG STAT", std::nullopt},
    {"FirstSetSignsOnly", {"FIRSTSET +-1"}, "FIRSTSET", "1"},
    {"TrimUnreadable", {"TRIM -"}, "TRIM", std::nullopt},
    // Whatever the value, the writer stays defined.
    {"HugeGearPositionIsWrittenAtTheEndOfIntsRange", {"GEAR 1 1e300"}, "GEAR", "2147483647"},
};

// "TANKS" is the host's in the build without drop tanks.
const test::BuildCase<LoadCase> loadCasesByBuild[] = {
    {test::withDropTanks, {"TanksDropped", {"TANKS 1"}, "TANKS", "1"}},
    {test::withoutDropTanks, {"TanksAreNotRead", {"TANKS 1"}, "TANKS", std::nullopt}},
};

class LoadedLineTest : public test::EachBuild<ScenarioStateFixture, test::BuildCase<LoadCase>> {};

TEST_P(LoadedLineTest, ComesBackInTheNextSave) {
    const LoadCase& c = GetParam().row;
    sim::Vessel* q9 = load(c.block);
    ASSERT_TRUE(q9);
    const Lines lines = saved(*q9);
    EXPECT_EQ(valueOf(lines, c.key), c.saved)
        << "after loading " << test::joined(c.block) << "\nthe save wrote:" << test::joined(lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadedLineTest, test::eachBuild(loadCases, loadCasesByBuild),
                         test::ParamName());

// The lines the aircraft reads are its own, a key alone too; a "GEAR" line
// is read and handed on.
TEST_P(ScenarioStateTest, TheHostIsHandedOnlyTheLinesTheAircraftDoesNotTake) {
    sim->calls.enabled = true;
    const Lines own = {"GEARLEVER 1 0.5", "ENG STAT 1",   "ENG STAT2 1", "FLAPS 0.5",
                       "FLAPS",           "NAVMODEALT 1", "vspd3 0.5",   "vspd6 0.5",
                       "TRIM 0.1",        "FIRSTSET 1",   "HIT 3"};
    Lines block = own;
    block.push_back("GEAR 0 0");
    ASSERT_TRUE(load(block));
    Lines handedOn;
    for (const sim::CallRecord* r : sim->calls.named("ParseScenarioLineEx"))
        handedOn.push_back(r->args.at(0).text());
    for (const std::string& line : own)
        EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), line), 0) << line;
    EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), "GEAR 0 0"), 1);
}

// Every blank the C library's scanf skips may stand before a value; a
// scenario file of our host holds only some of them, a host's lines any.
TEST_P(ScenarioStateTest, AValueFollowsAnyBlank) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    for (const char* blank : {" ", "\t", "\n", "\v", "\f", "\r"}) {
        SCOPED_TRACE(testing::Message() << "blank " << static_cast<int>(blank[0]));
        sim->loadBlock(*q9, {"FLAPS 0", std::string("FLAPS") + blank + "0.25"});
        EXPECT_EQ(valueOf(saved(*q9), "FLAPS"), "0.250");
    }
}

TEST_P(ScenarioStateTest, TrimLineSetsTheHostsElevatorTrimAndUnreadableOnesLeaveIt) {
    sim::Vessel* q9 = load(Lines{"TRIM -0.1"});
    ASSERT_TRUE(q9);
    EXPECT_DOUBLE_EQ(trim(*q9), -0.1);
    sim->loadBlock(*q9, {"TRIM", "TRIM nan", "trim x", "TRIM 1e400"});
    EXPECT_DOUBLE_EQ(trim(*q9), -0.1);
}

// The build without drop tanks writes no "TANKS" line.
const test::ByBuild<std::size_t> linesOfTheDamagedLinesState{11, 10};

// Whatever a block holds, a line sets only what it can read: after a block of
// damaged and hostile lines the save is the one before.
TEST_P(ScenarioStateTest, DamagedLinesLeaveEverythingTheyCannotSetAsItWas) {
    const Lines state{"GEAR 1 1",   "GEARLEVER 1 1", "ENG STAT 1", "FLAPS 0.5",  "TANKS 1",
                      "vspd3 0.25", "vspd6 0.5",     "TRIM -0.1",  "FIRSTSET 1", "HIT 3"};
    sim::Vessel* q9 = load(state);
    ASSERT_TRUE(q9);
    const Lines before = saved(*q9);
    ASSERT_EQ(before.size(), linesOfTheDamagedLinesState[build]) << test::joined(before);

    const std::string overlong(100000, '9');
    sim->loadBlock(*q9, {"GEAR",
                         "GEAR  ",
                         "GEARLEVER x 0",
                         "GEAR\t",
                         "ENG STAT",
                         "ENG STAT -",
                         "FLAPS .",
                         "FLAPS -nan",
                         "FLAPS " + overlong,
                         "FLAPS 1e" + overlong,
                         "vspd3 +",
                         "vspd6 e5",
                         "TRIM inf",
                         "TRIM",
                         "FIRSTSET " + overlong,
                         "HIT",
                         "TANKS ++1",
                         "TANKS -" + overlong,
                         "HIT \x01\x7f",
                         std::string("FLAPS \0 0.1", 11),
                         std::string("\xff\xfe\x00GEAR 0 0", 11),
                         "GEAR" + std::string(5000, ' ')});
    EXPECT_EQ(saved(*q9), before);
}

// The reader ends the block at END: what follows is not read.
TEST_P(ScenarioStateTest, BlockEndsAtItsEndLine) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    sim->loadBlock(*q9, {"FLAPS 0.25", "  end  ", "FLAPS 0.75", "HIT 3"});
    const Lines lines = saved(*q9);
    EXPECT_EQ(valueOf(lines, "FLAPS"), "0.250");
    EXPECT_EQ(valueOf(lines, "HIT"), std::nullopt);
}

TEST_P(ScenarioStateTest, EngineSoundLineSaysWhetherTheRunningSoundPlaysWhileTheEngineRuns) {
    sim::Vessel* q9 = load(Lines{});
    ASSERT_TRUE(q9);
    setMainLevel(*q9, 0.8);
    EXPECT_EQ(valueOf(saved(*q9), "ENG STAT2"), "0");
    playEngineSound(*q9);
    EXPECT_EQ(valueOf(saved(*q9), "ENG STAT2"), "1");
    setMainLevel(*q9, 0.0);
    EXPECT_EQ(valueOf(saved(*q9), "ENG STAT2"), std::nullopt);

    start(false);
    q9 = load(Lines{});
    ASSERT_TRUE(q9);
    setMainLevel(*q9, 0.8);
    EXPECT_EQ(valueOf(saved(*q9), "ENG STAT2"), "0") << "without the sound add-on";
}

TEST_P(ScenarioStateTest, BlockWithoutTheAircraftsKeysGoesWholeToTheHost) {
    const Lines block{"STATUS Landed Earth",
                      "POS -80.6758960 28.5227640",
                      "HEADING 90.00",
                      "LIGHTS 1",
                      "DAMAGE 1",
                      "SWITCHED 1",
                      "NAVMODE HOLDALT",
                      "AFCMODE 3",
                      "XPDR 5"};
    sim::Vessel* q9 = load(block);
    ASSERT_TRUE(q9);
    EXPECT_EQ(parsedByHost(*sim).size(), block.size());
    Lines expected;
    for (const std::string& line : block)
        expected.push_back(line);
    EXPECT_EQ(parsedByHost(*sim), expected);
    EXPECT_EQ(saved(*q9), Lines(std::begin(freshLines), std::end(freshLines)));
}

TEST_P(ScenarioStateTest, HoldAltitudeIsAskedForAgainByLoadingAndBySaving) {
    // The value is not used: the key alone asks for the mode, once the
    // vessel stands where its block puts it (the simulator would otherwise
    // hold an altitude it has not set yet).
    sim::Vessel* q9 = load(Lines{"navmodealt 0"});
    ASSERT_TRUE(q9);
    EXPECT_TRUE(q9->navModes[NAVMODE_HOLDALT]) << "loading did not ask for the hold";
    ASSERT_EQ(sim->calls.named("ActivateNavmode").size(), 1u);
    EXPECT_EQ(sim->calls.named("ActivateNavmode")[0]->args, std::vector<sim::Value>{7});
    EXPECT_EQ(callbackOf(*sim, *sim->calls.named("ActivateNavmode")[0]), "clbkPostCreation");
    // The save asks the host about the mode the post-step names; until the
    // first step that is none, so a hold is not written yet.
    EXPECT_EQ(valueOf(saved(*q9), "NAVMODEALT"), std::nullopt);

    q9->pins.airspeed = 150.0;  // above the speed at which the hold lets go
    sim->frame();
    ASSERT_TRUE(q9->navModes[NAVMODE_HOLDALT]);
    sim->calls.clear();
    EXPECT_EQ(valueOf(saved(*q9), "NAVMODEALT"), "1");
    ASSERT_EQ(sim->calls.named("ActivateNavmode").size(), 1u) << "the save asked for the mode";
    EXPECT_EQ(sim->calls.named("ActivateNavmode")[0]->args, std::vector<sim::Value>{7});

    // The request was the block's: the next aircraft of the module, created
    // without one, is not put on hold.
    sim->deleteVessel(q9);
    sim->calls.clear();
    ASSERT_TRUE(sim->createVessel("Q9b", build.className));
    EXPECT_TRUE(sim->calls.named("ActivateNavmode").empty());
}

// The block of an airborne aircraft with gear and lever up, the engine running
// with its sound, flaps half out, lights off, tanks dropped, trim at -0.1 and
// the altitude hold off.
// The build without drop tanks writes no "TANKS" line.
const test::ByBuild<Lines> exampleBlocks{
    {"GEAR 1", "GEARLEVER 1", "ENG STAT 1", "ENG STAT2 1", "FLAPS 0.500", "LIGHTS 0", "TANKS 1",
     "vspd3 0.809", "vspd6 0.809", "TRIM -0.100", "FIRSTSET 1", "HIT 1"},
    {"GEAR 1", "GEARLEVER 1", "ENG STAT 1", "ENG STAT2 1", "FLAPS 0.500", "LIGHTS 0", "vspd3 0.809",
     "vspd6 0.809", "TRIM -0.100", "FIRSTSET 1", "HIT 1"}};

TEST_P(ScenarioStateTest, ExampleBlockIsWrittenAndReadBack) {
    sim::Vessel* q9 = load(Lines{"GEAR 1 1", "GEARLEVER 1 1", "ENG STAT 1", "FLAPS 0.5", "TANKS 1",
                                 "TRIM -0.1", "HIT 1"});
    ASSERT_TRUE(q9);
    setMainLevel(*q9, 0.8);
    playEngineSound(*q9);
    const sim::Scenario written = savedScenario();
    const Lines& exampleBlock = exampleBlocks[build];
    EXPECT_EQ(saved(*q9), exampleBlock);

    start();
    q9 = load(sim::formatScenario(written));
    ASSERT_TRUE(q9);
    // The host gets its standard lines, "GEAR" after it has set the gear
    // command, and "LIGHTS", which the aircraft does not read.
    Lines toHost;
    for (const std::string& line : written.ships.at(0).lines) {
        const bool aircrafts =
            std::find(exampleBlock.begin(), exampleBlock.end(), line) != exampleBlock.end();
        if (!aircrafts || line == "GEAR 1" || line == "LIGHTS 0") toHost.push_back(line);
    }
    EXPECT_EQ(parsedByHost(*sim), toHost);
    EXPECT_DOUBLE_EQ(trim(*q9), -0.1);
    const Lines lines = saved(*q9);
    // A raised gear comes back as raise commands, with gear and lever still down.
    EXPECT_EQ(valueOf(lines, "GEAR"), std::nullopt);
    EXPECT_EQ(valueOf(lines, "GEARLEVER"), std::nullopt);
    for (const char* key :
         {"ENG STAT", "FLAPS", "LIGHTS", "TANKS", "vspd3", "vspd6", "TRIM", "FIRSTSET", "HIT"})
        EXPECT_EQ(valueOf(lines, key), valueOf(exampleBlock, key)) << key;
}

// The build without drop tanks writes no "TANKS" line.
const test::ByBuild<Lines> savedAfterSaveAndLoad{
    {"ENG STAT 1", "ENG STAT2 1", "FLAPS 0.750", "LIGHTS 0", "TANKS 1", "vspd3 0.125",
     "vspd6 0.500", "TRIM -0.200", "FIRSTSET 1", "HIT 7"},
    {"ENG STAT 1", "ENG STAT2 1", "FLAPS 0.750", "LIGHTS 0", "vspd3 0.125", "vspd6 0.500",
     "TRIM -0.200", "FIRSTSET 1", "HIT 7"}};

TEST_P(ScenarioStateTest, SaveLoadAndSecondSaveGiveTheSameLines) {
    sim::Vessel* q9 = load(Lines{"STATUS Orbiting Earth", "RPOS 6372010.000 0.000 0.000",
                                 "RVEL 0.0000 0.0000 150.0000", "ENG STAT 1", "FLAPS 0.75",
                                 "TANKS 1", "vspd3 0.125", "vspd6 0.5", "TRIM -0.2", "HIT 7"});
    ASSERT_TRUE(q9);
    setMainLevel(*q9, 0.5);
    playEngineSound(*q9);
    EXPECT_EQ(saved(*q9), savedAfterSaveAndLoad[build]);
    const sim::Scenario first = savedScenario();

    start();
    q9 = load(sim::formatScenario(first));
    ASSERT_TRUE(q9);
    // The engine's own cue would start the sound at the next step.
    playEngineSound(*q9);
    EXPECT_EQ(savedScenario().ships.at(0).lines, first.ships.at(0).lines);
}

// "SWITCHED" tells that a light change waits for the next step: the build
// without drop tanks writes it then, after "NAVMODEALT" and before "DAMAGE".
const test::ByBuild<Lines> keysWhileALightChangeWaits{
    {"NAVMODEALT", "DAMAGE", "LIGHTS"}, {"NAVMODEALT", "SWITCHED", "DAMAGE", "LIGHTS"}};

TEST_P(ScenarioStateTest, SwitchedIsWrittenOnlyBetweenALightKeyAndTheNextStep) {
    sim::Vessel* q9 = load(Lines{"NAVMODEALT 1"});
    ASSERT_TRUE(q9);
    // Holding altitude, and sinking fast and low with the gear down: damage armed.
    q9->pins.airspeed = 150.0;
    q9->pins.altitude = 50.0;
    q9->pins.horizonAirspeed = VECTOR3{0.0, -10.0, 150.0};
    sim->frame();
    EXPECT_EQ(valueOf(saved(*q9), "SWITCHED"), std::nullopt);

    sim->keyEvent(OAPI_KEY_K, true);
    sim->keyEvent(OAPI_KEY_K, false);
    sim->frame();  // the key arrives after the frame's post-steps
    const Lines waiting = saved(*q9);
    Lines keys;
    for (const std::string& line : waiting)
        for (const char* key : {"NAVMODEALT", "SWITCHED", "DAMAGE", "LIGHTS"})
            if (line.starts_with(std::string(key) + " ")) keys.push_back(key);
    EXPECT_EQ(keys, keysWhileALightChangeWaits[build]) << test::joined(waiting);
    if (!build.hasDropTanks) {
        EXPECT_EQ(valueOf(waiting, "SWITCHED"), "1");
    }

    sim->frame();
    EXPECT_EQ(valueOf(saved(*q9), "SWITCHED"), std::nullopt) << "the step applied the change";
}

// The build without drop tanks hands "SWITCHED" and "TANKS" to the host.
using NoDropTankScenarioStateTest = ScenarioStateTest;

INSTANTIATE_TEST_SUITE_P(WithoutDropTanks, NoDropTankScenarioStateTest,
                         ::testing::Values(test::withoutDropTanks), test::ParamName());

TEST_P(NoDropTankScenarioStateTest, SwitchedAndTanksLinesGoToTheHostAndChangeNothing) {
    const Lines block{"SWITCHED 1", "TANKS 1", "tanks 0"};
    sim::Vessel* q9 = load(block);
    ASSERT_TRUE(q9);
    Lines expected;
    for (const std::string& line : block)
        expected.push_back(line);
    EXPECT_EQ(parsedByHost(*sim), expected);
    EXPECT_EQ(saved(*q9), Lines(std::begin(freshLines), std::end(freshLines)));
}

}  // namespace
