// A picture of a flight: altitude, airspeed and vertical speed over time for
// every vessel, with the flight's events marked.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "error.h"
#include "flight_recorder.h"

namespace sim {

/// The picture's layout in pixels: three panels, one above the other, each
/// with its plotting area framed; a panel's area holds the columns
/// [plotLeftPx, plotLeftPx + plotWidthPx) and the rows
/// [panelTopPx(p), panelTopPx(p) + panelHeightPx). Its frame lies just
/// outside. Time runs from 0 at the area's left edge to the flight's end at
/// its right; a panel's values from the lowest of its axis at the bottom
/// edge to the highest at the top.
namespace plot {
constexpr int widthPx = 1200;
constexpr int plotLeftPx = 80;
constexpr int plotWidthPx = 1100;
constexpr int panelHeightPx = 260;
constexpr int topMarginPx = 30, panelGapPx = 40;
constexpr int heightPx = topMarginPx + 3 * (panelHeightPx + panelGapPx);
constexpr int panelTopPx(int panel) {
    return topMarginPx + panel * (panelHeightPx + panelGapPx);
}
}  // namespace plot

/// Whether this build can draw pictures (the Windows build has no cairo).
bool canPlot();

/// Each vessel's samples by its name, in time order; a value that is not
/// finite breaks the vessel's curve in its panel.
using PlotSamples = std::vector<std::pair<std::string, std::vector<TraceSample>>>;

/// Writes the plot as a PNG (through a temporary name).
Status writeFlightPlot(const PlotSamples& samples, const std::vector<FlightEvent>& events,
                       const std::filesystem::path& file);
Status writeFlightPlot(const FlightRecorder& recorder, const std::filesystem::path& file);

}  // namespace sim
