// HUD pictures from orbhost runs: at chosen times, at an interval, and on a
// script's request; named by the simulated time they show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "host_fixture.h"
#include "hud_render.h"
#include "orbhost_app.h"
#include "orbhost_runner.h"

namespace {

using test::ScratchDir;
using ::testing::HasSubstr;

using test::Outcome;

// Runs orbhost on a demo scenario and checks which HUD pictures land in the output folder, what a
// picture holds and how bad picture times are refused. The runs that may draw go through this
// helper, which adds the test data root, the scratch output folder and the switch that turns sound
// off to each argument list. Expectations depend on whether the build can draw, except for the
// usage errors, which are tested by calling the program's main function directly.
Outcome orbhostWith(std::vector<std::string> args, const ScratchDir& out) {
    args.insert(args.end(),
                {"--root", test::hostRoot().string(), "--out", out.path().string(), "--no-sound"});
    return test::orbhostWith(args);
}

// Names are zero-padded, so sorting them as text also sorts them by time; directory iteration
// itself promises no order.
std::vector<std::string> hudPictures(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("hud-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OrbhostHudPictures, AreTakenAtTheChosenTimesAndAtTheIntervalNamedByTime) {
    ScratchDir out;
    // 61 frames reach 1.0167 s; 0.3 falls due in the frame nearest to it.
    const Outcome o = orbhostWith(
        {"run", "Demo.scn", "--frames", "61", "--hud-at", "0.5,0.3", "--hud-every", "1"}, out);
    // A build that cannot draw must fail the run with status 1 and leave no picture behind, so
    // this branch checks the refusal instead of skipping.
    if (!sim::hudRenderingAvailable()) {
        EXPECT_EQ(o.status, 1);
        EXPECT_THAT(o.err, HasSubstr("cannot draw"));
        EXPECT_THAT(hudPictures(out.path()), ::testing::IsEmpty());
        return;
    }
    ASSERT_EQ(o.status, 0) << o.err;
    // The interval of 1 gives 0.00 and 1.00, the list gives 0.30 and 0.50 although it was written
    // in descending order.
    EXPECT_THAT(hudPictures(out.path()),
                ::testing::ElementsAre("hud-0000.00s.png", "hud-0000.30s.png", "hud-0000.50s.png",
                                       "hud-0001.00s.png"));
    EXPECT_THAT(o.out, HasSubstr("HUD pictures: 4"));

    sim::Result<sim::Image> picture = sim::readPng(out.path() / "hud-0000.50s.png");
    ASSERT_TRUE(picture) << picture.error().text();
    EXPECT_EQ(picture->width, sim::hudSurfacePx);
    EXPECT_EQ(picture->height, sim::hudSurfacePx);
    // Counts pixels whose second-lowest byte, the green channel, exceeds 200.
    long green = 0;
    for (std::uint32_t p : picture->pixels)
        green += ((p >> 8) & 0xFF) > 200 ? 1 : 0;
    EXPECT_GT(green, 500) << "the HUD's green lines and text are on the picture";
}

TEST(OrbhostHudPictures, ScriptSnapshotWritesTheNamedFile) {
    if (!sim::hudRenderingAvailable())
        GTEST_SKIP() << "this build has no PNG renderer (no cairo in the Windows build)";
    ScratchDir out;
    const std::filesystem::path script = out.write("take.script", "at 0.1 snapshot parked.png\n");
    const Outcome o =
        orbhostWith({"run", "Demo.scn", "--frames", "12", "--script", script.string()}, out);
    ASSERT_EQ(o.status, 0) << o.err;
    // Reading the picture back proves it decodes as a PNG, which a check for existence would not.
    EXPECT_TRUE(sim::readPng(out.path() / "parked.png")) << "no parked.png in the output folder";
}

TEST(OrbhostHudPictures, BadTimesAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--hud-every", "0"}, "--hud-every takes a number of seconds above 0, not \"0\""},
        {{"--hud-every", "often"}, "not \"often\""},
        {{"--hud-at", "1,,2"}, "--hud-at takes simulated times in seconds separated by commas"},
        {{"--hud-at", "-1"}, "not \"-1\""},
        {{"--hud-at", "3,"}, "not \"3,\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"run", "Demo.scn"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::ostringstream o, e;
        // Status 2 marks a usage error, as distinct from the 1 of a run that cannot draw.
        EXPECT_EQ(orbhost::main(args, "orbhost", o, e), 2) << c.message;
        EXPECT_THAT(e.str(), HasSubstr(c.message));
    }
}

}  // namespace
