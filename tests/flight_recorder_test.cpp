// What orbhost's flight recorder makes of a flight: events from ground
// contact, releases and the class config's TraceEvents, and the trace's
// numbers. The vessels are plain boxes whose queries the tests pin.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "flight_recorder.h"
#include "host_fixture.h"
#include "orbhost_app.h"

namespace {

using test::ScratchDir;
using ::testing::HasSubstr;

// Pins what a vessel's queries answer, flies frames of a sixtieth of a second and compares what
// the recorder makes of them with exact text or counts. Each test makes its boxes, starts a
// recorder, changes pins or vessels between frames, and then reads the event list, the kept
// samples or the CSV trace. The simulation runs on when a recorder is replaced, so times are those
// of the simulation, not of the recorder.
constexpr double radPerDeg = 3.14159265358979323846 / 180.0;

// The body of the constructor runs after sim is built, so the planet and the class configs are
// written only then and have to be read later, when vessels are made.
class RecorderTest : public ::testing::Test {
protected:
    RecorderTest() {
        test::addPlanet(dir.path());
        // One strict and one inclusive comparison, so that a test can stand exactly on the limit
        // of the second: an airspeed of 10 is slow.
        dir.write("Config/Box.cfg",
                  "Size = 2\nTraceEvents = low: altitude < 500, slow: airspeed <= 10\n");
        std::filesystem::create_directories(dir.path() / "out");
    }

    sim::Vessel& box(const std::string& name, const VESSELSTATUS2* status = nullptr) {
        return *sim.createVessel(name, "Box", nullptr, status).value();
    }
    // A second call destroys the recorder before it and starts afresh. Vessels made before the
    // call are there from its start; those made after it are noted as events.
    sim::FlightRecorder& record(double rateHz = 10.0) {
        recorder.emplace(sim, dir.path() / "out", rateHz);
        return *recorder;
    }
    /// Frames as orbhost flies them: the recorder after each.
    void fly(int frames) {
        // Needs record() first, as the optional is dereferenced unchecked. Pins changed between
        // calls are first seen by the recorder after the next frame.
        for (int i = 0; i < frames; ++i) {
            sim.frame();
            recorder->afterFrame();
        }
    }
    // One line for each event in the recorder's order, with times to two decimals: the third
    // frame, at 3/60 s, reads 0.05 and the fourth 0.07.
    std::string events() const {
        std::string out;
        for (const sim::FlightEvent& e : recorder->events()) {
            char time[16];
            std::snprintf(time, sizeof time, "%.2f", e.timeS);
            out += std::string(time) + " " + e.vessel + ": " + e.what + "\n";
        }
        return out;
    }

    // The order matters: members are destroyed in reverse, so the recorder goes before the
    // simulation it was given, and the directory last.
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
    std::optional<sim::FlightRecorder> recorder;
};

TEST_F(RecorderTest, WatchedConditionsCountOnceTheyHaveHeldForTwoFrames) {
    sim::Vessel& a = box("A");
    a.pins.altitude = 600.0;
    a.pins.airspeed = 5.0;  // slow from the start: no event
    record();
    fly(3);
    a.pins.altitude = 400.0;  // for one frame only, as a key's effect undone by the next step
    fly(1);
    a.pins.altitude = 600.0;
    fly(3);
    EXPECT_EQ(events(), "");

    a.pins.altitude = 400.0;
    fly(1);
    // The event carries the time of the first frame the condition held in, not of the second,
    // which confirms it.
    const double lowS = sim.simTime();
    fly(5);
    a.pins.altitude = 600.0;
    fly(2);
    // Two frames above the limit end the first low, so this is a new one. Its first frame is the
    // eighth after lowS: five, two, then one.
    a.pins.altitude = 400.0;
    fly(2);
    a.pins.airspeed = 20.0;
    fly(2);
    // Fast for two frames, then exactly at the limit. This is the twelfth frame after lowS.
    a.pins.airspeed = 10.0;
    fly(2);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%.2f A: low\n%.2f A: low\n%.2f A: slow\n", lowS,
                  lowS + 8.0 / 60.0, lowS + 12.0 / 60.0);
    EXPECT_EQ(events(), expected);
}

TEST_F(RecorderTest, TakeOffCountsOnceAirborneForHalfASecondAndTouchdownAtOnce) {
    sim::Vessel& a = box("A");
    a.pins.contact = true;
    a.pins.airspeed = 80.0;
    a.pins.horizonAirspeed = VECTOR3{0.0, 0.0, 80.0};
    record();
    fly(2);
    a.pins.contact = false;  // the wheels skip for a fifth of a second
    // 12 frames are 0.2 s, short of the half second, so neither the skip nor the return to the
    // ground counts.
    fly(12);
    a.pins.contact = true;
    fly(2);
    EXPECT_EQ(events(), "") << "no take-off and no touchdown";

    a.pins.contact = false;
    fly(1);
    const double takeOffS = sim.simTime();
    // The speed changes after lift-off, so the expected 80.0 m/s shows that the event keeps the
    // speed of the moment it left the ground.
    a.pins.airspeed = 95.0;
    // With the frame before, 21 frames or 0.35 s in the air.
    fly(20);
    EXPECT_EQ(events(), "") << "not yet half a second in the air";
    fly(60);
    a.pins.contact = true;
    a.pins.airspeed = 70.0;
    // The sinking speed is the vertical part, y, with its sign turned: -3.2 reads as 3.2 m/s.
    a.pins.horizonAirspeed = VECTOR3{0.0, -3.2, 70.0};
    fly(1);
    const double touchdownS = sim.simTime();
    a.pins.contact = false;  // a skip after the touchdown is no take-off
    fly(3);
    a.pins.contact = true;
    fly(3);
    char expected[160];
    std::snprintf(
        expected, sizeof expected,
        "%.2f A: take-off at 80.0 m/s\n%.2f A: touchdown at 70.0 m/s, sinking at 3.2 m/s\n",
        takeOffS, touchdownS);
    EXPECT_EQ(events(), expected);

    // One frame in the air is too short to count by itself; closing the recorder settles the
    // pending take-off.
    a.pins.contact = false;  // the run ends while it climbs away
    fly(1);
    ASSERT_TRUE(recorder->close());
    EXPECT_THAT(events(), HasSubstr("A: take-off at 70.0 m/s\n")) << "noted when the run ends";
}

TEST_F(RecorderTest, AVesselAppearingInsideAnotherIsReleasedByItAndDeletionsAreNoted) {
    box("Carrier");
    record();
    fly(2);
    // Between frames; the recorder sees them after the next one.
    box("Store");  // where the carrier is
    VESSELSTATUS2 distant{};
    distant.version = 2;
    // Kilometres from the carrier, so this box cannot pass for one released by it.
    distant.rpos = {6371010.0, 5000.0, 0.0};
    box("Stranger", &distant);
    fly(1);
    sim.deleteVessel(sim.find("Store"));
    fly(3);
    EXPECT_EQ(events(),
              "0.05 Carrier: released Store\n0.05 Stranger: created\n0.07 Store: deleted\n");
}

TEST_F(RecorderTest, AVesselReplacedByAnotherBetweenFramesEndsItsTraceAndTheOtherStartsOne) {
    box("Carrier");
    box("Old");
    record();
    fly(2);
    // As many vessels as before, one of them new (made while the old one
    // still holds its memory, which the new one would otherwise take).
    VESSELSTATUS2 distant{};
    distant.version = 2;
    distant.rpos = {6371010.0, 5000.0, 0.0};
    box("New", &distant);
    sim.deleteVessel(sim.find("Old"));
    fly(6);
    // Both changes fall between the second and the third frame, so both read 0.05. A recorder
    // comparing only the number of vessels would miss them.
    EXPECT_EQ(events(), "0.05 Old: deleted\n0.05 New: created\n");
    recorder->close();
    std::ifstream oldTrace(dir.path() / "out" / "trace-Old.csv");
    std::ifstream newTrace(dir.path() / "out" / "trace-New.csv");
    std::string line;
    int oldRows = 0, newRows = 0;
    // The loop's first getline takes the header, so only rows are counted.
    for (std::getline(oldTrace, line); std::getline(oldTrace, line);)
        ++oldRows;
    for (std::getline(newTrace, line); std::getline(newTrace, line);)
        ++newRows;
    // At 10 samples a second: the old one at the start, the new one at 0.1 s.
    EXPECT_EQ(oldRows, 1);
    EXPECT_EQ(newRows, 1);
}

TEST_F(RecorderTest, TraceWritesEachColumnToItsPrecisionWithoutSignedZeros) {
    sim::Vessel& a = box("A");
    // Rounds to zero from below at three decimals, which printf alone would write as -0.000; the
    // bank does the same.
    a.pins.altitude = -0.0004;
    a.pins.airspeed = 1234.56789;
    a.pins.horizonAirspeed = VECTOR3{0.0, -2.0006, 0.0};
    // Angles are pinned in radians and written in degrees: 0.5 becomes 28.648.
    a.pins.pitch = 0.5;
    a.pins.bank = -1e-7;
    a.pins.heading = 0.0;
    a.pins.aoa = -0.1;
    a.pins.mass = 12345678.9;
    a.pins.contact = true;
    a.placeInFlight(-80.6825 * radPerDeg, 28.597 * radPerDeg, 1000.0, 0.0);
    // No frame is flown, so the single row is the one taken at the start, at time 0.
    record().close();
    std::ifstream in(dir.path() / "out" / "trace-A.csv");
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_EQ(header,
              "time_s,altitude_m,airspeed_mps,vspeed_mps,pitch_deg,bank_deg,heading_deg,"
              "longitude_deg,latitude_deg,aoa_deg,mass_kg,fuel_kg,main_level,main_max_n,contact");
    EXPECT_EQ(row,
              "0.0000,0.000,1234.568,-2.001,28.648,0.000,0.000,-80.6825000,28.5970000,-5.730,"
              "12345678.900,"
              "0.000,0.0000,0.0,1");
}

TEST_F(RecorderTest, TracedAnimationsFollowTheColumnsEachRowAsItsStateIsThen) {
    dir.write("Config/Arm.cfg", "Size = 2\nTraceAnimations = arm:0 lid:5\n");
    sim::Vessel& v = *sim.createVessel("A", "Arm").value();
    v.createAnimation(0.123456);  // lid names none: it reads 0
    record();
    fly(6);
    // Set after the sixth frame, whose row at 0.1 s still holds the old state; the row at 0.2 s is
    // the first with 1.
    v.setAnimation(0, 1.0);
    fly(6);
    recorder->close();
    std::ifstream in(dir.path() / "out" / "trace-A.csv");
    // Rows at 0, 0.1 and 0.2 s.
    std::string header, rows[3];
    std::getline(in, header);
    for (std::string& row : rows)
        std::getline(in, row);
    EXPECT_THAT(header, ::testing::EndsWith(",contact,arm,lid"));
    EXPECT_THAT(rows[1], ::testing::EndsWith(",0.1235,0.0000"));
    EXPECT_THAT(rows[2], ::testing::EndsWith(",1.0000,0.0000"));
}

TEST_F(RecorderTest, SamplesAtItsRateFromTheStartAtMostOncePerFrame) {
    box("A");
    // 150 frames: 2.5 s.
    const struct {
        double rateHz;
        // Both ends count: 0.5 Hz samples at 0 and 2 s, and 10 Hz at 0 to 2.5 s, which makes 26.
        // 1000 Hz is held to one for each of 150 frames plus the start, and 0 Hz takes none.
        std::size_t samples;
    } cases[] = {{0.5, 2}, {10.0, 26}, {1000.0, 151}, {0.0, 0}};
    for (const auto& c : cases) {
        sim::FlightRecorder& r = record(c.rateHz);
        fly(150);
        EXPECT_EQ(r.samples().front().second.size(), c.samples) << c.rateHz << " Hz";
        recorder.reset();
    }
}

TEST_F(RecorderTest, PlotKeepsABoundedEvenlyThinnedShareOfTheSamples) {
    box("A");
    sim::FlightRecorder& r = record(60.0);
    // 100 s at a sample a frame offers 6001 samples. Keeping every fourth, for example, leaves
    // 1501, within the bounds below.
    fly(6000);
    const std::vector<sim::TraceSample>& kept = r.samples().front().second;
    EXPECT_LE(kept.size(), 2400u);
    EXPECT_GE(kept.size(), 1200u);
    EXPECT_EQ(kept.front().timeS, 0.0);
    EXPECT_GT(kept.back().timeS, 100.0 - 4.0 / 60.0) << "the plot reaches the end of the flight";
    // Each gap is held against the first one, so the spacing may not change anywhere along the
    // flight.
    for (std::size_t i = 2; i < kept.size(); ++i)
        ASSERT_NEAR(kept[i].timeS - kept[i - 1].timeS, kept[1].timeS - kept[0].timeS, 1e-6)
            << "evenly spaced, at sample " << i;
}

TEST_F(RecorderTest, UnreadableTraceEventsNameTheConfigAndStopOrbhost) {
    struct Case {
        const char* items;
        const char* message;
    };
    const Case cases[] = {
        {"oops", "\"oops\": not NAME: QUANTITY OP VALUE"},
        {"low: altitude << 3", "not NAME: QUANTITY OP VALUE"},
        {"low: altitude < 3 m", "not NAME: QUANTITY OP VALUE"},
        {": altitude < 3", "not NAME: QUANTITY OP VALUE"},
        {"low: height < 3", "\"height\" is neither a traced animation nor one of altitude"},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same class file, so the vessel must be made after it and deleted
        // before the next.
        dir.write("Config/Odd.cfg", std::string("TraceEvents = ") + c.items + "\n");
        sim::Vessel& v = *sim.createVessel("Odd", "Odd").value();
        const sim::FlightRecorder r(sim, dir.path() / "out", 10.0);
        ASSERT_FALSE(r.problems().empty()) << c.items;
        EXPECT_THAT(r.problems().front().text(), HasSubstr("Odd.cfg: TraceEvents item"));
        EXPECT_THAT(r.problems().front().text(), HasSubstr(c.message));
        sim.deleteVessel(&v);
    }

    const std::filesystem::path scn =
        dir.write("Odd.scn", "BEGIN_SHIPS\nOdd:Odd\nSTATUS Landed Earth\nEND\nEND_SHIPS\n");
    std::ostringstream out, err;
    // Odd.cfg still holds the last case, the unknown quantity height. The whole program must
    // return 1 and print a single line about it.
    EXPECT_EQ(orbhost::main({"run", scn.string(), "--root", dir.path().string(), "--out",
                             (dir.path() / "run").string()},
                            "orbhost", out, err),
              1);
    const std::string message = err.str();
    EXPECT_THAT(message, HasSubstr("Odd.cfg: TraceEvents item \"low: height < 3\""));
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

}  // namespace
