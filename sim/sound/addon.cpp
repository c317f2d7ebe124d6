// The add-on's exports, with the types modules bind them by, and the extra
// orbhost exports that tests inspect it through. SetFrequency lives in a
// file of its own (see set_frequency.cpp).
#include "addon.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>

#include "files.h"
#include "interface_values.h"
#include "sim.h"
#include "sound_addon.h"
#include "wave_file.h"

namespace sound {

namespace {

// Indexed by the value of Export, so both lists must keep the same order: Export::setFrequency is
// 7 and entry 7 is "SetFrequency". An enumerator added without a name here would make exportName
// read past the end, and a larger size without a name would leave a null entry for the strcmp in
// orbhostSoundCalls.
constexpr std::array<const char*, 11> exportNames = {
    "LoadVesselWaveOBSound3", "PlayVesselWaveOBSound3", "PlayVesselExclusiveWaveOBSound3",
    "StopVesselWave3",        "IsPlayingVesselWave3",   "IsPlayingRadioVesselWave",
    "SoundOption3",           "SetFrequency",           "GetVesselSoundID3",
    "ReplaceStockOBSound3",   "GetVersionOBSound3",
};

// 3.5 is exact in binary, so the trip through double in GetVersionOBSound3 returns the same float.
constexpr float addonVersion = 3.5f;

SoundService theService;
// Shares its index with exportNames and takes its size from it. Only called() adds to it and
// nothing resets it, so the counts run for as long as the library stays loaded.
std::array<long, exportNames.size()> callCounts{};

// For the inspection exports, which do not go through called() and so have no Call to take the
// time from.
double sysTimeS() {
    const sim::Sim* s = sim::Sim::current();
    return s ? s->sysTime() : 0.0;
}

void log(const std::string& line) {
    if (sim::Sim* s = sim::Sim::current()) s->log("sound: " + line);
}

/// A wave named as modules name them ("Sound\\X\\Y.wav"), under the host folder.
std::filesystem::path hostFile(const char* name) {
    // Without a running simulation the root passed on is an empty path.
    const sim::Sim* s = sim::Sim::current();
    return sim::dataFile(s ? s->options().root : std::filesystem::path(), name, "");
}

/// A wave file a module names, read.
sim::Result<WaveInfo> readWave(const char* name) {
    const std::filesystem::path file = hostFile(name);
    const sim::Sim* s = sim::Sim::current();
    // The fault list is matched against the name as the module gave it, not the resolved path. A
    // listed wave yields the same error as a file that cannot be opened, even if it exists, so
    // callers need no separate case for it.
    if (s && sim::Faults::lists(s->options().faults.waves, name))
        return sim::text::missingFile(file, "wave");
    return readWaveInfo(file);
}

}  // namespace

SoundService& service() {
    return theService;
}

// Each export calls this first, before it checks its arguments, so refused calls are counted too.
// The time is read once here, and the whole call then works with that one instant.
Call called(Export which) {
    ++callCounts[static_cast<std::size_t>(which)];
    sim::Sim* host = sim::Sim::current();
    return {which, host, host ? host->sysTime() : 0.0};
}

const char* exportName(Export which) {
    return exportNames[static_cast<std::size_t>(which)];
}

}  // namespace sound

using sound::answered;
using sound::Call;
using sound::called;
using sound::Export;
using sound::service;

DLLCLBK BOOL LoadVesselWaveOBSound3(int id, int slot, const char* file, int extendedPlay) {
    const Call call = called(Export::loadVesselWave);
    const double now = call.nowS;
    // Every return goes through this, so that the call log also gets the refused calls, with the
    // arguments as they came in.
    const auto result = [&](BOOL r) { return answered(call, r, id, slot, file, extendedPlay); };
    // Checked before the file is touched: a bad id or slot, or a null name, reads nothing and
    // reports no problem to the user.
    if (!service().validSlot(id, slot) || !file) return result(0);
    const sim::Result<sound::WaveInfo> wave = sound::readWave(file);
    // A failed read does not return early. The call goes on to load() with a duration of -1, which
    // empties the slot; returning here would leave the previous wave in it.
    if (!wave) {
        // A problem for the user, whose installation lacks a sound; the host
        // logs it, and this line what it means for the vessel.
        if (sim::Sim* s = sim::Sim::current()) s->problem(wave.error());
        sound::log("id " + std::to_string(id) + " slot " + std::to_string(slot) +
                   " stays empty: its wave file cannot be read");
    }
    return result(
        service().load(id, slot, file, extendedPlay, wave ? wave.value().durationS : -1.0, now));
}

DLLCLBK BOOL PlayVesselWaveOBSound3(int id, int slot, int loop, int volume, int frequency) {
    const Call call = called(Export::playVesselWave);
    const double now = call.nowS;
    // The service gets loop as a flag, any nonzero value counting as true, while the call log gets
    // the integer the module passed.
    return answered(call,
                    static_cast<BOOL>(service().play(id, slot, loop != 0, volume, frequency, now)),
                    id, slot, loop, volume, frequency);
}

// The host has one listener and mixes nothing by focus or view, so an
// exclusive play is a play.
DLLCLBK BOOL PlayVesselExclusiveWaveOBSound3(int id, int slot, int loop, int volume,
                                             int frequency) {
    // Counted and logged under its own export, so the two kinds of play stay distinguishable
    // although the service sees no difference.
    const Call call = called(Export::playVesselExclusiveWave);
    const double now = call.nowS;
    return answered(call,
                    static_cast<BOOL>(service().play(id, slot, loop != 0, volume, frequency, now)),
                    id, slot, loop, volume, frequency);
}

DLLCLBK BOOL StopVesselWave3(int id, int slot) {
    const Call call = called(Export::stopVesselWave);
    const double now = call.nowS;
    return answered(call, static_cast<BOOL>(service().stop(id, slot, now)), id, slot);
}

DLLCLBK BOOL IsPlayingVesselWave3(int id, int slot) {
    const Call call = called(Export::isPlayingVesselWave);
    const double now = call.nowS;
    return answered(call, static_cast<BOOL>(service().isPlaying(id, slot, now)), id, slot);
}

DLLCLBK BOOL IsPlayingRadioVesselWave(int id) {
    const Call call = called(Export::isPlayingRadioVesselWave);
    const double now = call.nowS;
    return answered(call, static_cast<BOOL>(service().radioPlaying(id, now)), id);
}

DLLCLBK BOOL SoundOption3(int id, int option, int value) {
    const Call call = called(Export::soundOption);
    const double now = call.nowS;
    return answered(call, static_cast<BOOL>(service().setOption(id, option, value, now)), id,
                    option, value);
}

DLLCLBK int GetVesselSoundID3(OBJHANDLE vessel) {
    const Call call = called(Export::getVesselSoundId);
    const double now = call.nowS;
    const int id = service().connect(vessel, now);
    // A null handle also may end without an id, but that does not mean the ids ran out, so it is
    // not logged.
    if (id < 0 && vessel) sound::log("no vessel id left for another vessel");
    // The log gets the vessel's name in place of its handle: "unknown object" for a handle the
    // host does not find, null for a null one. The lambda uses Sim::current() unchecked, which
    // relies on its being run only for the call log; answered() passes its arguments on only when
    // the call has a host.
    return answered(call, id, sim::lazy([vessel] {
                        const sim::Vessel* named = sim::Sim::current()->find(vessel);
                        return named ? sim::Value(named->name)
                                     : sim::Value(vessel ? "unknown object" : nullptr);
                    }));
}

// The stand-in has no stock sounds to replace: it notes the request and says
// whether the file is there.
DLLCLBK BOOL ReplaceStockOBSound3(int id, const char* file, int stockSlot) {
    const Call call = called(Export::replaceStockSound);
    const double now = call.nowS;
    const auto result = [&](BOOL r) { return answered(call, r, id, file, stockSlot); };
    // Only the id and the name are checked; the stock slot is passed on and recorded as given.
    if (id < 0 || id >= sound::idCount || !file) return result(0);
    // With an error code the file test answers false on a file system error instead of throwing an
    // exception out of the export into the module.
    std::error_code ec;
    const bool found = std::filesystem::is_regular_file(sound::hostFile(file), ec);
    // Noted whether or not the file was found; only calls refused above leave no event.
    service().noteReplace(id, file, stockSlot, found, now);
    return result(found);
}

DLLCLBK float GetVersionOBSound3() {
    // The result passes through the call log as a double and is narrowed again for the caller.
    return static_cast<float>(
        answered(called(Export::getVersion), static_cast<double>(sound::addonVersion)));
}

// ---- inspection for tests ----

DLLCLBK int orbhostSoundSlot(int id, int slot, OrbhostSoundSlot* out) {
    // Like the other inspection exports this skips called() and answered(), so looking at the
    // state changes neither the call counts nor the call log. A null out gives 0.
    return out && service().copySlot(id, slot, sound::sysTimeS(), *out);
}

DLLCLBK int orbhostSoundOption(int id, int option) {
    return service().option(id, option);
}

DLLCLBK const OrbhostSoundEvent* orbhostSoundEvents(int* count, int* dropped) {
    // The service fills references, so locals take both numbers and either pointer may be null.
    int n = 0, d = 0;
    const OrbhostSoundEvent* first = service().events(n, d);
    if (count) *count = n;
    if (dropped) *dropped = d;
    return first;
}

DLLCLBK long orbhostSoundCalls(const char* exportName) {
    if (!exportName) return -1;
    // Compares the text, as the caller's string is its own copy. "SetFrequency" is in the table
    // even when its file is not linked in; its count is then 0, not -1.
    for (std::size_t i = 0; i < sound::exportNames.size(); ++i)
        if (std::strcmp(sound::exportNames[i], exportName) == 0) return sound::callCounts[i];
    return -1;
}

DLLCLBK int orbhostSoundVesselId(const void* vessel) {
    return service().idOf(vessel);
}

// The exports have exactly the types modules bind them by.
static_assert(std::is_same_v<decltype(&LoadVesselWaveOBSound3), sound_addon::LoadVesselWaveFunc>);
// Modules bind the exports at run time, when no compiler compares signatures, so a changed
// parameter must fail here. SetFrequency has its check beside its definition.
static_assert(std::is_same_v<decltype(&PlayVesselWaveOBSound3), sound_addon::PlayVesselWaveFunc>);
static_assert(std::is_same_v<decltype(&PlayVesselExclusiveWaveOBSound3),
                             sound_addon::PlayVesselExclusiveWaveFunc>);
static_assert(std::is_same_v<decltype(&StopVesselWave3), sound_addon::StopVesselWaveFunc>);
static_assert(
    std::is_same_v<decltype(&IsPlayingVesselWave3), sound_addon::IsPlayingVesselWaveFunc>);
static_assert(
    std::is_same_v<decltype(&IsPlayingRadioVesselWave), sound_addon::IsPlayingRadioVesselWaveFunc>);
static_assert(std::is_same_v<decltype(&SoundOption3), sound_addon::SoundOptionFunc>);
static_assert(std::is_same_v<decltype(&GetVesselSoundID3), sound_addon::GetVesselSoundIdFunc>);
static_assert(std::is_same_v<decltype(&ReplaceStockOBSound3), sound_addon::ReplaceStockSoundFunc>);
static_assert(std::is_same_v<decltype(&GetVersionOBSound3), sound_addon::GetVersionFunc>);
