/*
 * Replays a HUD frame's list of drawing operations onto a cairo surface and moves the resulting
 * pixels to and from PNG files. A snapshot goes from the vessel through drawHud to a HudFrame,
 * through renderHud to an Image, and through writePng to disk. In memory a pixel is a 32-bit
 * 0x00RRGGBB value, which pixelsOf guarantees for both rendered and loaded pictures. Cairo
 * failures come back as Error values. A build without cairo keeps the same functions, but
 * rendering, writing and reading then return an error.
 */
#include "hud_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "output_file.h"

#if ORBHOST_HAVE_CAIRO
#include <cairo.h>
#endif

namespace sim {

// Zero padding to seven characters makes names sort by time up to 9999.99 s: 12.5 gives
// "hud-0012.50s.png". NaN and infinities become 0, as do negative times. The upper clamp bounds
// the length: 9.9e9 prints as 13 characters, 22 with the rest of the name, well inside the buffer.
std::string hudSnapshotName(double simTimeS) {
    char name[48];
    const double t = std::isfinite(simTimeS) ? std::clamp(simTimeS, 0.0, 9.9e9) : 0.0;
    std::snprintf(name, sizeof name, "hud-%07.2fs.png", t);
    return name;
}

Status writeHudPicture(const HudFrame& hud, const std::filesystem::path& file) {
    Result<Image> image = renderHud(hud);
    // renderHud knows no file and leaves that field empty, so its message is wrapped again with
    // the path the caller asked for.
    if (!image) return Error{file.string(), 0, image.error().message};
    return writePng(*image, file);
}

Status writeHudSnapshot(Vessel& vessel, const std::filesystem::path& file, int width, int height) {
    return writeHudPicture(drawHud(vessel, width, height), file);
}

#if ORBHOST_HAVE_CAIRO

namespace {

constexpr double backgroundRgb[3] = {0.02, 0.06, 0.03};  // the dark glass behind the HUD
// At this limit a surface has 8192 * 8192 = 67,108,864 pixels, about 268 MB at four bytes each,
// and a pixel index still fits an int.
constexpr int largestSurfacePx = 8192;

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// Never yields a null pointer: on failure cairo returns a surface in an error state, so callers
// learn of it from the surface's status or from that of a context made on it.
Surface makeSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                   cairo_surface_destroy);
}

Error cairoError(const std::string& file, const std::string& what, cairo_status_t status) {
    return Error{file, 0, what + ": " + cairo_status_to_string(status)};
}

/// Module coordinates can be anything an int holds; cairo's fixed-point
/// numbers cannot.
double coord(int v) {
    return std::clamp(static_cast<double>(v), -1.0e6, 1.0e6);
}

// The lowest byte is red, the reverse of the Image layout: 0x00FF8000 means red 0, green 128, blue
// 255, and ends up in the picture as 0x000080FF.
void setColor(cairo_t* cr, DWORD color) {
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         ((color >> 16) & 0xFF) / 255.0);
}

/// A box of less than two pixels has no inside to leave open: it is filled.
bool fillSmallBox(cairo_t* cr, double x0, double y0, double w, double h) {
    if (w >= 2.0 && h >= 2.0) return false;
    if (w > 0.0 && h > 0.0) {
        cairo_rectangle(cr, x0, y0, w, h);
        cairo_fill(cr);
    }
    return true;
}

void drawText(cairo_t* cr, const DrawOp& op, const cairo_font_extents_t& font) {
    // cairo wants UTF-8; the sketchpad's texts are bytes.
    std::string shown = op.text;
    for (char& c : shown) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) c = '?';
    }
    cairo_text_extents_t extents;
    cairo_text_extents(cr, shown.c_str(), &extents);
    double x = coord(op.x0);
    if (op.alignH == oapi::Sketchpad::CENTER) x -= extents.x_advance / 2.0;
    if (op.alignH == oapi::Sketchpad::RIGHT) x -= extents.x_advance;
    // cairo places text by its baseline, so TOP moves down by the ascent and BOTTOM up by the
    // descent. Other vertical alignments take y0 as the baseline itself.
    double y = coord(op.y0);
    if (op.alignV == oapi::Sketchpad::TOP) y += font.ascent;
    if (op.alignV == oapi::Sketchpad::BOTTOM) y -= font.descent;
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, shown.c_str());
}

void drawOp(cairo_t* cr, const DrawOp& op, const cairo_font_extents_t& font) {
    // Text leaves a current point behind, which an arc would join with a line.
    cairo_new_path(cr);
    setColor(cr, op.color);
    // Corners may come in either order. Clamping happens before the subtraction, which is done in
    // double, so even the extreme int values give a width of 2e6 rather than an overflow.
    const double x0 = coord(std::min(op.x0, op.x1)), y0 = coord(std::min(op.y0, op.y1));
    const double w = coord(std::max(op.x0, op.x1)) - x0, h = coord(std::max(op.y0, op.y1)) - y0;
    switch (op.kind) {
        case DrawOp::Kind::Text:
            drawText(cr, op, font);
            break;
        case DrawOp::Kind::Line:
            // Through the pixel centres, so a one-pixel line covers whole pixels.
            cairo_move_to(cr, coord(op.x0) + 0.5, coord(op.y0) + 0.5);
            cairo_line_to(cr, coord(op.x1) + 0.5, coord(op.y1) + 0.5);
            cairo_stroke(cr);
            break;
        case DrawOp::Kind::Rectangle:
            if (fillSmallBox(cr, x0, y0, w, h)) break;
            // The right and bottom edges are exclusive: with x0 = 5 and w = 10 the outline runs
            // from 5.5 to 14.5, and a one-pixel pen covers columns 5 to 14.
            cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, w - 1.0, h - 1.0);
            cairo_stroke(cr);
            break;
        case DrawOp::Kind::Ellipse:
            // Also keeps the scale below from reaching zero: a width of 1 would give (1 - 1) / 2 =
            // 0, a matrix cairo rejects with an error that sticks to the context.
            if (fillSmallBox(cr, x0, y0, w, h)) break;
            cairo_save(cr);
            cairo_translate(cr, x0 + w / 2.0, y0 + h / 2.0);
            // The unit circle gets radii half a pixel short of the box, so the outline has the
            // same inset as a rectangle's: w = 10 gives a radius of 4.5 about x0 + 5.
            cairo_scale(cr, (w - 1.0) / 2.0, (h - 1.0) / 2.0);
            cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
            cairo_restore(cr);  // the pen keeps its width: stroked after the scale is undone
            cairo_stroke(cr);
            break;
    }
}

Image pixelsOf(cairo_surface_t* surface) {
    // Finishes pending drawing; without it the memory read below might lack the latest operations.
    cairo_surface_flush(surface);
    Image image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    image.pixels.resize(static_cast<std::size_t>(image.width) *
                        static_cast<std::size_t>(image.height));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        // The stride counts bytes and may include padding, so it is added to the byte pointer
        // before the cast. The top byte of an RGB24 pixel is undefined and is masked off, which
        // lets images be compared by value.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y * image.width + x)] = row[x] & 0x00FFFFFFu;
    }
    return image;
}

}  // namespace

bool hudRenderingAvailable() {
    return true;
}

Result<Image> renderHud(const HudFrame& frame) {
    const int w = frame.paint.W, h = frame.paint.H;
    if (w < 1 || h < 1 || w > largestSurfacePx || h > largestSurfacePx)
        return Error{"", 0,
                     "a HUD surface of " + std::to_string(w) + " x " + std::to_string(h) +
                         " pixels cannot be drawn (1 to " + std::to_string(largestSurfacePx) +
                         " each way)"};
    Surface surface = makeSurface(w, h);
    Context cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), backgroundRgb[0], backgroundRgb[1], backgroundRgb[2]);
    cairo_paint(cr.get());

    // The font depends on the surface height and is set once for all operations. Its extents must
    // be measured after face and size are selected, as drawText aligns by them.
    const HudFont hud = hudFont(h);
    cairo_set_line_width(cr.get(), hudPen.widthPx);
    cairo_select_font_face(cr.get(), hud.face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr.get(), hud.heightPx);
    cairo_font_extents_t font;
    cairo_font_extents(cr.get(), &font);

    // Operations run in list order, so later ones paint over earlier ones.
    for (const DrawOp& op : frame.ops)
        drawOp(cr.get(), op, font);
    // cairo errors are sticky: after the first, further calls do nothing. This one check therefore
    // also covers a failed surface or context creation above.
    if (cairo_status_t s = cairo_status(cr.get()); s != CAIRO_STATUS_SUCCESS)
        return cairoError("", "cannot draw the HUD", s);
    return pixelsOf(surface.get());
}

Status writePng(const Image& image, const std::filesystem::path& file) {
    Surface surface = makeSurface(image.width, image.height);
    // Must come before the pixel loop, since a surface in an error state has no data to write
    // into.
    if (cairo_status_t s = cairo_surface_status(surface.get()); s != CAIRO_STATUS_SUCCESS)
        return cairoError(file.string(), "cannot hold the picture", s);
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < image.width; ++x)
            row[x] = image.at(x, y);
    }
    // Tells cairo the pixels changed behind its back, so that it does not use stale cached
    // contents.
    cairo_surface_mark_dirty(surface.get());
    // Through the stream of the temporary this run created, never by a name.
    return writeThroughTemporary(file, [&](std::FILE* out) {
        // Captures nothing, so it converts to the plain function pointer cairo expects; the stream
        // travels as the closure. A short write counts as an error, which makes the whole write
        // report false.
        const auto put = [](void* closure, const unsigned char* data, unsigned int length) {
            return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
                       ? CAIRO_STATUS_SUCCESS
                       : CAIRO_STATUS_WRITE_ERROR;
        };
        return cairo_surface_write_to_png_stream(surface.get(), put, out) == CAIRO_STATUS_SUCCESS;
    });
}

Result<Image> readPng(const std::filesystem::path& file) {
    Surface source(cairo_image_surface_create_from_png(file.string().c_str()),
                   cairo_surface_destroy);
    if (cairo_status_t s = cairo_surface_status(source.get()); s != CAIRO_STATUS_SUCCESS)
        return cairoError(file.string(), "cannot be read as a PNG", s);
    // The loaded picture may have transparency or another pixel format. Painting it over black
    // gives the opaque 32-bit layout pixelsOf reads: half-transparent white becomes mid grey.
    Surface opaque = makeSurface(cairo_image_surface_get_width(source.get()),
                                 cairo_image_surface_get_height(source.get()));
    Context cr(cairo_create(opaque.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 0.0, 0.0, 0.0);
    cairo_paint(cr.get());
    cairo_set_source_surface(cr.get(), source.get(), 0.0, 0.0);
    cairo_paint(cr.get());
    return pixelsOf(opaque.get());
}

#else

namespace {

// Takes the path only for the message; renderHud passes an empty one, and writeHudPicture then
// fills in the real file.
Error unavailable(const std::filesystem::path& file) {
    return Error{file.string(), 0,
                 "HUD pictures are not available in this build: it has no PNG renderer "
                 "(built without cairo)"};
}

}  // namespace

bool hudRenderingAvailable() {
    return false;
}
Result<Image> renderHud(const HudFrame&) {
    return unavailable({});
}
Status writePng(const Image&, const std::filesystem::path& file) {
    return unavailable(file);
}
Result<Image> readPng(const std::filesystem::path& file) {
    return unavailable(file);
}

#endif

}  // namespace sim
