// What the HUD tests read off a drawn frame: the operations a vessel drew
// after the host's own elements, its texts and its ellipses.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "hud.h"

namespace test {

struct HudText {
    int x, y;
    std::string text;
    bool operator==(const HudText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const HudText& t) {
    return out << "(" << t.x << ", " << t.y << ") \"" << t.text << "\"";
}

using Box = std::array<int, 4>;  // x0, y0, x1, y1

/// The operations the vessel drew itself. The host's default elements must
/// come first, exactly as the host draws them alone for the same surface.
inline std::vector<sim::DrawOp> ownOps(const sim::Vessel& vessel, const sim::HudFrame& frame) {
    sim::RecordingSketchpad alone(sim::hudColor);
    sim::drawDefaultHud(vessel, frame.paint, alone);
    const std::span<const sim::DrawOp> host = alone.ops();
    if (frame.ops.size() < host.size()) {
        ADD_FAILURE() << "the frame holds " << frame.ops.size()
                      << " operations, fewer than the host's own " << host.size();
        return {};
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        const sim::DrawOp& a = frame.ops[i];
        const sim::DrawOp& b = host[i];
        if (a.kind != b.kind || a.x0 != b.x0 || a.y0 != b.y0 || a.x1 != b.x1 || a.y1 != b.y1 ||
            a.text != b.text)
            ADD_FAILURE() << "operation " << i << " is a " << sim::kindName(a.kind)
                          << ", not the host's " << sim::kindName(b.kind)
                          << ": the host's elements must be drawn first";
    }
    return {frame.ops.begin() + static_cast<std::ptrdiff_t>(host.size()), frame.ops.end()};
}

/// The texts in drawing order; each must be drawn with the count of its characters.
inline std::vector<HudText> textsOf(const std::vector<sim::DrawOp>& ops) {
    std::vector<HudText> texts;
    for (const sim::DrawOp& op : ops) {
        if (op.kind != sim::DrawOp::Kind::Text) continue;
        EXPECT_EQ(op.count, static_cast<int>(op.text.size()))
            << "\"" << op.text << "\" was drawn with a count that is not its length";
        texts.push_back({op.x0, op.y0, op.text});
    }
    return texts;
}

inline std::vector<Box> ellipsesOf(const std::vector<sim::DrawOp>& ops) {
    std::vector<Box> boxes;
    for (const sim::DrawOp& op : ops)
        if (op.kind == sim::DrawOp::Kind::Ellipse) boxes.push_back({op.x0, op.y0, op.x1, op.y1});
    return boxes;
}

}  // namespace test
