/*
 * Records a running simulation for a web page that replays it, as numbered script files that each
 * call orbhostReplay.chunk with what was gathered since the file before. open() checks, locks and
 * fills the folder; afterFrame() then samples whatever is due and writes a chunk when its time has
 * come; close() writes the last one. Samples are appended as JSON text to the columns of a
 * vessel's Track and to a few shared strings, which writeChunk() joins and empties. Definitions,
 * mesh slots, states and HUD text are written only when new or changed, so a reader needs the
 * chunks in order from the first.
 */
#include "replay_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <span>
#include <sstream>
#include <system_error>

#include "call_value.h"
#include "flight_recorder.h"
#include "hud.h"
#include "sim.h"

namespace sim {

namespace {

constexpr double degPerRad = 180.0 / std::numbers::pi;

/// Appends x with at most `decimals` digits after the point, trailing zeros
/// left out ("12.5", "3", "-0.25"), by integer arithmetic so that a sample
/// costs no printf; a value that is not a number is written as null.
void appendNumber(std::string& out, double x, int decimals) {
    // The table bounds `decimals` to 0 to 7; it is indexed unchecked.
    static constexpr double scales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    const double scaled = x * scales[decimals];
    // Below 9e15 the scaled value fits a long long and its digits fit the buffer. Scaling can
    // overflow a finite x to infinity, so x itself is tested again before null is written; a large
    // finite x goes through printf instead.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9e15) {
        if (!std::isfinite(x)) {
            out += "null";
            return;
        }
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%.17g", x);
        out.append(text, static_cast<std::size_t>(std::clamp(n, 0, 31)));
        return;
    }
    long long rounded = std::llround(scaled);
    // Each trailing zero taken off also takes one decimal: 12.5 to 2 decimals is 1250, then 125
    // with one decimal left. Zero would divide forever, but the loop ends when no decimals are
    // left.
    while (decimals > 0 && rounded % 10 == 0) {
        rounded /= 10;
        --decimals;
    }
    // The sign comes from the rounded integer, so -0.001 to 2 decimals is written "0" and not
    // "-0".
    if (rounded < 0) out += '-';
    unsigned long long u = static_cast<unsigned long long>(rounded < 0 ? -rounded : rounded);
    char digits[24];
    char* at = digits + sizeof digits;
    // Digits are made from the last to the first, filling the buffer backwards. Running to d ==
    // decimals even when u has reached 0 gives the zeros a small value needs: 0.05 has u = 5 and
    // two decimals, and becomes "5", "05", then "0.05".
    for (int d = 0; d <= decimals || u > 0; ++d) {
        if (d == decimals && decimals > 0) *--at = '.';
        *--at = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    out.append(at, static_cast<std::size_t>(digits + sizeof digits - at));
}

// Appends the values without brackets, with a comma before them unless the text is empty or has
// just opened a list. Repeated calls therefore make one flat list: two points give six numbers in
// a row, and the reader must know the group size.
void appendList(std::string& out, std::initializer_list<double> values, int decimals) {
    if (!out.empty() && out.back() != '[') out += ',';
    bool first = true;
    for (const double v : values) {
        if (!first) out += ',';
        first = false;
        appendNumber(out, v, decimals);
    }
}

/// Appends ",key:" to an object being written (no comma after its brace).
void key(std::string& out, const char* name) {
    // Reads the last character, so `out` must not be empty: an object has to be open already. The
    // name is copied unescaped and must need no escaping.
    if (out.back() != '{') out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void field(std::string& out, const char* name, std::string_view text) {
    key(out, name);
    appendQuoted(out, text);
}

void field(std::string& out, const char* name, double x, int decimals) {
    key(out, name);
    appendNumber(out, x, decimals);
}

void field(std::string& out, const char* name, const VECTOR3& v) {
    key(out, name);
    out += '[';
    appendList(out, {v.x, v.y, v.z}, 6);
    out += ']';
}

/// A list of the numbers `each` appends (with appendList) for each element.
template <class Range, class Each>
void listField(std::string& out, const char* name, const Range& range, Each each) {
    key(out, name);
    out += '[';
    for (const auto& element : range)
        each(element);
    out += ']';
}

/// Starts an object in a list being written, or in a part of a chunk.
void item(std::string& out) {
    out += out.empty() || out.back() == '[' ? "{" : ",{";
}

/// The rotation's unit quaternion, x y z w, in the plain algebra's sense:
/// the matrix made from it again is `m`.
std::array<double, 4> quaternion(const MATRIX3& m) {
    // The trace is 4w² - 1, so a positive one means w is large enough to divide by. Otherwise the
    // largest diagonal element picks x, y or z as the divisor, which keeps the division away from
    // zero. A half turn about x has the diagonal 1, -1, -1: trace -1, s = 4, x = 1 and w = 0.
    const double trace = m.m11 + m.m22 + m.m33;
    double x, y, z, w;
    if (trace > 0.0) {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        w = 0.25 / s;
        x = (m.m32 - m.m23) * s;
        y = (m.m13 - m.m31) * s;
        z = (m.m21 - m.m12) * s;
    } else if (m.m11 > m.m22 && m.m11 > m.m33) {
        const double s = 2.0 * std::sqrt(1.0 + m.m11 - m.m22 - m.m33);
        w = (m.m32 - m.m23) / s;
        x = 0.25 * s;
        y = (m.m12 + m.m21) / s;
        z = (m.m13 + m.m31) / s;
    } else if (m.m22 > m.m33) {
        const double s = 2.0 * std::sqrt(1.0 + m.m22 - m.m11 - m.m33);
        w = (m.m13 - m.m31) / s;
        x = (m.m12 + m.m21) / s;
        y = 0.25 * s;
        z = (m.m23 + m.m32) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m.m33 - m.m11 - m.m22);
        w = (m.m21 - m.m12) / s;
        x = (m.m13 + m.m31) / s;
        y = (m.m23 + m.m32) / s;
        z = 0.25 * s;
    }
    // One of the two quaternions of a rotation, always the same one.
    if (w < 0.0) return {-x, -y, -z, -w};
    return {x, y, z, w};
}

// A null transform gives "none", the same word define() writes for a component that has no
// transform at all.
const char* transformKind(MGROUP_TRANSFORM::TYPE type) {
    switch (type) {
        case MGROUP_TRANSFORM::ROTATE:
            return "rotate";
        case MGROUP_TRANSFORM::TRANSLATE:
            return "translate";
        case MGROUP_TRANSFORM::SCALE:
            return "scale";
        case MGROUP_TRANSFORM::NULLTRANSFORM:
            break;
    }
    return "none";
}

Result<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Inserting a stream buffer that yields no characters sets the fail bit of `text`, so an empty
    // file is refused as well as one that cannot be opened.
    if (!in || !text) return Error{file.string(), 0, "cannot read the replay page's file"};
    return text.str();
}

std::filesystem::path chunkFile(const std::filesystem::path& folder, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "chunk-%04d.js", index);
    return folder / name;
}

// The length is tested first, which makes the iterator offsets 6 and 3 valid. "chunk-0012.js"
// passes; "chunk-12.js" does not.
bool isChunkName(const std::string& name) {
    return name.size() == std::strlen("chunk-0000.js") && name.starts_with("chunk-") &&
           name.ends_with(".js") && std::all_of(name.begin() + 6, name.end() - 3, [](char c) {
               return c >= '0' && c <= '9';
           });
}

}  // namespace

// The replay folder is a sibling of `root`: "/work/sim" gives "/work/replay". If no absolute path
// can be made, `root` is used as it stands.
std::filesystem::path ReplayWriter::pageFolder(const std::filesystem::path& root) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    return (ec ? root : absolute).lexically_normal().parent_path() / "replay";
}

Error ReplayWriter::notBuilt(const std::filesystem::path& file) {
    return Error{file.string(), 0,
                 "the replay page is not built (this file is missing); build it with \"cmake "
                 "--build --preset dev --target replay_page\" (native builds; it needs npm and "
                 "the npm registry), or run without --replay-page"};
}

Result<std::unique_ptr<ReplayWriter>> ReplayWriter::open(Sim& sim,
                                                         const std::filesystem::path& folder,
                                                         const std::filesystem::path& page,
                                                         double rateHz) {
    // The page's files are checked before anything is created or deleted, so a page that is not
    // built leaves the target folder untouched.
    std::error_code ec;
    for (const char* file : pageFiles)
        if (!std::filesystem::is_regular_file(page / file, ec)) return notBuilt(page / file);
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return Error{
            folder.string(), 0,
            "cannot create the replay page's folder (--replay-page)" +
                (ec ? ": " + ec.message() : std::string(": a file of that name is there"))};
    // The lock is taken before the first deletion, so that the chunks of another writer holding
    // this folder are not removed. An error return below releases it; on success the writer keeps
    // it for its lifetime.
    Result<std::unique_ptr<FolderLock>> lock = FolderLock::take(folder);
    if (!lock) return lock.error();
    // Numbering starts again at 0, and an earlier run may have left more chunks than this one will
    // write. Only names of the chunk pattern are removed; other files in the folder stay.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // A separate error code, so that a file that cannot be examined or removed is passed over
        // without disturbing the iteration's own.
        std::error_code kind;
        if (isChunkName(entry.path().filename().string()) && !entry.is_directory(kind))
            std::filesystem::remove(entry.path(), kind);
    }
    for (const char* file : pageFiles) {
        Result<std::string> text = readWhole(page / file);
        if (!text) return text.error();
        if (Status s = writeTextFile(folder / file, *text); !s) return s.error();
    }
    std::unique_ptr<ReplayWriter> writer(new ReplayWriter(sim, folder, rateHz, std::move(*lock)));
    // The list now says 0 chunks, replacing the count an earlier run may have left.
    if (Status s = writer->writeChunkList(); !s) return s.error();
    return writer;
}

// `rateHz` must be above zero, since the sampling period is its inverse. The simulation is held by
// reference and must outlive the writer.
ReplayWriter::ReplayWriter(Sim& sim, std::filesystem::path folder, double rateHz,
                           std::unique_ptr<FolderLock> lock)
    : sim_(sim),
      folder_(std::move(folder)),
      lock_(std::move(lock)),
      periodS_(1.0 / rateHz),
      pad_(hudPen.color) {
    // Every chunk carries this clock count, by which a reader can tell the chunks of one run from
    // those of another.
    run_ = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    // The scene's origin: beneath the first vessel, on the mean radius.
    VECTOR3 up{1.0, 0.0, 0.0};
    // With no vessel the origin falls on the planet's x axis.
    if (!sim.vessels().empty()) up = unit(sim.planetFrame().toLocal(sim.vessels()[0]->state.rpos));
    origin_ = up * sim.planet().radiusM();
    const Horizon h = horizonAt(origin_, VECTOR3{0.0, 1.0, 0.0});
    // The columns are east, up and north at the origin. Multiplying by the transpose therefore
    // gives a vector's components along them: x east, y up, z north.
    horizon_ = MATRIX3{h.east.x,  h.up.x,   h.north.x, h.east.y, h.up.y,
                       h.north.y, h.east.z, h.up.z,    h.north.z};
    // The planet's axis is y, so longitude is measured in the x-z plane: up = (0, 0, 1) gives
    // longitude 90 and latitude 0. The clamp keeps a rounding error just above 1 from making asin
    // return NaN.
    originLngDeg_ = std::atan2(up.z, up.x) * degPerRad;
    originLatDeg_ = std::asin(std::clamp(up.y, -1.0, 1.0)) * degPerRad;
    pad_.reserve(256, 1024);
    out_.reserve(1 << 20);
    for (std::string* part : {&meshes_, &vessels_, &slots_, &gone_, &hud_})
        part->reserve(1 << 12);
    hudText_.reserve(1 << 12);
    hudLast_.reserve(1 << 12);
    // The state at opening is offered for sampling before the first frame. This comes last because
    // sampling uses the origin and the horizon set above.
    sampleDue();
}

// Nothing is written here: what was gathered since the last chunk reaches the disk only through
// close().
ReplayWriter::~ReplayWriter() = default;

// Finds the vessel's track by address, or makes one. The track of a vessel that is gone has a null
// pointer and cannot match, so a new vessel at the same address gets a track and id of its own.
ReplayWriter::Track& ReplayWriter::track(const Vessel& v) {
    for (Track& t : tracks_)
        if (t.vessel == &v) return t;
    Track& t = tracks_.emplace_back();
    t.vessel = &v;
    // The id is the index in tracks_. Tracks are never removed, so an id is not used twice in a
    // run.
    t.id = static_cast<int>(tracks_.size()) - 1;
    for (std::string* column : {&t.t, &t.p, &t.q, &t.alt, &t.air, &t.a, &t.th})
        column->reserve(1 << 14);
    return t;
}

// Writes a mesh the first time its handle is met, so vessels sharing a handle share one
// definition. An unknown handle is not remembered and is looked up again at the next call.
void ReplayWriter::defineMesh(const void* handle) {
    const Mesh* mesh = sim_.mesh(const_cast<void*>(handle));
    if (!mesh ||
        std::find(meshesWritten_.begin(), meshesWritten_.end(), handle) != meshesWritten_.end())
        return;
    meshesWritten_.push_back(handle);
    std::string& o = meshes_;
    item(o);
    field(o, "name", mesh->name);
    key(o, "groups");
    o += '[';
    for (const MeshGroup& g : mesh->groups) {
        item(o);
        field(o, "label", g.label);
        field(o, "material", g.material, 0);
        listField(o, "v", g.vertices, [&o](const MeshVertex& v) {
            appendList(o, {v.x, v.y, v.z}, 6);
        });
        listField(o, "n", g.normals, [&o](const MeshVertex& n) {
            appendList(o, {n.x, n.y, n.z}, 5);
        });
        listField(o, "i", g.triangles, [&o](const std::array<int, 3>& t) {
            appendList(o, {double(t[0]), double(t[1]), double(t[2])}, 0);
        });
        o += '}';
    }
    o += ']';
    key(o, "materials");
    o += '[';
    for (std::size_t i = 0; i < mesh->materials.size(); ++i) {
        item(o);
        field(o, "name", mesh->materials[i]);
        // at() throws if a material has no diffuse entry, so both lists must have the same length.
        listField(o, "diffuse", mesh->diffuse.at(i), [&o](double c) { appendList(o, {c}, 4); });
        o += '}';
    }
    o += "]}";
}

// Describes a vessel's fixed parts. The two counts are kept so that sample() notices an animation
// or component added later and writes the whole description again, under the same id.
void ReplayWriter::define(Track& t) {
    const Vessel& v = *t.vessel;
    t.animations = v.animations.size();
    t.components = v.components.size();
    std::string& o = vessels_;
    item(o);
    field(o, "id", t.id, 0);
    field(o, "name", v.name);
    field(o, "class", v.className);
    field(o, "size", v.definition().size, 3);
    listField(o, "animations", v.animations,
              [&o](const Animation& a) { appendList(o, {a.defaultState}, 6); });
    key(o, "names");
    o += '[';
    // Each entry is a pair such as [3,"gear"]; an animation without a traced name is left out.
    for (const Vessel::TracedAnimation& a : v.tracedAnimations) {
        o += o.back() == '[' ? "[" : ",[";
        appendNumber(o, a.index, 0);
        o += ',';
        appendQuoted(o, a.name);
        o += ']';
    }
    o += ']';
    key(o, "components");
    o += '[';
    for (const auto& c : v.components) {
        item(o);
        const MGROUP_TRANSFORM* tr = c->transform;
        field(o, "anim", c->animation, 0);
        field(o, "state0", c->state0, 6);
        field(o, "state1", c->state1, 6);
        field(o, "type", tr ? transformKind(tr->Type()) : "none");
        if (tr) {
            field(o, "mesh", tr->mesh, 0);
            // Without a group array the span is empty, whatever ngrp says, and the list is written
            // as [].
            listField(o, "groups", std::span<const UINT>(tr->grp, tr->grp ? tr->ngrp : 0),
                      [&o](UINT g) { appendList(o, {double(g)}, 0); });
            if (tr->Type() == MGROUP_TRANSFORM::ROTATE) {
                const auto* r = static_cast<const MGROUP_ROTATE*>(tr);
                field(o, "ref", r->ref);
                field(o, "axis", r->axis);
                field(o, "angle", r->angle, 7);
            } else if (tr->Type() == MGROUP_TRANSFORM::TRANSLATE) {
                field(o, "shift", static_cast<const MGROUP_TRANSLATE*>(tr)->shift);
            } else if (tr->Type() == MGROUP_TRANSFORM::SCALE) {
                const auto* k = static_cast<const MGROUP_SCALE*>(tr);
                field(o, "ref", k->ref);
                field(o, "scale", k->scale);
            }
        }
        key(o, "parent");
        if (c->parent)
            appendNumber(o, c->parent->id, 0);
        else
            o += "null";
        o += '}';
    }
    o += "]}";
}

// Compares the mesh slots with those last written and, on a difference, writes the whole list with
// its time. A vessel with no slots at first writes nothing, as its track starts with empty lists.
void ReplayWriter::slots(Track& t) {
    const Vessel& v = *t.vessel;
    bool same = t.slotMeshes.size() == v.meshes.size();
    for (std::size_t i = 0; same && i < v.meshes.size(); ++i) {
        const MeshSlot& s = v.meshes[i];
        const VECTOR3 offset = s.offset.value_or(VECTOR3{0.0, 0.0, 0.0});
        // An unused slot counts as a null mesh, so freeing a slot is seen as a change even if its
        // old handle is still there.
        same = t.slotMeshes[i] == (s.used ? s.mesh : nullptr) &&
               t.slotVisibility[i] == s.visibility && t.slotOffsets[i].x == offset.x &&
               t.slotOffsets[i].y == offset.y && t.slotOffsets[i].z == offset.z;
    }
    if (same) return;
    t.slotMeshes.clear();
    t.slotVisibility.clear();
    t.slotOffsets.clear();
    std::string& o = slots_;
    item(o);
    field(o, "v", t.id, 0);
    field(o, "t", sim_.simTime(), 4);
    key(o, "slots");
    o += '[';
    for (const MeshSlot& s : v.meshes) {
        const void* mesh = s.used ? s.mesh : nullptr;
        const VECTOR3 offset = s.offset.value_or(VECTOR3{0.0, 0.0, 0.0});
        t.slotMeshes.push_back(mesh);
        t.slotVisibility.push_back(s.visibility);
        t.slotOffsets.push_back(offset);
        const Mesh* m = mesh ? sim_.mesh(const_cast<void*>(mesh)) : nullptr;
        // The definition enters the meshes part, which writeChunk() puts before the slots, so a
        // name is defined no later than the chunk that first uses it.
        if (m) defineMesh(mesh);
        item(o);
        key(o, "mesh");
        if (m)
            appendQuoted(o, m->name);
        else
            o += "null";
        field(o, "offset", offset);
        field(o, "visibility", s.visibility, 0);
        o += '}';
    }
    o += "]}";
}

void ReplayWriter::sample(Track& t) {
    const Vessel& v = *t.vessel;
    // The definition comes before any state, since the states below refer to animations by index.
    if (t.first || t.animations != v.animations.size() || t.components != v.components.size())
        define(t);
    slots(t);
    const PlanetFrame& planet = sim_.planetFrame();
    // The planet's rotation is taken out first, so a vessel standing on the ground keeps its
    // position. One 100 m above the origin gets (0, 100, 0).
    const VECTOR3 p = tmul(horizon_, planet.toLocal(v.state.rpos) - origin_);
    // The attitude takes the same path as the position: into the planet's frame, then onto the
    // origin's axes.
    const std::array<double, 4> q =
        quaternion(transposedProduct(horizon_, transposedProduct(planet.rotation, v.attitude())));
    appendList(t.t, {sim_.simTime()}, 4);
    appendList(t.p, {p.x, p.y, p.z}, 3);
    appendList(t.q, {q[0], q[1], q[2], q[3]}, 5);
    appendList(t.alt, {v.altitudeM()}, 2);
    appendList(t.air, {v.airspeedMps()}, 2);
    // Changes only: a state written is compared as written, to 5 decimals
    // (an instrument's needle turning by some 7 rad over its range then
    // stands within 4e-5 rad).
    const auto changes = [&t](std::string& column, std::vector<double>& last, std::size_t count,
                              auto value) {
        // One list is added per sample, even an empty one, so that the k-th list belongs to the
        // k-th time. Two animations at 0 and 0.5, the second then moving to 0.75 and resting, give
        // [0,0,1,0.5],[1,0.75],[].
        if (!column.empty()) column += ',';
        column += '[';
        // NaN equals nothing, so an animation or thruster added during the flight is written at
        // its first sample.
        last.resize(count, std::nan(""));
        for (std::size_t i = 0; i < count; ++i) {
            const double x = std::round(value(i) * 1e5) / 1e5;
            // The comparison is with the value last written, not the last sampled, so a slow drift
            // is written once it adds up to a step. `last` is kept across chunks, and a chunk does
            // not repeat states that stand still.
            if (!t.first && x == last[i]) continue;
            last[i] = x;
            if (column.back() != '[') column += ',';
            appendNumber(column, static_cast<double>(i), 0);
            column += ',';
            appendNumber(column, x, 5);
        }
        column += ']';
    };
    changes(t.a, t.states, v.animations.size(),
            [&v](std::size_t i) { return v.animations[i].state; });
    changes(t.th, t.levels, v.thrusters.size(),
            [&v](std::size_t i) { return v.thrusters[i]->level; });
    // Cleared only after both calls of `changes`, since each must write its full set in the first
    // sample.
    t.first = false;
    t.written = true;
}

void ReplayWriter::hud() {
    const Vessel* focus = sim_.focus();
    std::span<const DrawOp> ops = sim_.latestHudOps();
    if (focus && ops.empty() && !sim_.cockpitShown()) {
        // The camera outside shows no HUD: it is drawn for the replay as a
        // HUD picture would draw it.
        pad_.reset();
        static const HUDPAINTSPEC paint = hudPaint(hudSurfacePx, hudSurfacePx);
        drawHudOn(*const_cast<Vessel*>(focus), paint, pad_);
        ops = pad_.ops();
    }
    // Only text is kept, as [x,y,"text"] entries with whole pixels; lines and other drawing are
    // dropped.
    hudText_.clear();
    for (const DrawOp& op : ops) {
        if (op.kind != DrawOp::Kind::Text) continue;
        hudText_ += hudText_.empty() ? "[" : ",[";
        appendNumber(hudText_, op.x0, 0);
        hudText_ += ',';
        appendNumber(hudText_, op.y0, 0);
        hudText_ += ',';
        appendQuoted(hudText_, op.text);
        hudText_ += ']';
    }
    // An unchanged HUD costs nothing in the file. One that goes blank is a change and is written
    // with an empty list, which tells the reader to clear the old text.
    if (hudText_ == hudLast_) return;
    hudLast_ = hudText_;
    std::string& o = hud_;
    item(o);
    field(o, "t", sim_.simTime(), 4);
    key(o, "v");
    if (focus)
        appendNumber(o, track(*focus).id, 0);
    else
        o += "null";
    key(o, "text");
    o += '[';
    o += hudText_;
    o += "]}";
}

void ReplayWriter::sampleDue() {
    // Each call has a new stamp, and the tracks of present vessels are marked with it. A track
    // that still has a vessel but not this stamp has lost it. The old pointer is only compared,
    // never followed.
    const long stamp = ++stamp_;
    for (const auto& v : sim_.vessels())
        for (Track& t : tracks_)
            if (t.vessel == v.get()) t.seen = stamp;
    for (Track& t : tracks_) {
        if (!t.vessel || t.seen == stamp) continue;
        // Cleared before the sampling below, so the vessel is reported gone once and its address
        // is free for a new one.
        t.vessel = nullptr;
        std::string& o = gone_;
        item(o);
        field(o, "v", t.id, 0);
        field(o, "t", sim_.simTime(), 4);
        o += '}';
    }
    // The small tolerance lets a sample fall on its frame when summed times differ in the last
    // digits.
    if (sim_.simTime() + 1e-9 >= nextSampleS_) {
        nextSampleS_ += periodS_;
        // After a frame longer than the period, missed samples are skipped, not made up: with a
        // period of 0.1, a sample due at 1.0 and the time at 1.35, the next is due at 1.45, not
        // 1.1.
        if (nextSampleS_ <= sim_.simTime()) nextSampleS_ = sim_.simTime() + periodS_;
        for (const auto& v : sim_.vessels()) {
            Track& t = track(*v);
            t.seen = stamp;
            sample(t);
        }
    }
    if (sim_.simTime() + 1e-9 >= nextHudS_) {
        nextHudS_ += 1.0 / hudRateHz;
        hud();
    }
}

// Samples before testing for a chunk, so the frame that ends a chunk is still in it. Events are
// used only when a chunk is due; those of other frames must still be in the list handed over then.
Status ReplayWriter::afterFrame(const std::vector<FlightEvent>& events) {
    sampleDue();
    if (sim_.simTime() + 1e-9 < nextChunkS_) return Ok{};
    nextChunkS_ += chunkS;
    return writeChunk(events, false);
}

// Joins the gathered text into one script and empties the parts as it goes. Every event it is
// handed is written, whether or not an earlier chunk had it.
Status ReplayWriter::writeChunk(const std::vector<FlightEvent>& events, bool end) {
    std::string& o = out_;
    o.clear();
    o += "orbhostReplay.chunk({";
    key(o, "format");
    o += '1';
    field(o, "run", run_);
    field(o, "chunk", chunk_, 0);
    field(o, "rate", 1.0 / periodS_, 6);
    // The origin does not change during a run, so only the first chunk carries it.
    if (chunk_ == 0) {
        key(o, "frame");
        o += "{\"longitude\":";
        appendNumber(o, originLngDeg_, 6);
        o += ",\"latitude\":";
        appendNumber(o, originLatDeg_, 6);
        o += ",\"radius\":";
        appendNumber(o, sim_.planet().radiusM(), 3);
        o += '}';
    }
    const std::pair<const char*, std::string*> parts[] = {
        {"meshes", &meshes_}, {"vessels", &vessels_}, {"slots", &slots_}, {"gone", &gone_}};
    for (const auto& [name, part] : parts) {
        key(o, name);
        o += '[';
        o += *part;
        o += ']';
        part->clear();
    }
    key(o, "tracks");
    o += '[';
    for (Track& t : tracks_) {
        // Depends on samples, not on the vessel still existing: one that disappeared within this
        // chunk still gets its last samples written.
        if (!t.written) continue;
        item(o);
        field(o, "v", t.id, 0);
        const std::pair<const char*, std::string*> columns[] = {
            {"t", &t.t},     {"p", &t.p}, {"q", &t.q},  {"alt", &t.alt},
            {"air", &t.air}, {"a", &t.a}, {"th", &t.th}};
        for (const auto& [name, column] : columns) {
            key(o, name);
            o += '[';
            o += *column;
            o += ']';
            column->clear();
        }
        o += '}';
        t.written = false;
    }
    o += ']';
    key(o, "events");
    o += '[';
    for (const FlightEvent& e : events) {
        item(o);
        field(o, "t", e.timeS, 4);
        field(o, "vessel", e.vessel);
        field(o, "what", e.what);
        o += '}';
    }
    o += ']';
    key(o, "hud");
    o += '[';
    o += hud_;
    o += ']';
    hud_.clear();
    key(o, "end");
    o += end ? "true" : "false";
    o += "});\n";
    // The chunk is written before the list that counts it, so a page reading the list meanwhile is
    // not sent to a file still to come. If the write fails, the list on disk stays as it was.
    if (Status s = writeTextFile(chunkFile(folder_, chunk_++), o); !s) return s;
    return writeChunkList();
}

Status ReplayWriter::writeChunkList() const {
    char text[48];
    // The counter has already moved on, so it is the number of chunks: after chunk-0001.js the
    // list says 2.
    std::snprintf(text, sizeof text, "orbhostReplay.chunks(%d);\n", chunk_);
    return writeTextFile(folder_ / chunkListName, text);
}

// Writes what is left, with "end" true even if no new samples came. The flag is set before
// writing, so a second call does nothing and returns Ok, even after a failed first one.
Status ReplayWriter::close(const std::vector<FlightEvent>& events) {
    if (closed_) return Ok{};
    closed_ = true;
    return writeChunk(events, true);
}

}  // namespace sim
