// The host's sketchpad: a pad kept from frame to frame starts each drawing
// afresh, holds at most its bound, and puts what a module draws into the
// call log; a vessel without a HUD callback of its own gets the host's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "expected_calls.h"
#include "host_fixture.h"
#include "hud.h"

namespace {

using test::call;

// Colours are in Windows COLORREF order, 0x00BBGGRR, so the low byte is red. The two must differ
// for the tests to tell a pad's own text colour from one set later.
constexpr DWORD green = 0x0000FF00, red = 0x000000FF;

TEST(RecordingSketchpad, AReusedPadStartsEachDrawingAfresh) {
    sim::RecordingSketchpad pad(green);
    // Each setting here differs from what is expected after the reset, so any that survived would
    // show: a kept pen position, for one, would start the later line at 50, 60 instead of 0, 0.
    pad.SetTextColor(red);
    pad.SetTextAlign(oapi::Sketchpad::RIGHT, oapi::Sketchpad::BOTTOM);
    pad.MoveTo(50, 60);
    pad.Ellipse(1, 2, 3, 4);
    pad.Text(5, 6, "first text of the drawing", 25);

    pad.reset();
    EXPECT_TRUE(pad.ops().empty());
    // The second drawing swaps the kinds: text goes into slot 0, where the ellipse was, and a line
    // into slot 1, where the text was. Leftovers would show as x1 = 3 in the first or count = 25
    // in the second.
    pad.Text(7, 8, "ab", 2);
    pad.LineTo(9, 10);
    ASSERT_EQ(pad.ops().size(), 2u);
    const sim::DrawOp& text = pad.ops()[0];
    EXPECT_EQ(text.kind, sim::DrawOp::Kind::Text);
    EXPECT_EQ(text.text, "ab");
    EXPECT_EQ(text.count, 2);
    EXPECT_EQ(text.x1, 0) << "the slot an ellipse held keeps nothing of it";
    EXPECT_EQ(text.y1, 0);
    EXPECT_EQ(text.color, green) << "the text colour is the pad's own again";
    EXPECT_EQ(text.alignH, oapi::Sketchpad::LEFT);
    EXPECT_EQ(text.alignV, oapi::Sketchpad::TOP);
    const sim::DrawOp& line = pad.ops()[1];
    EXPECT_EQ(line.kind, sim::DrawOp::Kind::Line);
    EXPECT_EQ(line.x0, 0) << "the pen starts at the origin";
    EXPECT_EQ(line.y0, 0);
    EXPECT_EQ(line.count, 0);
    EXPECT_TRUE(line.text.empty()) << "the slot a text held keeps nothing of it";
}

TEST(RecordingSketchpad, KeepsAtMostItsBoundAndCountsTheRest) {
    sim::RecordingSketchpad pad(green);
    // Five operations more than fit: the list must stop at maxOps and the surplus appear only in
    // dropped().
    for (std::size_t i = 0; i < sim::RecordingSketchpad::maxOps + 5; ++i)
        pad.Line(0, 0, 1, 1);
    EXPECT_EQ(pad.ops().size(), sim::RecordingSketchpad::maxOps);
    EXPECT_EQ(pad.dropped(), 5u);
    pad.reset();
    EXPECT_EQ(pad.dropped(), 0u);
}

TEST(RecordingSketchpad, EveryOperationIsACallInTheLog) {
    test::ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
    sim.calls.enabled = true;
    sim::RecordingSketchpad pad(green);
    pad.logTo(&sim);
    // The length passed counts the embedded null and what follows it, 3 + 1 + 3 = 7. The log is
    // expected to hold the text only up to the null, but the count as passed.
    pad.Text(1, 2, "abc\0def", 7);
    pad.Ellipse(1, 2, 3, 4);
    pad.Line(5, 6, 7, 8);
    pad.Rectangle(9, 10, 11, 12);
    pad.MoveTo(13, 14);
    pad.LineTo(15, 16);
    // The setter answers the colour it replaces, here the one given to the constructor.
    EXPECT_EQ(pad.SetTextColor(red), green);
    pad.SetTextAlign(oapi::Sketchpad::CENTER, oapi::Sketchpad::BASELINE);

    std::vector<test::Call> calls;
    for (const sim::CallRecord& r : sim.calls.records())
        calls.push_back(test::callOf(r));
    // The second argument of call() is the expected result, nullptr where there is none; the
    // call's own arguments follow. Comparing whole vectors also checks the order and that nothing
    // else was logged.
    EXPECT_EQ(calls, (std::vector<test::Call>{
                         call("Sketchpad::Text", true, 1, 2, "abc", 7),
                         call("Sketchpad::Ellipse", nullptr, 1, 2, 3, 4),
                         call("Sketchpad::Line", nullptr, 5, 6, 7, 8),
                         call("Sketchpad::Rectangle", nullptr, 9, 10, 11, 12),
                         call("Sketchpad::MoveTo", nullptr, 13, 14),
                         call("Sketchpad::LineTo", nullptr, 15, 16),
                         call("Sketchpad::SetTextColor", static_cast<unsigned>(green),
                              static_cast<unsigned>(red)),
                         call("Sketchpad::SetTextAlign", nullptr, 1, 1),
                     }))
        << test::lines(calls);
}

TEST(Hud, AVesselWithoutAHudCallbackOfItsOwnGetsTheHostsElements) {
    test::ScratchDir dir;
    test::addPlanet(dir.path());
    dir.write("Config/Box.cfg", "Size = 2\n");
    sim::Sim sim{sim::SimOptions(dir.path())};
    sim::Vessel& box = *sim.createVessel("B", "Box").value();
    // Enabled only after the vessel exists, so the check for an empty log at the end covers the
    // drawing alone.
    sim.calls.enabled = true;
    const sim::HudFrame frame = sim::drawHud(box);
    EXPECT_FALSE(frame.drawn) << "no callback was made";
    sim::RecordingSketchpad alone(sim::hudColor);
    sim::drawDefaultHud(box, frame.paint, alone);
    // Two empty drawings would match trivially, so the reference must hold something. The size
    // check after it keeps the loop's indexing within both lists.
    ASSERT_FALSE(alone.ops().empty());
    ASSERT_EQ(frame.ops.size(), alone.ops().size());
    for (std::size_t i = 0; i < frame.ops.size(); ++i)
        EXPECT_EQ(frame.ops[i].kind, alone.ops()[i].kind) << "operation " << i;
    EXPECT_TRUE(sim.calls.records().empty()) << "the host's own drawing is no module's call";
}

}  // namespace
