// The shipped scenarios flown by their scripts through orbhost, as a user
// runs them: the demo repeats to the byte and flies as an aircraft should,
// and each other scenario shows what it is there for.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host_fixture.h"
#include "orbhost_app.h"
#include "orbhost_runner.h"

namespace {

using test::ScratchDir;

// One event line of the run's summary, taken apart by fly: the time in seconds, the vessel's name
// and the text after the colon.
struct Event {
    double timeS;
    std::string vessel, what;
};

/// What a run left: its summary's events and its output folder.
struct Flight {
    // Stays at -1 until the run returns its exit status, so a flight that was never flown can't
    // pass for a successful one.
    int status = -1;
    std::string summary, errors;
    std::vector<Event> events;

    /// The events of one vessel, in order, each its time and text.
    std::vector<Event> of(const std::string& vessel) const {
        // The result is a list of its own, so an index from find is valid for this list and not
        // for events.
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.vessel == vessel) out.push_back(e);
        return out;
    }
};

/// `orbhost run NAME.scn --script NAME.script --out DIR` on the build's host folder.
Flight fly(const std::string& name, const std::filesystem::path& outDir) {
    const std::filesystem::path scenarios = test::hostRoot() / "Scenarios";
    std::ostringstream out, err;
    Flight f;
    // The program's entry point is called within the test process, with string streams for its
    // output and error text, so no process is started and no output file needs parsing.
    f.status = orbhost::main({"run", (scenarios / (name + ".scn")).string(), "--script",
                              (scenarios / (name + ".script")).string(), "--root",
                              test::hostRoot().string(), "--out", outDir.string()},
                             "orbhost", out, err);
    f.summary = out.str();
    f.errors = err.str();
    // Event lines: "   123.45 s  Vessel: what happened".
    std::istringstream lines(f.summary);
    for (std::string line; std::getline(lines, line);) {
        // In "   123.45 s  Vessel: what happened" the unit is found at 9 and the colon at 19. The
        // name thus starts at 9 + 4 = 13 and has 19 - 9 - 4 = 6 characters, and the text starts at
        // 21. The colon is sought only after the unit, and the first one ends the name, so the
        // text may contain others.
        const std::size_t unit = line.find(" s  ");
        const std::size_t colon = line.find(": ", unit);
        if (unit == std::string::npos || colon == std::string::npos) continue;
        char* end = nullptr;
        const double t = std::strtod(line.c_str(), &end);
        // The number has to end exactly where the unit begins. This drops summary lines that
        // happen to contain the same separators but don't start with a time.
        if (end != line.c_str() + unit) continue;
        f.events.push_back({t, line.substr(unit + 4, colon - unit - 4), line.substr(colon + 2)});
    }
    return f;
}

using test::readFile;

/// A trace CSV: its columns by name, its rows as numbers.
class Trace {
public:
    explicit Trace(const std::filesystem::path& file) {
        std::istringstream in(readFile(file));
        std::string line;
        std::getline(in, line);
        std::istringstream header(line);
        // In the assignment the right side is evaluated before the left one inserts the name, a
        // rule since C++17. The first column therefore gets 0, the second 1, and so on, matching
        // the positions in a row.
        for (std::string name; std::getline(header, name, ',');)
            columns_[name] = columns_.size();
        while (std::getline(in, line)) {
            std::vector<double> row;
            std::istringstream cells(line);
            // A cell that is not a number becomes 0, as strtod returns that when it can't convert
            // anything.
            for (std::string cell; std::getline(cells, cell, ',');)
                row.push_back(std::strtod(cell.c_str(), nullptr));
            rows_.push_back(std::move(row));
        }
    }
    std::size_t size() const { return rows_.size(); }
    // All three lookups throw when there is no such row or column, so a misspelt column name ends
    // the test with an error and does not yield a made-up value.
    double at(std::size_t row, const std::string& column) const {
        return rows_.at(row).at(columns_.at(column));
    }

private:
    std::map<std::string, std::size_t> columns_;
    std::vector<std::vector<double>> rows_;
};

/// What a vessel's events say, as text for messages.
std::string told(const std::vector<Event>& events) {
    std::string out;
    for (const Event& e : events)
        out += "\n  " + std::to_string(e.timeS) + " s " + e.what;
    return out;
}

/// The index of the first event at or after `from` whose text starts with `what`.
std::size_t find(const std::vector<Event>& events, const std::string& what, std::size_t from = 0) {
    // Returns the size of the list when nothing matches, so callers compare with size() before
    // they use the index. The event at `from` itself is examined too.
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].what.rfind(what, 0) == 0) return i;
    return events.size();
}

/// The number after `word` in an event's text ("touchdown at 88.6 m/s, sinking at 3.2 m/s").
double numberAfter(const std::string& text, const std::string& word) {
    // Without the word the result is NAN, for which every ordering comparison is false, so a check
    // for less or greater fails and can't pass by accident. The conversion stops at the unit:
    // "sinking at 3.2 m/s" gives 3.2.
    const std::size_t at = text.find(word);
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + word.size(), nullptr);
}

TEST(DemoFlight, TwoRunsWriteByteIdenticalTracesAndFinalScenario) {
    // Each run gets its own folder, so the second can't overwrite what it is to be compared with.
    ScratchDir first, second;
    const Flight a = fly("Demo", first.path());
    const Flight b = fly("Demo", second.path());
    ASSERT_EQ(a.status, 0) << a.errors;
    ASSERT_EQ(b.status, 0) << b.errors;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(first.path()))
        if (entry.path().extension() == ".csv") files.push_back(entry.path().filename().string());
    EXPECT_EQ(files.size(), 4u) << "a trace for the aircraft, both missiles and the tanks";
    // Added by hand because the loop above collects only the CSV files.
    files.push_back("final.scn");
    for (const std::string& file : files) {
        const std::string one = readFile(first.path() / file);
        const std::string two = readFile(second.path() / file);
        EXPECT_FALSE(one.empty()) << file;
        // Compared inside EXPECT_TRUE so that a difference prints the file's name and not the
        // contents of two whole traces.
        EXPECT_TRUE(one == two) << file << " differs between two runs of the demo";
    }
    EXPECT_EQ(told(a.events), told(b.events));
}

/// The demo flown once for the tests that read what it left.
class DemoFlightOutputs : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, whereas SetUp runs before
    // each. The folder is created first because the flight writes into it, and it has to last
    // until the suite ends, since trace() reads its files only when asked.
    static void SetUpTestSuite() {
        out_ = new ScratchDir;
        flight_ = new Flight(fly("Demo", out_->path()));
    }
    static void TearDownTestSuite() {
        delete flight_;
        delete out_;
    }
    // A fatal failure in SetUp keeps the test's body from running, so no test goes looking for the
    // traces of a failed flight.
    void SetUp() override { ASSERT_EQ(flight_->status, 0) << flight_->errors; }

    static const Flight& flight() { return *flight_; }
    static Trace trace(const std::string& vessel) {
        return Trace(out_->path() / ("trace-" + vessel + ".csv"));
    }

private:
    static ScratchDir* out_;
    static Flight* flight_;
};
ScratchDir* DemoFlightOutputs::out_ = nullptr;
Flight* DemoFlightOutputs::flight_ = nullptr;

TEST_F(DemoFlightOutputs, SummaryTellsTakeOffGearStoresAndALandingWithoutDamage) {
    const std::vector<Event> q9 = flight().of("Vantor");
    std::size_t at = 0;
    for (const char* what :
         {"take-off", "gear up", "released T-Q9-Kessling1", "released T-Q9-Kessling2",
          "released T-Q9-Droptanks", "gear down", "touchdown"}) {
        // Each search starts at the event found before it, so the events have to occur in the
        // listed order, while others may lie between them.
        at = find(q9, what, at);
        ASSERT_LT(at, q9.size()) << "no \"" << what << "\" in its order among" << told(q9);
    }
    // This search starts from the beginning. If it finds the same event as the ordered search did,
    // there was no touchdown before the gear came down.
    EXPECT_EQ(find(q9, "touchdown"), at) << "one touchdown, at the end:" << told(q9);
    EXPECT_EQ(find(q9, "damage"), q9.size()) << told(q9);
    // 9.5 m/s divides the two landings: this one stays below it and has no damage, while the hard
    // landing scenario reaches it and loses its gear.
    EXPECT_LT(numberAfter(q9[at].what, "sinking at "), 9.5) << q9[at].what;

    const Trace t = trace("Vantor");
    const std::size_t last = t.size() - 1;
    EXPECT_EQ(t.at(last, "contact"), 1.0);
    EXPECT_LT(t.at(last, "airspeed_mps"), 0.5) << "braked to a stop on the runway";
    EXPECT_EQ(t.at(last, "gear"), 0.0) << "on its gear";
    EXPECT_GT(t.at(last, "mass_kg"), 4750.0) << "not the collapsed aircraft's 10 kg";
}

TEST_F(DemoFlightOutputs, AircraftLeavesTheGroundAtAPlausibleSpeedUnderFullThrottle) {
    const Trace t = trace("Vantor");
    // The sample from which the aircraft stays off the ground for 2 s.
    std::size_t liftOff = 0;
    // Counts samples without contact in a row, 20 of them making the 2 s, and goes back to 0 on
    // each contact. If the wheels leave at sample 50, touch at 56 and leave again at 60, liftOff
    // is first 50, then 60, and the loop ends after sample 79. Starting at 1 leaves 0 free to mean
    // that the aircraft never left the ground.
    for (std::size_t i = 1, airborne = 0; i < t.size() && airborne < 20; ++i) {
        airborne = t.at(i, "contact") == 0.0 ? airborne + 1 : 0;
        if (airborne == 1) liftOff = i;
    }
    ASSERT_GT(liftOff, 0u) << "never left the ground";
    EXPECT_EQ(t.at(liftOff, "main_level"), 1.0) << "full throttle";
    EXPECT_EQ(t.at(liftOff, "main_max_n"), 440000.0);
    EXPECT_GE(t.at(liftOff, "airspeed_mps"), 60.0);
    EXPECT_LE(t.at(liftOff, "airspeed_mps"), 110.0);
    EXPECT_LT(t.at(liftOff, "time_s"), 15.0) << "a take-off run of seconds";
}

TEST_F(DemoFlightOutputs, ReleasedMissilesAccelerateTo255AndHoldItWhileTheirMotorBurns) {
    for (const char* missile : {"T-Q9-Kessling1", "T-Q9-Kessling2"}) {
        const Trace t = trace(missile);
        ASSERT_GT(t.size(), 100u) << missile;
        const double releasedS = t.at(0, "time_s");
        EXPECT_LT(t.at(0, "airspeed_mps"), 200.0) << missile << " leaves with the aircraft's speed";
        std::size_t reached = 0;
        // 253 m/s counts as having reached 255, which lies within the 3 m/s allowed below, so the
        // holding check can start with this very sample.
        while (reached < t.size() && t.at(reached, "airspeed_mps") < 253.0)
            ++reached;
        ASSERT_LT(reached, t.size()) << missile << " never reached 255 m/s";
        EXPECT_LT(t.at(reached, "time_s") - releasedS, 10.0) << missile;
        double heldS = 0.0;
        // Until the motor burns out, or the missile, whose body drag does
        // nothing beside its airfoils, has dived into the ground first.
        for (std::size_t i = reached;
             i < t.size() && t.at(i, "fuel_kg") > 0.0 && t.at(i, "contact") == 0.0; ++i) {
            ASSERT_LT(t.at(i, "altitude_m"), 10000.0) << missile;
            ASSERT_NEAR(t.at(i, "airspeed_mps"), 255.0, 3.0)
                << missile << " at " << t.at(i, "time_s") << " s";
            // Measured from the sample at which the speed was reached, not from the release.
            heldS = t.at(i, "time_s") - t.at(reached, "time_s");
        }
        // The loop also ends early on ground contact or an empty tank. This minimum keeps a
        // missile that was checked for only a few samples from passing.
        EXPECT_GT(heldS, 30.0) << missile << " held 255 m/s only so long";
    }
}

TEST(ShippedScenarios, HardLandingCollapsesTheGearAndTheRepairMakesItFlyAgain) {
    ScratchDir out;
    const Flight f = fly("HardLanding", out.path());
    ASSERT_EQ(f.status, 0) << f.errors;
    const std::vector<Event> q9 = f.of("Vantor");
    const std::size_t touchdown = find(q9, "touchdown");
    ASSERT_LT(touchdown, q9.size()) << told(q9);
    EXPECT_GE(numberAfter(q9[touchdown].what, "sinking at "), 9.5) << q9[touchdown].what;
    std::size_t at = touchdown;
    // The search goes on from the touchdown, so the take-off found is one after the repair and not
    // an earlier one.
    for (const char* what : {"damage", "repaired", "take-off"}) {
        at = find(q9, what, at);
        ASSERT_LT(at, q9.size()) << "no \"" << what << "\" after the touchdown among" << told(q9);
    }
    // The module hears of the contact in the next frame's post-step, whose
    // GroundContact tells of that step's start.
    EXPECT_NEAR(q9[find(q9, "damage")].timeS, q9[touchdown].timeS, 0.021)
        << "the gear collapses on contact";
}

TEST(ShippedScenarios, AltitudeHoldKeepsItsHeightThroughPowerChangesUntilTooSlow) {
    ScratchDir out;
    const Flight f = fly("AltitudeHold", out.path());
    ASSERT_EQ(f.status, 0) << f.errors;
    const Trace t(out.path() / "trace-Vantor.csv");
    const double heldM = t.at(0, "altitude_m");
    double fastestMps = 0.0;
    std::size_t i = 0;
    // The index outlives the loop and marks the first sample below 100 m/s, which divides the held
    // part of the flight from the sinking part.
    for (; i < t.size() && t.at(i, "airspeed_mps") >= 100.0; ++i) {
        ASSERT_NEAR(t.at(i, "altitude_m"), heldM, 2.0) << "at " << t.at(i, "time_s") << " s";
        fastestMps = std::max(fastestMps, t.at(i, "airspeed_mps"));
    }
    // Holding height at a constant speed would prove little, so the flight must also have gone
    // well beyond the limit of 100 m/s.
    EXPECT_GT(fastestMps, 190.0) << "the script speeds up before it slows down";
    // Has to come before the next line, which reads the sample at this index.
    ASSERT_LT(i, t.size()) << "never slower than 100 m/s";
    EXPECT_GT(t.at(i, "time_s"), 80.0) << "held for the whole script";
    double lowestM = heldM;
    for (; i < t.size(); ++i)
        lowestM = std::min(lowestM, t.at(i, "altitude_m"));
    // A loss of more than 10 m is well outside the 2 m allowed while the height is held, so the
    // two states can't be confused.
    EXPECT_LT(lowestM, heldM - 10.0) << "below 100 m/s the hold lets go and the aircraft sinks";
}

}  // namespace
