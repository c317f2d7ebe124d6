#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "output_file.h"

#if ORBHOST_HAVE_CAIRO
#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <vector>
#endif

namespace sim {

#if ORBHOST_HAVE_CAIRO

namespace {

constexpr int widthPx = 1200;
constexpr int panelHeightPx = 260;
constexpr int marginLeftPx = 80, marginRightPx = 20, marginTopPx = 30, gapPx = 40;
constexpr int heightPx = marginTopPx + 3 * panelHeightPx + 3 * gapPx;

struct Colour {
    double r, g, b;
};
constexpr Colour palette[] = {{0.12, 0.47, 0.71}, {0.84, 0.15, 0.16}, {0.17, 0.63, 0.17},
                              {1.00, 0.50, 0.05}, {0.58, 0.40, 0.74}, {0.55, 0.34, 0.29}};

struct Panel {
    const char* title;
    double TraceSample::*value;
};
constexpr Panel panels[] = {{"altitude (m)", &TraceSample::altitudeM},
                            {"airspeed (m/s)", &TraceSample::airspeedMps},
                            {"vertical speed (m/s)", &TraceSample::verticalSpeedMps}};

/// A round step for about five ticks over a range.
double tickStep(double range) {
    if (!(range > 0.0)) return 1.0;
    const double raw = range / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    return 10.0 * power;
}

void text(cairo_t* cr, double x, double y, const std::string& s) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

/// Writes an RGB24 image surface as a PNG, made for speed rather than size:
/// one cheap filter and the fastest compression. cairo's own writer, with
/// libpng's defaults, took longer than the flight it drew. libpng reports
/// errors by a long jump back here, so nothing here needs destroying but
/// the libpng structures; `row` holds one row of 8-bit RGB.
bool writePng(std::FILE* file, cairo_surface_t* surface, unsigned char* row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // RGB24 keeps a pixel as a native 32-bit word 0x00RRGGBB.
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(pixel[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(pixel[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(pixel[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool canPlot() {
    return true;
}

Status writeFlightPlot(const FlightRecorder& recorder, const std::filesystem::path& file) {
    double tEnd = 1.0;
    for (const auto& [name, samples] : recorder.samples())
        if (!samples.empty()) tEnd = std::max(tEnd, samples.back().timeS);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, widthPx, heightPx);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);

    const double plotW = widthPx - marginLeftPx - marginRightPx;
    const auto xOf = [&](double t) { return marginLeftPx + plotW * t / tEnd; };
    for (int p = 0; p < 3; ++p) {
        const Panel& panel = panels[p];
        const double top = marginTopPx + p * (panelHeightPx + gapPx);
        double lo = 0.0, hi = 1.0;
        for (const auto& [name, samples] : recorder.samples()) {
            for (const TraceSample& s : samples) {
                const double v = s.*panel.value;
                if (std::isfinite(v)) {
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            }
        }
        const double step = tickStep(hi - lo);
        lo = std::floor(lo / step) * step;
        hi = std::ceil(hi / step) * step;
        if (hi <= lo) hi = lo + step;
        const auto yOf = [&](double v) { return top + panelHeightPx * (hi - v) / (hi - lo); };

        // Grid, axes and labels.
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
        for (double v = lo; v <= hi + step / 2; v += step) {
            cairo_move_to(cr, marginLeftPx, yOf(v));
            cairo_line_to(cr, marginLeftPx + plotW, yOf(v));
        }
        const double tStep = tickStep(tEnd);
        for (double t = 0.0; t <= tEnd + tStep / 2; t += tStep) {
            cairo_move_to(cr, xOf(t), top);
            cairo_line_to(cr, xOf(t), top + panelHeightPx);
        }
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, marginLeftPx, top, plotW, panelHeightPx);
        cairo_stroke(cr);
        char label[32];
        for (double v = lo; v <= hi + step / 2; v += step) {
            std::snprintf(label, sizeof label, "%g", std::fabs(v) < step / 1e6 ? 0.0 : v);
            text(cr, 8, yOf(v) + 4, label);
        }
        for (double t = 0.0; t <= tEnd + tStep / 2; t += tStep) {
            std::snprintf(label, sizeof label, "%g s", t);
            text(cr, xOf(t) - 12, top + panelHeightPx + 15, label);
        }
        text(cr, marginLeftPx, top - 8, panel.title);

        // Events: a dashed line each.
        const double dash = 4.0;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        for (const FlightEvent& e : recorder.events()) {
            cairo_move_to(cr, xOf(e.timeS), top);
            cairo_line_to(cr, xOf(e.timeS), top + panelHeightPx);
        }
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);

        // One curve per vessel.
        std::size_t index = 0;
        for (const auto& [name, samples] : recorder.samples()) {
            const Colour& c = palette[index++ % std::size(palette)];
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_set_line_width(cr, 1.5);
            bool drawing = false;
            for (const TraceSample& s : samples) {
                const double v = s.*panel.value;
                if (!std::isfinite(v)) {
                    drawing = false;
                    continue;
                }
                if (drawing)
                    cairo_line_to(cr, xOf(s.timeS), yOf(v));
                else
                    cairo_move_to(cr, xOf(s.timeS), yOf(v));
                drawing = true;
            }
            cairo_stroke(cr);
            if (p == 0) text(cr, marginLeftPx + 200 + 160 * (index - 1), top - 8, name);
        }
    }
    // Event names along the top panel, staggered so that neighbours stay
    // readable; a name that would run off the right edge ends at its line.
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_font_size(cr, 10);
    int row = 0;
    for (const FlightEvent& e : recorder.events()) {
        const std::string label = e.vessel + ": " + e.what;
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        const double x = xOf(e.timeS);
        const double left =
            x + 3 + extents.x_advance > widthPx - marginRightPx ? x - 3 - extents.x_advance : x + 3;
        text(cr, left, marginTopPx + 12 + 11 * (row++ % 8), label);
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<unsigned char> pngRow(3 * static_cast<std::size_t>(widthPx));
    const Status written = writeThroughTemporary(
        file, [&](std::FILE* out) { return writePng(out, surface, pngRow.data()); });
    cairo_surface_destroy(surface);
    return written;
}

#else

bool canPlot() {
    return false;
}

Status writeFlightPlot(const FlightRecorder&, const std::filesystem::path& file) {
    return Error{file.string(), 0, "not drawn: this build of orbhost has no cairo to draw with"};
}

#endif

}  // namespace sim
