// What orbhost records of a flight: a trace per vessel and the flight's
// events (take-off, touchdown, gear, releases).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "error.h"

namespace sim {

class Sim;
class Vessel;

struct FlightEvent {
    double timeS;
    std::string vessel;
    std::string what;
};

/// One sample of a vessel, as the trace writes it and the plot draws it.
struct TraceSample {
    double timeS, altitudeM, airspeedMps, verticalSpeedMps;
};

class FlightRecorder {
public:
    /// Samples every vessel `rateHz` times per simulated second (at least
    /// once per frame when the rate exceeds the frame rate).
    FlightRecorder(Sim& sim, std::filesystem::path outDir, double rateHz);
    ~FlightRecorder();
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    /// Call after every frame: notes events and writes due samples.
    void afterFrame();
    /// Finishes every trace file (each written under a temporary name and
    /// renamed into place).
    Status close();

    const std::vector<FlightEvent>& events() const { return events_; }
    /// The samples of every vessel so far, by vessel name, in order of creation.
    const std::vector<std::pair<std::string, std::vector<TraceSample>>>& samples() const {
        return samples_;
    }
    std::vector<std::filesystem::path> files() const;

private:
    struct Track {
        const Vessel* vessel;
        std::string name;
        std::filesystem::path file;
        std::FILE* out;
        bool contact;
        std::vector<double> animationStates;  // of the traced animations
        std::size_t samplesIndex;
    };

    Track* track(const Vessel& vessel);
    void sample(Track& track);
    void note(const std::string& vessel, std::string what);

    Sim& sim_;
    std::filesystem::path outDir_;
    double periodS_;
    double nextSampleS_ = 0.0;
    std::vector<Track> tracks_;
    std::vector<FlightEvent> events_;
    std::vector<std::pair<std::string, std::vector<TraceSample>>> samples_;
    std::vector<std::string> errors_;
};

}  // namespace sim
