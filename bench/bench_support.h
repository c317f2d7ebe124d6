// What the module benchmarks share: the build's host folder tree, a copy of
// it that also knows the test vessel FlightTestBox, and a vessel put in
// level flight.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frames.h"
#include "sim.h"

namespace bench {

inline std::filesystem::path hostRoot() {
    return sim::rootFromEnvironment().value_or(ORBHOST_BENCH_ROOT);
}

/// The host folder tree copied into a temporary folder, with a class config
/// for the test vessel FlightTestBox (Modules/Tests), which does nothing per
/// step: the baseline a vessel's post-step is measured against. Removed at
/// the end.
class RootWithTestVessel {
public:
    RootWithTestVessel() : path_(std::filesystem::temp_directory_path() / "orbhost-bench-root") {
        std::filesystem::remove_all(path_);
        std::filesystem::copy(hostRoot(), path_, std::filesystem::copy_options::recursive);
        std::ofstream(path_ / "Config" / "FlightTestBox.cfg") << "Module = Tests\\FlightTestBox\n";
    }
    ~RootWithTestVessel() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RootWithTestVessel(const RootWithTestVessel&) = delete;
    RootWithTestVessel& operator=(const RootWithTestVessel&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Level flight at a height and airspeed, the nose on a heading (rad), at a
/// place of its own longitude (rad).
inline void placeInFlight(sim::Vessel& v, double altitudeM, double airspeedMps, double lngRad = 0.4,
                          double headingRad = 0.7) {
    v.placeInFlight(lngRad, 0.3, altitudeM, headingRad, {0.0, 0.0, airspeedMps});
    v.flight = {};
}

/// So many missiles, M0, M1 ..., of both classes in turn.
inline sim::Result<std::vector<sim::Vessel*>> makeMissiles(sim::Sim& sim, int count) {
    std::vector<sim::Vessel*> missiles;
    for (int i = 0; i < count; ++i) {
        const char* className = i % 2 == 0 ? "TXV\\T-Q9-Kessling1" : "TXV\\T-Q9-Kessling2";
        sim::Result<sim::Vessel*> v = sim.createVessel("M" + std::to_string(i), className);
        if (!v) return v.error();
        missiles.push_back(*v);
    }
    return missiles;
}

/// Missiles in level flight, climbing on the motor below the altitude and
/// speed at which its program changes, each at a place of its own and at
/// one of a hundred heights: the flight of every one is of the same kind,
/// however many there are.
inline void placeMissiles(const std::vector<sim::Vessel*>& missiles) {
    for (std::size_t i = 0; i < missiles.size(); ++i)
        placeInFlight(*missiles[i], 3000.0 + 10.0 * static_cast<double>(i % 100), 150.0,
                      0.4 + 1e-3 * static_cast<double>(i));
}

}  // namespace bench
