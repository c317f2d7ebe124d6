// The host library on its own: class configs, plain vessels, pins, the call
// log, the misuse checks, nav modes and the library glue's date reading.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "frames.h"
#include "host_fixture.h"
#include "interface_values.h"

namespace {

using test::ScratchDir;

/// A host folder of its own, for configs and files made up by the test.
class ScratchHostTest : public ::testing::Test {
protected:
    // By the time this body runs, dir and sim are both constructed, so each config below lands on
    // disk after the host has started. The tests therefore depend on the host reading a class
    // config when a vessel is created, not in its constructor.
    ScratchHostTest() {
        test::addPlanet(dir.path());
        dir.write("Config/Box.cfg", "; a plain vessel\nClassName = Box\nSize = 2.5\nMass = 750\n");
        // The two Deep configs differ only in size, so the size a vessel ends up with tells which
        // of them was read.
        dir.write("Config/Vessels/Deep.cfg", "Size = 4\n");
        dir.write("Config/Deep.cfg", "Size = 9\n");
        // Ghost names a module that has no file at all, while Junk below names one whose file
        // exists but holds plain text. The first fails when the module is looked up, the second
        // when it is loaded.
        dir.write("Config/Ghost.cfg", "Module = NoSuchModule\n");
        dir.write("Config/Junk.cfg", "Size = 1\nModule = Junk\n");
        // The extension has to match the platform's own, or the file would not be found and Junk
        // would fail in the same way as Ghost. WIN32_BUILD may be declared further down, because
        // member function bodies are compiled with the whole class in view.
        dir.write(std::string("Modules/Junk") + (WIN32_BUILD ? ".dll" : ".so"), "not a library");
    }

#if defined(_WIN32)
    static constexpr bool WIN32_BUILD = true;
#else
    static constexpr bool WIN32_BUILD = false;
#endif

    // Must stay declared before sim: members are constructed in this order and sim's initializer
    // calls dir.path(). Destruction runs the other way round, so the folder object outlives the
    // host that uses it.
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
};

TEST_F(ScratchHostTest, PlainVesselTakesItsDefinitionFromTheClassConfig) {
    sim::Result<sim::Vessel*> v = sim.createVessel("B1", "Box");
    ASSERT_TRUE(v) << v.error().text();
    // Box.cfg has no Module line, so there is no module to attach. The definition comes from the
    // config's figures alone, and iface is still there to be called.
    EXPECT_EQ((*v)->module, nullptr);
    EXPECT_DOUBLE_EQ((*v)->definition().size, 2.5);
    EXPECT_DOUBLE_EQ((*v)->definition().emptyMass, 750.0);
    EXPECT_EQ((*v)->iface->Version(), 1) << "a plain vessel still answers the callbacks";
    EXPECT_EQ(sim.focus(), *v) << "the first vessel gets the focus";
}

TEST_F(ScratchHostTest, ConfigUnderVesselsFolderWinsOverTheTopLevelOne) {
    sim::Result<sim::Vessel*> v = sim.createVessel("D1", "Deep");
    ASSERT_TRUE(v) << v.error().text();
    EXPECT_DOUBLE_EQ((*v)->definition().size, 4.0);
}

// A failed creation has two visible effects: the error text carries the class name that was asked
// for, and no vessel is left registered under the requested name.
TEST_F(ScratchHostTest, MissingConfigIsAnErrorThatNamesWhereItLooked) {
    sim::Result<sim::Vessel*> v = sim.createVessel("N1", "Nothing");
    ASSERT_FALSE(v);
    EXPECT_THAT(v.error().text(), ::testing::HasSubstr("Nothing"));
    EXPECT_EQ(sim.find("N1"), nullptr);
}

TEST_F(ScratchHostTest, ModuleThatCannotBeLoadedLeavesAPlainVesselAndAProblem) {
    struct Case {
        const char* className;
        const char* expected;
    };
    // Both cases run in the same host, so problems pile up over the loop. That is why the newest
    // entry is taken below and its file name is compared with the class of this pass.
    for (const Case& c : {Case{"Ghost", "not found"}, Case{"Junk", "could not be loaded"}}) {
        sim::Result<sim::Vessel*> v = sim.createVessel(std::string("V") + c.className, c.className);
        ASSERT_TRUE(v) << c.className << ": " << v.error().text();
        EXPECT_EQ((*v)->module, nullptr) << c.className;
        // An assertion rather than an expectation, because back() on an empty list is undefined.
        // In the second pass the list already holds Ghost's problem, so it is the file check that
        // proves Junk added its own.
        ASSERT_FALSE(sim.problems().empty()) << c.className;
        const sim::Error& e = sim.problems().back();
        EXPECT_THAT(e.file, ::testing::HasSubstr(std::string(c.className) + ".cfg")) << c.className;
        // Ghost's Module entry is the first line of its file, so line numbers have to count from 1
        // for this to hold.
        EXPECT_GT(e.line, 0) << "the Module line is named: " << e.text();
        EXPECT_THAT(e.message, ::testing::HasSubstr(c.expected));
    }
}

TEST_F(ScratchHostTest, PinsOverrideWhatTheStateAnswers) {
    sim::Vessel& v = *sim.createVessel("B1", "Box").value();
    // The velocity is a 3-4-5 triangle, so the airspeed expected below is sqrt(30² + 40²) = 50.
    v.placeInFlight(0.0, 0.0, 1200.0, 0.0, {0.0, 30.0, 40.0});
    EXPECT_NEAR(v.iface->GetAltitude(), 1200.0, 1e-6);
    EXPECT_NEAR(v.iface->GetAirspeed(), 50.0, 1e-9);
    EXPECT_FALSE(v.iface->GroundContact());

    v.pins.altitude = 3.5;
    // Since NaN is a legal pinned value, it cannot double as the mark for "not pinned"; whether a
    // pin is set has to be kept apart from what it holds.
    v.pins.airspeed = std::nan("");
    v.pins.contact = true;
    v.pins.horizonAirspeed = VECTOR3{1, -2, 3};
    EXPECT_DOUBLE_EQ(v.iface->GetAltitude(), 3.5);
    EXPECT_TRUE(std::isnan(v.iface->GetAirspeed())) << "a pin may hold any value, NaN included";
    EXPECT_TRUE(v.iface->GroundContact());
    VECTOR3 hv{};
    EXPECT_TRUE(v.iface->GetHorizonAirspeedVector(hv));
    EXPECT_EQ(hv.y, -2.0);

    // Assigning an empty set of pins clears them all at once. The altitude goes back to 1200
    // because pins only cover the answers and leave the vessel's state as it was.
    v.pins = {};
    EXPECT_NEAR(v.iface->GetAltitude(), 1200.0, 1e-6);
}

TEST_F(ScratchHostTest, AttitudeQueriesFollowTheState) {
    sim::Vessel& v = *sim.createVessel("B1", "Box").value();
    // Level, nose north, then moving through the air north and up.
    v.placeInFlight(0.2, 0.4, 500.0, 0.0);
    EXPECT_NEAR(v.iface->GetPitch(), 0.0, 1e-9);
    EXPECT_NEAR(v.iface->GetBank(), 0.0, 1e-9);
    EXPECT_NEAR(v.iface->GetYaw(), 0.0, 1e-9);

    // The local north and up directions depend on where the vessel is and on the planet's axis, so
    // they are taken after the vessel has been placed.
    const sim::Horizon h = sim::horizonAt(v.state.rpos, sim.planetFrame().axis);
    // The velocity is added to, not replaced. What placement gave the vessel counts as no
    // airspeed, so the readings below show just the 100 north and 10 up added here; overwriting
    // rvel would lose that base.
    v.state.rvel = v.state.rvel + h.north * 100.0 + h.up * 10.0;  // climbing along the nose
    VECTOR3 ship{};
    v.iface->GetShipAirspeedVector(ship);
    EXPECT_NEAR(ship.z, 100.0, 1e-6);
    EXPECT_NEAR(ship.y, 10.0, 1e-6);
    // The nose is level while the vessel climbs, so the air meets it from above and the angle is
    // negative: -atan2(10, 100) is about -0.0997 rad.
    EXPECT_NEAR(v.iface->GetAOA(), -std::atan2(10.0, 100.0), 1e-9);
    VECTOR3 hv{};
    v.iface->GetHorizonAirspeedVector(hv);
    // With the vessel level and its nose north, the ship and horizon axes line up: z is forward
    // and north, y is up in both. The same 10 and 100 must therefore come back from either query.
    EXPECT_NEAR(hv.x, 0.0, 1e-6);
    EXPECT_NEAR(hv.y, 10.0, 1e-6);
    EXPECT_NEAR(hv.z, 100.0, 1e-6);
}

TEST_F(ScratchHostTest, CallLogRecordsCallsInOrderWithArgumentsAndResults) {
    sim::Vessel& v = *sim.createVessel("B1", "Box").value();
    // Switched on only after the vessel exists, so that the log starts with the first call made
    // below and the indices 0 to 2 match the three calls.
    sim.calls.enabled = true;
    const PROPELLANT_HANDLE tank = v.iface->CreatePropellantResource(100.0);
    v.iface->SetCW(0.3, 0.3, 0.6, 0.9);
    v.iface->GetFuelMass();

    const auto& r = sim.calls.records();
    ASSERT_EQ(r.size(), 3u);
    // Comparing the whole line pins down the written format. Only 100.0 was passed, yet the log
    // shows -1.0 and 1.0 too: defaulted arguments are recorded as well. The handle is written as a
    // kind and index, since a pointer value would differ from run to run.
    EXPECT_EQ(sim::jsonLine(r[0]),
              R"({"frame":0,"vessel":"B1","kind":"call","call":"CreatePropellantResource",)"
              R"("args":[100.0,-1.0,1.0],"result":"propellant 0"})");
    EXPECT_EQ(r[1].call, "SetCW");
    EXPECT_THAT(r[1].args, ::testing::ElementsAre(0.3, 0.3, 0.6, 0.9));
    // The tank was created without a starting mass, which leaves it full, so the fuel mass equals
    // its capacity of 100.
    EXPECT_EQ(r[2].result.real(), 100.0);
    EXPECT_NE(tank, nullptr);

    sim.calls.enabled = false;
    v.iface->GetFuelMass();
    EXPECT_EQ(sim.calls.records().size(), 3u) << "nothing is recorded while the log is off";
}

// Every query a module can make goes into the log with the answer it was
// given: what a second host replays.
TEST_F(ScratchHostTest, EveryQueryIsRecordedWithTheAnswerItGave) {
    sim::Vessel& v = *sim.createVessel("B1", "Box").value();
    VESSEL& iface = *v.iface;
    // The state is set up with uneven values, such as a tank holding 40 of 100, a thruster at 0.25
    // and a flap at -0.5, so that a query logging a default or its neighbour's answer does not
    // match by chance. The log stays off until this is done.
    v.placeInFlight(0.3, 0.5, 1200.0, 0.7, {3.0, -4.0, 150.0});
    const PROPELLANT_HANDLE tank = iface.CreatePropellantResource(100.0, 40.0);
    const THRUSTER_HANDLE th = iface.CreateThruster({0, 0, 0}, {0, 0, 1}, 500.0, tank);
    iface.SetThrusterLevel(th, 0.25);
    iface.CreateControlSurface(AIRCTRL_FLAP, 1.0, 1.0, {0, 0, 0});
    iface.SetControlSurfaceLevel(AIRCTRL_FLAP, -0.5);
    iface.ActivateNavmode(NAVMODE_KILLROT);
    sim.setTimeAcceleration(4.0);
    sim.run(3);
    sim.calls.enabled = true;

    // Adapts the queries that answer through an out parameter to the form of the table below,
    // where each entry returns a Value. The bool they return is ignored, as the vector is what the
    // log has to hold.
    const auto vector = [](bool (VESSEL::*query)(VECTOR3&) const, const VESSEL& on) {
        VECTOR3 out{};
        (on.*query)(out);
        return sim::Value(out);
    };
    struct Case {
        const char* call;
        std::function<sim::Value()> ask;
    };
    // Each row pairs the name expected in the log with a call that makes the query and returns its
    // answer in the form the log uses. A handle is logged by vessel name, so the focus row turns a
    // match into "B1" and a mismatch into a text that cannot equal the record. A new query is
    // covered only once it has a row here.
    const Case cases[] = {
        {"GetAirspeed", [&] { return sim::Value(iface.GetAirspeed()); }},
        {"GetAltitude", [&] { return sim::Value(iface.GetAltitude()); }},
        {"GetAOA", [&] { return sim::Value(iface.GetAOA()); }},
        {"GetBank", [&] { return sim::Value(iface.GetBank()); }},
        {"GetPitch", [&] { return sim::Value(iface.GetPitch()); }},
        {"GetYaw", [&] { return sim::Value(iface.GetYaw()); }},
        {"GetMass", [&] { return sim::Value(iface.GetMass()); }},
        {"GetMachNumber", [&] { return sim::Value(iface.GetMachNumber()); }},
        {"GroundContact", [&] { return sim::Value(iface.GroundContact()); }},
        {"GetForceVector", [&] { return vector(&VESSEL::GetForceVector, iface); }},
        {"GetShipAirspeedVector", [&] { return vector(&VESSEL::GetShipAirspeedVector, iface); }},
        {"GetHorizonAirspeedVector",
         [&] { return vector(&VESSEL::GetHorizonAirspeedVector, iface); }},
        {"GetThrusterLevel", [&] { return sim::Value(iface.GetThrusterLevel(th)); }},
        {"GetThrusterMax0", [&] { return sim::Value(iface.GetThrusterMax0(th)); }},
        {"GetFuelMass", [&] { return sim::Value(iface.GetFuelMass()); }},
        {"GetPropellantMass", [&] { return sim::Value(iface.GetPropellantMass(tank)); }},
        {"GetPropellantMaxMass", [&] { return sim::Value(iface.GetPropellantMaxMass(tank)); }},
        {"GetPropellantCount", [&] { return sim::Value(iface.GetPropellantCount()); }},
        {"GetControlSurfaceLevel",
         [&] { return sim::Value(iface.GetControlSurfaceLevel(AIRCTRL_FLAP)); }},
        {"GetNavmodeState", [&] { return sim::Value(iface.GetNavmodeState(NAVMODE_KILLROT)); }},
        {"GetFlightModel", [&] { return sim::Value(iface.GetFlightModel()); }},
        {"GetName", [&] { return sim::Value(iface.GetName()); }},
        {"GetClassName", [&] { return sim::Value(iface.GetClassName()); }},
        {"oapiGetTimeAcceleration", [] { return sim::Value(oapiGetTimeAcceleration()); }},
        {"oapiGetSimTime", [] { return sim::Value(oapiGetSimTime()); }},
        {"oapiGetSysTime", [] { return sim::Value(oapiGetSysTime()); }},
        {"oapiCameraInternal", [] { return sim::Value(oapiCameraInternal()); }},
        {"oapiCockpitMode", [] { return sim::Value(oapiCockpitMode()); }},
        {"oapiGetHUDMode", [] { return sim::Value(oapiGetHUDMode()); }},
        {"oapiGetFocusObject",
         [&] { return sim::Value(oapiGetFocusObject() == iface.GetHandle() ? "B1" : "another"); }},
        {"oapiGetFocusHeading",
         [] {
             double heading = 0.0;
             // A refused query becomes a null Value, which the null check in the loop below then
             // reports as no answer.
             return oapiGetFocusHeading(&heading) ? sim::Value(heading) : sim::Value();
         }},
        {"Local2Rel",
         [&] {
             VECTOR3 rel{};
             iface.Local2Rel({1.0, 2.0, 3.0}, rel);
             return sim::Value(rel);
         }},
        {"GlobalRot",
         [&] {
             VECTOR3 glob{};
             iface.GlobalRot({1.0, 2.0, 3.0}, glob);
             return sim::Value(glob);
         }},
        {"GetStatusEx",
         [&] {
             VESSELSTATUS2 status{};
             // The structure is versioned: the caller states which layout it passes before the
             // call, so this must come before GetStatusEx.
             status.version = 2;
             iface.GetStatusEx(&status);
             return sim::statusValue(sim, status);
         }},
    };
    for (const Case& c : cases) {
        // Clearing before each case is what makes the count of one meaningful. It also means a
        // query must not be built on another logged query, since that would leave two records for
        // a single call.
        sim.calls.clear();
        const sim::Value answer = c.ask();
        const auto& r = sim.calls.records();
        ASSERT_EQ(r.size(), 1u) << c.call;
        EXPECT_EQ(r[0].call, c.call);
        EXPECT_EQ(r[0].result, answer) << c.call;
        // Without this, a query that gave nothing and logged nothing would pass the comparison
        // above, null being equal to null.
        EXPECT_FALSE(answer.isNull()) << c.call << " answered nothing";
    }
}

TEST_F(ScratchHostTest, MisuseIsReportedForForeignHandlesUnknownAnimationsAndNaN) {
    sim::Vessel& a = *sim.createVessel("A", "Box").value();
    sim::Vessel& b = *sim.createVessel("B", "Box").value();
    // The thruster belongs to A; B uses the handle below, which is valid in itself but not B's to
    // use.
    const THRUSTER_HANDLE th = a.iface->CreateThruster({0, 0, 0}, {0, 0, 1}, 10.0);

    b.iface->SetThrusterLevel(th, 1.0);
    b.iface->SetAnimation(3, 0.5);
    a.iface->SetSize(std::nan(""));
    PROPELLANT_HANDLE tank = a.iface->CreatePropellantResource(10.0);
    // Deleting clears only the variable that is passed in, so a second copy is needed to call the
    // host with a handle that has gone stale.
    PROPELLANT_HANDLE copy = tank;
    a.iface->DelPropellantResource(tank);
    EXPECT_EQ(tank, nullptr) << "deleting a resource clears the caller's handle";
    a.iface->GetPropellantMass(copy);

    EXPECT_EQ(a.thrusters[0]->level, 0.0) << "another vessel's call must not reach the thruster";
    // Asserted before indexing, because the checks below read entries 0 to 3. Reports keep the
    // order of the calls, so each index belongs to one of the misuses made above.
    ASSERT_EQ(sim.misuses().size(), 4u) << test::joined(sim.misuses());
    const std::vector<sim::Misuse>& m = sim.misuses();
    EXPECT_EQ(m[0].vessel, "B");
    EXPECT_EQ(m[0].kind, sim::MisuseKind::ForeignHandle);
    EXPECT_EQ(m[0].details["handle"].text(), "thruster");
    // The report tells a null handle apart from one that points to something the vessel does not
    // own.
    EXPECT_FALSE(m[0].details["null"].boolean());
    EXPECT_EQ(m[1].call, "SetAnimation");
    EXPECT_EQ(m[1].kind, sim::MisuseKind::NoSuchAnimation);
    EXPECT_EQ(m[1].details["animation"].integer(), 3);
    EXPECT_EQ(m[2].vessel, "A");
    EXPECT_EQ(m[2].call, "SetSize");
    EXPECT_EQ(m[2].kind, sim::MisuseKind::NaN);
    EXPECT_EQ(m[3].kind, sim::MisuseKind::ForeignHandle);
    EXPECT_EQ(m[3].details["handle"].text(), "propellant");

    // The log tells a reader each report in words.
    const std::vector<std::string> lines = {
        "misuse: vessel B: a thruster handle that is not one of this vessel's",
        "misuse: vessel B: SetAnimation for animation 3, which does not exist",
        "misuse: vessel A: SetSize was passed a NaN",
        "misuse: vessel A: a propellant handle that is not one of this vessel's (deleted, or "
        "another vessel's)"};
    std::vector<std::string> logged;
    // The host logs other lines too, so only those with the misuse prefix are kept. The comparison
    // then covers wording, number and order together.
    for (const std::string& l : sim.logLines())
        if (l.starts_with("misuse: ")) logged.push_back(l);
    EXPECT_EQ(logged, lines);
    sim.clearMisuses();
}

TEST_F(ScratchHostTest, NavModesFollowTheSimulatorsRules) {
    sim::Vessel& v = *sim.createVessel("B1", "Box").value();
    VESSEL& iface = *v.iface;
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_PROGRADE));
    EXPECT_FALSE(iface.ActivateNavmode(NAVMODE_PROGRADE)) << "already active";
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_RETROGRADE));
    EXPECT_FALSE(iface.GetNavmodeState(NAVMODE_PROGRADE)) << "exclusive modes end each other";
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_KILLROT));
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_HLEVEL));
    EXPECT_TRUE(iface.GetNavmodeState(NAVMODE_KILLROT)) << "kill rotation runs with horizon level";

    // Pinning the altitude changes what the host reads without having to move the vessel.
    v.pins.altitude = 800.0;
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_HOLDALT));
    v.pins.altitude = 900.0;
    // Unlike prograde above, asking again for a mode that is already active succeeds here, and it
    // moves the held altitude from 800 to 900.
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_HOLDALT)) << "hold altitude is always accepted";
    EXPECT_DOUBLE_EQ(v.holdAltitudeM, 900.0) << "and holds the altitude of that moment";
    v.pins.altitude = std::nan("");
    // The request is still accepted, but the target keeps its last usable value, so a NaN never
    // gets into holdAltitudeM.
    EXPECT_TRUE(iface.ActivateNavmode(NAVMODE_HOLDALT));
    EXPECT_DOUBLE_EQ(v.holdAltitudeM, 900.0) << "an altitude that is not a number is not held";
    EXPECT_TRUE(iface.DeactivateNavmode(NAVMODE_HOLDALT));
    // The return value says whether anything changed: the mode is already off after the line
    // above, so a second request answers false.
    EXPECT_FALSE(iface.DeactivateNavmode(NAVMODE_HOLDALT));
    EXPECT_FALSE(iface.GetNavmodeState(NAVMODE_HOLDALT));
}

TEST_F(ScratchHostTest, TimeAccelerationStaysWithinTheSimulatorsRange) {
    struct Case {
        double set, expected;
    };
    // One case below the range, one inside it and one above: 0.01 is raised to 0.1, 10 is kept and
    // 1e9 is cut to 100000. Values out of range are clamped, not refused.
    for (const Case& c : {Case{0.01, 0.1}, Case{10.0, 10.0}, Case{1e9, 100000.0}}) {
        // The free functions are not handed a host; they act on the Sim that is alive at the time,
        // here the fixture's.
        oapiSetTimeAcceleration(c.set);
        EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), c.expected) << "set " << c.set;
    }
}

TEST(Date2Int, ReadsTheMonthDayAndYearOfABuildDate) {
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
    struct Case {
        const char* text;
        int expected;
    };
    // The result is (year % 100) * 10000 + month * 100 + day, so "Aug 30 2010" gives 100000 + 800
    // + 30 = 100830. Years before 2010 lose the leading zero, as in 60425. The double space in
    // "Dec  1 2026" is how __DATE__ pads a single-digit day and must be accepted. An unknown
    // month, a missing year or a day that is not a number gives 0.
    for (const Case& c :
         {Case{"Aug 30 2010", 100830}, Case{"Apr 25 2006", 60425}, Case{"Dec  1 2026", 261201},
          Case{"Foo 12 2010", 0}, Case{"Aug 3", 0}, Case{"Aug xx 2010", 0}}) {
        EXPECT_EQ(Date2Int(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(Date2Int(nullptr), 0);
}

TEST(InducedDrag, IsLiftSquaredOverPiAspectAndEfficiency) {
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
    // For a lift coefficient of 0.5 this is 0.25 / 4.271, about 0.0585. The formula is repeated
    // here rather than a rounded figure, so that the strict double comparison can hold.
    EXPECT_DOUBLE_EQ(oapiGetInducedDrag(0.5, 2.266, 0.6), 0.25 / (std::numbers::pi * 2.266 * 0.6));
    EXPECT_DOUBLE_EQ(oapiGetInducedDrag(0.0, 1.5, 0.6), 0.0);
}

}  // namespace

namespace {

// Callbacks can only be seen at work with a vessel that has a module, which the made-up Box class
// lacks, so this suite builds on the shared host fixture instead.
class KeyCallLogTest : public test::HostTest {};

TEST_F(KeyCallLogTest, BufferedKeyIsRecordedWithItsCodeAndStateAndWhatTheModuleReturned) {
    create("Q9", test::droptankerClass);
    sim.calls.enabled = true;
    sim.keyEvent(OAPI_KEY_E, true);  // engine start: the module calls the host while taking it
    sim.frame();
    const auto& r = sim.calls.records();
    // A frame logs more than the key, so the callback is searched for by name instead of being
    // expected at a fixed index.
    const auto first = std::find_if(r.begin(), r.end(), [](const sim::CallRecord& c) {
        return c.call == "clbkConsumeBufferedKey";
    });
    ASSERT_NE(first, r.end());
    EXPECT_EQ(first->kind, sim::CallKind::Callback);
    EXPECT_THAT(first->args, ::testing::ElementsAre(OAPI_KEY_E, true));
    // The calls the module made while taking the key, then what it returned.
    const auto ret = std::find_if(first, r.end(), [](const sim::CallRecord& c) {
        return c.kind == sim::CallKind::Return && c.call == "clbkConsumeBufferedKey";
    });
    ASSERT_NE(ret, r.end());
    EXPECT_EQ(ret->result, sim::Value(1));
    // Whatever lies between entry and return was called by the module while it handled the key.
    // Finding SetThrusterLevel in that span shows that nested calls are logged in their true
    // place, not before or after the callback.
    EXPECT_TRUE(std::any_of(first, ret, [](const sim::CallRecord& c) {
        return c.call == "SetThrusterLevel" && c.vessel == "Q9";
    })) << "the engine start sets the main level while the key is taken";
}

}  // namespace
