// The host's sketchpad: it keeps every draw operation, in order, with its
// arguments, so that tests read what a vessel drew and the renderer turns the
// same record into a picture.
#pragma once

#include <string>
#include <vector>

#include "host_interface.h"

namespace sim {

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
    /// The pen and the initial text colour. The interface has no call to
    /// select pens, so shapes are drawn in the colour the host chose.
    explicit RecordingSketchpad(DWORD color);

    bool Text(int x, int y, const char* str, int len) override;
    void Ellipse(int x0, int y0, int x1, int y1) override;
    void Line(int x0, int y0, int x1, int y1) override;
    void Rectangle(int x0, int y0, int x1, int y1) override;
    void MoveTo(int x, int y) override;
    /// A line from the pen position, which then moves to (x, y).
    void LineTo(int x, int y) override;
    DWORD SetTextColor(DWORD col) override;
    void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) override;

    const std::vector<DrawOp>& ops() const { return ops_; }

private:
    void shape(DrawOp::Kind kind, int x0, int y0, int x1, int y1);

    std::vector<DrawOp> ops_;
    DWORD penColor_;
    DWORD textColor_;
    TAlign_horizontal alignH_ = LEFT;
    TAlign_vertical alignV_ = TOP;
    int penX_ = 0, penY_ = 0;
};

}  // namespace sim
