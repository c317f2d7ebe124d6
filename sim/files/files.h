// The host's text files: scenarios and class configs.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "orbiter_types.h"

namespace sim {

/// One vessel of a scenario's ships section.
struct ScenarioShip {
    std::string name;
    std::string className;
    std::vector<std::string> lines;  // the block's lines, trimmed, comments removed, without END
    int firstLine = 0;               // file line of the first block line, for messages
};

/// A scenario file. Blocks the host does not interpret are kept verbatim so
/// that they are written back unchanged.
struct Scenario {
    std::string description;  // BEGIN_DESC ... END_DESC, lines joined with '\n'
    std::string system = "Sol";
    double mjd = 51544.5;
    std::string focus;                                  // ship name, empty when none
    std::string hudType;                                // "Orbit", "Surface", "Docking" or empty
    std::vector<std::vector<std::string>> otherBlocks;  // each with its BEGIN_/END_ lines
    std::vector<ScenarioShip> ships;
};

/// Parses scenario text; `file` is used in error messages.
Result<Scenario> parseScenario(const std::string& text, const std::string& file);
Result<Scenario> readScenario(const std::filesystem::path& file);
/// Writes a scenario; ships' lines are written as given, indented by two blanks.
std::string formatScenario(const Scenario& scenario);

/// A configuration file (a class config, a planet's): "key = value" lines,
/// keys compared without regard to case.
struct ClassConfig {
    std::filesystem::path file;
    std::map<std::string, std::string> values;  // keys lower-cased
    std::map<std::string, int> lines;           // the line of each key, for messages

    std::optional<std::string> get(const std::string& key) const;
    std::optional<double> getNumber(const std::string& key) const;
    int line(const std::string& key) const;  // 0 for a key that is not there
};

/// A configuration file by its path; `what` names the kind of file for messages.
Result<ClassConfig> readConfigFile(const std::filesystem::path& file, const char* what);

/// The config of a class under the host's root folder: Config/Vessels/<class>.cfg,
/// else Config/<class>.cfg. A backslash in the class name is a folder separator.
Result<ClassConfig> readClassConfig(const std::filesystem::path& root,
                                    const std::string& className);

/// A touchdown point of a class config: position (vessel frame, m), spring
/// (N/m), damper (N s/m), lateral and longitudinal friction.
struct HullPoint {
    VECTOR3 pos;
    double stiffness, damping, mu, muLng;
};

/// The points of a collision-hull file, Config/<name>.dat under the root: the
/// number of points, then one line each, "x y z [stiffness [damping [mu
/// [mu_lng]]]]"; what a line leaves out, `defaults` gives. At least three
/// points.
Result<std::vector<HullPoint>> readCollisionHull(const std::filesystem::path& root,
                                                 const std::string& name,
                                                 const HullPoint& defaults);

/// Whether a name in the simulator's notation ("TXV\\X") stays inside its
/// folder: no ".." part, not absolute, no drive. `what` names the name and
/// `folder` the folder it is taken in, for the message.
Status staysInside(std::string_view name, const char* what, const char* folder);

/// Module library file of a module name, under root: Modules/<name>.so (.dll on Windows).
std::filesystem::path moduleLibraryPath(const std::filesystem::path& root, const std::string& name);

/// A mesh or wave file named in the simulator's notation ("TXV\\X"), under a folder.
std::filesystem::path dataFile(const std::filesystem::path& folder, const std::string& name,
                               const std::string& extension);

}  // namespace sim
