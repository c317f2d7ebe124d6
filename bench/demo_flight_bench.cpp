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
#include "demo_flight.h"
#include "orbhost_app.h"

namespace {

constexpr long measuredFrames = 3600;  // one simulated minute

void DemoFlightWithStoresAlive(benchmark::State& state) {
    const std::filesystem::path out = bench::scratch("orbhost-bench-flight");
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<bench::DemoFlight> flight(std::in_place, out);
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
    state.counters["real_time_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * measuredFrames / bench::demoFrameRateHz,
        benchmark::Counter::kIsRate);
}
BENCHMARK(DemoFlightWithStoresAlive)->Unit(benchmark::kMillisecond)->UseRealTime();

void DemoRun(benchmark::State& state) {
    orbhost::RunOptions options;
    options.root = bench::hostRoot();
    options.scenario = bench::hostRoot() / "Scenarios" / "Demo.scn";
    options.script = bench::hostRoot() / "Scenarios" / "Demo.script";
    options.outDir = bench::scratch("orbhost-bench-run");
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
