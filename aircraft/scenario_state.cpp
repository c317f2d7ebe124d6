// The aircraft's lines in its scenario block. Saving writes them after the
// host's standard lines, each only when its value is not 0 (a NaN counts as
// not 0); loading takes the lines whose keys the aircraft knows and hands all
// others to the host's default line parser.
//
// Values are read as scanf reads them: after the key, blanks are skipped and
// a number is read from the start of the rest; whatever follows it is
// ignored. Reading stops at the line's terminator and does not depend on the
// C locale. A value that cannot be read (missing, not a number, beyond the
// range of its type, or not finite) leaves its variable as it was, so a
// damaged block can never put a NaN or an infinity into the state.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "aircraft_state.h"
#include "build_profile.h"
#include "shuttle_pb.h"
#include "sound_cues.h"
#include "sound_link.h"

namespace {

/// Truncation toward zero for every double, where a plain conversion is
/// undefined behaviour outside int's range: NaN gives 0, and a value beyond
/// the range (an infinity too) gives the nearer end of the range.
int truncatedInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The writers take the key as a char* in the Windows SDK (a const char* in the
// Linux port's), so each key is handed over in a buffer of its own.
template <std::size_t N>
void writeInt(FILEHANDLE scn, const char (&key)[N], int value) {
    char item[N];
    std::memcpy(item, key, N);
    oapiWriteScenario_int(scn, item, value);
}

template <std::size_t N>
void writeFloat(FILEHANDLE scn, const char (&key)[N], double value) {
    char item[N];
    std::memcpy(item, key, N);
    oapiWriteScenario_float(scn, item, value);
}

template <std::size_t N>
void writeTruncated(FILEHANDLE scn, const char (&key)[N], double value) {
    writeInt(scn, key, truncatedInt(value));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The simulator's key rule: the line starts with the key, compared without
/// regard to case over the key's full length.
bool hasKey(std::string_view line, std::string_view key) {
    if (line.size() < key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (asciiLower(line[i]) != asciiLower(key[i])) return false;
    return true;
}

/// The blanks scanf skips in the C locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Reads the values after a key one after the other. Each read skips blanks
/// and takes the longest number the text begins with; a value that cannot be
/// read ends the reading, so an optional second value is only ever taken
/// after a first one.
class ValueReader {
public:
    ValueReader(std::string_view line, std::string_view key) : rest_(line.substr(key.size())) {}

    std::optional<int> integer() { return next<int>(); }
    std::optional<double> real() { return next<double>(); }

private:
    template <class T>
    std::optional<T> next() {
        if (failed_) return std::nullopt;
        while (!rest_.empty() && isBlank(rest_.front()))
            rest_.remove_prefix(1);
        // scanf takes a leading '+', from_chars does not.
        std::string_view number = rest_;
        if (number.starts_with('+') && !number.substr(1).starts_with('-')) number.remove_prefix(1);
        T value{};
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        bool readable = ec == std::errc();
        if constexpr (std::is_floating_point_v<T>) readable = readable && std::isfinite(value);
        if (!readable) {
            failed_ = true;
            return std::nullopt;
        }
        rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
        return value;
    }

    std::string_view rest_;
    bool failed_ = false;
};

template <class Target, class Value>
void setIfRead(Target& target, const std::optional<Value>& value) {
    if (value) target = static_cast<Target>(*value);
}

/// A motion command and, when the line carries it, the position of the part.
void readCommandAndPosition(ValueReader values, int& cmd, double& pos) {
    setIfRead(cmd, values.integer());
    setIfRead(pos, values.real());
}

/// Takes a line whose key the aircraft knows, the keys tested in this order;
/// false leaves the line to the host.
bool readAircraftLine(AircraftState& state, VESSEL& vessel, std::string_view line) {
    // "GEAR" does not take its line. A "GEARLEVER" line passes this test
    // too, but its integer cannot be read from "LEVER...", and it goes on to
    // its own key; a genuine "GEAR" line matches no later key and also goes
    // to the host.
    if (hasKey(line, "GEAR")) readCommandAndPosition({line, "GEAR"}, state.gearCmd, state.gearPos);
    if (hasKey(line, "GEARLEVER")) {
        readCommandAndPosition({line, "GEARLEVER"}, state.gearLeverCmd, state.gearLeverPos);
        return true;
    }
    // Tested before "ENG STAT", which it would pass. It restores nothing: the
    // engine sounds start by themselves while the engine runs.
    if (hasKey(line, "ENG STAT2")) return true;
    if (hasKey(line, "ENG STAT")) {
        setIfRead(state.engineOn, ValueReader(line, "ENG STAT").integer());
        return true;
    }
    if (hasKey(line, "FLAPS")) {
        setIfRead(state.flapsPos, ValueReader(line, "FLAPS").real());
        return true;
    }
    // The value is what the save's own activation request returned; the key
    // alone asks for the mode again, once the vessel stands where its block
    // puts it: asked for now, the simulator would hold an altitude it has not
    // set yet.
    if (hasKey(line, "NAVMODEALT")) {
        state.holdRequested = 1.0;
        return true;
    }
    if constexpr (buildProfile.hasDropTanks) {
        if (hasKey(line, "TANKS")) {
            setIfRead(state.tanksDropped, ValueReader(line, "TANKS").integer());
            return true;
        }
    }
    if (hasKey(line, "vspd3")) {
        setIfRead(state.noseStrut, ValueReader(line, "vspd3").real());
        return true;
    }
    if (hasKey(line, "vspd6")) {
        setIfRead(state.mainStrut, ValueReader(line, "vspd6").real());
        return true;
    }
    if (hasKey(line, "TRIM")) {
        if (const auto trim = ValueReader(line, "TRIM").real())
            vessel.SetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM, *trim);
        return true;
    }
    if (hasKey(line, "FIRSTSET")) {
        setIfRead(state.firstSet, ValueReader(line, "FIRSTSET").integer());
        return true;
    }
    if (hasKey(line, "HIT")) {
        setIfRead(state.hitCounter, ValueReader(line, "HIT").integer());
        return true;
    }
    return false;
}

}  // namespace

void ShuttlePB::clbkSaveState(FILEHANDLE scn) {
    AircraftState& state = aircraftState;
    state.mainLevelSnapshot = GetThrusterLevel(state.thMain);
    VESSEL3::clbkSaveState(scn);

    if (state.gearPos != 0.0) writeTruncated(scn, "GEAR", state.gearPos);
    if (state.gearLeverPos != 0.0) writeTruncated(scn, "GEARLEVER", state.gearLeverPos);
    if (state.engineOn != 0.0) writeTruncated(scn, "ENG STAT", state.engineOn);
    if (state.mainLevelSnapshot != 0.0)
        writeInt(scn, "ENG STAT2", soundIsPlaying(soundId, soundSlotEngine) ? 1 : 0);
    if (state.flapsPos != 0.0) writeFloat(scn, "FLAPS", state.flapsPos);
    // Saving asks for the mode once more, and that request's result is the value.
    if (GetNavmodeState(truncatedInt(state.altHoldModeId)))
        writeInt(scn, "NAVMODEALT", ActivateNavmode(NAVMODE_HOLDALT) ? 1 : 0);
    if constexpr (!buildProfile.hasDropTanks) {
        if (state.lightsChanged != 0.0) writeTruncated(scn, "SWITCHED", state.lightsChanged);
    }
    if (state.gearDamage != 0.0) writeTruncated(scn, "DAMAGE", state.gearDamage);
    // A save switches the first light on, whatever the light switch says.
    state.beacon1.active = true;
    writeTruncated(scn, "LIGHTS", state.lightsOn);
    if constexpr (buildProfile.hasDropTanks) {
        if (state.tanksDropped != 0.0) writeTruncated(scn, "TANKS", state.tanksDropped);
    }
    if (state.noseStrut != 0.0) writeFloat(scn, "vspd3", state.noseStrut);
    if (state.mainStrut != 0.0) writeFloat(scn, "vspd6", state.mainStrut);
    if (const double trim = GetControlSurfaceLevel(AIRCTRL_ELEVATORTRIM); trim != 0.0)
        writeFloat(scn, "TRIM", trim);
    if (state.firstSet != 0.0) writeTruncated(scn, "FIRSTSET", state.firstSet);
    if (state.hitCounter != 0.0) writeTruncated(scn, "HIT", state.hitCounter);
}

void ShuttlePB::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        const std::string_view text = line ? std::string_view(line) : std::string_view();
        if (!readAircraftLine(aircraftState, *this, text)) ParseScenarioLineEx(line, status);
    }
}
