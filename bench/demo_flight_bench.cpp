// The demo flight, headless at 60 frames per second with the call log off:
// how many simulated seconds the host flies per second of wall time.
//
//   DemoFlightWithStoresAlive  the minute after the second missile's release:
//                              the aircraft, both missiles and the tanks in
//                              flight, the script running, traces at 10 Hz
//   DemoRun                    the whole of `orbhost run Demo.scn --script
//                              Demo.script`: loading, flight, plot, final
//                              scenario, summary

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "flight_recorder.h"
#include "orbhost_app.h"
#include "script.h"
#include "sim.h"

namespace {

constexpr double frameRateHz = 60.0;
constexpr double traceRateHz = 10.0;   // orbhost's default
constexpr long measuredFrames = 3600;  // one simulated minute

std::filesystem::path scratch(const char* name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    return dir;
}

/// Flies the demo frame by frame as orbhost does: the script before each
/// frame, the recorder after it.
class DemoFlight {
public:
    explicit DemoFlight(const std::filesystem::path& outDir)
        : sim_(sim::SimOptions(bench::hostRoot(), {}, frameRateHz)) {
        sim_.calls.enabled = false;
        const std::filesystem::path scenarios = bench::hostRoot() / "Scenarios";
        if (sim::Status s = sim_.loadScenario(scenarios / "Demo.scn"); !s) fail(s.error());
        sim::Result<sim::Script> script = sim::readScript(scenarios / "Demo.script");
        if (!script) fail(script.error());
        // The HUD pictures the script takes are not part of the flight measured.
        sim::ScriptHooks hooks;
        hooks.snapshot = [](const std::string&) { return sim::Status(sim::Ok{}); };
        script_.emplace(std::move(*script), std::move(hooks));
        recorder_.emplace(sim_, outDir, traceRateHz);
    }

    /// Flies until a vessel of this name exists.
    void flyUntil(const std::string& vessel) {
        while (!sim_.find(vessel) && !failed())
            frame();
    }
    void fly(long frames) {
        for (long i = 0; i < frames && !failed(); ++i)
            frame();
    }

    std::size_t vesselCount() const { return sim_.vessels().size(); }
    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    void frame() {
        if (sim::Status s = script_->beforeFrame(sim_); !s) fail(s.error());
        if (script_->stopped() || sim_.simTime() > 3600.0) fail({"", 0, "the demo ended early"});
        sim_.frame();
        recorder_->afterFrame();
    }
    void fail(const sim::Error& e) {
        if (problem_.empty()) problem_ = e.text();
    }

    sim::Sim sim_;
    std::optional<sim::ScriptRunner> script_;
    std::optional<sim::FlightRecorder> recorder_;
    std::string problem_;
};

void DemoFlightWithStoresAlive(benchmark::State& state) {
    const std::filesystem::path out = scratch("orbhost-bench-flight");
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<DemoFlight> flight(std::in_place, out);
        flight->flyUntil("T-Q9-Kessling2");
        if (flight->vesselCount() < 3) flight.reset();
        state.ResumeTiming();
        if (!flight || flight->failed()) {
            state.SkipWithError(flight ? flight->problem().c_str()
                                       : "the missiles were not released");
            break;
        }
        flight->fly(measuredFrames);
        state.PauseTiming();
        const bool failed = flight->failed();
        const std::string problem = flight->problem();
        flight.reset();
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError(problem.c_str());
            break;
        }
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * measuredFrames / frameRateHz,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(DemoFlightWithStoresAlive)->Unit(benchmark::kMillisecond)->UseRealTime();

void DemoRun(benchmark::State& state) {
    orbhost::RunOptions options;
    options.root = bench::hostRoot();
    options.scenario = bench::hostRoot() / "Scenarios" / "Demo.scn";
    options.script = bench::hostRoot() / "Scenarios" / "Demo.script";
    options.outDir = scratch("orbhost-bench-run");
    options.replace = true;  // each iteration's log replaces the one before
    double simulatedS = 0.0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (orbhost::run(options, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        // "  frames: N (S s simulated)"
        const std::string summary = out.str();
        const std::size_t open = summary.find('(', summary.find("frames: "));
        simulatedS += std::strtod(summary.c_str() + open + 1, nullptr);
    }
    state.counters["real_time_factor"] =
        benchmark::Counter(simulatedS, benchmark::Counter::kIsRate);
}
BENCHMARK(DemoRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
