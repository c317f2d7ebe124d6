// The aircraft's virtual cockpit and HUD through the host: camera and display
// registrations, when the HUD is drawn at all, the surface-mode text block,
// the gear symbol and its bounds, and one rendered HUD against a picture a
// person has looked at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "hud_fixture.h"
#include "hud_render.h"
#include "interface_values.h"

namespace {

using test::Box;
using test::HudText;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The camera ranges and the pinned attitude angles are in radians, while the tests write degrees
// and multiply by this.
constexpr double degToRad = std::numbers::pi / 180.0;

// Each TEST_P here runs once for each aircraft build, with a new simulation and a new focus
// vessel. The drawing tests set q9.pins and the control levels, then call drawHud directly, so
// they need no shown cockpit. The tests of showing and switching cockpits go through
// sim.showCockpit, sim.setFocus and sim.run instead.
class CockpitTest : public test::HostTest,
                    public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    CockpitTest() : q9(create("Q9", GetParam().className)) {
        sim.setFocus(&q9);
        // High and level: no gear warning unless a test asks for one.
        q9.pins.altitude = 1000.0;
        // Airspeed and horizonAirspeed are separate pins, so they are set to agree: 120 m/s along
        // z with no vertical part. A test that changes one has to change the other as well if its
        // readings should fit together.
        q9.pins.airspeed = 120.0;
        q9.pins.horizonAirspeed = VECTOR3{0.0, 0.0, 120.0};
    }

    // Leaves out what the host's base class drew, so that counts and positions in the tests
    // concern the aircraft's own operations alone.
    std::vector<sim::DrawOp> own(const sim::HudFrame& frame) { return test::ownOps(q9, frame); }

    // A reference to the vessel in the simulation, not a copy: what a test writes to it is what
    // the next frame or drawHud sees.
    sim::Vessel& q9;
};

// Without this line GoogleTest has no parameters to run the TEST_P bodies with. ParamName gives
// each build its own suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Builds, CockpitTest, test::eachBuild(), test::ParamName());

TEST_P(CockpitTest, EnteringTheVirtualCockpitSetsUpTheCameraAndRegistersTwoDisplaysAndTheHud) {
    // Logging has to be on before the load, because the end of this test compares the complete
    // list of records.
    sim.calls.enabled = true;
    ASSERT_TRUE(sim::loadVirtualCockpit(q9, 0));

    EXPECT_EQ(q9.definition().cameraOffset.x, 0.0);
    EXPECT_EQ(q9.definition().cameraOffset.y, 4.0);
    EXPECT_EQ(q9.definition().cameraOffset.z, -2.3);
    EXPECT_EQ(q9.definition().cameraDirection.x, 0.0);
    EXPECT_EQ(q9.definition().cameraDirection.y, 0.0);
    EXPECT_EQ(q9.definition().cameraDirection.z, 1.0);
    // The ranges come from a conversion of degrees, whose last bit may round differently in the
    // module, so they get a tolerance where the literals above are compared exactly. 20 degrees is
    // about 0.349 rad, where neighbouring doubles lie about 6e-17 apart, so 1e-15 admits rounding
    // and no real change.
    EXPECT_THAT(q9.definition().cameraRange,
                ElementsAre(DoubleNear(20 * degToRad, 1e-15), DoubleNear(20 * degToRad, 1e-15),
                            DoubleNear(30 * degToRad, 1e-15), DoubleNear(30 * degToRad, 1e-15)))
        << "left, right, up, down";

    // A fatal check, since the lines below read both entries. The two displays and the HUD use
    // consecutive groups of mesh 1: 186, 187 and 188.
    ASSERT_EQ(sim.vc.mfds.size(), 2u);
    EXPECT_EQ(sim.vc.mfds.at(0).nmesh, 1u);
    EXPECT_EQ(sim.vc.mfds.at(0).ngroup, 186u);
    EXPECT_EQ(sim.vc.mfds.at(1).nmesh, 1u);
    EXPECT_EQ(sim.vc.mfds.at(1).ngroup, 187u);
    // The HUD registration is optional and is dereferenced below, which is undefined when it is
    // empty; hence the fatal check.
    ASSERT_TRUE(sim.vc.hud.has_value());
    EXPECT_EQ(sim.vc.hud->nmesh, 1u);
    EXPECT_EQ(sim.vc.hud->ngroup, 188u);
    EXPECT_EQ(sim.vc.hud->hudcnt.x, 0.0);
    EXPECT_EQ(sim.vc.hud->hudcnt.y, 3.8);
    EXPECT_EQ(sim.vc.hud->hudcnt.z, 0.0);
    EXPECT_EQ(sim.vc.hud->size, 1.5);

    std::vector<std::string> calls;
    for (const sim::CallRecord& r : sim.calls.records()) {
        calls.push_back(sim::kindName(r.kind) + (" " + r.call));
        // Both display registrations carry the same call name. Adding the first argument, for this
        // call alone, tells them apart and fixes their order as 0, then 1.
        if (r.call == "oapiVCRegisterMFD") calls.back() += " " + r.args.at(0).json();
    }
    // ElementsAre demands the same number of entries in the same order, so one additional call
    // during the load fails the test just as a missing one does.
    EXPECT_THAT(calls, ElementsAre("callback clbkLoadVC", "call SetCameraOffset",
                                   "call SetCameraDefaultDirection", "call SetCameraRotationRange",
                                   "call oapiVCRegisterMFD 0", "call oapiVCRegisterMFD 1",
                                   "call oapiVCRegisterHUD", "return clbkLoadVC"));
}

/// How often the log holds a callback of one name.
long callbacksNamed(const sim::Sim& sim, const char* name) {
    // The count covers the whole log and all vessels, so it keeps growing through a test unless
    // the log is cleared. A step that should cause no callback is therefore checked by the number
    // staying as it was.
    return std::count_if(sim.calls.records().begin(), sim.calls.records().end(),
                         [&](const sim::CallRecord& r) {
                             // The kind has to be tested too: the log also holds a return record
                             // under the same name, and each callback would otherwise count twice.
                             return r.kind == sim::CallKind::Callback && r.call == name;
                         });
}

// The host shows the cockpit as the simulator switches to it: the virtual
// cockpit through the vessel's clbkLoadVC, the panels the interface lacks
// falling through to it, and from then on the HUD drawn in every frame.
TEST_P(CockpitTest, ShownCockpitEntersTheVirtualCockpitAndDrawsTheHudEveryFrame) {
    sim.calls.enabled = true;
    sim.run(2);
    // Two frames have run with logging on, so a zero here means that the host did not ask for a
    // HUD, not that the log missed it.
    EXPECT_EQ(callbacksNamed(sim, "clbkDrawHUD"), 0) << "no cockpit shown, no HUD drawn";
    EXPECT_FALSE(sim.latestHud());

    EXPECT_EQ(sim.showCockpit(COCKPIT_PANELS), COCKPIT_VIRTUAL) << "no panels: on to the next";
    EXPECT_EQ(callbacksNamed(sim, "clbkLoadVC"), 1);
    ASSERT_TRUE(sim.vc.hud.has_value()) << "the displays are registered";
    EXPECT_EQ(sim.vc.mfds.size(), 2u);
    sim.run(3);
    EXPECT_EQ(callbacksNamed(sim, "clbkDrawHUD"), 3);
    const std::optional<sim::HudFrame> hud = sim.latestHud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->drawn, true);
    // The seven are speed, height, trim, flaps, thrust, vertical speed and the field of the gear
    // warning, which is drawn as blanks when there is nothing to warn of.
    EXPECT_EQ(test::textsOf(own(*hud)).size(), 7u) << "the surface HUD's texts";

    sim.hudMode = HUD_NONE;
    sim.run(2);
    EXPECT_EQ(callbacksNamed(sim, "clbkDrawHUD"), 3) << "the HUD is off";
    // The HUD is switched on again before the camera goes outside, so that the camera is the one
    // remaining reason for the count to stay at 3.
    sim.hudMode = HUD_SURFACE;
    sim.showOutside();
    EXPECT_FALSE(sim.cameraInternal);
    EXPECT_FALSE(sim.vc.hud.has_value());
    sim.run(2);
    EXPECT_EQ(callbacksNamed(sim, "clbkDrawHUD"), 3) << "the camera is outside";
    EXPECT_EQ(sim.showCockpit(COCKPIT_GENERIC), COCKPIT_GENERIC);
    EXPECT_EQ(callbacksNamed(sim, "clbkLoadVC"), 1) << "the generic cockpit loads nothing";
    sim.run(1);
    // In the generic cockpit the host does call the HUD callback, so a frame exists, but the
    // aircraft answers false. Before any cockpit was shown there was no frame at all.
    ASSERT_TRUE(sim.latestHud());
    EXPECT_EQ(sim.latestHud()->drawn, false)
        << "outside its virtual cockpit the aircraft draws none";
}

// A vessel without a virtual cockpit (the missile) leaves the generic one;
// the focus coming back enters the aircraft's virtual cockpit again.
TEST_P(CockpitTest, FocusChangeEntersTheNewFocusVesselsCockpit) {
    sim.calls.enabled = true;
    ASSERT_EQ(sim.showCockpit(COCKPIT_VIRTUAL), COCKPIT_VIRTUAL);
    sim::Vessel& missile = create("M1", "TXV\\T-Q9-Kessling1");
    sim.setFocus(&missile);
    EXPECT_EQ(sim.cockpitMode, COCKPIT_GENERIC);
    EXPECT_FALSE(sim.vc.hud.has_value()) << "the aircraft's displays went with its cockpit";
    // The missile left the mode at generic. Assigning it only states which cockpit is wanted; the
    // focus change on the next line is what enters it and registers the displays.
    sim.cockpitMode = COCKPIT_VIRTUAL;
    sim.setFocus(&q9);
    EXPECT_EQ(sim.cockpitMode, COCKPIT_VIRTUAL);
    EXPECT_TRUE(sim.vc.hud.has_value());
    // The helper counts for all vessels: the aircraft's first entry, the missile's attempt that
    // ends in the generic cockpit, and the aircraft's second entry.
    EXPECT_EQ(callbacksNamed(sim, "clbkLoadVC"), 3);
}

TEST_P(CockpitTest, OnlyTheVirtualCockpitDrawsAHudAndTheCockpitModeIsAskedFirst) {
    struct Case {
        int cockpitMode;
        bool drawn;
    };
    for (const Case c :
         {Case{COCKPIT_GENERIC, false}, Case{COCKPIT_PANELS, false}, Case{COCKPIT_VIRTUAL, true}}) {
        SCOPED_TRACE("cockpit mode " + std::to_string(c.cockpitMode));
        // The mode is set directly and not through showCockpit, so nothing is loaded and the mode
        // is the only thing that differs between the cases.
        sim.cockpitMode = c.cockpitMode;
        sim.calls.enabled = true;
        // The checks below address records by index from 0, so the records of the previous case
        // have to go first.
        sim.calls.clear();
        const sim::HudFrame frame = sim::drawHud(q9);

        // The callback's answer is held as an optional, so it is checked for presence before it is
        // dereferenced.
        ASSERT_TRUE(frame.drawn.has_value());
        EXPECT_EQ(*frame.drawn, c.drawn);
        ASSERT_GE(sim.calls.records().size(), 2u);
        EXPECT_EQ(sim.calls.records()[0].call, "clbkDrawHUD");
        EXPECT_EQ(sim.calls.records()[1].call, "oapiCockpitMode");
        if (c.drawn) {
            // The host's elements come first: the base class was called.
            EXPECT_EQ(test::ellipsesOf(own(frame)).size(), 3u);
        } else {
            EXPECT_THAT(frame.ops, IsEmpty()) << "nothing drawn, not even the host's elements";
            // The three records are the callback, the question for the cockpit mode and the
            // return. A fourth would mean that the module did something before it declined.
            ASSERT_EQ(sim.calls.records().size(), 3u) << "no call after the cockpit mode";
            EXPECT_EQ(sim.calls.records()[2].kind, sim::CallKind::Return);
            EXPECT_EQ(sim.calls.records()[2].result, sim::Value(false));
        }
    }
}

// The log shows what the HUD callback was handed and every operation the
// module drew, in order: the host's own elements, drawn by the base class,
// stand as that one call.
TEST_P(CockpitTest, HudDrawingIsInTheCallLogOperationByOperation) {
    sim.hudMode = HUD_SURFACE;
    sim.calls.enabled = true;
    // The paint structure is kept in a variable because it is compared twice: with what the
    // callback received and with what the module passed on to the base class.
    const HUDPAINTSPEC paint = sim::hudPaint(256, 256);
    const sim::HudFrame frame = sim::drawHud(q9, paint);
    const std::vector<sim::DrawOp> ops = own(frame);

    // This and the names below refer into the live log, so nothing after this point may run the
    // host again and add records.
    const auto& records = sim.calls.records();
    ASSERT_GE(records.size(), 2u);
    const sim::CallRecord& callback = records.front();
    EXPECT_EQ(callback.kind, sim::CallKind::Callback);
    EXPECT_EQ(callback.call, "clbkDrawHUD");
    ASSERT_EQ(callback.args.size(), 3u);
    EXPECT_EQ(callback.args[0], sim::Value(HUD_SURFACE));
    EXPECT_EQ(callback.args[1], sim::paintValue(paint));
    // The third argument is the drawing surface as the module receives it: the font, pen and text
    // colour already selected when the callback begins.
    const sim::Value& pad = callback.args[2];
    EXPECT_EQ(pad["font"]["face"].text(), "DejaVu Sans Mono");
    EXPECT_EQ(pad["font"]["height"].real(), 10.0);
    EXPECT_EQ(pad["pen"]["color"], sim::Value(sim::hudColor));
    EXPECT_EQ(pad["pen"]["width"], sim::Value(1));
    EXPECT_EQ(pad["textColor"], sim::Value(sim::hudColor));
    EXPECT_EQ(records.back().kind, sim::CallKind::Return);
    EXPECT_EQ(records.back().result, sim::Value(true));

    // The log is split in two: the aircraft's own drawing calls, known by their prefix, and the
    // call to the base class. Keeping them apart allows each list to be compared whole.
    std::vector<test::Call> drawn, base;
    for (const sim::CallRecord& r : records) {
        EXPECT_EQ(r.vessel, q9.name) << r.call;
        if (r.call.starts_with("Sketchpad::")) drawn.push_back(test::callOf(r));
        if (r.call == "VESSEL3::clbkDrawHUD") base.push_back(test::callOf(r));
    }
    // The list must hold exactly one entry, so the base class is called once, with the mode and
    // paint unchanged, and answers true.
    EXPECT_EQ(base, std::vector{test::call("VESSEL3::clbkDrawHUD", true, HUD_SURFACE,
                                           sim::paintValue(paint))});
    std::vector<test::Call> expected;
    for (const sim::DrawOp& op : ops) {
        // The frame's operations and the log are two records of the same drawing, and each
        // operation is turned here into the call that should have caused it. Text reports true and
        // Ellipse has no result, hence nullptr. Whatever is not text is expected as an ellipse, so
        // another kind of operation would need a branch of its own.
        if (op.kind == sim::DrawOp::Kind::Text)
            expected.push_back(
                test::call("Sketchpad::Text", true, op.x0, op.y0, op.text, op.count));
        else
            expected.push_back(
                test::call("Sketchpad::Ellipse", nullptr, op.x0, op.y0, op.x1, op.y1));
    }
    ASSERT_EQ(ops.size(), 10u) << "seven texts and the gear symbol's three circles";
    EXPECT_EQ(drawn, expected) << "drawn:" << test::lines(drawn);
}

TEST_P(CockpitTest, OrbitAndDockingHudsShowTheGearSymbolButNoText) {
    for (const int mode : {HUD_ORBIT, HUD_DOCKING}) {
        SCOPED_TRACE("HUD mode " + std::to_string(mode));
        sim.hudMode = mode;
        const sim::HudFrame frame = sim::drawHud(q9);
        const std::vector<sim::DrawOp> ops = own(frame);
        EXPECT_THAT(test::textsOf(ops), IsEmpty());
        EXPECT_EQ(test::ellipsesOf(ops).size(), 3u);
        // The total equals the number of ellipses, which rules out lines or other shapes that the
        // two filters above would not show.
        EXPECT_EQ(ops.size(), 3u);
    }
}

TEST_P(CockpitTest, SurfaceHudShowsSpeedHeightTrimFlapsThrustAndVerticalSpeedInPlace) {
    sim.hudMode = HUD_SURFACE;
    q9.pins.airspeed = 100.0;                            // 194.4 knots
    q9.pins.altitude = 2.44;                             // the reference point on the ground: 0 ft
    q9.pins.horizonAirspeed = VECTOR3{0.0, 1.5, 100.0};  // 295 ft/min up
    q9.group(THGROUP_MAIN)->thrusters.at(0)->level = 0.5;
    q9.group(THGROUP_USER)->thrusters.at(0)->level = 0.4;  // the afterburner counts half
    // Both numbers of the level are set alike, so the reading does not depend on which of them the
    // module is given.
    q9.controlLevels[AIRCTRL_ELEVATORTRIM] = {0.25, 0.25};

    const std::vector<sim::DrawOp> ops = own(sim::drawHud(q9));
    // The readings worked out: 100 m/s x 1.94384 is 194.4, shown as 194; main 0.5 plus half of the
    // afterburner's 0.4 is 0.7, shown as 70.0; 1.5 m/s x 196.85 is 295.3 ft/min, shown as 295. The
    // last entry is ten blanks at the place where the gear warning would stand. The order matters
    // as well as the positions.
    EXPECT_THAT(test::textsOf(ops),
                ElementsAre(HudText{0, 128, "KTS 194"}, HudText{194, 128, "FT 0"},
                            HudText{5, 230, "TRIM 0.25"}, HudText{185, 230, "FLAPS 0.00"},
                            HudText{178, 241, "THRUST 70.0"}, HudText{5, 241, "VERTSPD 295"},
                            HudText{52, 190, "          "}));
    EXPECT_EQ(ops.back().kind, sim::DrawOp::Kind::Ellipse) << "the gear symbol comes last";

    // The height of the point 2.44 m below the centre of mass, in feet:
    // (1000 - 2.44) m x 3.2808399.
    q9.pins.altitude = 1000.0;
    // The exact height is 3272.8 ft, so the expected 3273 also shows that the reading is rounded
    // and not cut off.
    const std::vector<HudText> high = test::textsOf(own(sim::drawHud(q9)));
    ASSERT_GE(high.size(), 2u);
    EXPECT_EQ(high[1], (HudText{194, 128, "FT 3273"}));
}

TEST_P(CockpitTest, HoldAltitudeReplacesTheVerticalSpeed) {
    sim.hudMode = HUD_SURFACE;
    sim.frame();  // the aircraft learns the host's hold-altitude mode number
    ASSERT_TRUE(q9.activateNavmode(NAVMODE_HOLDALT));

    const std::vector<HudText> texts = test::textsOf(own(sim::drawHud(q9)));
    ASSERT_FALSE(texts.empty());
    // HOLDALT stands at (5, 241), the place of the vertical speed, but is drawn before all other
    // texts, whereas the vertical speed comes sixth. The loop below makes sure that the two are
    // not drawn over each other.
    EXPECT_EQ(texts.front(), (HudText{5, 241, "HOLDALT"}));
    for (const HudText& t : texts)
        EXPECT_NE(t.text.rfind("VERTSPD", 0), 0u) << t;
}

TEST_P(CockpitTest, GearSymbolOnlyWhileTheGearIsDownAndLocked) {
    sim.hudMode = HUD_SURFACE;
    q9.pins.contact = false;  // the gear moves only in the air
    q9.pins.altitude = 100.0;
    q9.pins.horizonAirspeed = VECTOR3{0.0, -1.0, 120.0};  // sinking
    // Draws the HUD afresh on each call and returns the number of circles and whether the warning
    // stands at its exact place. Both come from one drawing, so they describe the same moment of
    // the gear's travel.
    const auto symbolAndWarning = [&] {
        const std::vector<sim::DrawOp> ops = own(sim::drawHud(q9));
        bool warning = false;
        for (const HudText& t : test::textsOf(ops))
            warning = warning || (t == HudText{52, 190, "WARNING!! GEAR NOT DOWN"});
        return std::pair{test::ellipsesOf(ops).size(), warning};
    };
    // The aircraft is already low and sinking here, yet there is no warning with the gear down.
    // The warnings that follow are therefore due to the gear alone.
    EXPECT_EQ(symbolAndWarning(), std::pair(std::size_t{3}, false)) << "down and locked";

    // A full travel takes 81 steps.
    sim.keyEvent(OAPI_KEY_G, true);
    // Five steps of the 81 leave the gear in mid-travel; the hundred after them carry it past the
    // end, so the next check sees it at rest.
    sim.run(5);
    EXPECT_EQ(symbolAndWarning(), std::pair(std::size_t{0}, true)) << "retracting";
    sim.run(100);
    EXPECT_EQ(symbolAndWarning(), std::pair(std::size_t{0}, true)) << "up";

    sim.keyEvent(OAPI_KEY_G, true);
    sim.run(5);
    EXPECT_EQ(symbolAndWarning(), std::pair(std::size_t{0}, true)) << "extending";
    sim.run(100);
    EXPECT_EQ(symbolAndWarning(), std::pair(std::size_t{3}, false)) << "down again";
}

TEST_P(CockpitTest, GearSymbolIsSizedByTheMarkerSize) {
    struct Case {
        int markerSize;
        std::vector<Box> ellipses;  // nose, left main, right main
    };
    // With d half the marker size and e half of d, both in whole pixels, the nose circle spans e
    // to either side of the centre and 4d to 5d above it. The main circles lie 2d to 3d to the
    // sides and d to 2d above. For size 9 the nose runs from 128 - 20 = 108 to 112 down and the
    // left main from 128 - 12 = 116 to 120 across.
    const Case cases[] = {
        // d = 4, e = 2.
        {9, {{126, 108, 130, 112}, {116, 120, 120, 124}, {136, 120, 140, 124}}},
        // d = 7, e = 3: odd, halved to whole pixels.
        {14, {{125, 93, 131, 100}, {107, 114, 114, 121}, {142, 114, 149, 121}}},
        // d = 0: three circles of no size at the centre.
        {1, {{128, 128, 128, 128}, {128, 128, 128, 128}, {128, 128, 128, 128}}},
    };
    // The orbit HUD has no text, which leaves the gear symbol as all that the aircraft draws.
    sim.hudMode = HUD_ORBIT;
    for (const Case& c : cases) {
        HUDPAINTSPEC paint = sim::hudPaint(256, 256);
        paint.Markersize = c.markerSize;
        EXPECT_EQ(test::ellipsesOf(own(sim::drawHud(q9, paint))), c.ellipses)
            << "marker size " << c.markerSize;
    }
}

TEST_P(CockpitTest, GearSymbolIsDrawnOnlyWithTheCentreNearTheSurface) {
    // The limits follow from the symbol's reach. At cx = -12 the right circle spans -4 to 0 and
    // still touches the left edge; at -13 it ends at -1. At cy = 275 the nose circle begins at 275
    // - 20 = 255, the last row, and at 276 it begins below the surface.
    struct Case {
        int cx, cy;
        bool drawn;
    };
    // Marker size 9 on 256 x 256: d = 4; the centre may lie from -3d to below
    // W + 3d across and from d to below H + 5d down.
    const Case cases[] = {
        {-12, 128, true}, {-13, 128, false}, {267, 128, true}, {268, 128, false},
        {128, 4, true},   {128, 3, false},   {128, 275, true}, {128, 276, false},
    };
    sim.hudMode = HUD_ORBIT;
    for (const Case& c : cases) {
        HUDPAINTSPEC paint = sim::hudPaint(256, 256);
        paint.Markersize = 9;
        paint.CX = c.cx;
        paint.CY = c.cy;
        EXPECT_EQ(test::ellipsesOf(own(sim::drawHud(q9, paint))).size(), c.drawn ? 3u : 0u)
            << "centre (" << c.cx << ", " << c.cy << ")";
    }
}

TEST_P(CockpitTest, TextStaysWithinItsBufferWhateverTheValues) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* speedText;  // empty: only the start is known
    };
    // 1e300 m/s comes to about 1.94e300 knots, which has 301 digits before the point. With "KTS "
    // that makes 305 characters, more than the 255 that a text may have. The values that are not
    // finite give short texts, which can be compared whole.
    const Case cases[] = {{1e300, ""}, {nan, "KTS nan"}, {inf, "KTS inf"}, {-inf, "KTS -inf"}};
    sim.hudMode = HUD_SURFACE;
    for (const Case& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.value));
        q9.pins.airspeed = c.value;
        q9.pins.altitude = c.value;
        // The same value goes into all three pins, so that speed, height and vertical speed are
        // each formatted from it in one drawing.
        q9.pins.horizonAirspeed = VECTOR3{0.0, c.value, c.value};
        const std::vector<HudText> texts = test::textsOf(own(sim::drawHud(q9)));
        ASSERT_GE(texts.size(), 2u);
        for (const HudText& t : texts)
            EXPECT_LE(t.text.size(), 255u) << t;
        EXPECT_EQ(texts[0].text.rfind("KTS ", 0), 0u) << texts[0];
        if (*c.speedText) {
            EXPECT_EQ(texts[0].text, c.speedText);
        } else {
            // Exactly 255 and not just at most: the text is cut where the room ends and is not
            // dropped or shortened further.
            EXPECT_EQ(texts[0].text.size(), 255u) << "cut at the buffer's end";
        }
    }
}

// The reference picture was rendered by this host and looked at: green HUD
// text, frame, horizon and gear symbol on the dark glass. Font rasterisation
// may shade edges slightly differently between library versions, hence the
// tolerance.
TEST_P(CockpitTest, RenderedSurfaceHudMatchesTheReferencePicture) {
    // Skipped and not failed, since without a renderer there is no picture to compare.
    if (!sim::hudRenderingAvailable())
        GTEST_SKIP() << "this build has no PNG renderer (no cairo in the Windows build)";
    sim.hudMode = HUD_SURFACE;
    // The reference picture shows exactly this state. A change to any value set here calls for a
    // new picture.
    q9.pins.airspeed = 100.0;
    q9.pins.altitude = 2.44;
    q9.pins.horizonAirspeed = VECTOR3{0.0, 1.5, 100.0};
    q9.pins.pitch = 5.0 * degToRad;
    q9.pins.bank = 10.0 * degToRad;
    q9.pins.heading = 330.0 * degToRad;
    q9.group(THGROUP_MAIN)->thrusters.at(0)->level = 0.8;
    q9.controlLevels[AIRCTRL_ELEVATORTRIM] = {-0.1, -0.1};

    sim::Result<sim::Image> actual = sim::renderHud(sim::drawHud(q9));
    ASSERT_TRUE(actual) << actual.error().text();
    const std::filesystem::path referenceFile =
        std::filesystem::path(ORBHOST_TEST_DATA) / "hud_surface.png";
    // The name is fixed, so each build's failing run writes to the same file and the last one
    // written is what remains.
    const std::filesystem::path actualFile =
        std::filesystem::temp_directory_path() / "orbhost-hud_surface-actual.png";
    // Called only within failure messages, whose operands GoogleTest evaluates when the check
    // fails, so a passing run writes no file. If the picture can't be written, the message carries
    // that error instead of the path.
    const auto keepActual = [&] {
        sim::Status s = sim::writePng(*actual, actualFile);
        return s ? "; this rendering is in " + actualFile.string() : s.error().text();
    };
    sim::Result<sim::Image> reference = sim::readPng(referenceFile);
    ASSERT_TRUE(reference) << reference.error().text() << keepActual();
    // The loop below uses one index for both pictures, so their sizes have to agree before it
    // starts.
    ASSERT_EQ(actual->width, reference->width);
    ASSERT_EQ(actual->height, reference->height);

    long differing = 0;
    for (std::size_t i = 0; i < actual->pixels.size(); ++i) {
        const std::uint32_t a = actual->pixels[i], b = reference->pixels[i];
        int largest = 0;
        // Compares the three low bytes of a pixel and leaves out the top one. The casts to int
        // come before the subtraction, because 10 - 20 in unsigned arithmetic would wrap to a huge
        // number.
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                 static_cast<int>((b >> shift) & 0xFF)));
        // The largest difference of a single channel decides, not the sum: 200 against 140 passes,
        // 200 against 130 counts as differing.
        if (largest > 64) ++differing;
    }
    // Edges may shade differently; one wrong digit changes some twenty pixels.
    const long allowed = 8;
    EXPECT_LE(differing, allowed) << differing << " pixels differ from " << referenceFile.string()
                                  << keepActual();
}

}  // namespace
