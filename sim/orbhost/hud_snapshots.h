// HUD pictures taken during a run: of the focus vessel, at chosen simulated
// times, at a regular interval, or when a script asks for one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "error.h"

namespace sim {

class Sim;

class HudSnapshots {
public:
    /// Pictures at the times atS (s, any order) and every everyS seconds from
    /// 0 (0: none), written into outDir and named by the time they show.
    HudSnapshots(std::filesystem::path outDir, std::vector<double> atS, double everyS);

    /// An error when pictures are asked for but the build cannot draw them.
    Status usable() const;
    /// Takes every picture due by the current simulated time; call before the
    /// first frame and after each. A time falls due in the frame that comes
    /// within half a step of it.
    Status due(Sim& sim);
    /// One picture of the focus vessel's HUD: the one the latest frame drew
    /// while its cockpit is shown, else drawn now.
    Status take(Sim& sim, const std::filesystem::path& file);

    const std::vector<std::filesystem::path>& files() const { return files_; }

private:
    std::filesystem::path outDir_;
    std::vector<double> atS_;  // sorted
    std::size_t nextAt_ = 0;
    double everyS_;
    double everyTaken_ = 0.0;  // interval times passed so far
    std::vector<std::filesystem::path> files_;
};

}  // namespace sim
