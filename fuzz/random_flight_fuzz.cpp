// Fuzz target: random flights whose every choice is a byte of the input (see
// random_flight.h for what each frame must show). One simulation serves every
// input, so that the module libraries stay loaded: libFuzzer cannot follow a
// library that is unloaded. Module-wide state therefore carries over from one
// input to the next, as it does from vessel to vessel in the simulator; a
// finding is replayed with the inputs run before it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "random_flight.h"
#include "sim.h"

namespace {

/// Enough for every kind of action many times over, and few enough that the
/// fuzzer gets through thousands of inputs a minute.
constexpr long framesPerInput = 1000;
/// Ten vessels at a time acceleration of ten for every frame: an input that
/// holds a high acceleration ends sooner, so that no input takes seconds.
constexpr long physicsStepsPerInput = 100'000;

std::filesystem::path hostRoot() {
    return fuzz::hostRoot("random_flight_fuzz");
}

sim::Sim& simulation() {
    static sim::Sim sim{sim::SimOptions(hostRoot())};
    return sim;
}

random_flight::Contamination& contamination() {
    static random_flight::Contamination left;
    return left;
}

random_flight::Report fly(random_flight::Decisions& decisions, long frames) {
    random_flight::Options options;
    options.root = hostRoot();
    options.frames = frames;
    options.physicsSteps = physicsStepsPerInput;
    options.sim = &simulation();
    options.contamination = &contamination();
    return random_flight::fly(options, decisions);
}

}  // namespace

// Loads the modules before the fuzzer starts, so their coverage counts from
// the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    random_flight::SeededDecisions decisions(0);
    fly(decisions, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    random_flight::InputDecisions decisions(data, size);
    const random_flight::Report report = fly(decisions, framesPerInput);
    if (report.failures.empty()) return 0;
    fuzz::fail("random_flight_fuzz", report.failures.front());
}
