/*
 * Turns the interface's records into Value trees for the call log, and reads a status record back
 * from a recorded one. Handles come out as names, so the log does not depend on addresses; null
 * pointers come out as null values or, for arrays, as empty lists. statusValue and takeStatus meet
 * in their field names: renaming one that takeStatus reads in only one of them makes it reject the
 * record.
 */
#include "interface_values.h"

#include <algorithm>

#include "sim.h"

namespace sim {

namespace {

/// Lists a record's flags ask for are read as far as this: no vessel has
/// more tanks, thrusters or docks, and a count past it is the module's error.
constexpr DWORD listLimit = 256;

/// The name of a body or vessel a handle of a status record names.
Value objectName(const Sim& sim, OBJHANDLE object) {
    // A null handle gives a null value, which keeps "none" apart from a handle that is neither the
    // reference body nor a known vessel: that one is logged as text.
    if (!object) return Value();
    if (sim.isReferenceBody(object)) return Value(sim.referenceBodyName());
    if (const Vessel* v = sim.find(object)) return Value(v->name);
    return Value("unknown object");
}

template <class Item, class F>
Value listOf(DWORD count, const Item* items, F item) {
    // A null pointer gives an empty list whatever the count says, and a count of 1000 reads only
    // the first 256 items.
    Value::List out;
    if (items)
        for (DWORD i = 0; i < std::min(count, listLimit); ++i)
            out.push_back(item(items[i]));
    return Value(std::move(out));
}

Value optionalVector(const VECTOR3* v) {
    return v ? Value(*v) : Value();
}

}  // namespace

// The plain members are always there; a list is appended only when its flag bit is set. A missing
// "fuel" field thus means the list was not asked for, an empty one a null pointer or a zero count.
// The count fields are logged uncut, even where the list beside them is cut.
Value statusValue(const Sim& sim, const VESSELSTATUS2& s) {
    Value::Record r = {
        {"version", s.version},
        {"flag", s.flag},
        {"rbody", objectName(sim, s.rbody)},
        {"base", objectName(sim, s.base)},
        {"port", s.port},
        {"status", s.status},
        {"rpos", s.rpos},
        {"rvel", s.rvel},
        {"vrot", s.vrot},
        {"arot", s.arot},
        {"surf_lng", s.surf_lng},
        {"surf_lat", s.surf_lat},
        {"surf_hdg", s.surf_hdg},
        {"nfuel", s.nfuel},
        {"nthruster", s.nthruster},
        {"ndockinfo", s.ndockinfo},
        {"xpdr", s.xpdr},
    };
    if (s.flag & VS_FUELLIST)
        r.push_back({"fuel", listOf(s.nfuel, s.fuel, [](const VESSELSTATUS2::FUELSPEC& f) {
                         return Value(Value::Record{{"idx", f.idx}, {"level", f.level}});
                     })});
    if (s.flag & VS_THRUSTLIST)
        r.push_back(
            {"thruster", listOf(s.nthruster, s.thruster, [](const VESSELSTATUS2::THRUSTSPEC& t) {
                 return Value(Value::Record{{"idx", t.idx}, {"level", t.level}});
             })});
    if (s.flag & VS_DOCKINFOLIST)
        r.push_back(
            {"dockinfo", listOf(s.ndockinfo, s.dockinfo, [&](const VESSELSTATUS2::DOCKINFOSPEC& d) {
                 return Value(Value::Record{
                     {"idx", d.idx}, {"ridx", d.ridx}, {"rvessel", objectName(sim, d.rvessel)}});
             })});
    return Value(std::move(r));
}

// All or nothing: the members are gathered in a copy, and s is written only once the status and
// all seven motion and surface fields have converted. What is not read here, such as flag, port
// and the lists, keeps the caller's value.
bool takeStatus(const Value& recorded, VESSELSTATUS2& s) {
    if (recorded.kind() != Value::Kind::Record) return false;
    // Gives the first field of that name, or null. The pointer leads into recorded and must not
    // outlive it.
    const auto field = [&](const char* name) -> const Value* {
        for (const Field& f : recorded.fields())
            if (f.name == name) return &f.value;
        return nullptr;
    };
    const auto vector = [&](const char* name, VECTOR3& out) {
        const Value* v = field(name);
        return v && takeAnswer(*v, out);
    };
    const auto real = [&](const char* name, double& out) {
        const Value* v = field(name);
        return v && takeAnswer(*v, out);
    };
    const Value* status = field("status");
    int st = 0;
    if (!status || !takeAnswer(*status, st)) return false;
    VESSELSTATUS2 taken = s;
    taken.status = st;
    if (!vector("rpos", taken.rpos) || !vector("rvel", taken.rvel) || !vector("vrot", taken.vrot) ||
        !vector("arot", taken.arot) || !real("surf_lng", taken.surf_lng) ||
        !real("surf_lat", taken.surf_lat) || !real("surf_hdg", taken.surf_hdg))
        return false;
    s = taken;
    return true;
}

Value beaconValue(const BEACONLIGHTSPEC& b) {
    return Value(Value::Record{
        {"shape", b.shape},
        {"pos", optionalVector(b.pos)},
        {"col", optionalVector(b.col)},
        {"size", b.size},
        {"falloff", b.falloff},
        {"period", b.period},
        {"duration", b.duration},
        {"tofs", b.tofs},
        {"active", b.active},
    });
}

// A null texture handle is logged as null, one the simulation has no name for as a fixed text, so
// the two stay apart.
Value particleStreamValue(const Sim& sim, const PARTICLESTREAMSPEC& p) {
    return Value(Value::Record{
        {"flags", p.flags},
        {"srcsize", p.srcsize},
        {"srcrate", p.srcrate},
        {"v0", p.v0},
        {"srcspread", p.srcspread},
        {"lifetime", p.lifetime},
        {"growthrate", p.growthrate},
        {"atmslowdown", p.atmslowdown},
        {"ltype", static_cast<int>(p.ltype)},
        {"levelmap", static_cast<int>(p.levelmap)},
        {"lmin", p.lmin},
        {"lmax", p.lmax},
        {"atmsmap", static_cast<int>(p.atmsmap)},
        {"amin", p.amin},
        {"amax", p.amax},
        {"tex", p.tex ? Value(sim.textureName(p.tex) ? sim.textureName(p.tex) : "unknown texture")
                      : Value()},
    });
}

Value transformValue(const MGROUP_TRANSFORM& t) {
    Value::List groups;
    if (t.grp)
        for (UINT i = 0; i < t.ngrp; ++i)
            groups.emplace_back(t.grp[i]);
    // The type must stay the first field, as the cases below fill it in through r[0]; a kind that
    // matches no case leaves it empty.
    Value::Record r = {{"type", ""}, {"mesh", t.mesh}, {"grp", Value(std::move(groups))}};
    // Type() alone decides which derived record t is read as, so it must agree with the object's
    // real class for the casts to be valid.
    switch (t.Type()) {
        case MGROUP_TRANSFORM::ROTATE: {
            const auto& rotate = static_cast<const MGROUP_ROTATE&>(t);
            r[0].value = Value("rotate");
            r.push_back({"ref", rotate.ref});
            r.push_back({"axis", rotate.axis});
            r.push_back({"angle", static_cast<double>(rotate.angle)});
            break;
        }
        case MGROUP_TRANSFORM::TRANSLATE:
            r[0].value = Value("translate");
            r.push_back({"shift", static_cast<const MGROUP_TRANSLATE&>(t).shift});
            break;
        case MGROUP_TRANSFORM::SCALE: {
            const auto& scale = static_cast<const MGROUP_SCALE&>(t);
            r[0].value = Value("scale");
            r.push_back({"ref", scale.ref});
            r.push_back({"scale", scale.scale});
            break;
        }
        case MGROUP_TRANSFORM::NULLTRANSFORM:
            r[0].value = Value("null");
            break;
    }
    return Value(std::move(r));
}

Value paintValue(const HUDPAINTSPEC& p) {
    return Value(Value::Record{{"W", p.W},
                               {"H", p.H},
                               {"CX", p.CX},
                               {"CY", p.CY},
                               {"Scale", p.Scale},
                               {"Markersize", p.Markersize}});
}

Value mfdValue(const VCMFDSPEC& m) {
    return Value(Value::Record{{"nmesh", m.nmesh}, {"ngroup", m.ngroup}});
}

Value hudValue(const VCHUDSPEC& h) {
    return Value(Value::Record{
        {"nmesh", h.nmesh}, {"ngroup", h.ngroup}, {"hudcnt", h.hudcnt}, {"size", h.size}});
}

Value heldKeysValue(const char* keyState, int keys) {
    Value::List held;
    // Bit 0x80 of a key's byte marks it as held; the other bits are ignored. With only
    // keyState[30] = 0x80 the list is [30]. The array must hold at least `keys` bytes.
    for (int k = 0; k < keys; ++k)
        if (keyState[k] & 0x80) held.emplace_back(k);
    return Value(std::move(held));
}

}  // namespace sim
