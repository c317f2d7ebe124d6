/*
 * Reads a mesh in MSHX1 text format into a Mesh, or fails with the line and the problem. readMesh
 * loads the file, checks the header on the raw text and hands the split lines to MeshParser, which
 * takes the groups, then the optional materials and textures, in that fixed order. Its methods
 * share the cursor at_: next() consumes a content line, peek() looks at one without consuming it,
 * and errors take their line number from the cursor. Groups name materials and textures before
 * those lists are read, so the references are collected and checked at the end.
 */
#include "mesh.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "text_file.h"

namespace sim {

namespace {

using namespace text;

/// Walks the content lines of a mesh file (comments removed, blank lines
/// skipped) and builds the mesh, failing with the line and the problem.
class MeshParser {
public:
    // Keeps references: the lines, the text they view and the file name must outlive the parser.
    MeshParser(const std::vector<std::string_view>& lines, const std::string& file)
        : lines_(lines), file_(file) {}

    Result<Mesh> parse() {
        at_ = 1;  // the header, checked by the caller
        auto groups = countLine("GROUPS", "groups");
        if (!groups) return groups.error();
        for (int g = 0; g < *groups; ++g) {
            Status done = group(g);
            if (!done) return done.error();
        }
        // peek() leaves the line in place, because materials() reads it again for its count.
        // MATERIALS has to precede TEXTURES: in the reverse order it is still unread after
        // textures() and is reported below as an unexpected line.
        if (auto line = peek(); line && hasKey(*line, "MATERIALS")) {
            Status done = materials();
            if (!done) return done.error();
        }
        if (auto line = peek(); line && hasKey(*line, "TEXTURES")) {
            Status done = textures();
            if (!done) return done.error();
        }
        if (auto line = next())
            return error("unexpected line " + inQuotes(*line) +
                         " after the mesh data; the groups, MATERIALS and TEXTURES sections are "
                         "complete before it");
        for (const Reference& ref : references_) {
            const std::size_t available =
                ref.material ? mesh_.materials.size() : mesh_.textures.size();
            // Indices count from 1, so one equal to the list's size is in range: with two
            // materials 0, 1 and 2 pass and 3 fails. group() has already refused negative values,
            // which this cast would turn into huge ones.
            if (static_cast<std::size_t>(ref.index) > available)
                return Error{file_, ref.line,
                             "group " + std::to_string(ref.group) + " uses " +
                                 (ref.material ? "material " : "texture ") +
                                 std::to_string(ref.index) + ", but the mesh lists " +
                                 std::to_string(available) + " " +
                                 (ref.material ? "materials" : "textures") +
                                 " (numbered from 1; 0 means none)"};
        }
        // Moves the member out, so a parser object serves one parse() call.
        return std::move(mesh_);
    }

private:
    /// A MATERIAL or TEXTURE tag, checked once the lists are known.
    struct Reference {
        // Counted from 0, as in the group names of the other messages.
        std::size_t group;
        bool material;
        int index;
        // Stored because the cursor is at the end of the file when the check runs.
        int line;
    };

    // next() leaves at_ one past the index of the line it returned, which is that line's 1-based
    // number: after lines_[4], at_ is 5.
    int lineNumber() const { return static_cast<int>(at_); }

    Error error(std::string message) const {
        return Error{file_, lineNumber(), std::move(message)};
    }

    /// The end of the file where more was expected: the message names what.
    Error truncated(const std::string& expected) const {
        return Error{file_, static_cast<int>(lines_.size()),
                     "the file ends where " + expected + " should follow; it is truncated"};
    }

    std::optional<std::string_view> peek() {
        // Scans with an index of its own, so the cursor and the line number for errors stay put.
        for (std::size_t i = at_; i < lines_.size(); ++i) {
            const std::string_view line = content(lines_[i]);
            if (!line.empty()) return line;
        }
        return std::nullopt;
    }

    /// The next content line; at_ is then its 1-based number.
    std::optional<std::string_view> next() {
        while (at_ < lines_.size()) {
            // The cursor moves over blank and comment lines too, which keeps the numbers equal to
            // those of the file.
            const std::string_view line = content(lines_[at_++]);
            if (!line.empty()) return line;
        }
        return std::nullopt;
    }

    /// "KEY n" with a count n >= 0.
    Result<int> countLine(std::string_view key, const std::string& what) {
        const auto line = next();
        if (!line) return truncated("the line " + std::string(key) + " <" + what + ">");
        const auto w = words(*line);
        // w[0] exists because next() returns non-empty lines; the other methods rely on this as
        // well.
        if (!iequals(w[0], key))
            return error("expected " + std::string(key) + " <" + what + ">, found " +
                         inQuotes(*line));
        // "GROUPS", "GROUPS 2 3" and "GROUPS x" all leave n empty and share the error below.
        const auto n = w.size() == 2 ? toInt(w[1]) : std::nullopt;
        if (!n || *n < 0)
            return error(std::string(key) + " needs one whole number >= 0 (the number of " + what +
                         "), found " + inQuotes(*line));
        return *n;
    }

    // Reads tag lines up to GEOM, then as many vertex and triangle lines as GEOM announces. Tags
    // may come in any order, but GEOM ends them. The group joins the mesh as the last step, so
    // until then groups.back() is the group before it.
    Status group(int g) {
        MeshGroup group;
        // The material and texture carry over from the group before unless a
        // tag names them.
        if (!mesh_.groups.empty()) {
            // If group 0 says MATERIAL 2 and group 1 has no tag, group 1 gets 2 as well. An
            // inherited index adds no Reference, since it is checked at the tag that named it.
            group.material = mesh_.groups.back().material;
            group.texture = mesh_.groups.back().texture;
        }
        const std::string name = "group " + std::to_string(g);
        int nv = 0, nt = 0;
        while (true) {
            const auto line = next();
            if (!line) return truncated("the GEOM line of " + name);
            const auto w = words(*line);
            if (iequals(w[0], "LABEL")) {
                group.label = afterKey(*line, "LABEL");
            } else if (iequals(w[0], "MATERIAL") || iequals(w[0], "TEXTURE")) {
                const bool material = iequals(w[0], "MATERIAL");
                const auto index = w.size() == 2 ? toInt(w[1]) : std::nullopt;
                if (!index || *index < 0)
                    return error(std::string(w[0]) + " needs one whole number >= 0, found " +
                                 inQuotes(*line));
                (material ? group.material : group.texture) = *index;
                // Recorded now, while lineNumber() is still that of the tag. If a group repeats a
                // tag the last one counts, yet each of them is checked.
                references_.push_back(
                    {static_cast<std::size_t>(g), material, *index, lineNumber()});
            } else if (iequals(w[0], "FLAG")) {
                // The value has to parse as hexadecimal but is not stored in the group.
                if (w.size() != 2 || !toInt<unsigned long>(w[1], 16))
                    return error("FLAG needs one hexadecimal number, found " + inQuotes(*line));
            } else if (iequals(w[0], "NONORMAL") || iequals(w[0], "TEXWRAP")) {
                // Rendering hints only.
            } else if (iequals(w[0], "GEOM")) {
                // "GEOM 4 2" announces four vertex lines followed by two triangle lines. Fewer or
                // more than two numbers are refused.
                const auto v = w.size() == 3 ? toInt(w[1]) : std::nullopt;
                const auto t = w.size() == 3 ? toInt(w[2]) : std::nullopt;
                if (!v || !t || *v < 0 || *t < 0)
                    return error("GEOM needs two whole numbers >= 0 (vertices, triangles), found " +
                                 inQuotes(*line));
                nv = *v;
                nt = *t;
                break;
            } else {
                return error("unknown line " + inQuotes(*line) + " in " + name +
                             "; expected LABEL, MATERIAL, TEXTURE, FLAG, NONORMAL or GEOM");
            }
        }
        // Turns false at the first vertex without a normal and stays so for the rest of the group.
        bool withNormals = true;
        for (int i = 0; i < nv; ++i) {
            const auto line = next();
            if (!line)
                return truncated("vertex " + std::to_string(i + 1) + " of " + std::to_string(nv) +
                                 " of " + name);
            const auto w = words(*line);
            double xyz[6] = {};
            // Words are converted before their count is checked, so a non-number is reported
            // first. The k < 6 test keeps texture coordinates, and the excess of an overlong line,
            // from being written past the array.
            for (std::size_t k = 0; k < w.size(); ++k) {
                const auto value = toNumber(w[k]);
                if (!value)
                    return error("vertex line of " + name + ": " + inQuotes(w[k]) +
                                 " is not a number");
                if (k < 6) xyz[k] = *value;
            }
            if (w.size() < 3 || w.size() > 8)
                return error("vertex line of " + name +
                             " needs 3 to 8 numbers (x y z [nx ny nz] [u v]), found " +
                             std::to_string(w.size()));
            group.vertices.push_back({xyz[0], xyz[1], xyz[2]});
            // From six numbers on, the fourth to sixth are the normal. With fewer there is none:
            // "0 0 0 0.5 0.5" is a position with u and v, which are not kept.
            if (w.size() >= 6)
                group.normals.push_back({xyz[3], xyz[4], xyz[5]});
            else
                withNormals = false;
        }
        // Normals are matched to vertices by index, so a group has one for each vertex or none. If
        // vertex 1 of three lacked its normal, normals[1] would be that of vertex 2.
        if (!withNormals) group.normals.clear();
        for (int i = 0; i < nt; ++i) {
            const auto line = next();
            if (!line)
                return truncated("triangle " + std::to_string(i + 1) + " of " + std::to_string(nt) +
                                 " of " + name);
            const auto w = words(*line);
            if (w.size() != 3)
                return error("triangle line of " + name + " needs three vertex indices, found " +
                             inQuotes(*line));
            std::array<int, 3> tri{};
            for (std::size_t k = 0; k < 3; ++k) {
                const auto index = toInt(w[k]);
                // With four vertices the indices 0 to 3 pass. In a group without vertices every
                // index fails, so it cannot have triangles.
                if (!index || *index < 0 || *index >= nv)
                    return error("triangle of " + name + ": vertex index " + inQuotes(w[k]) +
                                 " is out of range; the group has " + std::to_string(nv) +
                                 " vertices, numbered from 0");
                tri[k] = *index;
            }
            group.triangles.push_back(tri);
        }
        mesh_.groups.push_back(std::move(group));
        return Ok{};
    }

    // The names come first, then a block for each material in the same order. "MATERIALS 2" is
    // followed by two names and two blocks of five lines, twelve content lines in all.
    Status materials() {
        auto count = countLine("MATERIALS", "materials");
        if (!count) return count.error();
        for (int i = 0; i < *count; ++i) {
            const auto line = next();
            if (!line) return truncated("the name of material " + std::to_string(i + 1));
            // The whole content line is the name, blanks included.
            mesh_.materials.emplace_back(*line);
        }
        static constexpr const char* colours[] = {"diffuse", "ambient", "specular", "emissive"};
        for (int i = 0; i < *count; ++i) {
            const std::string name = "material " + std::to_string(i + 1);
            const auto head = next();
            if (!head) return truncated("the block 'MATERIAL <name>' of " + name);
            // Checks the keyword alone; a block belongs to a material by its position, not by the
            // name it repeats.
            if (!iequals(words(*head)[0], "MATERIAL"))
                return error("expected the block 'MATERIAL <name>' of " + name + ", found " +
                             inQuotes(*head));
            for (const char* colour : colours) {
                const auto line = next();
                if (!line) return truncated("the " + std::string(colour) + " colour of " + name);
                // The fifth number (specular power) is accepted on any colour line.
                const auto w = words(*line);
                // Also stops the loop at the first word that is not a number. A fifth number is
                // checked but not stored.
                bool numbers = w.size() == 4 || w.size() == 5;
                std::array<double, 4> rgba{};
                for (std::size_t k = 0; numbers && k < w.size(); ++k) {
                    const auto value = toNumber(w[k]);
                    numbers = value.has_value();
                    if (numbers && k < 4) rgba[k] = *value;
                }
                if (!numbers)
                    return error(std::string(colour) + " colour of " + name +
                                 " needs 4 numbers (r g b a, 5 with a power), found " +
                                 inQuotes(*line));
                // Comparing pointers is enough, as colour is copied from this same array. One
                // diffuse colour is added for each material, so diffuse[i] belongs to
                // materials[i]; the other three are checked and dropped.
                if (colour == colours[0]) mesh_.diffuse.push_back(rgba);
            }
        }
        return Ok{};
    }

    // Unlike a material's name, a texture's is the first word of its line: "hull.dds D" is stored
    // as "hull.dds".
    Status textures() {
        auto count = countLine("TEXTURES", "textures");
        if (!count) return count.error();
        for (int i = 0; i < *count; ++i) {
            const auto line = next();
            if (!line) return truncated("the name of texture " + std::to_string(i + 1));
            // A texture line may carry a flag after the file name ("D": dynamic).
            mesh_.textures.emplace_back(words(*line)[0]);
        }
        return Ok{};
    }

    const std::vector<std::string_view>& lines_;
    const std::string& file_;
    // Index of the next line to read, and so the 1-based number of the line last read.
    std::size_t at_ = 0;
    // Filled by group() and checked at the end of parse().
    std::vector<Reference> references_;
    Mesh mesh_;
};

}  // namespace

Result<Mesh> readMesh(const std::filesystem::path& file) {
    const std::string name = file.string();
    auto text = readFile(file, "mesh");
    if (!text) return text.error();
    // The simulator compares the first line with "MSHX1" as it stands, so a
    // file with Windows line ends fails at its header; other lines tolerate
    // the carriage return.
    const std::string_view header = std::string_view(*text).substr(0, text->find('\n'));
    // Tested ahead of the general header check, which would refuse the same file without naming
    // the cause.
    if (header == "MSHX1\r")
        return Error{name, 1,
                     "the header MSHX1 ends in a carriage return (Windows line ends), which the "
                     "simulator rejects; save the file with Unix line ends"};
    auto lines = splitLines(*text, name);
    if (!lines) return lines.error();
    // Comes before the header check because an empty text also differs from "MSHX1" and deserves
    // its own message.
    if (text->empty())
        return Error{name, 1, "the file is empty; a mesh starts with the line MSHX1"};
    if (header != "MSHX1")
        return Error{name, 1,
                     "the first line is " + inQuotes(header) +
                         ", not MSHX1; this is not a mesh file in text format"};
    // The parser borrows `lines`, the text behind them and `name`; they are locals here and last
    // until the mesh has been returned.
    return MeshParser(*lines, name).parse();
}

}  // namespace sim
