// One frame of the host (the flight model's step, every post-step, the keys)
// with 1 to 100 missiles in flight. The cost must grow linearly with the
// number of vessels:
//
//   Time            one frame
//   per_vessel_ns   one frame divided by the missiles in it
//   ratio           per_vessel_ns over that of the frame with one missile,
//                   measured first in the same run (1: perfectly linear)
//
// and Google Benchmark fits the frame times to O(N), reporting the
// coefficient (FrameWithMissiles_BigO) and how far the times stray from the
// line (FrameWithMissiles_RMS, in per cent).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

/// The missiles are put back where they started every so many frames, so
/// that each frame flies the same kind of flight.
constexpr long framesPerFlight = 300;

double perVesselOfOneS = 0.0;

void FrameWithMissiles(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    sim::Sim sim(sim::SimOptions(bench::hostRoot()));
    sim::Result<std::vector<sim::Vessel*>> made = bench::makeMissiles(sim, count);
    if (!made) {
        state.SkipWithError(made.error().text().c_str());
        return;
    }
    const std::vector<sim::Vessel*>& missiles = *made;
    bench::placeMissiles(missiles);
    long frames = 0;
    double totalS = 0.0;
    for (auto _ : state) {
        if (++frames % framesPerFlight == 0) bench::placeMissiles(missiles);
        const auto t0 = Clock::now();
        sim.frame();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        totalS += s;
        state.SetIterationTime(s);
    }
    const double perVesselS = totalS / static_cast<double>(state.iterations()) / count;
    if (count == 1) perVesselOfOneS = perVesselS;
    state.SetComplexityN(count);
    state.counters["per_vessel_ns"] = perVesselS * 1e9;
    if (perVesselOfOneS > 0.0) state.counters["ratio"] = perVesselS / perVesselOfOneS;
}

BENCHMARK(FrameWithMissiles)
    ->Arg(1)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->UseManualTime()
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
