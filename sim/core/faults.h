// Failures the host can be told to meet, so that tests see how the modules
// and the host cope with a broken installation or a simulator that says no:
// files that are not there, libraries that do not load or lack an export, a
// vessel the simulator refuses to create. Names compare without regard to
// case, as the simulator's file names do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_file.h"

namespace sim {

struct Faults {
    /// Meshes, as modules name them ("TXV\\T-Q9B-Vantor-v2"), whose files
    /// are not found.
    std::vector<std::string> meshes;
    /// Wave files, as modules name them to the sound add-on
    /// ("Sound\\TXV-Q9B-Vantor-v2\\After.wav"), that are not found.
    std::vector<std::string> waves;
    /// Classes of which oapiCreateVesselEx creates no vessel.
    std::vector<std::string> refusedClasses;
    /// Module libraries, by the name a class config's Module line gives,
    /// that fail to load.
    std::vector<std::string> unloadableModules;
    /// Exports a module library lacks: the module's name and the export's.
    std::vector<std::pair<std::string, std::string>> missingExports;
    /// The library loaded as the sound add-on instead of
    /// Modules/Plugin/OrbiterSound (an older release; a file that is not
    /// there for none); empty: that one.
    std::filesystem::path soundAddon;

    static bool lists(const std::vector<std::string>& names, std::string_view name) {
        for (const std::string& n : names)
            if (text::iequals(n, name)) return true;
        return false;
    }
    bool lacksExport(std::string_view module, std::string_view name) const {
        for (const auto& [m, e] : missingExports)
            if (text::iequals(m, module) && e == name) return true;
        return false;
    }
};

}  // namespace sim
