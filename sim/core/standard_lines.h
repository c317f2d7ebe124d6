// The host's standard vessel lines in a scenario block (status, position,
// motion, attitude, propellant and thruster levels, control modes, radios),
// read by its default line parser and written by the base class's save, and
// the host's notation for the lines a module writes.
#pragma once

#include <string>

#include "vessel.h"

namespace sim {

/// Codes of a status record, as the simulator's: a landed vessel's attitude
/// (arot, planet-local) counts only when arot.x is at most 4, and STATUS
/// Landed sets it to 10 until an AROT line gives one; a propellant list's
/// index allTanks (the old FUEL line) sets every tank.
inline constexpr double noLandedAttitude = 10.0;
inline bool givesLandedAttitude(const VESSELSTATUS2& status) {
    return status.arot.x <= 4.0;
}
inline constexpr DWORD allTanks = static_cast<DWORD>(-1);
/// Whether a flying vessel's save has a VROT line: a spin (rad/s, vessel
/// axes) of more than 1e-4 rad/s, as the simulator's writer decides.
inline bool writesSpin(const VECTOR3& vrot) {
    return vrot.x * vrot.x + vrot.y * vrot.y + vrot.z * vrot.z > 1e-8;
}

/// The host's default line parser, as the simulator's: a standard line goes
/// into the status record being built from the block (position, motion,
/// attitude, surface position, the lists of propellant and thruster levels,
/// the transponder), which the host applies once the block is read; a few
/// (AFCMODE, RCSMODE, NAVFREQ) go to the vessel at once. Returns whether the
/// line was a standard one; a standard line whose value cannot be read leaves
/// the record and the vessel as they are.
bool parseStandardLine(Vessel& vessel, const char* line, VESSELSTATUS2& status);

/// Appends the vessel's standard lines, one "  KEY value\n" line each, with
/// the simulator's precisions and under its conditions. Returns the number
/// of decimals the last of them left set (6 after PRPLEVEL, 4 after VROT,
/// else 3), which the real lines a module writes next keep.
int writeStandardLines(const Vessel& vessel, std::string& out);

/// The module line writers' notation, without a line end: two blanks, the
/// key, one blank and the value. Reals are written as the simulator's
/// stream writes them, in fixed notation with the writer's current number
/// of decimals and trailing zeros kept ("0.850000" after the propellant
/// levels); not-a-number and infinities are written "nan", "inf" and "-inf".
std::string formatScenarioInt(const char* key, int value);
std::string formatScenarioReal(const char* key, double value, int decimals);

}  // namespace sim
