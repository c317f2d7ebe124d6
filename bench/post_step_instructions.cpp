// The aircraft's post-step in instructions, per situation of its scripted
// flights (the demo and the hard landing), under callgrind:
//
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='ShuttlePB::clbkPostStep*' --callgrind-out-file=OUT
//       build/ci/bin/post_step_instructions OUT
//
// (one command line)
//
// Only the aircraft's clbkPostStep is counted, with every host call it makes.
// Each frame is put in one situation by what the host sees of the aircraft
// before it; whenever the situation changes, the counts so far are dumped
// (OUT.N) under the situation's name, and read back at the end: the table
// gives the post-steps flown in each situation and their mean cost.

#include <valgrind/callgrind.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "script.h"
#include "sim.h"

namespace {

enum Situation {
    parked,
    takeOffRoll,
    cruise,
    afterburner,
    altitudeHold,
    gearInTransit,
    releases,
    crash,
    repair,
    landingRoll,
    situationCount
};
constexpr std::array<const char*, situationCount> names{
    "parked",          "take-off roll", "cruise", "afterburner", "altitude hold",
    "gear in transit", "releases",      "crash",  "repair",      "landing roll"};

constexpr UINT gearAnimation = 4;  // the class config's traced "gear"
constexpr std::size_t boostThruster = 1;
constexpr int releaseFrames = 2;  // the release's post-step and the one after the stores appear

struct Tally {
    std::array<long, situationCount> steps{};
    std::array<unsigned long long, situationCount> instructions{};
};

/// The instruction total of a callgrind dump ("totals: N" or "summary: N").
unsigned long long dumpTotal(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    unsigned long long total = 0;
    while (std::getline(in, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            total = std::stoull(line.substr(line.find(':') + 1));
    return total;
}

/// Flies a scripted scenario, dumping the counts at each change of situation.
class Flight {
public:
    Flight(const std::string& scenario, Tally& tally, const std::string& out, int& dumps)
        : sim_(sim::SimOptions(bench::hostRoot())), tally_(tally), out_(out), dumps_(dumps) {
        const auto dir = bench::hostRoot() / "Scenarios";
        if (sim::Status s = sim_.loadScenario(dir / (scenario + ".scn")); !s) fail(s.error());
        sim::Result<sim::Script> script = sim::readScript(dir / (scenario + ".script"));
        if (!script) fail(script.error());
        script_ = *script;
        sim::ScriptHooks hooks;
        hooks.snapshot = [](const std::string&) { return sim::Status(sim::Ok{}); };
        hooks.log = [](const std::string&) {};
        runner_.emplace(std::move(*script), std::move(hooks));
        aircraft_ = sim_.find("Vantor");
        if (!aircraft_) fail({dir.string(), 0, "no vessel Vantor"});
    }

    void fly() {
        std::optional<Situation> current;
        while (!runner_->stopped() && sim_.simTime() < 3600.0) {
            const std::size_t before = firedLines();
            if (sim::Status s = runner_->beforeFrame(sim_); !s) fail(s.error());
            for (std::size_t i = before; i < firedLines(); ++i)
                noteFired(script_.lines[i]);
            if (runner_->stopped()) break;
            const Situation now = situation();
            if (current && *current != now) dump(*current);
            current = now;
            ++tally_.steps[now];
            sim_.frame();
            if (releaseCountdown_ > 0) --releaseCountdown_;
        }
        if (current) dump(*current);
    }

private:
    std::size_t firedLines() const { return script_.lines.size() - runner_->linesLeft().size(); }

    void noteFired(const sim::ScriptLine& line) {
        const auto& c = line.command;
        if (c.size() == 2 && c[0] == "key" && (c[1] == "0" || c[1] == "J"))
            releaseCountdown_ = releaseFrames + 1;  // the key reaches the module after this frame
        if (c.size() == 2 && c[0] == "key" && c[1] == "E") engineStarted_ = true;
        if (c.size() == 2 && c[0] == "key" && c[1] == "2") repairing_ = true;
        if (repairing_ && c.size() == 2 && c[0] == "throttle" && c[1] == "1") {
            repairing_ = false;
            airborne_ = false;  // the second take-off
        }
    }

    Situation situation() {
        const sim::Vessel& v = *aircraft_;
        const bool contact = v.answerGroundContact();
        if (!contact) airborne_ = true;
        if (releaseCountdown_ > 0 && releaseCountdown_ <= releaseFrames) return releases;
        const double gear = v.animations.at(gearAnimation).state;
        if (gear > 0.0 && gear < 1.0) return gearInTransit;
        if (contact) {
            if (repairing_) return repair;
            if (airborne_) return landingAfterCrash() ? crash : landingRoll;
            return engineStarted_ ? takeOffRoll : parked;
        }
        if (v.answerNavmode(NAVMODE_HOLDALT)) return altitudeHold;
        return v.thrusters.at(boostThruster)->level > 0.0 ? afterburner : cruise;
    }

    /// The hard landing's flight ends on a gear too weak for it.
    bool landingAfterCrash() const { return script_.file.find("HardLanding") != std::string::npos; }

    void dump(Situation s) {
        CALLGRIND_DUMP_STATS_AT(names[s]);
        ++dumps_;
        tally_.instructions[s] += dumpTotal(out_ + "." + std::to_string(dumps_));
    }

    void fail(const sim::Error& e) {
        std::fprintf(stderr, "%s\n", e.text().c_str());
        std::exit(1);
    }

    sim::Sim sim_;
    sim::Script script_;
    std::optional<sim::ScriptRunner> runner_;
    sim::Vessel* aircraft_ = nullptr;
    Tally& tally_;
    const std::string& out_;
    int& dumps_;
    int releaseCountdown_ = 0;
    bool airborne_ = false;
    bool repairing_ = false;
    bool engineStarted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !RUNNING_ON_VALGRIND) {
        std::fprintf(stderr,
                     "usage: valgrind --tool=callgrind --collect-atstart=no "
                     "--toggle-collect='ShuttlePB::clbkPostStep*' --callgrind-out-file=OUT "
                     "%s OUT\n",
                     argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    Tally tally;
    int dumps = 0;
    for (const char* scenario : {"Demo", "HardLanding"})
        Flight(scenario, tally, out, dumps).fly();
    std::printf("%-16s %8s %14s\n", "situation", "steps", "instructions");
    for (int s = 0; s < situationCount; ++s) {
        if (tally.steps[s] == 0) continue;
        std::printf(
            "%-16s %8ld %14.0f\n", names[s], tally.steps[s],
            static_cast<double>(tally.instructions[s]) / static_cast<double>(tally.steps[s]));
    }
}
