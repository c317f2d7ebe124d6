// What orbhost records of a flight: a trace per vessel and the flight's
// events: take-off and touchdown, vessels released and deleted, and the
// events a vessel's class config asks the host to watch for:
//
//   TraceEvents = gear up: gear >= 1, damage: emptymass < 100
//
// Each item names an event and the condition on a quantity (those of the
// scripts' "when", or a traced animation by its name) that starts it; the
// event is noted whenever the condition begins to hold.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "error.h"
#include "fixed_text.h"
#include "script.h"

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
    /// Notes what is still pending and finishes every trace file (each
    /// written under a temporary name and renamed into place).
    Status close();

    /// A class config's TraceEvents that cannot be read, each one line.
    const std::vector<Error>& problems() const { return problems_; }
    /// In the order of their times.
    const std::vector<FlightEvent>& events() const { return events_; }
    /// Samples of every vessel for the plot, by vessel name, in order of
    /// creation: at most a few thousand a vessel, evenly thinned out.
    const std::vector<std::pair<std::string, std::vector<TraceSample>>>& samples() const {
        return samples_;
    }
    std::vector<std::filesystem::path> files() const;

private:
    /// An event of the class config and the state of its condition.
    struct Watch {
        std::string event;
        std::optional<Quantity> quantity;  // none: the traced animation
        UINT animation = 0;
        Comparison comparison;
        bool held = false;     // as the events last told it
        bool pending = false;  // it differs since the frame at sinceS
        double sinceS = 0.0;
    };
    /// Ground contact as the events tell it: a take-off once the vessel has
    /// been off the ground for contactSettleS, so that the wheels skipping
    /// over the runway at lift-off make one take-off, not a dozen.
    struct Contact {
        bool settled;                          // as the events last told it
        bool now;                              // as the vessel answers
        double sinceS = 0.0;                   // when `now` began
        double speedMps = 0.0, sinkMps = 0.0;  // in the frame it began
    };
    struct Track {
        const Vessel* vessel;
        std::string name;
        std::filesystem::path file;
        /// The trace grows under this temporary, opened only to take a block
        /// of lines; empty when it could not be made or written.
        std::filesystem::path temporary;
        Contact contact;
        std::vector<Watch> watches;
        /// The conditions start from what holds after the vessel's first
        /// step, which sets what its loaded state implies (a gear loaded up
        /// shows up in that step), not from what holds before it.
        long watchedFrom;
        std::size_t samplesIndex;
        /// The text of each column after the time in the last row, the
        /// animations' last: written anew only where a value changed (the
        /// mass, the thrust and the contact seldom do).
        std::vector<FixedText> cells;
        /// The lines not yet in the file, in a block made once; a row is
        /// written in place after them, in room for the longest.
        std::vector<char> pending = {};
        std::size_t pendingSize = 0;
        std::size_t rowRoom = 0;
        long sampleCount = 0;
        long plotStride = 1;  // every so many samples go to the plot
        long seen = 0;        // the last stamp_ that found the vessel
    };

    static double watched(const Vessel& vessel, const Watch& watch);
    Track* track(const Vessel& vessel);
    std::vector<Watch> watches(const Vessel& vessel);
    void watchContact(Track& track, bool ending);
    void sample(Track& track, const FixedText& time);
    /// Hands a track's pending lines to its file.
    void write(Track& track);
    std::filesystem::path traceFile(const std::string& vesselName);
    void note(double timeS, const std::string& vessel, std::string what);

    Sim& sim_;
    std::filesystem::path outDir_;
    double periodS_;
    double nextSampleS_ = 0.0;
    std::vector<Track> tracks_;
    std::unordered_map<const Vessel*, std::size_t> trackOf_;  // the live vessels' tracks
    std::vector<std::size_t> trackAt_;  // the track of each of the last frame's vessels
    std::set<std::string> fileNames_;   // lower-cased, as taken
    long stamp_ = 0;                    // afterFrame calls that found other vessels
    std::vector<FlightEvent> events_;
    std::vector<std::pair<std::string, std::vector<TraceSample>>> samples_;
    std::vector<Error> problems_;
    std::optional<Error> writeError_;  // the first file that could not be written
};

}  // namespace sim
