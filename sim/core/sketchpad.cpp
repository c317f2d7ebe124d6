/*
 * Implements a drawing pad that paints nothing: each text, line or shape drawn on it becomes a
 * DrawOp in a list, and the module's calls go to the simulation's call log when one is attached.
 * Text, shape and LineTo take a slot from add, fill it, then report the call, so a call is
 * reported even when the pad is full and its op dropped. Colour, alignment and pen position
 * persist between calls and are stamped into the ops or used as line starts. A reset begins the
 * next drawing but keeps the slots for reuse.
 */
#include "sketchpad.h"

#include <algorithm>

#include "sim.h"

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
    : penColor_(color), initialTextColor_(color), textColor_(color) {}

// Leaves ops_ at its size: only count_ tells which slots belong to the current drawing. After a
// drawing of 30 ops, the next one fills those 30 slots again before the list has to grow.
void RecordingSketchpad::reset() {
    count_ = 0;
    dropped_ = 0;
    textColor_ = initialTextColor_;
    alignH_ = LEFT;
    alignV_ = TOP;
    penX_ = penY_ = 0;
}

void RecordingSketchpad::reserve(std::size_t ops, std::size_t textLength) {
    if (ops_.size() < ops) ops_.resize(std::min(ops, maxOps));
    for (DrawOp& op : ops_)
        op.text.reserve(textLength);
}

template <class... A>
void RecordingSketchpad::note(const char* call, const A&... args) {
    if (log_) log_->calls.record(log_->frameCount(), log_->callerName(), call, nullptr, args...);
}

// The caller puts the pad's own answer in `result`; with a log attached, what the log returns
// replaces it.
template <class R, class... A>
void RecordingSketchpad::answer(const char* call, R& result, const A&... args) {
    if (log_)
        result = log_->calls.answer(log_->frameCount(), log_->callerName(), call, result, args...);
}

DrawOp* RecordingSketchpad::add(DrawOp::Kind kind) {
    if (count_ >= maxOps) {
        ++dropped_;
        return nullptr;
    }
    // A slot of an earlier drawing is taken over as it stands, its text's
    // storage with it.
    if (count_ == ops_.size()) ops_.emplace_back();
    DrawOp& op = ops_[count_++];
    op.kind = kind;
    // Clears what not every kind sets, since a reused slot still holds old values: Text sets no x1
    // or y1, shapes no count. Callers must set x0, y0 and color themselves.
    op.x1 = op.y1 = 0;
    op.count = 0;
    op.text.clear();
    op.alignH = alignH_;
    op.alignV = alignV_;
    return &op;
}

bool RecordingSketchpad::Text(int x, int y, const char* str, int len) {
    // The count is the caller's promise; a text that ends before it is kept
    // as far as it goes, never read past its end.
    const std::string_view text =
        str && len > 0
            ? std::string_view(str, static_cast<std::size_t>(std::find(str, str + len, '\0') - str))
            : std::string_view();
    if (DrawOp* op = add(DrawOp::Kind::Text)) {
        op->x0 = x;
        op->y0 = y;
        op->color = textColor_;
        // Keeps the count as passed, even when the text is shorter: "AB" with len 5 stores "AB"
        // and 5.
        op->count = len;
        op->text.assign(text);
    }
    bool drawn = true;
    answer("Sketchpad::Text", drawn, x, y, text, len);
    return drawn;
}

void RecordingSketchpad::shape(const char* call, DrawOp::Kind kind, int x0, int y0, int x1,
                               int y1) {
    if (DrawOp* op = add(kind)) {
        op->x0 = x0;
        op->y0 = y0;
        op->x1 = x1;
        op->y1 = y1;
        op->color = penColor_;
    }
    note(call, x0, y0, x1, y1);
}

void RecordingSketchpad::Ellipse(int x0, int y0, int x1, int y1) {
    shape("Sketchpad::Ellipse", DrawOp::Kind::Ellipse, x0, y0, x1, y1);
}

void RecordingSketchpad::Line(int x0, int y0, int x1, int y1) {
    shape("Sketchpad::Line", DrawOp::Kind::Line, x0, y0, x1, y1);
}

void RecordingSketchpad::Rectangle(int x0, int y0, int x1, int y1) {
    shape("Sketchpad::Rectangle", DrawOp::Kind::Rectangle, x0, y0, x1, y1);
}

void RecordingSketchpad::MoveTo(int x, int y) {
    penX_ = x;
    penY_ = y;
    note("Sketchpad::MoveTo", x, y);
}

void RecordingSketchpad::LineTo(int x, int y) {
    // One call of the module's, though the pad keeps it as a line.
    if (DrawOp* op = add(DrawOp::Kind::Line)) {
        op->x0 = penX_;
        op->y0 = penY_;
        op->x1 = x;
        op->y1 = y;
        op->color = penColor_;
    }
    // The pen moves even when the op was dropped, so the next LineTo starts at the right point.
    penX_ = x;
    penY_ = y;
    note("Sketchpad::LineTo", x, y);
}

DWORD RecordingSketchpad::SetTextColor(DWORD col) {
    unsigned previous = textColor_;
    textColor_ = col;
    answer("Sketchpad::SetTextColor", previous, static_cast<unsigned>(col));
    return previous;
}

void RecordingSketchpad::SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) {
    alignH_ = tah;
    alignV_ = tav;
    note("Sketchpad::SetTextAlign", static_cast<int>(tah), static_cast<int>(tav));
}

RecordingSketchpad::HostDrawing::HostDrawing(oapi::Sketchpad& pad)
    : pad_(dynamic_cast<RecordingSketchpad*>(&pad)), log_(pad_ ? pad_->log_ : nullptr) {
    // Detaches the log so that drawing during this object's lifetime is recorded as ops but not as
    // module calls. Another kind of pad gives a null pad_ and is left alone.
    if (pad_) pad_->log_ = nullptr;
}

RecordingSketchpad::HostDrawing::~HostDrawing() {
    if (pad_) pad_->log_ = log_;
}

}  // namespace sim
