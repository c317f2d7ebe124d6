#include "hud_snapshots.h"

#include <algorithm>
#include <cmath>

#include "hud_render.h"
#include "sim.h"

namespace sim {

HudSnapshots::HudSnapshots(std::filesystem::path outDir, std::vector<double> atS, double everyS)
    : outDir_(std::move(outDir)), atS_(std::move(atS)), everyS_(everyS) {
    std::sort(atS_.begin(), atS_.end());
}

Status HudSnapshots::usable() const {
    if ((atS_.empty() && everyS_ <= 0.0) || hudRenderingAvailable()) return Ok{};
    return Error{"", 0,
                 "--hud-at and --hud-every need HUD pictures, which this build cannot draw "
                 "(built without cairo)"};
}

Status HudSnapshots::due(Sim& sim) {
    const double nowS = sim.simTime() + 0.5 * sim.stepLength();
    bool wanted = false;
    for (; nextAt_ < atS_.size() && atS_[nextAt_] <= nowS; ++nextAt_)
        wanted = true;
    if (everyS_ > 0.0) {
        // Counted rather than summed, so that the times do not drift over a long run.
        const double reached = std::floor(nowS / everyS_) + 1.0;  // of 0, every, 2 every, ...
        if (reached > everyTaken_) {
            everyTaken_ = reached;
            wanted = true;
        }
    }
    if (!wanted) return Ok{};
    return take(sim, outDir_ / hudSnapshotName(sim.simTime()));
}

Status HudSnapshots::take(Sim& sim, const std::filesystem::path& file) {
    Vessel* focus = sim.focus();
    if (!focus) return Error{file.string(), 0, "no vessel has the focus, so there is no HUD"};
    // A HUD the frame has drawn is the picture; else it is drawn for it.
    const std::optional<HudFrame> drawn = sim.latestHud();
    if (Status s = drawn ? writeHudPicture(*drawn, file) : writeHudSnapshot(*focus, file); !s)
        return s;
    files_.push_back(file);
    return Ok{};
}

}  // namespace sim
