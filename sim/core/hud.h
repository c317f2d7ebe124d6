// The head-up display as the host draws it: its own default elements, and a
// vessel's HUD callback run against a recording sketchpad.
#pragma once

#include <optional>
#include <vector>

#include "sketchpad.h"
#include "vessel.h"

namespace sim {

/// The HUD's green, COLORREF 0x00BBGGRR.
inline constexpr DWORD hudColor = 0x0000FF00;
/// Edge of the square HUD surface the host draws on, pixels.
inline constexpr int hudSurfacePx = 256;

/// The font and pen the host selects on the HUD's sketchpad before a vessel
/// draws, as the simulator selects its HUD font, pen and text colour; the
/// pictures are drawn with them.
struct HudFont {
    const char* face;
    double heightPx;
};
HudFont hudFont(int surfaceHeightPx);
struct HudPen {
    DWORD color;
    int widthPx;
};
inline constexpr HudPen hudPen{hudColor, 1};

/// One drawn HUD: what the vessel was told and what was drawn.
struct HudFrame {
    HUDPAINTSPEC paint{};
    int mode = HUD_NONE;
    /// What the vessel's clbkDrawHUD returned; empty when the host made no
    /// call (HUD off, camera outside, or a vessel older than VESSEL3, whose
    /// HUD the host draws itself).
    std::optional<bool> drawn;
    std::vector<DrawOp> ops;  // in drawing order
};

/// Enters a vessel's virtual cockpit at a position, as the simulator does when
/// the view switches to it: the previous cockpit's displays are dropped, then
/// the vessel's clbkLoadVC registers its own. Returns the vessel's answer,
/// false for a vessel without callbacks.
bool loadVirtualCockpit(Vessel& vessel, int position = 0);

/// The paint record of a width x height surface: centre in the
/// middle, a 40 degree field of view over the height, markers of 1/32 of it.
HUDPAINTSPEC hudPaint(int width, int height);

/// Draws the HUD of a vessel as the simulator does in the current HUD mode:
/// a VESSEL3 through its clbkDrawHUD, any other vessel with the host's own
/// elements. Nothing is drawn in HUD mode none or with the camera outside.
/// What the module draws goes into the call log.
HudFrame drawHud(Vessel& vessel, const HUDPAINTSPEC& paint);
/// The same onto a pad the caller keeps: returns what the callback returned.
std::optional<bool> drawHudOn(Vessel& vessel, const HUDPAINTSPEC& paint, RecordingSketchpad& pad);
HudFrame drawHud(Vessel& vessel, int width = hudSurfacePx, int height = hudSurfacePx);

/// The host's own HUD elements, what VESSEL3::clbkDrawHUD draws: a frame
/// around the surface, the heading at the top and a horizon line that
/// follows pitch and bank. Leaves the text alignment at left, top. On a
/// recording sketchpad they are kept but not logged: they are not a module's.
void drawDefaultHud(const Vessel& vessel, const HUDPAINTSPEC& paint, oapi::Sketchpad& skp);

}  // namespace sim
