// The host's sketchpad: it keeps every draw operation, in order, with its
// arguments, so that tests read what a vessel drew and the renderer turns the
// same record into a picture. What a vessel's module draws is a call too: the
// pad can put it into the call log.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "host_interface.h"

namespace sim {

class Sim;

/// One draw operation in surface pixels. Boxes (ellipse, rectangle) run from
/// (x0, y0) up to but not including (x1, y1), as on the simulator's surfaces;
/// a line runs from (x0, y0) to (x1, y1); text has its reference point at
/// (x0, y0) and leaves x1, y1 at 0.
struct DrawOp {
    enum class Kind { Text, Ellipse, Line, Rectangle };

    Kind kind = Kind::Text;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    DWORD color = 0;  // COLORREF 0x00BBGGRR: the text colour for text, the pen's otherwise
    // Text only.
    int count = 0;     // the character count as the caller passed it
    std::string text;  // what was drawn: the first count characters, ending early at a zero
    oapi::Sketchpad::TAlign_horizontal alignH = oapi::Sketchpad::LEFT;
    oapi::Sketchpad::TAlign_vertical alignV = oapi::Sketchpad::TOP;
};

const char* kindName(DrawOp::Kind kind);

class RecordingSketchpad : public oapi::Sketchpad {
public:
    /// Operations one drawing keeps at most; later ones are counted, not kept.
    static constexpr std::size_t maxOps = 4096;

    /// The pen and the initial text colour. The interface has no call to
    /// select pens, so shapes are drawn in the colour the host chose.
    explicit RecordingSketchpad(DWORD color);

    /// Starts a drawing afresh: no operations, the text colour, pen position
    /// and alignment as at the start. The pad keeps its storage, so that a
    /// HUD drawn every frame allocates nothing once the pad has held as much.
    void reset();
    /// Makes room for a drawing of so many operations, texts of so many
    /// characters among them, so that none of it allocates.
    void reserve(std::size_t ops, std::size_t textLength);
    /// Puts each operation into a simulation's call log as well, as a call of
    /// the vessel whose callback draws; null for none.
    void logTo(Sim* sim) { log_ = sim; }

    bool Text(int x, int y, const char* str, int len) override;
    void Ellipse(int x0, int y0, int x1, int y1) override;
    void Line(int x0, int y0, int x1, int y1) override;
    void Rectangle(int x0, int y0, int x1, int y1) override;
    void MoveTo(int x, int y) override;
    /// A line from the pen position, which then moves to (x, y).
    void LineTo(int x, int y) override;
    DWORD SetTextColor(DWORD col) override;
    void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) override;

    std::span<const DrawOp> ops() const { return {ops_.data(), count_}; }
    /// Operations of this drawing that were not kept (beyond maxOps).
    std::size_t dropped() const { return dropped_; }
    DWORD textColor() const { return textColor_; }

    /// While one lives, what is drawn on the pad is the host's own (its
    /// default HUD elements): kept, but no call a module made.
    class HostDrawing {
    public:
        explicit HostDrawing(oapi::Sketchpad& pad);
        ~HostDrawing();
        HostDrawing(const HostDrawing&) = delete;
        HostDrawing& operator=(const HostDrawing&) = delete;

    private:
        RecordingSketchpad* pad_;
        Sim* log_;
    };

private:
    DrawOp* add(DrawOp::Kind kind);
    void shape(const char* call, DrawOp::Kind kind, int x0, int y0, int x1, int y1);
    template <class... A>
    void note(const char* call, const A&... args);
    template <class R, class... A>
    void answer(const char* call, R& result, const A&... args);

    std::vector<DrawOp> ops_;  // the first count_ are this drawing's
    std::size_t count_ = 0;
    std::size_t dropped_ = 0;
    Sim* log_ = nullptr;
    DWORD penColor_;
    DWORD initialTextColor_;
    DWORD textColor_;
    TAlign_horizontal alignH_ = LEFT;
    TAlign_vertical alignV_ = TOP;
    int penX_ = 0, penY_ = 0;
};

}  // namespace sim
