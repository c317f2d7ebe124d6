// The demo flight as orbhost flies it, for the benchmarks: Demo.scn by
// Demo.script at 60 frames per second, the call log off, traces at
// orbhost's default rate.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "bench_support.h"
#include "flight_recorder.h"
#include "script.h"
#include "sim.h"

namespace bench {

constexpr double demoFrameRateHz = 60.0;
constexpr double demoTraceRateHz = 10.0;  // orbhost's default

/// A folder under the system's temporary folder, made if need be.
inline std::filesystem::path scratch(const char* name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    return dir;
}

/// Flies the demo frame by frame as orbhost does: the script before each
/// frame, the recorder after it.
class DemoFlight {
public:
    explicit DemoFlight(const std::filesystem::path& outDir)
        : sim_(sim::SimOptions(hostRoot(), {}, demoFrameRateHz)) {
        sim_.calls.enabled = false;
        const std::filesystem::path scenarios = hostRoot() / "Scenarios";
        if (sim::Status s = sim_.loadScenario(scenarios / "Demo.scn"); !s) fail(s.error());
        sim::Result<sim::Script> script = sim::readScript(scenarios / "Demo.script");
        if (!script) {
            fail(script.error());
            return;
        }
        // The HUD pictures the script takes are not part of the flight measured.
        sim::ScriptHooks hooks;
        hooks.snapshot = [](const std::string&) { return sim::Status(sim::Ok{}); };
        script_.emplace(std::move(*script), std::move(hooks));
        recorder_.emplace(sim_, outDir, demoTraceRateHz);
    }

    /// Flies until a vessel of this name exists.
    void flyUntil(const std::string& vessel) {
        while (!sim_.find(vessel) && !failed())
            if (!frame()) fail({"", 0, "the demo ended before " + vessel + " was made"});
    }
    void fly(long frames) {
        for (long i = 0; i < frames && !failed(); ++i)
            if (!frame()) fail({"", 0, "the demo ended early"});
    }
    /// Flies to the script's stop.
    void flyToEnd() {
        while (!failed() && frame()) {
        }
    }

    /// The script's lines due, then one frame and the recorder's work after
    /// it; false, flying nothing, once the script has stopped or failed.
    bool frame() {
        if (failed()) return false;
        if (sim::Status s = script_->beforeFrame(sim_); !s) fail(s.error());
        if (failed() || script_->stopped()) return false;
        if (sim_.simTime() > 3600.0) {
            fail({"", 0, "the demo flew an hour without its script stopping"});
            return false;
        }
        sim_.frame();
        recorder_->afterFrame();
        return true;
    }

    sim::Sim& sim() { return sim_; }
    const sim::FlightRecorder& recorder() const { return *recorder_; }
    std::size_t vesselCount() const { return sim_.vessels().size(); }
    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    void fail(const sim::Error& e) {
        if (problem_.empty()) problem_ = e.text();
    }

    sim::Sim sim_;
    std::optional<sim::ScriptRunner> script_;
    std::optional<sim::FlightRecorder> recorder_;
    std::string problem_;
};

}  // namespace bench
