// The flight plot as a reader sees it: the PNG read back, each vessel's
// curve where its samples put it and in its own colour, gaps left open, the
// events marked and named on a white ground.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "host_fixture.h"
#include "hud_render.h"
#include "plot.h"

namespace {

using test::ScratchDir;
using ::testing::HasSubstr;

constexpr std::uint32_t white = 0xFFFFFF, gridGrey = 0xE0E0E0;
constexpr std::uint32_t firstCurve = 0x1f77b4, secondCurve = 0xd62728, eventLine = 0x808080;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/// Two vessels over 100 s, a sample every 0.5 s: A climbs at 10 m/s to
/// 1000 m, its airspeed 50 m/s but unknown from 40 to 60 s; B holds 500 m at
/// 20 m/s. One event, at 70 s. The axes then run from 0 to 1000 m and from
/// 0 to 50 m/s.
class FlightPlot : public ::testing::Test {
protected:
    FlightPlot() {
        if (!sim::canPlot()) return;
        std::vector<sim::TraceSample> a, b;
        for (int i = 0; i <= 200; ++i) {
            const double t = 0.5 * i;
            a.push_back({t, 10.0 * t, t > 40.0 && t < 60.0 ? nan : 50.0, 10.0});
            b.push_back({t, 500.0, 20.0, 0.0});
        }
        samples = {{"A", a}, {"B", b}};
        sim::Status written = sim::writeFlightPlot(samples, events, dir.path() / "flight.png");
        EXPECT_TRUE(written) << (written ? "" : written.error().text());
        sim::Result<sim::Image> read = sim::readPng(dir.path() / "flight.png");
        if (read) image = std::move(*read);
    }

    static int column(double timeS) {
        return sim::plot::plotLeftPx + static_cast<int>(sim::plot::plotWidthPx * timeS / 100.0);
    }
    static int row(int panel, double value, double highest) {
        return sim::plot::panelTopPx(panel) +
               static_cast<int>(sim::plot::panelHeightPx * (highest - value) / highest);
    }
    /// The pixels of one colour in a column, over a panel's rows.
    int countInColumn(int x, int panel, std::uint32_t rgb) const {
        int count = 0;
        for (int y = sim::plot::panelTopPx(panel);
             y < sim::plot::panelTopPx(panel) + sim::plot::panelHeightPx; ++y)
            count += image.at(x, y) == rgb;
        return count;
    }
    /// Whether the colour is within a pixel of (x, y).
    bool colourAround(int x, int y, std::uint32_t rgb) const {
        for (int dy = -1; dy <= 1; ++dy)
            if (image.at(x, y + dy) == rgb) return true;
        return false;
    }

    ScratchDir dir;
    sim::PlotSamples samples;
    std::vector<sim::FlightEvent> events{{70.0, "A", "gear up"}};
    sim::Image image;
};

TEST_F(FlightPlot, DrawsEachCurveWhereItsSamplesAreInItsVesselsColour) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    ASSERT_EQ(image.width, sim::plot::widthPx);
    ASSERT_EQ(image.height, sim::plot::heightPx);
    for (double t : {0.0, 5.0, 20.0, 55.0, 90.0, 100.0}) {
        SCOPED_TRACE("at " + std::to_string(t) + " s");
        const int x = std::min(column(t), sim::plot::plotLeftPx + sim::plot::plotWidthPx - 1);
        EXPECT_TRUE(colourAround(x, row(0, 10.0 * t, 1000.0), firstCurve)) << "A's altitude";
        EXPECT_TRUE(colourAround(x, row(0, 500.0, 1000.0), secondCurve)) << "B's altitude";
        EXPECT_TRUE(colourAround(x, row(1, 20.0, 50.0), secondCurve)) << "B's airspeed";
        EXPECT_TRUE(colourAround(x, row(2, 10.0, 10.0), firstCurve)) << "A's vertical speed";
        // One curve of a colour in each column of a panel, a pixel or two
        // thick where it is flat, a little more where it climbs.
        EXPECT_LE(countInColumn(x, 0, firstCurve), 3);
        EXPECT_THAT(countInColumn(x, 0, secondCurve),
                    ::testing::AllOf(::testing::Ge(1), ::testing::Le(2)));
        // B's vertical speed is the lowest of its axis: the curve stays inside the frame.
        EXPECT_EQ(image.at(x, sim::plot::panelTopPx(2) + sim::plot::panelHeightPx), 0u);
    }
}

TEST_F(FlightPlot, GivesEachOfSixVesselsAColourOfItsOwn) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    constexpr std::uint32_t colours[] = {firstCurve, secondCurve, 0x2ca02c,
                                         0xff7f0e,   0x9467bd,    0x8c564b};
    sim::PlotSamples six;
    for (int i = 0; i < 6; ++i)  // vessel i flies at (i + 1) 100 m
        six.push_back({"V" + std::to_string(i),
                       {{0.0, 100.0 * (i + 1), 0.0, 0.0}, {100.0, 100.0 * (i + 1), 0.0, 0.0}}});
    ASSERT_TRUE(sim::writeFlightPlot(six, {}, dir.path() / "six.png"));
    image = *sim::readPng(dir.path() / "six.png");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(colourAround(column(30.0), row(0, 100.0 * (i + 1), 600.0), colours[i]))
            << "vessel " << i;
}

TEST_F(FlightPlot, FillsEachColumnFromTheLowestToTheHighestSampleInIt) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    // Two samples a column, one at 0 m and one at 1000 m.
    std::vector<sim::TraceSample> zigzag;
    for (int i = 0; i <= 2000; ++i)
        zigzag.push_back({0.05 * i, 1000.0 * (i % 2), 0.0, 0.0});
    ASSERT_TRUE(sim::writeFlightPlot({{"A", zigzag}}, {}, dir.path() / "zigzag.png"));
    image = *sim::readPng(dir.path() / "zigzag.png");
    for (double t : {0.5, 33.0, 66.0, 99.5})
        EXPECT_GE(countInColumn(column(t), 0, firstCurve), sim::plot::panelHeightPx - 2)
            << "at " << t << " s";
}

TEST_F(FlightPlot, LeavesAGapWhereAValueIsUnknown) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    for (double t : {42.0, 50.0, 58.0})
        EXPECT_EQ(countInColumn(column(t), 1, firstCurve), 0) << "A's airspeed at " << t << " s";
    for (double t : {38.0, 62.0})
        EXPECT_TRUE(colourAround(column(t), row(1, 50.0, 50.0), firstCurve))
            << "A's airspeed at " << t << " s";
    // The other panels' curves of the same samples go on.
    EXPECT_TRUE(colourAround(column(45.0), row(0, 450.0, 1000.0), firstCurve));
}

TEST_F(FlightPlot, MarksAndNamesTheEventsOnAWhiteGround) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    for (int panel = 0; panel < 3; ++panel) {
        SCOPED_TRACE("panel " + std::to_string(panel));
        EXPECT_GE(countInColumn(column(70.0), panel, eventLine), 100) << "the event's dashed line";
        EXPECT_EQ(countInColumn(column(70.0) - 2, panel, eventLine), 0);
    }
    // The event's name, in dark grey, to the right of its line near the top.
    int named = 0;
    for (int x = column(70.0) + 2; x < column(70.0) + 60; ++x)
        for (int y = sim::plot::panelTopPx(0); y < sim::plot::panelTopPx(0) + 16; ++y) {
            const std::uint32_t p = image.at(x, y);
            named += (p >> 16) == (p & 0xFF) && (p & 0xFF) < 0x80;
        }
    EXPECT_GE(named, 20) << "no name beside the event's line";
    long whites = 0;
    for (std::uint32_t p : image.pixels)
        whites += p == white;
    EXPECT_GT(whites, static_cast<long>(image.pixels.size()) * 9 / 10);
    EXPECT_EQ(image.at(column(10.0), row(0, 900.0, 1000.0)), white);
    // The grid at every 200 m, each line one crisp row.
    const int x = column(10.0);
    for (double v = 200.0; v < 1000.0; v += 200.0) {
        const int y = row(0, v, 1000.0);
        EXPECT_THAT(
            (std::vector<std::uint32_t>{image.at(x, y - 1), image.at(x, y), image.at(x, y + 1)}),
            ::testing::ElementsAre(white, gridGrey, white))
            << "the grid at " << v << " m";
    }
}

TEST(FlightPlotFile, ThatCannotBeWrittenIsNamedInTheError) {
    if (!sim::canPlot()) GTEST_SKIP() << "this build draws no plot";
    ScratchDir dir;
    const std::filesystem::path file = dir.path() / "missing" / "flight.png";
    sim::Status s = sim::writeFlightPlot(sim::PlotSamples{}, {}, file);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().text(), HasSubstr(file.string()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
