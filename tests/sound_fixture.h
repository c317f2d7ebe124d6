// What tests of sound share: the host's sound add-on seen through its
// orbhost exports, and a working folder of the test's own for the add-on
// log that modules append to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host_fixture.h"
#include "module_loader.h"
#include "sim/sound/sound_probes.h"

namespace test {

/// The log a module appends to, in the working folder, when it cannot bind
/// to the add-on.
inline constexpr const char* soundConnectLog = "OrbiterSound_Log.txt";

/// The add-on's exports, as the call log names the calls of them.
inline constexpr std::string_view soundAddonExports[] = {
    "LoadVesselWaveOBSound3", "PlayVesselWaveOBSound3", "PlayVesselExclusiveWaveOBSound3",
    "StopVesselWave3",        "IsPlayingVesselWave3",   "IsPlayingRadioVesselWave",
    "SoundOption3",           "SetFrequency",           "GetVesselSoundID3",
    "ReplaceStockOBSound3",   "GetVersionOBSound3"};
inline bool isSoundAddonCall(std::string_view call) {
    return std::find(std::begin(soundAddonExports), std::end(soundAddonExports), call) !=
           std::end(soundAddonExports);
}

/// The add-on library the host loaded (or a test loaded), inspected through
/// the exports it has for tests.
class SoundAddon {
public:
    explicit SoundAddon(void* library) : library_(library) {}

    /// An export, resolved as a module resolves it; the test fails when it is missing.
    template <class F>
    F function(const char* name) const {
        void* proc = library_ ? sim::loader::symbol(library_, name) : nullptr;
        if (!proc) ADD_FAILURE() << "the sound add-on has no export " << name;
        return reinterpret_cast<F>(proc);
    }

    OrbhostSoundSlot slot(int id, int slot) const {
        OrbhostSoundSlot s{};
        if (!function<OrbhostSoundSlotFunc>("orbhostSoundSlot")(id, slot, &s))
            ADD_FAILURE() << "the add-on has no slot " << slot << " for id " << id;
        return s;
    }
    int option(int id, int option) const {
        return function<OrbhostSoundOptionFunc>("orbhostSoundOption")(id, option);
    }
    /// A copy: the add-on's own log goes when the simulation unloads it.
    std::vector<OrbhostSoundEvent> events() const {
        int count = 0, dropped = 0;
        const OrbhostSoundEvent* first =
            function<OrbhostSoundEventsFunc>("orbhostSoundEvents")(&count, &dropped);
        EXPECT_EQ(dropped, 0) << "the add-on's event log overflowed";
        return std::vector<OrbhostSoundEvent>(first, first + count);
    }
    long calls(const char* exportName) const {
        return function<OrbhostSoundCallsFunc>("orbhostSoundCalls")(exportName);
    }
    int idOf(const void* vessel) const {
        return function<OrbhostSoundVesselIdFunc>("orbhostSoundVesselId")(vessel);
    }

private:
    void* library_;
};

/// Makes a scratch folder the working folder while it lives. ctest runs test
/// cases in parallel in one shared working folder: a test that reads a file
/// modules write there must have a folder of its own.
class ScratchWorkingDirectory {
public:
    ScratchWorkingDirectory() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    ~ScratchWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
    ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

    const ScratchDir& dir() const { return dir_; }

private:
    ScratchDir dir_;
    std::filesystem::path previous_;
};

/// The lines of a text file; none when it does not exist.
inline std::vector<std::string> fileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The add-on library as built, under a host folder.
inline std::filesystem::path soundAddonFile(const std::filesystem::path& root) {
    return sim::moduleLibraryPath(root, "Plugin\\OrbiterSound");
}

/// The test build of the add-on that lacks the SetFrequency export.
inline std::filesystem::path soundAddonWithoutSetFrequencyFile() {
    return sim::moduleLibraryPath(hostRoot(),
                                  "Tests\\OrbiterSound-without-SetFrequency\\OrbiterSound");
}

}  // namespace test
