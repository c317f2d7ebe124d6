/*
 * Turns scenario, config and collision-hull text into structures, writes scenarios back as text,
 * and maps names in the simulator's notation to paths. The read functions load a file, split it
 * into string views and parse those; a failure comes back as an Error value, not an exception.
 * Scenario text goes through ScenarioParser, whose section methods share one line cursor, at_:
 * each is entered with it on the BEGIN line and, on success, leaves it on the END line. The
 * results own copies of their strings and so outlive the text, which the views in between do not.
 * relativePath is the common step behind class config, hull, module and data file paths.
 */
#include "files.h"

#include <charconv>
#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "text_file.h"

namespace sim {

namespace {

using namespace text;

using Lines = std::vector<std::string_view>;

// Also asked inside blocks, where a line that begins another block shows that the current one was
// never closed.
bool isBegin(std::string_view line) {
    return hasKey(line, "BEGIN_");
}

/// Name of a BEGIN_x line: "x", without the arguments some blocks carry
/// ("BEGIN_MFD Left").
std::string_view blockName(std::string_view line) {
    // Drops the six characters of "BEGIN_", so the line must have passed isBegin first. "BEGIN_MFD
    // Left" leaves "MFD Left", whose first word is "MFD"; a bare "BEGIN_" gives an empty name.
    const auto w = words(line.substr(6));
    return w.empty() ? std::string_view{} : w.front();
}

/// Reads the scenario sections one after another. at_ is the index of the
/// line being looked at; messages give it as a 1-based line number.
class ScenarioParser {
public:
    // Keeps references, not copies: the lines, the text they view and the file name must outlive
    // the parser.
    ScenarioParser(const Lines& lines, const std::string& file) : lines_(lines), file_(file) {}

    // Hands each BEGIN line to the method for its section; that method returns with at_ on the END
    // line, and the loop's ++at_ steps past it. Sections may come in any order and may repeat: a
    // second ships section adds to the first, a second environment overwrites the values it names.
    Result<Scenario> parse() {
        for (at_ = 0; at_ < lines_.size(); ++at_) {
            const std::string_view line = content(lines_[at_]);
            if (line.empty()) continue;
            Status done = Ok{};
            if (iequals(line, "BEGIN_DESC"))
                done = description();
            else if (iequals(line, "BEGIN_ENVIRONMENT"))
                done = environment();
            else if (iequals(line, "BEGIN_FOCUS"))
                done = focus();
            else if (iequals(line, "BEGIN_HUD"))
                done = hud();
            else if (iequals(line, "BEGIN_SHIPS"))
                done = ships();
            else if (isBegin(line))
                done = keptBlock(line);
            else
                return error(static_cast<int>(at_) + 1,
                             "line " + inQuotes(line) +
                                 " is outside any block; put it between BEGIN_x and END_x lines "
                                 "or make it a comment with ';'");
            if (!done) return done.error();
        }
        // Checked after the loop because the focus section may stand before the ships. An empty
        // focus means none and passes.
        if (!scenario_.focus.empty() && !findShip(scenario_.focus))
            return error(focusLine_, "the focus ship " + inQuotes(scenario_.focus) +
                                         " is not in the ships section; name one of its ships");
        // Moves the member out, so a parser object serves one parse() call.
        return std::move(scenario_);
    }

private:
    Error error(int line, std::string message) const {
        return Error{file_, line, std::move(message)};
    }

    Error unterminated(int beginLine, std::string_view what, std::string_view end) const {
        return error(beginLine, std::string(what) + " has no " + std::string(end) + " line; add " +
                                    std::string(end) + " after its last line");
    }

    /// Hands the lines of a block up to its end line to `each`; a missing end
    /// (end of file, or another block beginning) is an error at the BEGIN
    /// line. A verbatim block's `each(line)` gets every line as it stands;
    /// otherwise `each(line, number)` gets the non-empty lines without
    /// comments and may fail.
    template <bool verbatim, class Each>
    Status blockLines(std::string_view begin, std::string_view end, Each each) {
        const int beginLine = static_cast<int>(at_) + 1;
        for (++at_; at_ < lines_.size(); ++at_) {
            // The end is looked for in the line without its comment, even in a verbatim block, so
            // "END_DESC ; done" still closes a description.
            const std::string_view line = content(lines_[at_]);
            if (iequals(line, end)) return Ok{};
            if (isBegin(line)) break;
            // Decided at compile time because the two kinds of callback differ: the verbatim one
            // takes one argument and returns nothing, the other takes two and returns a Status. A
            // plain if would have to compile both calls.
            if constexpr (verbatim) {
                each(lines_[at_]);
            } else if (!line.empty()) {
                Status done = each(line, static_cast<int>(at_) + 1);
                if (!done) return done;
            }
        }
        return unterminated(beginLine, begin, end);
    }

    Status description() {
        std::string& desc = scenario_.description;
        // A description is prose: a ';' in it is text, not a comment.
        return blockLines<true>("BEGIN_DESC", "END_DESC", [&](std::string_view line) {
            // Blank lines before the first text are dropped, later ones stay: the lines "", "A",
            // "", "B" give "A\n\nB".
            if (!desc.empty() || !trim(line).empty()) {
                if (!desc.empty()) desc += '\n';
                desc += trim(line);
            }
        });
    }

    Status environment() {
        // Lines the host has no use for (a context, a script) are ignored, as
        // the simulator ignores lines it does not know.
        return blockLines<false>(
            "BEGIN_ENVIRONMENT", "END_ENVIRONMENT",
            [&](std::string_view line, int number) -> Status {
                if (hasKey(line, "System")) {
                    // Refused here, since an empty name would otherwise replace the default
                    // system.
                    if (afterKey(line, "System").empty())
                        return error(number,
                                     "System needs the name of a planetary system, e.g. "
                                     "'System Sol'");
                    scenario_.system = afterKey(line, "System");
                } else if (hasKey(line, "Date")) {
                    const auto w = words(afterKey(line, "Date"));
                    // "Date MJD 51544.5" leaves two words after the key, "MJD" and "51544.5". A
                    // missing number, a third word or another date format is refused.
                    if (w.size() != 2 || !iequals(w[0], "MJD"))
                        return error(number, "Date " + inQuotes(afterKey(line, "Date")) +
                                                 " is not understood; write the date as "
                                                 "'Date MJD <days>', e.g. 'Date MJD 51544.5'");
                    const auto mjd = toNumber(w[1]);
                    if (!mjd)
                        return error(number, "Date MJD " + inQuotes(w[1]) +
                                                 " is not a number; write e.g. 'Date MJD 51544.5'");
                    scenario_.mjd = *mjd;
                }
                return Ok{};
            });
    }

    Status focus() {
        return blockLines<false>(
            "BEGIN_FOCUS", "END_FOCUS", [&](std::string_view line, int number) -> Status {
                if (!hasKey(line, "Ship")) return Ok{};
                if (afterKey(line, "Ship").empty())
                    return error(number, "Ship needs the name of the focus ship");
                scenario_.focus = afterKey(line, "Ship");
                // Kept for the check at the end of parse(), when the ships are known. With several
                // Ship lines the last one sets both the name and this line.
                focusLine_ = number;
                return Ok{};
            });
    }

    Status hud() {
        return blockLines<false>(
            "BEGIN_HUD", "END_HUD", [&](std::string_view line, int number) -> Status {
                if (!hasKey(line, "TYPE")) return Ok{};
                for (const char* type : {"Orbit", "Surface", "Docking"}) {
                    if (iequals(afterKey(line, "TYPE"), type)) {
                        // Stores the spelling of the list, not that of the file: "TYPE surface"
                        // becomes "Surface", so hudType holds one of three exact strings or stays
                        // empty.
                        scenario_.hudType = type;
                        return Ok{};
                    }
                }
                return error(number, "HUD TYPE " + inQuotes(afterKey(line, "TYPE")) +
                                         " is unknown; use Orbit, Surface or Docking");
            });
    }

    // Keeps a section as raw lines, comments included. The name gives the end line to look for:
    // "BEGIN_MFD Left" is closed by "END_MFD", without the argument.
    Status keptBlock(std::string_view begin) {
        const std::string name(blockName(begin));
        std::vector<std::string> block{std::string(lines_[at_])};
        const std::string end = "END_" + name;
        Status done =
            blockLines<true>(begin, end, [&](std::string_view line) { block.emplace_back(line); });
        if (!done) return done;
        // On success blockLines has left at_ on the END line, so this adds that line. The BEGIN
        // line had to go in before the call, while at_ still stood on it.
        block.emplace_back(lines_[at_]);
        scenario_.otherBlocks.push_back(std::move(block));
        return Ok{};
    }

    /// A ship by its name in any case.
    const ScenarioShip* findShip(std::string_view name) const {
        // The result points into scenario_.ships and goes stale once another ship is appended; for
        // the same reason the index holds positions, not pointers.
        const auto it = shipIndex_.find(lowered(name));
        return it == shipIndex_.end() ? nullptr : &scenario_.ships[it->second];
    }

    // Follows the cursor rule of blockLines one level up: ship() takes a whole ship block and
    // returns with at_ on its END line, and the loop moves on from there.
    Status ships() {
        const int beginLine = static_cast<int>(at_) + 1;
        for (++at_; at_ < lines_.size(); ++at_) {
            const std::string_view line = content(lines_[at_]);
            const int number = static_cast<int>(at_) + 1;
            if (line.empty()) continue;
            if (iequals(line, "END_SHIPS")) return Ok{};
            if (isBegin(line)) break;
            // Must come before ship(): a line without a colon gives both name and class, so a
            // stray "END" would become a ship called "END".
            if (iequals(line, "END"))
                return error(number,
                             "END without a ship; a ship's block starts with a line "
                             "'name:class'");
            Status done = ship(line, number);
            if (!done) return done;
        }
        return unterminated(beginLine, "BEGIN_SHIPS", "END_SHIPS");
    }

    Status ship(std::string_view head, int number) {
        ScenarioShip ship;
        const std::size_t colon = head.find(':');
        ship.name = trim(head.substr(0, colon));
        // "GL-01:DeltaGlider" gives the name "GL-01" and the class "DeltaGlider". Without a colon
        // the substr above takes the whole line, and the ship is named after its class.
        ship.className = colon == std::string_view::npos ? ship.name : trim(head.substr(colon + 1));
        if (ship.name.empty())
            return error(number, "ship line " + inQuotes(head) +
                                     " has no name; write 'name:class', e.g. 'GL-01:DeltaGlider'");
        // Also catches a data line that stands outside a ship's block: "STATUS Landed" has no
        // colon, so the whole line becomes the name and its blank gives it away.
        if (ship.name.find_first_of(" \t") != std::string::npos)
            return error(number, "ship line " + inQuotes(head) +
                                     " is not 'name:class' (a ship name has no blanks); start "
                                     "each ship with its name and class and end it with END");
        if (ship.className.empty())
            return error(number, "ship " + inQuotes(ship.name) +
                                     " names no class after ':'; write 'name:class'");
        // The lookup ignores case, so "gl-01" clashes with "GL-01". firstLine is the line after a
        // ship's head, hence the minus 1 in the message.
        if (const ScenarioShip* first = findShip(ship.name))
            return error(number, "ship name " + inQuotes(ship.name) +
                                     " is used twice (first on line " +
                                     std::to_string(first->firstLine - 1) +
                                     "); give each ship its own name");
        ship.firstLine = number + 1;
        for (++at_; at_ < lines_.size(); ++at_) {
            const std::string_view line = content(lines_[at_]);
            if (iequals(line, "END")) {
                // The index entry goes in first: size() is still the position the ship is about to
                // take, and ship.name has not yet been moved from.
                shipIndex_.emplace(lowered(ship.name), scenario_.ships.size());
                scenario_.ships.push_back(std::move(ship));
                return Ok{};
            }
            // Either line means that the ship was never closed. The error below then names the
            // ship's head line, and the unfinished ship is not added.
            if (iequals(line, "END_SHIPS") || isBegin(line)) break;
            if (!line.empty()) ship.lines.emplace_back(line);
        }
        return error(number, "ship " + inQuotes(ship.name) +
                                 " has no END line; add END after its last line");
    }

    const Lines& lines_;
    const std::string& file_;
    std::size_t at_ = 0;
    // Line of the last Ship entry in a focus section; 0 until one is read.
    int focusLine_ = 0;
    Scenario scenario_;
    std::unordered_map<std::string, std::size_t> shipIndex_;  // lower-cased name: its ship
};

/// A class config's lines. Blocks (BEGIN_x ... END_x, such as dock lists)
/// hold no keys and are skipped.
Result<ClassConfig> parseClassConfig(const std::string& text, const std::filesystem::path& file) {
    const std::string name = file.string();
    auto lines = splitLines(text, name);
    if (!lines) return lines.error();
    ClassConfig config;
    config.file = file;
    // Not empty while inside a block. It holds the BEGIN line for the error after the loop and
    // views `text`, which outlives it.
    std::string_view openBlock;
    int openLine = 0;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const std::string_view line = content((*lines)[i]);
        const int number = static_cast<int>(i) + 1;
        if (line.empty()) continue;
        if (!openBlock.empty()) {
            // An END_ line closes the block whatever name follows, and blocks do not nest: a
            // BEGIN_ line inside one is skipped like its other lines.
            if (hasKey(line, "END_")) openBlock = {};
            continue;
        }
        if (isBegin(line)) {
            openBlock = line;
            openLine = number;
            continue;
        }
        // The first '=' splits the line, so "Name = a=b" gives the key "name" and the value "a=b".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return Error{name, number,
                         "line " + inQuotes(line) + " has no '='; write 'key = value'"};
        const std::string key = lowered(trim(line.substr(0, eq)));
        if (key.empty())
            return Error{name, number, "line " + inQuotes(line) + " has no key before '='"};
        // The simulator finds the first line of a key; later ones never count.
        if (config.values.emplace(key, trim(line.substr(eq + 1))).second)
            config.lines.emplace(key, number);
    }
    // The text ended inside a block. Without this error the keys after the BEGIN line would vanish
    // unnoticed.
    if (!openBlock.empty())
        return Error{name, openLine,
                     inQuotes(openBlock) + " has no END_ line; add one after the block"};
    return config;
}

/// The relative path of a name in the simulator's notation: backslashes (and
/// slashes) separate folders.
std::filesystem::path relativePath(std::string_view name, const std::string& extension) {
    std::filesystem::path path;
    // The latest part is held back so that the extension goes on the file name alone: "TXV\\X"
    // with ".cfg" adds the folder "TXV", then "X.cfg". Appending, unlike replace_extension, keeps
    // a dot in the name: "A.1" gives "A.1.cfg".
    std::string_view last;
    while (!name.empty()) {
        const std::size_t sep = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, sep);
        // Leading, trailing and doubled separators produce empty parts, which are dropped, so a
        // leading one does not make the result absolute.
        if (!part.empty()) {
            if (!last.empty()) path /= std::string(last);
            last = part;
        }
        // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed and
        // the loop would not end.
        name.remove_prefix(sep == std::string_view::npos ? name.size() : sep + 1);
    }
    return path / (std::string(last) + extension);
}

std::string shortestNumber(double value) {
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that identify the double, 51544.5
    // as "51544.5", so a saved date is not rounded. The buffer is ample for such a result.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

Result<Scenario> parseScenario(const std::string& text, const std::string& file) {
    auto lines = splitLines(text, file);
    if (!lines) return lines.error();
    return ScenarioParser(*lines, file).parse();
}

Result<Scenario> readScenario(const std::filesystem::path& file) {
    auto text = readFile(file, "scenario");
    if (!text) return text.error();
    return parseScenario(*text, file.string());
}

// Writes sections that parseScenario accepts. An empty focus or HUD type leaves out its whole
// block, since a Ship line without a name or an empty TYPE would be refused on reading.
std::string formatScenario(const Scenario& s) {
    std::string out;
    if (!s.description.empty()) out += "BEGIN_DESC\n" + s.description + "\nEND_DESC\n\n";
    out += "BEGIN_ENVIRONMENT\n  System " + s.system + "\n  Date MJD " + shortestNumber(s.mjd) +
           "\nEND_ENVIRONMENT\n\n";
    if (!s.focus.empty()) out += "BEGIN_FOCUS\n  Ship " + s.focus + "\nEND_FOCUS\n\n";
    if (!s.hudType.empty()) out += "BEGIN_HUD\n  TYPE " + s.hudType + "\nEND_HUD\n\n";
    // Each block already contains its BEGIN and END lines, so none are added here.
    for (const auto& block : s.otherBlocks) {
        for (const std::string& line : block)
            out += line + '\n';
        out += '\n';
    }
    out += "BEGIN_SHIPS\n";
    for (const ScenarioShip& ship : s.ships) {
        // The colon is written even if the file gave a class alone: "DeltaGlider" becomes
        // "DeltaGlider:DeltaGlider", which parses to the same name and class.
        out += ship.name + ':' + ship.className + '\n';
        for (const std::string& line : ship.lines)
            out += "  " + line + '\n';
        out += "END\n";
    }
    out += "END_SHIPS\n";
    return out;
}

std::optional<std::string> ClassConfig::get(const std::string& key) const {
    const auto it = values.find(lowered(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// Empty both for a missing key and for a value that is not a number; line() tells them apart,
// being 0 for a missing key.
std::optional<double> ClassConfig::getNumber(const std::string& key) const {
    const auto value = get(key);
    return value ? toNumber(*value) : std::nullopt;
}

int ClassConfig::line(const std::string& key) const {
    const auto it = lines.find(lowered(key));
    return it == lines.end() ? 0 : it->second;
}

Result<ClassConfig> readConfigFile(const std::filesystem::path& file, const char* what) {
    auto text = readFile(file, what);
    if (!text) return text.error();
    return parseClassConfig(*text, file);
}

Status staysInside(std::string_view name, const char* what, const char* folder) {
    const auto refuse = [&](const char* why) -> Status {
        return Error{"", 0,
                     std::string(what) + " " + inQuotes(name) + " " + why +
                         "; name a file inside " + folder};
    };
    if (name.starts_with('\\') || name.starts_with('/'))
        return refuse(("is an absolute name, outside " + std::string(folder)).c_str());
    // Refuses a colon at any position, not just after a drive letter.
    if (name.find(':') != std::string_view::npos)
        return refuse(("names a drive or a stream, outside " + std::string(folder)).c_str());
    for (std::string_view rest = name; !rest.empty();) {
        const std::size_t sep = rest.find_first_of("\\/");
        // Compares whole parts: "TXV\\..\\X" is refused, "a..b" is not. The name is split at both
        // separators, just as relativePath splits it.
        if (rest.substr(0, sep) == "..")
            return refuse(("has a '..' part, which leaves " + std::string(folder)).c_str());
        rest.remove_prefix(sep == std::string_view::npos ? rest.size() : sep + 1);
    }
    return Ok{};
}

Result<ClassConfig> readClassConfig(const std::filesystem::path& root,
                                    const std::string& className) {
    // Runs on the name as given, before a path is built from it or the disk is asked.
    if (Status inside = staysInside(className, "vessel class", "Config"); !inside)
        return inside.error();
    const std::filesystem::path rel = relativePath(className, ".cfg");
    // The order is the preference: the file under Vessels wins when both exist.
    const std::filesystem::path candidates[] = {root / "Config" / "Vessels" / rel,
                                                root / "Config" / rel};
    for (const auto& file : candidates) {
        std::error_code ec;
        // The error_code overload reports a failed query as false instead of throwing, so the next
        // candidate is tried. The first file that exists decides: if it does not parse, its error
        // is returned.
        if (!std::filesystem::exists(file, ec)) continue;
        return readConfigFile(file, "class config");
    }
    return Error{"", 0,
                 "vessel class " + inQuotes(className) + " has no config: neither " +
                     candidates[0].string() + " nor " + candidates[1].string() +
                     " exists; create one of them"};
}

Result<std::vector<HullPoint>> readCollisionHull(const std::filesystem::path& root,
                                                 const std::string& name,
                                                 const HullPoint& defaults) {
    const std::filesystem::path file = root / "Config" / relativePath(name, ".dat");
    auto text = readFile(file, "collision hull");
    if (!text) return text.error();
    auto lines = splitLines(*text, file.string());
    if (!lines) return lines.error();
    const std::vector<std::string_view>& l = *lines;
    const std::optional<double> count = l.empty() ? std::nullopt : toNumber(trim(l[0]));
    // The range is tested before the cast below, which is undefined for a double that size_t
    // cannot hold. 3.5 fails the floor test, 10000 is the largest count accepted, and an empty
    // file fails for want of a count.
    if (!count || *count < 3.0 || *count != std::floor(*count) || *count > 1e4)
        return Error{file.string(), 1, "the first line must be the number of points, 3 or more"};
    const auto points = static_cast<std::size_t>(*count);
    // One line for the count and one for each point: a count of 3 needs four lines. Lines after
    // the last point are not read.
    if (l.size() < points + 1)
        return Error{file.string(), static_cast<int>(l.size()),
                     "the file ends before its " + std::to_string(points) + " points"};
    std::vector<HullPoint> hull;
    for (std::size_t i = 1; i <= points; ++i) {
        const std::vector<std::string_view> w = words(l[i]);
        // Starts from the defaults and is overwritten from the left: "0 -2 10 50000" sets the
        // position and a stiffness of 50000 and leaves damping, mu and muLng at their defaults.
        double v[7] = {0.0,         0.0,           0.0, defaults.stiffness, defaults.damping,
                       defaults.mu, defaults.muLng};
        // The upper limit also protects v: with more than 7 words the loop below does not run.
        bool ok = w.size() >= 3 && w.size() <= 7;
        for (std::size_t k = 0; ok && k < w.size(); ++k) {
            const std::optional<double> x = toNumber(w[k]);
            ok = x.has_value();
            if (ok) v[k] = *x;
        }
        // Element 0 is the count, so point i stands on file line i + 1.
        if (!ok)
            return Error{file.string(), static_cast<int>(i + 1),
                         "a point is \"x y z [stiffness [damping [mu [mu_lng]]]]\", numbers"};
        hull.push_back({{v[0], v[1], v[2]}, v[3], v[4], v[5], v[6]});
    }
    return hull;
}

// Folders in the name carry over: "TXV\\X" becomes Modules/TXV/X plus the platform's extension.
std::filesystem::path moduleLibraryPath(const std::filesystem::path& root,
                                        const std::string& name) {
#if defined(_WIN32)
    return root / "Modules" / relativePath(name, ".dll");
#else
    return root / "Modules" / relativePath(name, ".so");
#endif
}

std::filesystem::path dataFile(const std::filesystem::path& folder, const std::string& name,
                               const std::string& extension) {
    // The extension is appended as given, so it must bring its own dot.
    return folder / relativePath(name, extension);
}

}  // namespace sim
