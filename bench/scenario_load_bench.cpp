// Loading a scenario with all three modules, both aircraft builds and the
// missile, from a new simulation to the last vessel's post-creation, and
// ending it: each load loads and unloads the three libraries, as a start of
// the simulator does. Against the same scenario with plain vessels in their
// place, measured in turn in the same run:
//
//   Time         the load with the modules
//   baseline_ms  the load with plain vessels
//   ratio        the one over the other

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ship(const char* name, const char* className, const char* position) {
    return std::string(name) + ":" + className + "\n  STATUS Landed Earth\n  POS " + position +
           "\n  HEADING 330.00\nEND\n";
}

std::string scenario(const char* aircraft, const char* secondAircraft, const char* missile) {
    return "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD 51982.5\nEND_ENVIRONMENT\n"
           "BEGIN_FOCUS\n  Ship A\nEND_FOCUS\nBEGIN_SHIPS\n" +
           ship("A", aircraft, "-80.6825000 28.5970000") +
           ship("B", secondAircraft, "-80.6835000 28.5970000") +
           ship("C", missile, "-80.6845000 28.5970000") + "END_SHIPS\n";
}

double loadS(const std::filesystem::path& file) {
    const auto t0 = Clock::now();
    {
        sim::Sim sim(sim::SimOptions(bench::hostRoot()));
        if (!sim.loadScenario(file)) return -1.0;
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void ScenarioLoadWithAllModules(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "orbhost-bench-load";
    std::filesystem::create_directories(dir);
    const std::filesystem::path modules = dir / "Modules.scn", plain = dir / "Plain.scn";
    std::ofstream(modules) << scenario("T-Q9B-Vantor-v2-Droptanker", "T-Q9B-Vantor-ND-v2",
                                       "TXV\\T-Q9-Kessling1");
    std::ofstream(plain) << scenario("TXV\\T-Q9-Droptanks", "TXV\\T-Q9-Droptanks",
                                     "TXV\\T-Q9-Droptanks");
    double subjectS = 0.0, baselineS = 0.0;
    for (auto _ : state) {
        const double s = loadS(modules), b = loadS(plain);
        if (s < 0.0 || b < 0.0) {
            state.SkipWithError("a scenario does not load");
            break;
        }
        subjectS += s;
        baselineS += b;
        state.SetIterationTime(s);
    }
    std::filesystem::remove_all(dir);
    state.counters["baseline_ms"] = baselineS / static_cast<double>(state.iterations()) * 1e3;
    state.counters["ratio"] = subjectS / baselineS;
}

BENCHMARK(ScenarioLoadWithAllModules)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
