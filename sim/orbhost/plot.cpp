#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "output_file.h"

#if ORBHOST_HAVE_CAIRO
#include <cairo.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

namespace sim {

#if ORBHOST_HAVE_CAIRO

namespace {

using plot::panelHeightPx;
using plot::plotLeftPx;
using plot::plotWidthPx;

// The colours drawn, 0xRRGGBB.
constexpr std::uint32_t white = 0xFFFFFF, black = 0x000000, gridGrey = 0xE0E0E0,
                        eventGrey = 0x808080, eventNameGrey = 0x404040;
/// The curves' colours; the vessels' names are written in them.
constexpr std::uint32_t curveColours[] = {0x1f77b4, 0xd62728, 0x2ca02c,
                                          0xff7f0e, 0x9467bd, 0x8c564b};
/// White first, entry 0 of the palette like each row's filter byte before
/// it: the white at the end of a row runs on into the next.
constexpr std::uint32_t drawnColours[] = {white,           black,           gridGrey,
                                          eventGrey,       eventNameGrey,   curveColours[0],
                                          curveColours[1], curveColours[2], curveColours[3],
                                          curveColours[4], curveColours[5]};
/// Half a curve's thickness across its course, in pixels.
constexpr double curveHalfWidthPx = 0.75;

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

void setSource(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

/// The middle of the pixel that holds a coordinate: a line of one pixel's
/// width drawn there covers that pixel alone rather than half of two.
double pixelMiddle(double coordinate) {
    return std::floor(coordinate) + 0.5;
}

/// Where a curve passes through one pixel column: between the rows (as y
/// coordinates) top and bottom; none while top > bottom.
struct Span {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    bool empty() const { return top > bottom; }
    void cover(double y) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

/// Notes where the segment from (x0, y0) to (x1, y1) passes through each
/// column it crosses; x counts columns from the plotting area's left edge,
/// from 0 to its width.
void cover(std::vector<Span>& columns, double x0, double y0, double x1, double y1) {
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int last = static_cast<int>(columns.size()) - 1;
    const int first = std::min(static_cast<int>(x0), last),
              end = std::min(static_cast<int>(x1), last);
    columns[first].cover(y0);
    columns[end].cover(y1);
    // Within a column a segment runs from where it enters to where it leaves.
    const double slope = first < end ? (y1 - y0) / (x1 - x0) : 0.0;
    for (int c = first + 1; c <= end; ++c) {
        const double y = y0 + slope * (c - x0);
        columns[c - 1].cover(y);
        columns[c].cover(y);
    }
}

/// Sets the pixels of a curve, a column at a time: each column from the
/// highest to the lowest point of the curve in it and in the column before,
/// thickened by the curve's half width, within the panel's rows.
void drawCurve(const std::vector<Span>& columns, std::uint32_t rgb, int top, unsigned char* pixels,
               int stride) {
    const long firstRow = top, lastRow = top + panelHeightPx - 1;
    Span before;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Span brush = columns[c];
        if (brush.empty()) {
            before = brush;
            continue;
        }
        const Span own = brush;
        if (!before.empty()) {
            brush.cover(before.top);
            brush.cover(before.bottom);
        }
        before = own;
        // Rounded to the nearest row; rows above the panel's top count as its top.
        const long from = std::max(
            firstRow, static_cast<long>(std::max(0.0, brush.top - curveHalfWidthPx + 0.5)));
        const long to = std::min(
            lastRow, static_cast<long>(std::max(0.0, brush.bottom + curveHalfWidthPx + 0.5)) - 1);
        auto* pixel = reinterpret_cast<std::uint32_t*>(pixels + from * stride) + plotLeftPx + c;
        for (long row = from; row <= to; ++row, pixel += stride / 4)
            *pixel = rgb;
    }
}

/// An event's line: dashed, four pixels on and four off, down a panel.
void drawEventLine(double x, int top, unsigned char* pixels, int stride) {
    if (!std::isfinite(x)) return;
    const int column =
        static_cast<int>(std::clamp(x, double{plotLeftPx}, double{plotLeftPx + plotWidthPx - 1}));
    auto* pixel = reinterpret_cast<std::uint32_t*>(pixels + top * stride) + column;
    for (int row = 0; row < panelHeightPx; ++row, pixel += stride / 4)
        if (row % 8 < 4) *pixel = eventGrey;
}

/// The picture's colours as palette entries. The colours drawn have entries
/// of their own; a blend of them at an antialiased edge takes the entry of
/// the nearest of a few greys or of a cube of 6 x 6 x 6 colours, so that
/// the entries never run out.
class Palette {
public:
    Palette() {
        for (std::uint32_t rgb : drawnColours)
            entry(rgb);
    }

    /// The entry of a colour 0xRRGGBB.
    unsigned char entry(std::uint32_t rgb) {
        Slot& slot = find(rgb);
        if (slot.rgb == rgb) return slot.entry;
        const std::uint32_t shown = representative(rgb);
        unsigned char e;
        if (shown == rgb) {
            e = static_cast<unsigned char>(count_);
            colours_[3 * count_] = static_cast<unsigned char>(rgb >> 16);
            colours_[3 * count_ + 1] = static_cast<unsigned char>(rgb >> 8);
            colours_[3 * count_ + 2] = static_cast<unsigned char>(rgb);
            ++count_;
        } else {
            e = entry(shown);
        }
        // Past half full the table stops learning colours: the rest are looked up each time.
        if (filled_ < slots_.size() / 2) {
            find(rgb) = {rgb, e};
            ++filled_;
        }
        return e;
    }

    /// Red, green and blue of each entry.
    const unsigned char* colours() const { return colours_.data(); }
    std::size_t size() const { return count_; }

private:
    static constexpr int slotBits = 12;
    static constexpr std::uint32_t unused = 0xFFFFFFFF;  // not a colour 0xRRGGBB
    static constexpr int greys = 29, cubeLevels = 6;     // with the drawn colours, 256 at most
    static_assert(std::size(drawnColours) + greys + cubeLevels * cubeLevels * cubeLevels <= 256);
    struct Slot {
        std::uint32_t rgb = unused;
        unsigned char entry = 0;
    };

    /// The slot that holds a colour, else the free one where it would go.
    Slot& find(std::uint32_t rgb) {
        std::size_t slot = (rgb * 2654435761u) >> (32 - slotBits);
        while (slots_[slot].rgb != unused && slots_[slot].rgb != rgb)
            slot = (slot + 1) & (slots_.size() - 1);
        return slots_[slot];
    }

    /// The colour that stands for a colour in the picture.
    static std::uint32_t representative(std::uint32_t rgb) {
        if (std::find(std::begin(drawnColours), std::end(drawnColours), rgb) !=
            std::end(drawnColours))
            return rgb;
        const unsigned r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        const auto nearest = [](unsigned value, unsigned levels) {
            const unsigned step = (value * (levels - 1) + 127) / 255;
            return (step * 255 + (levels - 1) / 2) / (levels - 1);
        };
        if (r == g && g == b) return nearest(r, greys) * 0x010101;
        return nearest(r, cubeLevels) << 16 | nearest(g, cubeLevels) << 8 | nearest(b, cubeLevels);
    }

    std::array<Slot, std::size_t{1} << slotBits> slots_{};
    std::size_t filled_ = 0;
    std::array<unsigned char, 3 * 256> colours_{};
    std::size_t count_ = 0;
};

// ---- the PNG ---------------------------------------------------------------------

/// A code of deflate's fixed Huffman codes as it goes into the stream, the
/// first bit lowest.
struct Code {
    std::uint32_t bits;
    int length;
};

constexpr std::uint32_t reversed(std::uint32_t code, int length) {
    std::uint32_t out = 0;
    for (int i = 0; i < length; ++i)
        out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

constexpr Code literalCode(int symbol) {
    if (symbol < 144) return {reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return {reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return {reversed(symbol - 256, 7), 7};
    return {reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr std::array<Code, 257> literalCodes = [] {
    std::array<Code, 257> codes{};
    for (int s = 0; s < 257; ++s)
        codes[s] = literalCode(s);
    return codes;
}();
constexpr int endOfBlock = 256;

constexpr int longestCopy = 258;
/// The codes of a copy of 3 to 258 bytes from one byte back: the length's
/// symbol with its extra bits, then the distance's symbol 0 (five bits).
constexpr std::array<Code, longestCopy + 1> copyCodes = [] {
    constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int extraBits[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<Code, longestCopy + 1> codes{};
    for (int length = 3; length <= longestCopy; ++length) {
        int i = static_cast<int>(std::size(base)) - 1;
        while (base[i] > length)
            --i;
        const Code symbol = literalCode(257 + i);
        const auto extra = static_cast<std::uint32_t>(length - base[i]);
        codes[length] = {symbol.bits | extra << symbol.length, symbol.length + extraBits[i] + 5};
    }
    return codes;
}();

/// A PNG of palette entries, the rows' bytes taken as runs of one value and
/// written for speed: one deflate block of fixed codes, each run a literal
/// and copies of the byte before. That suits a picture mostly of one colour,
/// and each run costs the same whatever its length, its checksum included.
class RunLengthPng {
public:
    RunLengthPng() : stream_(std::size_t{1} << 16) {
        put({0x78 | 0x01 << 8, 16});  // zlib: deflate with a 32 KiB window, the fastest
        put({1 | 1 << 1, 3});         // the last block, of fixed codes
    }

    /// Appends `count` bytes of one value to the rows' bytes.
    void run(unsigned char value, std::size_t count) {
        if (pending_ > 0 && value == value_) {
            pending_ += count;
            return;
        }
        flush();
        value_ = value;
        pending_ = count;
    }

    /// Writes the file, its image data what the runs gave.
    bool write(std::FILE* file, int width, int height, const Palette& palette) {
        flush();
        put(literalCodes[endOfBlock]);
        put({0, (32 - bitCount_) % 8});  // to a whole byte
        const auto adler =
            static_cast<std::uint32_t>(adlerB_ % adlerModulus << 16 | adlerA_ % adlerModulus);
        for (int shift = 24; shift >= 0; shift -= 8)
            put({(adler >> shift) & 0xFF, 8});
        for (; bitCount_ > 0; bitCount_ -= 8, bitBuffer_ >>= 8)
            stream_[size_++] = static_cast<unsigned char>(bitBuffer_);
        std::vector<unsigned char> header;
        append(header, static_cast<std::uint32_t>(width));
        append(header, static_cast<std::uint32_t>(height));
        header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits of palette entry, no interlace
        static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        return std::fwrite(signature, 1, sizeof signature, file) == sizeof signature &&
               chunk(file, "IHDR", header.data(), header.size()) &&
               chunk(file, "PLTE", palette.colours(), 3 * palette.size()) &&
               chunk(file, "IDAT", stream_.data(), size_) && chunk(file, "IEND", nullptr, 0);
    }

private:
    static constexpr std::uint64_t adlerModulus = 65521;

    static void append(std::vector<unsigned char>& out, std::uint32_t bigEndian) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(bigEndian >> shift));
    }
    static bool chunk(std::FILE* file, const char* type, const unsigned char* data,
                      std::size_t size) {
        std::vector<unsigned char> head;
        append(head, static_cast<std::uint32_t>(size));
        head.insert(head.end(), type, type + 4);
        uLong crc = crc32(0, head.data() + 4, 4);
        if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
        std::vector<unsigned char> tail;
        append(tail, static_cast<std::uint32_t>(crc));
        return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
               (size == 0 || std::fwrite(data, 1, size, file) == size) &&
               std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    }

    /// Adds a code of at most 32 bits to the stream; whole words of it go out.
    void put(Code code) {
        bitBuffer_ |= std::uint64_t{code.bits} << bitCount_;
        bitCount_ += code.length;
        if (bitCount_ >= 32) {
            if (size_ + 4 > stream_.size()) stream_.resize(2 * stream_.size());
            for (int i = 0; i < 4; ++i, bitBuffer_ >>= 8)
                stream_[size_++] = static_cast<unsigned char>(bitBuffer_);
            bitCount_ -= 32;
        }
    }

    /// Encodes the pending run and adds it to the checksum.
    void flush() {
        std::uint64_t n = pending_;
        if (n == 0) return;
        pending_ = 0;
        // Adler-32 over n bytes of value v: B gains n A + v n (n + 1) / 2, A
        // gains n v. The sums are reduced once they have taken 2^20 bytes:
        // then A < 2^29 and B < 2^50 (for runs shorter than 2^24 bytes).
        adlerB_ += n * adlerA_ + value_ * (n * (n + 1) / 2);
        adlerA_ += n * value_;
        unreduced_ += n;
        if (unreduced_ >= std::uint64_t{1} << 20) {
            adlerA_ %= adlerModulus;
            adlerB_ %= adlerModulus;
            unreduced_ = 0;
        }
        const Code literal = literalCodes[value_];
        put(literal);
        for (--n; n >= 3;) {
            // A copy never leaves fewer than three bytes but none.
            std::uint64_t length = std::min<std::uint64_t>(n, longestCopy);
            if (n - length > 0 && n - length < 3) length = n - 3;
            put(copyCodes[length]);
            n -= length;
        }
        for (; n > 0; --n)
            put(literal);
    }

    std::vector<unsigned char> stream_;  // the image data: a zlib stream, size_ bytes of it
    std::size_t size_ = 0;
    std::uint64_t bitBuffer_ = 0;  // bits not yet in the stream, the first lowest
    int bitCount_ = 0;
    unsigned char value_ = 0;
    std::size_t pending_ = 0;  // bytes of value_ not yet encoded
    std::uint64_t adlerA_ = 1, adlerB_ = 0;
    std::uint64_t unreduced_ = 0;  // bytes summed since the sums were reduced
};

/// Where the run of pixels like row[x] that starts at x ends. Most runs
/// are long: where the processor has SSE2 (every x86-64), sixteen pixels
/// are compared at a time; the rest of a row one by one.
int runEnd(const std::uint32_t* row, int x, int width) {
    const std::uint32_t pixel = row[x];
    int end = x + 1;
#if defined(__SSE2__)
    const __m128i same = _mm_set1_epi32(static_cast<int>(pixel));
    const auto equal = [&](int at) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at)), same);
    };
    for (; end + 16 <= width; end += 16) {
        // Bit k set: pixel end + k is like row[x].
        const int mask =
            _mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(equal(end), equal(end + 4)),
                                              _mm_packs_epi32(equal(end + 8), equal(end + 12))));
        if (mask != 0xFFFF) return end + std::countr_one(static_cast<unsigned>(mask));
    }
#endif
    while (end < width && row[end] == pixel)
        ++end;
    return end;
}

/// Encodes an RGB24 image surface as palette entries, a run of one colour
/// at a time.
void encode(cairo_surface_t* surface, Palette& palette, RunLengthPng& png) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        png.run(0, 1);  // the row's filter: none
        // RGB24 keeps a pixel as a native 32-bit word 0x??RRGGBB.
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
        for (int x = 0; x < width;) {
            const int end = runEnd(row, x, width);
            png.run(palette.entry(row[x] & 0xFFFFFF), static_cast<std::size_t>(end - x));
            x = end;
        }
    }
}

}  // namespace

bool canPlot() {
    return true;
}

Status writeFlightPlot(const PlotSamples& samples, const std::vector<FlightEvent>& events,
                       const std::filesystem::path& file) {
    double tEnd = 1.0;
    for (const auto& [name, track] : samples)
        if (!track.empty()) tEnd = std::max(tEnd, track.back().timeS);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, plot::widthPx, plot::heightPx);
    cairo_t* cr = cairo_create(surface);
    setSource(cr, white);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Outlines as drawn, without the font's hints: hinting each glyph cost
    // more than drawing the text.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, fontOptions);
    cairo_font_options_destroy(fontOptions);
    cairo_set_font_size(cr, 12);
    cairo_set_line_width(cr, 1.0);

    const auto xOf = [&](double t) { return plotLeftPx + plotWidthPx * t / tEnd; };
    const double tStep = tickStep(tEnd);
    const double tLast = tEnd * (1.0 + 1e-9);  // the last tick within the flight
    struct Scale {
        double lo, hi, step;
    };
    std::array<Scale, std::size(panels)> scales;
    for (std::size_t p = 0; p < std::size(panels); ++p) {
        const Panel& panel = panels[p];
        const int top = plot::panelTopPx(static_cast<int>(p));
        double lo = 0.0, hi = 1.0;
        for (const auto& [name, track] : samples) {
            for (const TraceSample& s : track) {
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
        scales[p] = {lo, hi, step};
        const auto yOf = [&](double v) { return top + panelHeightPx * (hi - v) / (hi - lo); };

        // Grid, frame and labels.
        setSource(cr, gridGrey);
        for (double v = lo; v <= hi + step / 2; v += step) {
            cairo_move_to(cr, plotLeftPx, pixelMiddle(yOf(v)));
            cairo_line_to(cr, plotLeftPx + plotWidthPx, pixelMiddle(yOf(v)));
        }
        for (double t = 0.0; t <= tLast; t += tStep) {
            cairo_move_to(cr, pixelMiddle(xOf(t)), top);
            cairo_line_to(cr, pixelMiddle(xOf(t)), top + panelHeightPx);
        }
        cairo_stroke(cr);
        setSource(cr, black);
        cairo_rectangle(cr, plotLeftPx - 0.5, top - 0.5, plotWidthPx + 1, panelHeightPx + 1);
        cairo_stroke(cr);
        char label[32];
        for (double v = lo; v <= hi + step / 2; v += step) {
            std::snprintf(label, sizeof label, "%g", std::fabs(v) < step / 1e6 ? 0.0 : v);
            text(cr, 8, yOf(v) + 4, label);
        }
        for (double t = 0.0; t <= tLast; t += tStep) {
            std::snprintf(label, sizeof label, "%g s", t);
            text(cr, xOf(t) - 12, top + panelHeightPx + 15, label);
        }
        text(cr, plotLeftPx, top - 8, panel.title);
    }
    // The vessels' names above the top panel, each in its curve's colour.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        setSource(cr, curveColours[i % std::size(curveColours)]);
        text(cr, plotLeftPx + 200 + 160 * static_cast<double>(i), plot::topMarginPx - 8,
             samples[i].first);
    }

    // The curves, set into the pixels: a curve of thousands of samples
    // covers no more than a span of rows in each pixel column.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<Span> columns(plotWidthPx);
    for (std::size_t p = 0; p < std::size(panels); ++p) {
        const Scale& scale = scales[p];
        const int top = plot::panelTopPx(static_cast<int>(p));
        for (const FlightEvent& e : events)
            drawEventLine(xOf(e.timeS), top, pixels, stride);
        const double rowsPerUnit = panelHeightPx / (scale.hi - scale.lo);
        const double columnsPerS = plotWidthPx / tEnd;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            std::fill(columns.begin(), columns.end(), Span{});
            bool joined = false;  // to the sample before
            double x0 = 0.0, y0 = 0.0;
            for (const TraceSample& s : samples[i].second) {
                const double v = s.*panels[p].value;
                if (!std::isfinite(v) || !std::isfinite(s.timeS)) {
                    joined = false;
                    continue;
                }
                const double x = std::clamp(s.timeS * columnsPerS, 0.0, double{plotWidthPx});
                const double y = top + (scale.hi - v) * rowsPerUnit;
                if (joined)
                    cover(columns, x0, y0, x, y);
                else
                    cover(columns, x, y, x, y);
                x0 = x;
                y0 = y;
                joined = true;
            }
            drawCurve(columns, curveColours[i % std::size(curveColours)], top, pixels, stride);
        }
    }
    cairo_surface_mark_dirty(surface);

    // Event names along the top panel, staggered so that neighbours stay
    // readable; a name that would run off the right edge ends at its line.
    setSource(cr, eventNameGrey);
    cairo_set_font_size(cr, 10);
    int row = 0;
    for (const FlightEvent& e : events) {
        const std::string label = e.vessel + ": " + e.what;
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.c_str(), &extents);
        const double x = xOf(e.timeS);
        const double left = x + 3 + extents.x_advance > plotLeftPx + plotWidthPx
                                ? x - 3 - extents.x_advance
                                : x + 3;
        text(cr, left, plot::topMarginPx + 12 + 11 * (row++ % 8), label);
    }

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Palette palette;
    RunLengthPng png;
    encode(surface, palette, png);
    cairo_surface_destroy(surface);
    return writeThroughTemporary(file, [&](std::FILE* out) {
        return png.write(out, plot::widthPx, plot::heightPx, palette);
    });
}

#else

bool canPlot() {
    return false;
}

Status writeFlightPlot(const PlotSamples&, const std::vector<FlightEvent>&,
                       const std::filesystem::path& file) {
    return Error{file.string(), 0, "not drawn: this build of orbhost has no cairo to draw with"};
}

#endif

Status writeFlightPlot(const FlightRecorder& recorder, const std::filesystem::path& file) {
    return writeFlightPlot(recorder.samples(), recorder.events(), file);
}

}  // namespace sim
