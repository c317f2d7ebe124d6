// Replay: a recorded run turned into the answers a host gives, query by
// query in order, and the run compared with the recording call by call; the
// first difference ends the replay with the line of the record it met.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "call_log.h"
#include "frames.h"
#include "host_fixture.h"
#include "orbhost_runner.h"

namespace {

using ::testing::HasSubstr;

/// The aircraft flown for a while with its queries pinned to one situation,
/// the call log on: the recording of a short run.
struct Flight {
    double airspeedMps, altitudeM, verticalSpeedMps;
};

/// A recorded run, and what its replay met, if it was one.
struct RecordedRun {
    sim::CallLogFile log;
    std::string failure;  // empty: none
};

RecordedRun record(const Flight& f, const sim::CallLogFile* replay = nullptr) {
    sim::Sim sim{sim::SimOptions(test::hostRoot())};
    sim.calls.enabled = true;
    if (replay) sim.calls.replay(*replay);
    sim::Vessel& q9 = *sim.createVessel("Q9", test::droptankerClass).value();
    q9.pins.airspeed = f.airspeedMps;
    q9.pins.altitude = f.altitudeM;
    q9.pins.horizonAirspeed = VECTOR3{0.0, f.verticalSpeedMps, f.airspeedMps};
    sim.run(20);
    sim.keyEvent(OAPI_KEY_G, true);
    sim.run(10);
    sim.calls.finishReplay();
    EXPECT_FALSE(sim.calls.replaying()) << "the replay is over";
    RecordedRun run;
    run.log.file = "flight.jsonl";
    run.log.records = sim.calls.records();
    for (std::size_t i = 0; i < run.log.records.size(); ++i)
        run.log.lines.push_back(static_cast<int>(i) + 1);
    if (const auto& failure = sim.calls.replayFailure()) run.failure = failure->text();
    return run;
}

const Flight cruise{150.0, 1000.0, 0.0};
const Flight approach{70.0, 40.0, -5.0};  // slower, lower and sinking: the gear warning sounds

TEST(Replay, TheModuleIsDrivenByTheRecordedAnswersAndMakesTheRecordedCalls) {
    const sim::CallLogFile recorded = record(cruise).log;
    ASSERT_GT(recorded.records.size(), 1000u);
    const sim::CallLogFile unreplayed = record(approach).log;
    ASSERT_NE(unreplayed.records, recorded.records) << "the two situations differ in their calls";

    const RecordedRun replayed = record(approach, &recorded);
    EXPECT_EQ(replayed.failure, "") << "the replay met a difference";
    EXPECT_EQ(replayed.log.records, recorded.records)
        << "answered as recorded, the module made the recorded calls";
}

/// A record with one field replaced.
sim::Value with(const sim::Value& record, const char* name, const sim::Value& value) {
    sim::Value::Record fields = record.fields();
    for (sim::Field& f : fields)
        if (f.name == name) f.value = value;
    return sim::Value(std::move(fields));
}

// A store released in a replay leaves with the status the recording
// answered, not the host's: the module builds its release record from
// GetStatusEx's recorded answer. The recording is changed to tell of
// another velocity, in the answer and in every record the module and the
// host make of it.
TEST(Replay, AReleasedStoreLeavesWithTheRecordedStatus) {
    const auto release = [](const sim::CallLogFile* replay) {
        auto sim = std::make_unique<sim::Sim>(sim::SimOptions(test::hostRoot()));
        sim->calls.enabled = true;
        if (replay) sim->calls.replay(*replay);
        sim::Vessel& q9 = *sim->createVessel("Q9", test::droptankerClass).value();
        q9.pins.airspeed = 150.0;
        q9.pins.altitude = 1000.0;
        q9.placeInFlight(0.3, 0.5, 1000.0, 0.0, {3.0, -15.0, 210.0});
        sim->run(2);
        sim->keyEvent(OAPI_KEY_0, true);
        sim->run(3);  // the key, the release, the store made in the next pre-step
        sim->calls.finishReplay();
        return sim;
    };
    sim::CallLogFile recording;
    recording.file = "release.jsonl";
    recording.records = release(nullptr)->calls.records();  // one simulation at a time
    const sim::Value told = VECTOR3{-50.0, 7.0, 99.0};
    int changed = 0;
    for (sim::CallRecord& r : recording.records) {
        recording.lines.push_back(static_cast<int>(recording.lines.size()) + 1);
        for (sim::Value* v : {&r.result, r.args.empty() ? &r.result : &r.args.back()})
            if (v->kind() == sim::Value::Kind::Record && v->fields().front().name == "version") {
                *v = with(*v, "rvel", told);
                ++changed;
            }
    }
    ASSERT_GE(changed, 3) << "the answer, the release record, the record handed to the missile";

    const std::unique_ptr<sim::Sim> replayed = release(&recording);
    // Made in a pre-step, the missile flies its first step in that frame,
    // from the velocity told: its airfoils meet another airflow than the
    // recorded one, and the replay ends there.
    const auto& failure = replayed->calls.replayFailure();
    ASSERT_TRUE(failure) << "the missile flew as recorded, not as told";
    EXPECT_NE(failure->text().find("T-Q9-Kessling1: callback AirfoilCoeffFunc"), std::string::npos)
        << failure->text();
    ASSERT_NE(replayed->find("T-Q9-Kessling1"), nullptr);
    const auto made = std::find_if(replayed->calls.records().begin(),
                                   replayed->calls.records().end(), [](const sim::CallRecord& r) {
                                       return r.vessel == "T-Q9-Kessling1" &&
                                              r.call == "clbkSetStateEx" && !r.args.empty();
                                   });
    ASSERT_NE(made, replayed->calls.records().end());
    bool toldVelocity = false;
    for (const sim::Field& f : made->args.front().fields())
        toldVelocity = toldVelocity || (f.name == "rvel" && f.value == told);
    EXPECT_TRUE(toldVelocity) << made->args.front().json();
    EXPECT_NE(sim::Value(replayed->find("Q9")->state.rvel), told) << "the host's aircraft flies on";
}

/// The recording with one record changed; the line it stands on.
struct Tampering {
    const char* what;
    std::function<std::size_t(std::vector<sim::CallRecord>&)> change;
    const char* message;
};

std::size_t firstOf(const std::vector<sim::CallRecord>& records, const char* call, long frame) {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].call == call && records[i].frame == frame) return i;
    ADD_FAILURE() << "no " << call << " in frame " << frame;
    return 0;
}

TEST(Replay, TheFirstDifferenceEndsItWithTheLineOfTheRecordItMet) {
    const sim::CallLogFile recorded = record(cruise).log;
    const Tampering cases[] = {
        {"an argument the module passed",
         [](auto& r) {
             const std::size_t i = firstOf(r, "SetAnimation", 10);
             r[i].args.at(1) = sim::Value(0.123);
             return i;
         },
         "the run differs from the recording: recorded frame 10, Q9: call SetAnimation("},
        {"an argument of the host's callback",
         [](auto& r) {
             const std::size_t i = firstOf(r, "clbkPostStep", 5);
             r[i].args.at(1) = sim::Value(1.0);
             return i;
         },
         "recorded frame 5, Q9: callback clbkPostStep("},
        {"what a callback returned",
         [](auto& r) {
             std::size_t i = firstOf(r, "clbkConsumeBufferedKey", 21);
             while (r[i].kind != sim::CallKind::Return)
                 ++i;
             r[i].result = sim::Value(0);
             return i;
         },
         "return clbkConsumeBufferedKey() -> 0, made frame 21"},
        {"an answer of another kind",
         [](auto& r) {
             const std::size_t i = firstOf(r, "GetAltitude", 12);
             r[i].result = sim::Value("high");
             return i;
         },
         "the recorded result \"high\" cannot answer frame 12, Q9: call GetAltitude() -> 1000.0"},
        {"a recording that ends early",
         [](auto& r) {
             r.resize(r.size() - 3);
             return std::size_t{0};  // the file as a whole: it has no line for the call
         },
         "the run goes on past the end of the recording with frame 30"},
        {"a recording that goes on",
         [](auto& r) {
             r.push_back({31, "Q9", sim::CallKind::Callback, "clbkPreStep", {}, {}});
             return r.size() - 1;
         },
         "the run ended before the recording: next recorded frame 31, Q9: callback clbkPreStep"},
    };
    for (const Tampering& c : cases) {
        SCOPED_TRACE(c.what);
        sim::CallLogFile tampered = recorded;
        const std::size_t index = c.change(tampered.records);
        tampered.lines.resize(tampered.records.size());
        for (std::size_t i = 0; i < tampered.lines.size(); ++i)
            tampered.lines[i] = static_cast<int>(i) + 1;
        const RecordedRun replayed = record(cruise, &tampered);
        const std::string where =
            index ? "flight.jsonl:" + std::to_string(index + 1) + ":" : "flight.jsonl: ";
        EXPECT_THAT(replayed.failure, ::testing::StartsWith(where));
        EXPECT_THAT(replayed.failure, HasSubstr(c.message));
    }
}

// orbhost replays a call log it recorded: answered from it, the run makes
// the same calls although a pin of its own would have changed them; a
// recording that differs fails at its line.
TEST(OrbhostReplay, ARecordedRunReplaysCallForCallAndADifferenceFailsAtItsLine) {
    test::ScratchDir out;
    const std::string releases = "at 0.1 pin Vantor altitude 1000\nat 0.2 key 0\nafter 0.3 stop\n";
    const auto run = [&](const char* name, const std::string& script,
                         std::vector<std::string> more) {
        std::vector<std::string> args = {
            "run",      "Demo.scn",
            "--root",   test::hostRoot().string(),
            "--out",    (out.path() / name).string(),
            "--script", out.write(std::string(name) + ".script", script).string(),
            "--record", (out.path() / (std::string(name) + ".jsonl")).string()};
        args.insert(args.end(), more.begin(), more.end());
        return test::orbhostWith(args);
    };
    const test::Outcome recorded = run("recorded", releases, {});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::string recording = test::readFile(out.path() / "recorded.jsonl");
    ASSERT_THAT(recording, HasSubstr("\"call\":\"oapiCreateVesselEx\"")) << "a missile left";

    const std::string faster = "at 0.15 pin Vantor airspeed 250\n" + releases;
    const test::Outcome own = run("own", faster, {});
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_NE(test::readFile(out.path() / "own.jsonl"), recording) << "the pin changes the calls";

    const std::filesystem::path recordingFile = out.path() / "recorded.jsonl";
    const test::Outcome replayed = run("replayed", faster, {"--replay", recordingFile.string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_THAT(replayed.out, HasSubstr("every call as recorded"));
    EXPECT_EQ(test::readFile(out.path() / "replayed.jsonl"), recording);

    // One argument changed: the replay stops at its line.
    sim::Result<sim::CallLogFile> log = sim::readCallLog(recordingFile);
    ASSERT_TRUE(log) << log.error().text();
    std::size_t changed = firstOf(log->records, "SetAnimation", 10);
    log->records[changed].args.at(1) = sim::Value(0.123456);
    std::string text;
    for (const sim::CallRecord& r : log->records)
        text += sim::jsonLine(r) + "\n";
    const std::filesystem::path tampered = out.write("tampered.jsonl", text);
    const test::Outcome failed = run("failed", releases, {"--replay", tampered.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.err, HasSubstr(tampered.string() + ":" + std::to_string(changed + 1) +
                                      ": the run differs from the recording"));
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;

    const test::Outcome unreadable =
        run("unreadable", releases, {"--replay", out.write("bad.jsonl", "{\n").string()});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_THAT(unreadable.err, HasSubstr("bad.jsonl:1: "));
}

}  // namespace
