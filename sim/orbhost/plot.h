// A picture of a flight: altitude, airspeed and vertical speed over time for
// every vessel, with the flight's events marked.
#pragma once

#include <filesystem>

#include "error.h"
#include "flight_recorder.h"

namespace sim {

/// Whether this build can draw pictures (the Windows build has no cairo).
bool canPlot();

/// Writes the plot as a PNG (through a temporary name).
Status writeFlightPlot(const FlightRecorder& recorder, const std::filesystem::path& file);

}  // namespace sim
