// orbhost's replay for the browser: what its chunks hold against what the
// modules defined (the call log) and what the flight did (the traces), how
// they stream to disk, and the folders and options it refuses. The page's
// own files are stand-ins here, so that these tests run in every build; the
// browser test (tests/replay) opens the real page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "call_log.h"
#include "call_value.h"
#include "host_fixture.h"
#include "orbhost_child.h"
#include "orbhost_runner.h"
#include "output_file.h"

namespace {

using test::orbhostWith;
using test::Outcome;
using test::readFile;
using test::ScratchDir;
using ::testing::HasSubstr;

constexpr const char* chunkStart = "orbhostReplay.chunk(";
constexpr const char* chunkEnd = ");\n";

/// A host folder of the suite's own, a copy of the build's with its page
/// beside it as stand-ins: root/ and replay/ in one scratch folder.
class ReplayRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchDir;
        std::filesystem::copy(test::hostRoot(), root(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::skip_symlinks);
        scratch_->write("replay/index.html", "<!doctype html><title>stand-in</title>\n");
        scratch_->write("replay/replay.js", "// stand-in for the bundle\n");
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    static std::filesystem::path root() { return scratch_->path() / "root"; }
    static std::filesystem::path page() { return scratch_->path() / "replay"; }

    /// The demo with its script, from the suite's host folder.
    std::vector<std::string> demo(const std::filesystem::path& out,
                                  std::vector<std::string> more) const {
        std::vector<std::string> args = {
            "run",       (root() / "Scenarios" / "Demo.scn").string(),
            "--script",  (root() / "Scenarios" / "Demo.script").string(),
            "--root",    root().string(),
            "--out",     out.string(),
            "--no-sound"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    static std::filesystem::path chunkFile(const std::filesystem::path& folder, int n) {
        char name[32];
        std::snprintf(name, sizeof name, "chunk-%04d.js", n);
        return folder / name;
    }

    /// A chunk's object; fails the test when the file is not one whole call.
    static sim::Value chunk(const std::filesystem::path& file) {
        const std::string text = readFile(file);
        EXPECT_TRUE(text.starts_with(chunkStart) && text.ends_with(chunkEnd)) << file;
        if (!text.starts_with(chunkStart) || !text.ends_with(chunkEnd)) return {};
        const std::string_view json(text.data() + std::strlen(chunkStart),
                                    text.size() - std::strlen(chunkStart) - std::strlen(chunkEnd));
        sim::Result<sim::Value> v = sim::Value::parse(json);
        EXPECT_TRUE(v) << file << ": " << (v ? "" : v.error().text());
        return v ? *v : sim::Value{};
    }

    /// Every chunk in order, from chunk-0000.js until one is missing.
    static std::vector<sim::Value> chunks(const std::filesystem::path& folder) {
        std::vector<sim::Value> out;
        for (int n = 0; std::filesystem::exists(chunkFile(folder, n)); ++n)
            out.push_back(chunk(chunkFile(folder, n)));
        return out;
    }

    ScratchDir dir;

private:
    static ScratchDir* scratch_;
};
ScratchDir* ReplayRun::scratch_ = nullptr;

/// A trace's rows by column name.
std::vector<std::map<std::string, double>> readTrace(const std::filesystem::path& file) {
    std::vector<std::map<std::string, double>> rows;
    std::istringstream in(readFile(file));
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    for (std::istringstream head(line); std::getline(head, line, ',');)
        names.push_back(line);
    while (std::getline(in, line)) {
        std::map<std::string, double> row;
        std::istringstream cells(line);
        for (std::size_t i = 0; std::getline(cells, line, ','); ++i)
            row[names.at(i)] = std::stod(line);
        rows.push_back(row);
    }
    return rows;
}

/// Turns v by a unit quaternion (x, y, z, w).
VECTOR3 turn(const sim::Value& q, std::size_t at, const VECTOR3& v) {
    const double x = q[at].real(), y = q[at + 1].real(), z = q[at + 2].real(), w = q[at + 3].real();
    // v + 2 w (u x v) + 2 u x (u x v), u the quaternion's vector part.
    const VECTOR3 u{x, y, z};
    const auto cross = [](const VECTOR3& a, const VECTOR3& b) {
        return VECTOR3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const VECTOR3 uv = cross(u, v), uuv = cross(u, uv);
    return {v.x + 2 * (w * uv.x + uuv.x), v.y + 2 * (w * uv.y + uuv.y),
            v.z + 2 * (w * uv.z + uuv.z)};
}

// Fifteen seconds of the demo at 10 samples a second: the page's files, the
// scene frame, the aircraft's mesh and animation components as it defined
// them, its samples against its trace, the events and the HUD text.
TEST_F(ReplayRun, ChunksHoldTheMeshesAnimationsAndSamplesOfTheFlight) {
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path calls = dir.path() / "calls.jsonl";
    const Outcome o = orbhostWith(demo(
        out, {"--time", "15", "--replay-page", (out / "replay").string(), "--replay-rate", "10"}));
    // The definitions in the call log of a run's first frame.
    ASSERT_EQ(
        orbhostWith(demo(dir.path() / "recorded", {"--frames", "1", "--record", calls.string()}))
            .status,
        0);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr("replay: " + (out / "replay" / "index.html").string()));
    for (const char* file : {"index.html", "replay.js"})
        EXPECT_EQ(readFile(out / "replay" / file), readFile(page() / file)) << file;

    const std::vector<sim::Value> c = chunks(out / "replay");
    ASSERT_EQ(c.size(), 2u);  // one every 10 s, and the last
    EXPECT_EQ(c[0]["format"].integer(), 1);
    EXPECT_EQ(c[0]["rate"].real(), 10.0);
    EXPECT_EQ(c[0]["run"], c[1]["run"]);
    EXPECT_FALSE(c[0]["end"].boolean());
    EXPECT_TRUE(c[1]["end"].boolean());
    EXPECT_NEAR(c[0]["frame"]["longitude"].real(), -80.6825, 1e-6);
    EXPECT_NEAR(c[0]["frame"]["latitude"].real(), 28.597, 1e-6);

    // The components as the module handed them over.
    const sim::Result<sim::CallLogFile> log = sim::readCallLog(calls);
    ASSERT_TRUE(log) << log.error().text();
    std::vector<const sim::CallRecord*> added;
    for (const sim::CallRecord& r : log->records)
        if (r.vessel == "Vantor" && r.call == "AddAnimationComponent") added.push_back(&r);
    const sim::Value& vantor = c[0]["vessels"][0];
    EXPECT_EQ(vantor["name"].text(), "Vantor");
    EXPECT_EQ(vantor["class"].text(), "T-Q9B-Vantor-v2-Droptanker");
    EXPECT_EQ(vantor["names"].json(), R"([[4,"gear"],[9,"speedbrake"],[10,"flaps"]])");
    const sim::Value::List& components = vantor["components"].items();
    ASSERT_EQ(components.size(), added.size());
    ASSERT_GT(added.size(), 40u);
    for (std::size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE("component " + std::to_string(i));
        const sim::Value::List& args = added[i]->args;
        const sim::Value& transform = args[3];
        const sim::Value& written = components[i];
        EXPECT_EQ(written["anim"].integer(), args[0].integer());
        EXPECT_NEAR(written["state0"].real(), args[1].real(), 1e-6);
        EXPECT_NEAR(written["state1"].real(), args[2].real(), 1e-6);
        EXPECT_EQ(written["type"].text(), transform["type"].text());
        EXPECT_EQ(written["mesh"].integer(), transform["mesh"].integer());
        EXPECT_EQ(written["groups"], transform["grp"]);
        for (const char* vector : {"ref", "axis", "shift", "scale"}) {
            const auto& fields = transform.fields();
            if (std::none_of(fields.begin(), fields.end(),
                             [&](const sim::Field& f) { return f.name == vector; }))
                continue;
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(written[vector][k].real(), transform[vector][k].real(), 1e-6) << vector;
        }
        if (transform["type"].text() == "rotate") {
            EXPECT_NEAR(written["angle"].real(), transform["angle"].real(), 1e-7);
        }
        EXPECT_EQ(written["parent"].isNull(), args[4].isNull());
        if (!args[4].isNull()) {
            EXPECT_EQ("component " + std::to_string(written["parent"].integer()), args[4].text());
        }
    }

    // The hull mesh, group for group as its file gives it.
    const sim::Value* hull = nullptr;
    for (const sim::Value& m : c[0]["meshes"].items())
        if (m["name"].text() == "TXV\\T-Q9B-Vantor-v2") hull = &m;
    ASSERT_NE(hull, nullptr);
    const std::string file = readFile(root() / "Meshes" / "TXV" / "T-Q9B-Vantor-v2.msh");
    EXPECT_THAT(file, HasSubstr("GROUPS " + std::to_string((*hull)["groups"].items().size())));
    const sim::Value& g0 = (*hull)["groups"][0];
    std::istringstream geometry(file.substr(file.find("GEOM")));
    std::string word;
    int vertices = 0, triangles = 0;
    geometry >> word >> vertices >> triangles;
    ASSERT_EQ(g0["v"].items().size(), 3u * vertices);
    ASSERT_EQ(g0["i"].items().size(), 3u * triangles);
    double x, y, z, nx, ny, nz;
    geometry >> x >> y >> z >> nx >> ny >> nz;
    EXPECT_NEAR(g0["v"][0].real(), x, 1e-6);
    EXPECT_NEAR(g0["v"][2].real(), z, 1e-6);
    EXPECT_NEAR(g0["n"][1].real(), ny, 1e-5);
    // The first material's diffuse colour: the line after its MATERIAL block's head.
    const sim::Value& material = (*hull)["materials"][0];
    std::istringstream colours(file.substr(file.find("MATERIAL " + material["name"].text())));
    std::getline(colours, word);
    double r, gr, b, a;
    colours >> r >> gr >> b >> a;
    const double rgba[] = {r, gr, b, a};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(material["diffuse"][k].real(), rgba[k], 1e-4);

    // Samples against the trace, which samples at the same moments.
    const auto trace = readTrace(out / "trace-Vantor.csv");
    std::vector<double> t, states;  // the gear's state, as its changes build it up
    std::vector<sim::Value> p, q;
    double gear = NAN;
    for (const sim::Value& ch : c) {
        const sim::Value& track = ch["tracks"][0];
        EXPECT_EQ(track["v"].integer(), 0);
        for (std::size_t i = 0; i < track["t"].items().size(); ++i) {
            t.push_back(track["t"][i].real());
            const sim::Value::List& changes = track["a"][i].items();
            if (t.size() == 1) {
                EXPECT_EQ(changes.size(), 2 * vantor["animations"].items().size());
            }
            for (std::size_t k = 0; k + 1 < changes.size(); k += 2)
                if (changes[k].integer() == 4) gear = changes[k + 1].real();
            states.push_back(gear);
        }
        p.push_back(track["p"]);
        q.push_back(track["q"]);
    }
    ASSERT_EQ(t.size(), trace.size());
    ASSERT_EQ(t.size(), 151u);
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE("sample at " + std::to_string(t[i]));
        EXPECT_NEAR(t[i], trace[i].at("time_s"), 1e-4);
        EXPECT_NEAR(states[i], trace[i].at("gear"), 1e-4);
    }
    EXPECT_EQ(states.front(), 0.0);
    EXPECT_EQ(states.back(), 1.0);
    // At the start the vessel stands above the origin; its nose points along
    // its heading, pitched as the trace says.
    EXPECT_NEAR(p[0][0].real(), 0.0, 1e-3);
    EXPECT_NEAR(p[0][1].real(), trace[0].at("altitude_m"), 1e-3);
    EXPECT_NEAR(p[0][2].real(), 0.0, 1e-3);
    const double heading = trace[0].at("heading_deg") * std::numbers::pi / 180.0,
                 pitch = trace[0].at("pitch_deg") * std::numbers::pi / 180.0;
    const VECTOR3 nose = turn(q[0], 0, {0.0, 0.0, 1.0});
    EXPECT_NEAR(nose.x, std::cos(pitch) * std::sin(heading), 1e-4);
    EXPECT_NEAR(nose.y, std::sin(pitch), 1e-4);
    EXPECT_NEAR(nose.z, std::cos(pitch) * std::cos(heading), 1e-4);
    // Every sample lies as far from the planet's centre, below the scene's
    // origin, as the trace's altitude says (the ground curving away from
    // the scene's plane by some 20 cm over the distance flown).
    const double radius = 6.37101e6;
    std::size_t sample = 0;
    for (const sim::Value& positions : p)
        for (std::size_t i = 0; i + 2 < positions.items().size(); i += 3, ++sample) {
            const double px = positions[i].real(), py = positions[i + 1].real() + radius,
                         pz = positions[i + 2].real();
            EXPECT_NEAR(std::sqrt(px * px + py * py + pz * pz) - radius,
                        trace[sample].at("altitude_m"), 2e-3)
                << "at " << t[sample];
        }
    EXPECT_EQ(sample, t.size());
    EXPECT_GT(std::hypot(p[1][p[1].items().size() - 3].real(), p[1].items().back().real()), 1000.0);
    std::vector<std::string> events;
    for (const sim::Value& e : c[1]["events"].items())
        events.push_back(e["vessel"].text() + ": " + e["what"].text());
    EXPECT_THAT(events, ::testing::Contains(HasSubstr("Vantor: take-off at")));
    EXPECT_THAT(events, ::testing::Contains("Vantor: gear up"));
    ASSERT_FALSE(c[0]["hud"].items().empty());
    const sim::Value& hud = c[0]["hud"][0];
    EXPECT_EQ(hud["v"].integer(), 0);
    EXPECT_THAT(hud["text"].json(), HasSubstr("\"HDG 330\""));
}

// A run replaces an earlier run's chunks (and nothing else of the folder);
// one that is killed leaves whole chunks numbered from 0, the last not
// marked as the end, which the page shows as far as they go.
TEST_F(ReplayRun, ChunksStreamWholeAndAnEarlierRunsAreRemoved) {
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path replay = dir.path() / "replay";  // a folder of its own
    dir.write("replay/chunk-0007.js", "orbhostReplay.chunk({});\n");
    dir.write("replay/notes.txt", "the user's\n");
    ASSERT_EQ(orbhostWith(demo(out, {"--frames", "2", "--replay-page", replay.string()})).status,
              0);
    EXPECT_FALSE(std::filesystem::exists(replay / "chunk-0007.js"));
    EXPECT_EQ(readFile(replay / "notes.txt"), "the user's\n");
    const std::vector<sim::Value> once = chunks(replay);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_TRUE(once[0]["end"].boolean());
    EXPECT_EQ(readFile(replay / "chunks.js"), "orbhostReplay.chunks(1);\n");

    // Parked on the runway, with no script to end the run.
    test::Child run({"run", (root() / "Scenarios" / "Demo.scn").string(), "--root", root().string(),
                     "--out", out.string(), "--no-sound", "--replace", "--time", "100000",
                     "--trace-rate", "0", "--replay-page", replay.string()});
    ASSERT_TRUE(run.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(chunkFile(replay, 3))) {
        ASSERT_TRUE(run.running()) << "the run ended before its fourth chunk";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(run.kill());
    const std::vector<sim::Value> left = chunks(replay);
    ASSERT_GE(left.size(), 4u);
    // The list names the chunks written, all but the last when the run was
    // killed between the two.
    const std::string list = readFile(replay / "chunks.js");
    ASSERT_TRUE(list.starts_with("orbhostReplay.chunks(")) << list;
    const std::size_t listed = std::stoul(list.substr(std::strlen("orbhostReplay.chunks(")));
    EXPECT_TRUE(listed == left.size() || listed + 1 == left.size()) << list;
    for (std::size_t n = 0; n < left.size(); ++n) {
        EXPECT_EQ(left[n]["chunk"].integer(), static_cast<long long>(n));
        EXPECT_EQ(left[n]["run"], left[0]["run"]);
        EXPECT_FALSE(left[n]["end"].boolean());
    }
    EXPECT_NE(left[0]["run"], once[0]["run"]);
}

TEST_F(ReplayRun, FoldersAndRatesItCannotUseAreRefusedBeforeTheFlight) {
    const std::filesystem::path out = dir.path() / "out";
    const std::filesystem::path file = dir.write("a-file", "x\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"the output folder itself",
         {"--replay-page", out.string()},
         1,
         "the replay folder (--replay-page) is the output folder itself (" + out.string() +
             "); give it a folder of its own, such as " + (out / "replay").string()},
        {"a file of the run",
         {"--replay-page", (out / "final.scn").string()},
         1,
         "the replay folder (--replay-page) would replace the final scenario (" +
             (out / "final.scn").string() + "); choose another name"},
        {"where the page is kept",
         {"--replay-page", page().string()},
         1,
         "the replay folder (--replay-page) is where the built page is kept (" + page().string() +
             "); give it a folder of its own"},
        {"a file, not a folder",
         {"--replay-page", file.string()},
         1,
         file.string() + ": cannot create the replay page's folder (--replay-page)"},
        {"no samples", {"--replay-rate", "0"}, 2, "--replay-rate takes samples per second"},
        {"not a number", {"--replay-rate", "fast"}, 2, "not \"fast\""},
        {"beyond the frame rate's reach", {"--replay-rate", "5000"}, 2, "at most 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        if (c.status == 1) args.insert(args.end(), {"--replace"});
        const Outcome o = orbhostWith(demo(out, args));
        EXPECT_EQ(o.status, c.status);
        EXPECT_THAT(o.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(out / "trace-Vantor.csv"));
    }
    EXPECT_EQ(readFile(file), "x\n");
}

TEST_F(ReplayRun, APageThatWasNotBuiltIsNamedWithTheCommandThatBuildsIt) {
    const std::filesystem::path bundle = page() / "replay.js";
    const std::string kept = readFile(bundle);
    std::filesystem::remove(bundle);
    const Outcome o = orbhostWith(
        demo(dir.path() / "out", {"--replay-page", (dir.path() / "out" / "replay").string()}));
    dir.write("bundle", kept);
    std::filesystem::rename(dir.path() / "bundle", bundle);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, bundle.string() +
                         ": the replay page is not built (this file is missing); build it with "
                         "\"cmake --build --preset dev --target replay_page\" (native builds; "
                         "it needs npm and the npm registry), or run without --replay-page\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "orbhost.log"));
}

}  // namespace
