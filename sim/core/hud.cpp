#include "hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "interface_values.h"
#include "sim.h"

namespace sim {

namespace {

constexpr double fieldOfViewDeg = 40.0;  // vertical, what Scale is derived from
// 10 px text on the usual 256 px surface: the aircraft's longest line, "THRUST 150.0"
// from x = 178, then just fits.
constexpr double fontPxPerSurfacePx = 10.0 / 256.0;
constexpr double smallestFontPx = 6.0;
constexpr double radToDeg = 180.0 / std::numbers::pi;

/// A pixel coordinate from a computed position; values off any surface (a
/// pinned pitch of 1e300, a NaN) are held where int conversion stays defined.
int pixel(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
}

/// What the sketchpad holds when the host hands it over: font, pen, text colour.
Value sketchpadValue(const HudFont& font, const RecordingSketchpad& pad) {
    return Value(Value::Record{
        {"font", Value(Value::Record{{"face", font.face}, {"height", font.heightPx}})},
        {"pen", Value(Value::Record{{"color", hudPen.color}, {"width", hudPen.widthPx}})},
        {"textColor", pad.textColor()},
    });
}

}  // namespace

HudFont hudFont(int surfaceHeightPx) {
    return {"DejaVu Sans Mono", std::max(smallestFontPx, surfaceHeightPx * fontPxPerSurfacePx)};
}

bool loadVirtualCockpit(Vessel& vessel, int position) {
    Sim& s = vessel.sim;
    s.vc = {};
    if (!vessel.iface || vessel.iface->Version() < 1) return false;
    return s.callback(
        vessel, "clbkLoadVC",
        [&] { return static_cast<VESSEL2*>(vessel.iface)->clbkLoadVC(position); }, position);
}

HUDPAINTSPEC hudPaint(int width, int height) {
    HUDPAINTSPEC paint{};
    paint.W = width;
    paint.H = height;
    paint.CX = width / 2;
    paint.CY = height / 2;
    paint.Scale = height / fieldOfViewDeg;
    paint.Markersize = std::max(1, height / 32);
    return paint;
}

std::optional<bool> drawHudOn(Vessel& vessel, const HUDPAINTSPEC& paint, RecordingSketchpad& pad) {
    Sim& s = vessel.sim;
    if (s.hudMode == HUD_NONE || !s.cameraInternal) return std::nullopt;
    if (!vessel.iface || vessel.iface->Version() < 2) {
        drawDefaultHud(vessel, paint, pad);
        return std::nullopt;
    }
    auto* callbacks = static_cast<VESSEL3*>(vessel.iface);
    pad.logTo(&s);
    return s.callback(
        vessel, "clbkDrawHUD", [&] { return callbacks->clbkDrawHUD(s.hudMode, &paint, &pad); },
        s.hudMode, lazy([&] { return paintValue(paint); }),
        lazy([&] { return sketchpadValue(hudFont(paint.H), pad); }));
}

HudFrame drawHud(Vessel& vessel, const HUDPAINTSPEC& paint) {
    HudFrame frame;
    frame.paint = paint;
    frame.mode = vessel.sim.hudMode;
    RecordingSketchpad pad(hudPen.color);
    frame.drawn = drawHudOn(vessel, frame.paint, pad);
    frame.ops.assign(pad.ops().begin(), pad.ops().end());
    return frame;
}

HudFrame drawHud(Vessel& vessel, int width, int height) {
    return drawHud(vessel, hudPaint(width, height));
}

void drawDefaultHud(const Vessel& vessel, const HUDPAINTSPEC& paint, oapi::Sketchpad& skp) {
    const RecordingSketchpad::HostDrawing hosts(skp);
    const double pitch = vessel.answerPitch();
    const double bank = vessel.answerBank();
    const double heading = vessel.answerHeading();

    skp.Rectangle(1, 1, paint.W - 1, paint.H - 1);

    double headingDeg = std::isfinite(heading) ? std::fmod(heading * radToDeg, 360.0) : 0.0;
    if (headingDeg < 0.0) headingDeg += 360.0;
    char text[16];
    const int n = std::snprintf(text, sizeof text, "HDG %03d", pixel(headingDeg) % 360);
    skp.SetTextAlign(oapi::Sketchpad::CENTER, oapi::Sketchpad::TOP);
    skp.Text(paint.CX, 4, text, std::clamp(n, 0, static_cast<int>(sizeof text) - 1));
    skp.SetTextAlign(oapi::Sketchpad::LEFT, oapi::Sketchpad::TOP);

    // Nose up moves the horizon down the screen; with the left wing down
    // (positive bank) its right end sinks.
    const double halfLength = paint.W / 4.0;
    const double y = paint.CY + pitch * radToDeg * paint.Scale;
    const double dx = std::isfinite(bank) ? halfLength * std::cos(bank) : halfLength;
    const double dy = std::isfinite(bank) ? halfLength * std::sin(bank) : 0.0;
    skp.Line(pixel(paint.CX - dx), pixel(y - dy), pixel(paint.CX + dx), pixel(y + dy));
}

}  // namespace sim
