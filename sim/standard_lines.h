// The host's standard vessel lines in a scenario block (status, position,
// motion, attitude, propellant and thruster levels, nav modes), read by its
// default line parser and written by the base class's save, and the host's
// notation for the lines a module writes.
#pragma once

#include <string>

#include "vessel.h"

namespace sim {

/// The host's default line parser. When the line is one of the standard lines
/// it updates the vessel's state (and the status record being built, when
/// given) and returns true; otherwise it changes nothing and returns false.
/// A standard line whose value cannot be read leaves the fields as they are.
bool parseStandardLine(Vessel& vessel, const char* line, VESSELSTATUS2* status);

/// Appends the vessel's standard lines, one "  KEY value\n" line each.
void writeStandardLines(const Vessel& vessel, std::string& out);

/// The module line writers' notation, without a line end: two blanks, the
/// key, one blank and the value. Reals get 6 decimals with trailing zeros
/// dropped, keeping one ("0.5", "1.0"); not-a-number and infinities are
/// written "nan", "inf" and "-inf".
std::string formatScenarioInt(const char* key, int value);
std::string formatScenarioReal(const char* key, double value);

}  // namespace sim
