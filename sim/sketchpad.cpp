/*
 * Turns drawing calls into DrawOp entries that copy the colour and alignment in force, so later
 * state changes leave earlier entries alone. Text builds its own entry, while the shapes share
 * shape(). MoveTo, SetTextColor and SetTextAlign record nothing and affect only later calls.
 */
#include "sketchpad.h"

#include <algorithm>

namespace sim {

const char* kindName(DrawOp::Kind kind) {
    switch (kind) {
        case DrawOp::Kind::Text:
            return "Text";
        case DrawOp::Kind::Ellipse:
            return "Ellipse";
        case DrawOp::Kind::Line:
            return "Line";
        case DrawOp::Kind::Rectangle:
            return "Rectangle";
    }
    return "?";
}

RecordingSketchpad::RecordingSketchpad(DWORD color)
    : oapi::Sketchpad(nullptr), penColor_(color), textColor_(color) {}

bool RecordingSketchpad::Text(int x, int y, const char* str, int len) {
    // The kind stays at its default, Text; a null str or a len of 0 or less still adds an entry,
    // with empty text.
    DrawOp op;
    op.x0 = x;
    op.y0 = y;
    op.color = textColor_;
    // Kept as passed, so "AB" with len 5 gives count 5 but text "AB".
    op.count = len;
    // The count is the caller's promise; a text that ends before it is kept
    // as far as it goes, never read past its end.
    if (str && len > 0) op.text.assign(str, std::find(str, str + len, '\0'));
    op.alignH = alignH_;
    op.alignV = alignV_;
    ops_.push_back(std::move(op));
    return true;
}

void RecordingSketchpad::shape(DrawOp::Kind kind, int x0, int y0, int x1, int y1) {
    DrawOp op;
    op.kind = kind;
    op.x0 = x0;
    op.y0 = y0;
    op.x1 = x1;
    op.y1 = y1;
    op.color = penColor_;
    ops_.push_back(std::move(op));
}

void RecordingSketchpad::Ellipse(int x0, int y0, int x1, int y1) {
    shape(DrawOp::Kind::Ellipse, x0, y0, x1, y1);
}

// Leaves the pen where it was, unlike LineTo.
void RecordingSketchpad::Line(int x0, int y0, int x1, int y1) {
    shape(DrawOp::Kind::Line, x0, y0, x1, y1);
}

void RecordingSketchpad::Rectangle(int x0, int y0, int x1, int y1) {
    shape(DrawOp::Kind::Rectangle, x0, y0, x1, y1);
}

void RecordingSketchpad::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
}

void RecordingSketchpad::LineTo(int x, int y) {
    // Must precede MoveTo, which overwrites the start point.
    shape(DrawOp::Kind::Line, penX_, penY_, x, y);
    MoveTo(x, y);
}

DWORD RecordingSketchpad::SetTextColor(DWORD col) {
    const DWORD previous = textColor_;
    textColor_ = col;
    return previous;
}

void RecordingSketchpad::SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) {
    alignH_ = tah;
    alignV_ = tav;
}

}  // namespace sim
