// orbhost scripts: what they accept, when their lines fire, what they do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "script.h"

namespace {

using test::ScratchDir;
using ::testing::HasSubstr;

// Parsing alone must report each mistake, before any simulation exists. Every row checks a piece
// of the message and the line, which is counted from 1.
TEST(ScriptParser, EveryMistakeNamesItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // Comments and blank lines count too: in "# fine\n\nat 3\n" the faulty command is the third
    // line, so the error must say 3. In "when Vantor altitude > key G" the value is left out, so
    // the parser takes "key" for it and reports that word as no number.
    const Case cases[] = {
        {"key G\nfly away\n", 2, "unknown command \"fly\""},
        {"at soon key G\n", 1, "\"soon\" is not a time"},
        {"at -1 key G\n", 1, "is not a time"},
        {"# fine\n\nat 3\n", 3, "needs a time in seconds and a command"},
        {"when Vantor altitude > key G\n", 1, "\"key\" is not a number"},
        {"when Vantor altitude\n", 1, "\"when\" needs VESSEL QUANTITY OP VALUE"},
        {"when Vantor height > 3 key G\n", 1, "unknown quantity \"height\""},
        {"when Vantor altitude => 3 key G\n", 1, "\"=>\" is not one of"},
        {"key NOPE\n", 1, "unknown key \"NOPE\""},
        {"hold COMMA maybe\n", 1, "neither on nor off"},
        {"throttle full\n", 1, "\"full\" is not a number"},
        {"navmode WARP on\n", 1, "unknown nav mode"},
        {"hud bright\n", 1, "unknown HUD mode"},
        {"pin Vantor colour 3\n", 1, "cannot be pinned"},
        {"stop now\n", 1, "\"stop\" takes nothing"},
    };
    for (const Case& c : cases) {
        sim::Result<sim::Script> s = sim::parseScript(c.text, "flight.script");
        // ASSERT ends the test here if a faulty script parses, because the checks below read the
        // error, which only a failed result has.
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error().file, "flight.script");
        EXPECT_EQ(s.error().line, c.line) << c.text;
        EXPECT_THAT(s.error().message, HasSubstr(c.message)) << c.text;
    }
}

// Single letters and longer names are looked up regardless of case, as "e" and "period" show. A
// name outside the table gives a result that tests false.
TEST(ScriptParser, KeyNamesMapToScanCodes) {
    EXPECT_EQ(sim::keyCode("G"), OAPI_KEY_G);
    EXPECT_EQ(sim::keyCode("e"), OAPI_KEY_E);
    EXPECT_EQ(sim::keyCode("0"), OAPI_KEY_0);
    EXPECT_EQ(sim::keyCode("2"), OAPI_KEY_2);
    EXPECT_EQ(sim::keyCode("COMMA"), OAPI_KEY_COMMA);
    EXPECT_EQ(sim::keyCode("period"), OAPI_KEY_PERIOD);
    EXPECT_EQ(sim::keyCode("K"), OAPI_KEY_K);
    EXPECT_FALSE(sim::keyCode("SHIFTLOCK"));
}

// Members are built before the constructor's body, so the planet and the Box class are written
// after the Sim exists; they need only be there before a test calls box().
class ScriptRun : public ::testing::Test {
protected:
    ScriptRun() {
        test::addPlanet(dir.path());
        dir.write("Config/Box.cfg", "Size = 2\n");
    }

    sim::Vessel& box(const char* name) { return *sim.createVessel(name, "Box").value(); }

    /// Runs the script for the given number of frames.
    sim::ScriptRunner run(const std::string& text, int frames, sim::ScriptHooks hooks = {}) {
        sim::Result<sim::Script> s = sim::parseScript(text, "test.script");
        // The error text is read only when the check fails, since gtest evaluates the streamed
        // message in that case alone.
        EXPECT_TRUE(s) << s.error().text();
        sim::ScriptRunner runner(std::move(*s), std::move(hooks));
        // Commands act before the frame they fire in. A stop is noticed only at the next turn of
        // the loop, so the frame of the stop line still runs. The frame count bounds scripts that
        // wait for something that never comes.
        for (int i = 0; i < frames && !runner.stopped(); ++i) {
            sim::Status st = runner.beforeFrame(sim);
            EXPECT_TRUE(st) << st.error().text();
            sim.frame();
        }
        // The runner keeps its place in the script, so a caller can change the simulation and go
        // on stepping the same run.
        return runner;
    }

    // Declared before the Sim, which takes its path: the directory is thus created first and
    // removed last.
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
};

TEST_F(ScriptRun, LinesFireInOrderEachAfterTheOneBefore) {
    sim::Vessel& a = box("A");
    std::vector<std::pair<double, std::string>> fired;
    sim::ScriptHooks hooks;
    hooks.log = [&](const std::string& text) { fired.emplace_back(sim.simTime(), text); };
    // Pinned below the 100 of the "when" line, so the script must halt there until the test raises
    // it.
    a.pins.altitude = 0.0;
    const std::string script =
        "at 0.5 log first\n"
        "after 0.25 log second\n"
        "log third\n"
        "when A altitude >= 100 log climbed\n"
        "at 0.1 log late\n";  // its time has passed: fires with the line before
    sim::ScriptRunner runner = run(script, 60, hooks);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_NEAR(fired[0].first, 0.5, 1.0 / 60);
    // "after" counts from the moment the line before fired: 0.5 + 0.25 = 0.75, to within one
    // frame.
    EXPECT_NEAR(fired[1].first, 0.75, 1.0 / 60);
    // A line with no condition fires in the same call as its predecessor, hence the exact
    // comparison of times.
    EXPECT_EQ(fired[2].first, fired[1].first);
    EXPECT_FALSE(runner.finished()) << "the condition has not held yet";

    a.pins.altitude = 150.0;
    // Continues the same runner, now that 150 satisfies the condition.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(runner.beforeFrame(sim));
        sim.frame();
    }
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired[3].second, "climbed");
    EXPECT_EQ(fired[4].second, "late");
    EXPECT_TRUE(runner.finished());
}

TEST_F(ScriptRun, CommandsReachTheSimulation) {
    sim::Vessel& a = box("A");
    sim::Vessel& b = box("B");
    std::vector<std::string> saved;
    sim::ScriptHooks hooks;
    // Only records the name and reports success, so no scenario is written.
    hooks.save = [&](const std::string& file) {
        saved.push_back(file);
        return sim::Status(sim::Ok{});
    };
    // No line waits for a time or condition, so one frame runs them all. The order matters: "focus
    // B" moves the real focus, and "pin focus A" later changes only what queries answer, so
    // "navmode" must still reach B.
    run("warp 1000000\ncamera outside\ncockpit panels\nhud orbit\nfocus B\n"
        "pin A altitude 1234.5\npin B contact 1\npin A navmode[KILLROT] 1\npin focus A\n"
        "pin timeAcceleration 50\nnavmode HOLDALT on\nsave here.scn\n",
        1, hooks);
    EXPECT_EQ(sim.timeAcceleration(), 100000.0) << "warp is limited as the host limits it";
    EXPECT_FALSE(sim.cameraInternal);
    EXPECT_EQ(sim.cockpitMode, COCKPIT_PANELS);
    EXPECT_EQ(sim.hudMode, HUD_ORBIT);
    EXPECT_EQ(sim.focus(), &b);
    EXPECT_EQ(a.pins.altitude, 1234.5);
    EXPECT_EQ(b.pins.contact, true);
    EXPECT_EQ(a.pins.navmode.at(NAVMODE_KILLROT), true);
    EXPECT_EQ(sim.pins.focus, &a) << "the focus the queries answer";
    EXPECT_EQ(sim.pins.timeAcceleration, 50.0);
    EXPECT_TRUE(b.navModes[NAVMODE_HOLDALT]) << "nav modes act on the focus vessel";
    EXPECT_THAT(saved, ::testing::ElementsAre("here.scn"));

    // A new runner on the same Sim: the pins set by the first script persist until these lines
    // remove them.
    run("unpin A altitude\nunpin focus\nhold COMMA on\n", 1);
    EXPECT_FALSE(a.pins.altitude);
    EXPECT_FALSE(sim.pins.focus);
}

TEST_F(ScriptRun, StickThrottleAndTrimMoveTheFocusVesselsControls) {
    sim::Vessel& a = box("A");
    sim::Vessel& b = box("B");
    sim.setFocus(&b);
    sim::Result<sim::Script> s = sim::parseScript(
        "throttle 0.7\nelevator -0.5\naileron 0.25\nrudder 2\ntrim 0.125\n", "c.script");
    ASSERT_TRUE(s);
    sim::ScriptRunner runner(std::move(*s), {});
    // No frame follows, so the controls can be seen set but not yet consumed.
    ASSERT_TRUE(runner.beforeFrame(sim));
    // Rudder 2 is expected as 1.0, the end of its range; the other values lie within range and
    // arrive unchanged.
    const std::pair<sim::ControlInput, double> expected[] = {
        {sim::ControlInput::Throttle, 0.7},
        {sim::ControlInput::Elevator, -0.5},
        {sim::ControlInput::Aileron, 0.25},
        {sim::ControlInput::Rudder, 1.0},
        {sim::ControlInput::ElevatorTrim, 0.125}};
    for (const auto& [input, position] : expected) {
        const int i = static_cast<int>(input);
        EXPECT_EQ(b.controls.position(input), position) << "control " << i;
        EXPECT_TRUE(b.controls.moved(input)) << "control " << i << " waits for the next frame";
        EXPECT_EQ(a.controls.position(input), 0.0) << "control " << i << " of the unfocused vessel";
    }
}

TEST_F(ScriptRun, RuntimeFailuresNameTheLineAndStopEndsTheRun) {
    box("A");
    // Vessel names are not checked by the parser, so this script parses and fails only when its
    // second line runs. The first line also shows that "log" works without a hook.
    sim::Result<sim::Script> s = sim::parseScript("log ok\nfocus Nobody\n", "x.script");
    ASSERT_TRUE(s);
    sim::ScriptRunner runner(std::move(*s), {});
    sim::Status st = runner.beforeFrame(sim);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().text(), "x.script:2: no vessel named \"Nobody\" to give the focus to");
    for (const char* line : {"pin Nobody altitude 3", "pin focus Nobody"}) {
        sim::Result<sim::Script> pin = sim::parseScript(std::string("\n") + line, "p.script");
        ASSERT_TRUE(pin) << pin.error().text();
        sim::ScriptRunner pinning(std::move(*pin), {});
        const sim::Status failed = pinning.beforeFrame(sim);
        ASSERT_FALSE(failed) << line;
        EXPECT_THAT(failed.error().text(), HasSubstr("p.script:2: no vessel named \"Nobody\""));
    }

    // 600 frames is just a ceiling; the stop at 0.2 s must end the run long before, which the
    // bound on the simulation time confirms.
    sim::ScriptRunner stopping = run("at 0.2 stop\nlog never\n", 600);
    EXPECT_TRUE(stopping.stopped());
    EXPECT_LT(sim.simTime(), 0.3);
}

}  // namespace
