// HUD pictures: a recorded HUD rasterised onto its surface and written as a
// PNG. Builds without a rasteriser (the Windows build) answer every call with
// an error that says so.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "error.h"
#include "hud.h"

namespace sim {

/// An opaque picture: rows from the top, each pixel 0x00RRGGBB.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

/// Whether this build can rasterise and read or write PNG files.
bool hudRenderingAvailable();

/// The frame on its W x H surface: a dark background, then every operation in
/// order, text in a monospace face.
Result<Image> renderHud(const HudFrame& frame);
Status writePng(const Image& image, const std::filesystem::path& file);
/// Any PNG, composed over black into an opaque picture.
Result<Image> readPng(const std::filesystem::path& file);

/// The file name of a snapshot taken at a simulation time, e.g. hud-0012.50s.png.
std::string hudSnapshotName(double simTimeS);
/// A drawn HUD rendered and written as a PNG.
Status writeHudPicture(const HudFrame& hud, const std::filesystem::path& file);
/// Draws a vessel's HUD (drawHud) and writes it as a PNG.
Status writeHudSnapshot(Vessel& vessel, const std::filesystem::path& file, int width = hudSurfacePx,
                        int height = hudSurfacePx);

}  // namespace sim
