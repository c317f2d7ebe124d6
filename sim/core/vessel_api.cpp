// The vessel interface a module sees: each method forwards to the host's own
// vessel, checks what a real simulator would crash on, and records the call.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "frames.h"
#include "hud.h"
#include "interface_values.h"
#include "scenario_stream.h"
#include "sim.h"
#include "standard_lines.h"

using sim::Vessel;

namespace {

Vessel& self(OBJHANDLE h) {
    return *static_cast<Vessel*>(h);
}

bool isNan(double v) {
    return std::isnan(v);
}
bool isNan(const VECTOR3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}
template <class T>
bool isNan(const T&) {
    return false;
}
bool isFinite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// Whether every one of the `count` doubles at `values` is a finite number:
/// a NaN or an infinity times zero is NaN, any other value gives a zero, and
/// a sum of zeros is never NaN. Two values at a time, with no branch for each.
template <std::size_t count>
bool allFinite(const void* values) {
    using Pair = double __attribute__((vector_size(16)));
    const auto* bytes = static_cast<const unsigned char*>(values);
    Pair sum{0.0, 0.0};
#pragma GCC unroll 16
    for (std::size_t i = 0; i + 2 <= count; i += 2) {
        Pair pair;
        std::memcpy(&pair, bytes + i * sizeof(double), sizeof pair);
        sum += pair * 0.0;
    }
    double total = sum[0] + sum[1];
    if constexpr (count % 2 == 1) {
        double last;
        std::memcpy(&last, bytes + (count - 1) * sizeof(double), sizeof last);
        total += last * 0.0;
    }
    return total == 0.0;
}

[[gnu::cold, gnu::noinline]] void noSuchAnimation(const Vessel& v, const char* call, UINT anim) {
    v.sim.misuse(&v, call, sim::MisuseKind::NoSuchAnimation,
                 sim::Value::Record{{"animation", anim}});
}

[[gnu::cold, gnu::noinline]] void reportNan(const Vessel& v, const char* call) {
    v.sim.misuse(&v, call, sim::MisuseKind::NaN);
}

/// Records a call whose result is the host's own (none, or a handle it made)
/// and reports NaN arguments, which a real simulator would carry into its
/// state without complaint.
template <class R, class... A>
void note(const Vessel& v, const char* call, const R& result, const A&... args) {
    if ((isNan(args) || ...)) [[unlikely]]
        reportNan(v, call);
    v.sim.calls.record(v.sim.frameCount(), v.name.c_str(), call, result, args...);
}

/// The same for a call whose result the module is given as the host's
/// answer: returns the answer, which a replayed run takes from its recording.
template <class R, class... A>
R answer(const Vessel& v, const char* call, R result, const A&... args) {
    if ((isNan(args) || ...)) [[unlikely]]
        reportNan(v, call);
    return v.sim.calls.answer(v.sim.frameCount(), v.name.c_str(), call, result, args...);
}

/// A query the vessel answers from its state alone.
template <class R>
R ask(OBJHANDLE h, const char* call, R (Vessel::*query)() const) {
    const Vessel& v = self(h);
    return answer(v, call, (v.*query)());
}

template <class T>
sim::HandleRef handleRef(const char* kind, const T* item) {
    return {kind, item ? item->id : -1};
}

const char* meshName(const Vessel& v, MESHHANDLE h) {
    const sim::Mesh* m = v.sim.mesh(h);
    return m ? m->name.c_str() : nullptr;
}

[[gnu::cold, gnu::noinline]] void missingArgument(const Vessel& v, const char* call,
                                                  const char* lacking) {
    v.sim.misuse(&v, call, sim::MisuseKind::MissingArgument,
                 sim::Value::Record{{"lacking", lacking}});
}

[[gnu::cold, gnu::noinline]] void noSuchControlType(const Vessel& v, const char* call,
                                                    AIRCTRL_TYPE type) {
    v.sim.misuse(&v, call, sim::MisuseKind::NoSuchControlType,
                 sim::Value::Record{{"type", static_cast<int>(type)}});
}

/// Each group an animation component addresses must exist in the mesh at its
/// index; a missing group would be silently ignored by the simulator.
void checkGroups(const Vessel& v, const char* call, const sim::AnimationComponent& c) {
    const MGROUP_TRANSFORM* t = c.transform;
    if (!t || t->mesh >= v.meshes.size()) return;
    const sim::MeshSlot& slot = v.meshes[t->mesh];
    const sim::Mesh* mesh = slot.used ? v.sim.mesh(slot.mesh) : nullptr;
    if (!mesh) return;
    for (UINT i = 0; i < t->ngrp; ++i) {
        if (t->grp[i] >= mesh->groups.size()) {
            v.sim.misuse(&v, call, sim::MisuseKind::MissingGroup,
                         sim::Value::Record{{"component", c.id},
                                            {"group", t->grp[i]},
                                            {"mesh", t->mesh},
                                            {"meshName", mesh->name},
                                            {"groups", mesh->groups.size()}});
        }
    }
}

void checkMeshIndex(const Vessel& v, const char* call, UINT idx) {
    for (const auto& c : v.components)
        if (c->transform && c->transform->mesh == idx) checkGroups(v, call, *c);
}

[[gnu::cold, gnu::noinline]] void tooFewTouchdownPoints(const Vessel& v, DWORD ntdvtx) {
    v.sim.misuse(&v, "SetTouchdownPoints", sim::MisuseKind::TooFewPoints,
                 sim::Value::Record{{"points", static_cast<unsigned>(ntdvtx)}});
    note(v, "SetTouchdownPoints", nullptr, static_cast<unsigned>(ntdvtx));
}

/// SetTouchdownPoints' record, and its report of a NaN, of three points or more.
[[gnu::noinline]] void noteTouchdownPoints(const Vessel& v, const TOUCHDOWNVTX* tdvtx,
                                           DWORD ntdvtx) {
    // The positions first, then each point's stiffness, damping, mu and mu_lng.
    note(v, "SetTouchdownPoints", nullptr, tdvtx[0].pos, tdvtx[1].pos, tdvtx[2].pos,
         tdvtx[0].stiffness, tdvtx[0].damping, tdvtx[0].mu, tdvtx[0].mu_lng, tdvtx[1].stiffness,
         tdvtx[1].damping, tdvtx[1].mu, tdvtx[1].mu_lng, tdvtx[2].stiffness, tdvtx[2].damping,
         tdvtx[2].mu, tdvtx[2].mu_lng, static_cast<unsigned>(ntdvtx));
}

}  // namespace

// ---- transforms ---------------------------------------------------------------

MGROUP_TRANSFORM::MGROUP_TRANSFORM(UINT mesh, UINT* grp, UINT ngrp)
    : mesh(mesh), grp(grp), ngrp(ngrp) {
    sim::countTransform(1);
}

MGROUP_TRANSFORM::~MGROUP_TRANSFORM() {
    sim::countTransform(-1);
}

// ---- sketchpad defaults ----------------------------------------------------------

namespace oapi {

Sketchpad::~Sketchpad() = default;
bool Sketchpad::Text(int, int, const char*, int) {
    return false;
}
void Sketchpad::Ellipse(int, int, int, int) {}
void Sketchpad::Line(int, int, int, int) {}
void Sketchpad::Rectangle(int, int, int, int) {}
void Sketchpad::MoveTo(int, int) {}
void Sketchpad::LineTo(int, int) {}
DWORD Sketchpad::SetTextColor(DWORD) {
    return 0;
}
void Sketchpad::SetTextAlign(TAlign_horizontal, TAlign_vertical) {}

}  // namespace oapi

// ---- VESSEL -----------------------------------------------------------------------

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : hVessel(hVessel), flightmodel(static_cast<short>(fmodel)), version(0) {}

VESSEL::~VESSEL() = default;

char* VESSEL::GetName() const {
    Vessel& v = self(hVessel);
    note(v, "GetName", v.name);
    return v.name.data();
}
char* VESSEL::GetClassName() const {
    Vessel& v = self(hVessel);
    note(v, "GetClassName", v.className);
    return v.className.data();
}

int VESSEL::GetFlightModel() const {
    return answer(self(hVessel), "GetFlightModel", static_cast<int>(flightmodel));
}

void VESSEL::SetSize(double size) const {
    Vessel& v = self(hVessel);
    v.setSize(size);
    note(v, "SetSize", nullptr, size);
}

void VESSEL::SetEmptyMass(double m) const {
    Vessel& v = self(hVessel);
    v.setEmptyMass(m);
    note(v, "SetEmptyMass", nullptr, m);
}

void VESSEL::SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const {
    Vessel& v = self(hVessel);
    v.setDragCoefficients({cw_z_pos, cw_z_neg, cw_x, cw_y});
    note(v, "SetCW", nullptr, cw_z_pos, cw_z_neg, cw_x, cw_y);
}

void VESSEL::SetWingAspect(double aspect) const {
    Vessel& v = self(hVessel);
    v.setWingAspect(aspect);
    note(v, "SetWingAspect", nullptr, aspect);
}

void VESSEL::SetWingEffectiveness(double eff) const {
    Vessel& v = self(hVessel);
    v.setWingEffectiveness(eff);
    note(v, "SetWingEffectiveness", nullptr, eff);
}

void VESSEL::SetCrossSections(const VECTOR3& cs) const {
    Vessel& v = self(hVessel);
    v.setCrossSections(cs);
    note(v, "SetCrossSections", nullptr, cs);
}

void VESSEL::SetRotDrag(const VECTOR3& rd) const {
    Vessel& v = self(hVessel);
    v.setRotDrag(rd);
    note(v, "SetRotDrag", nullptr, rd);
}

void VESSEL::SetPitchMomentScale(double scale) const {
    Vessel& v = self(hVessel);
    v.setPitchMomentScale(scale);
    note(v, "SetPitchMomentScale", nullptr, scale);
}

void VESSEL::SetBankMomentScale(double scale) const {
    Vessel& v = self(hVessel);
    v.setBankMomentScale(scale);
    note(v, "SetBankMomentScale", nullptr, scale);
}

void VESSEL::SetPMI(const VECTOR3& pmi) const {
    Vessel& v = self(hVessel);
    v.setPmi(pmi);
    note(v, "SetPMI", nullptr, pmi);
}

void VESSEL::SetTrimScale(double scale) const {
    Vessel& v = self(hVessel);
    v.setTrimScale(scale);
    note(v, "SetTrimScale", nullptr, scale);
}

void VESSEL::SetCameraOffset(const VECTOR3& co) const {
    Vessel& v = self(hVessel);
    v.setCameraOffset(co);
    note(v, "SetCameraOffset", nullptr, co);
}

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const {
    Vessel& v = self(hVessel);
    // As with levels and forces, a NaN is reported and not taken: points
    // nowhere would drop the vessel through the ground. Points at infinity
    // are not taken either, as the ground's loads on them would be no number.
    if (isFinite(pt1) && isFinite(pt2) && isFinite(pt3)) v.setTouchdownPoints({pt1, pt2, pt3});
    note(v, "SetTouchdownPoints", nullptr, pt1, pt2, pt3);
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) const {
    Vessel& v = self(hVessel);
    if (!tdvtx || ntdvtx < 3) [[unlikely]]
        return tooFewTouchdownPoints(v, ntdvtx);
    // A NaN anywhere is reported (by the record) and the points are not
    // taken, nor are points with an infinity: an infinitely stiff spring
    // or a point at infinity would make the ground's loads no number.
    static_assert(sizeof(TOUCHDOWNVTX) == 7 * sizeof(double), "seven doubles, no padding");
    const bool finite = allFinite<3 * 7>(tdvtx);
    if (finite) {
        const auto spring = [tdvtx](int i) {
            const TOUCHDOWNVTX& p = tdvtx[i];
            return sim::TouchdownSpring{p.stiffness, p.damping, p.mu, p.mu_lng};
        };
        v.setTouchdownPoints({tdvtx[0].pos, tdvtx[1].pos, tdvtx[2].pos},
                             {spring(0), spring(1), spring(2)});
    }
    // Finite points hold no NaN to report: with the log off, there is
    // nothing more to do.
    if (finite && !v.sim.calls.enabled) [[likely]]
        return;
    noteTouchdownPoints(v, tdvtx, ntdvtx);
}

void VESSEL::CreateAirfoil(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf,
                           double c, double S, double A) const {
    Vessel& v = self(hVessel);
    sim::Airfoil* made = v.createAirfoil({{}, 0, align, ref, cf, c, S, A});
    if (!cf) missingArgument(v, "CreateAirfoil", "without a coefficient function");
    note(v, "CreateAirfoil", handleRef("airfoil", made), static_cast<int>(align), ref, c, S, A);
}

void VESSEL::CreateControlSurface(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                  int axis, UINT anim) const {
    Vessel& v = self(hVessel);
    if (type < 0 || type >= sim::controlTypeCount) {
        noSuchControlType(v, "CreateControlSurface", type);
        note(v, "CreateControlSurface",
             handleRef("control surface", static_cast<const sim::ControlSurface*>(nullptr)),
             static_cast<int>(type), area, dCl, ref, axis, anim);
        return;
    }
    sim::ControlSurface* made = v.createControlSurface({{}, 0, type, area, dCl, ref, axis, anim});
    if (anim != static_cast<UINT>(-1) && anim >= v.animations.size())
        noSuchAnimation(v, "CreateControlSurface", anim);
    note(v, "CreateControlSurface", handleRef("control surface", made), static_cast<int>(type),
         area, dCl, ref, axis, anim);
}

void VESSEL::CreateVariableDragElement(const double* drag, double factor,
                                       const VECTOR3& ref) const {
    Vessel& v = self(hVessel);
    v.addDragElement({drag, factor, ref});
    if (!drag) missingArgument(v, "CreateVariableDragElement", "with a null factor pointer");
    note(v, "CreateVariableDragElement", nullptr, drag ? *drag : 0.0, factor, ref);
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass,
                                                   double efficiency) const {
    Vessel& v = self(hVessel);
    sim::Propellant* made = v.createPropellant(maxmass, mass, efficiency);
    note(v, "CreatePropellantResource", handleRef("propellant", made), maxmass, mass, efficiency);
    return made;
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    Vessel& v = self(hVessel);
    sim::Propellant* tank = hp ? v.propellant(hp) : nullptr;
    sim::Thruster* made = v.createThruster({{}, 0, pos, dir, maxth0, tank, isp0, isp_ref, p_ref});
    note(v, "CreateThruster", handleRef("thruster", made), pos, dir, maxth0,
         handleRef("propellant", tank), isp0, isp_ref, p_ref);
    return made;
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const {
    Vessel& v = self(hVessel);
    sim::ThrusterGroup* made = v.createThrusterGroup(th, nth, thgt);
    note(v, "CreateThrusterGroup", handleRef("thruster group", made), sim::lazy([&] {
             sim::Value::List members;
             for (const sim::Thruster* t : made->thrusters)
                 members.push_back(handleRef("thruster", t));
             return sim::Value(std::move(members));
         }),
         nth, static_cast<int>(thgt));
    return made;
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                        const VECTOR3& dir, SURFHANDLE tex) const {
    Vessel& v = self(hVessel);
    sim::Thruster* t = v.thruster(th);
    const UINT index = v.addExhaust({t, lscale, wscale, pos, dir, tex});
    note(v, "AddExhaust", index, handleRef("thruster", t), lscale, wscale, pos, dir,
         v.sim.textureName(tex));
    return index;
}

PSTREAM_HANDLE VESSEL::AddExhaustStream(THRUSTER_HANDLE th, const VECTOR3& pos,
                                        PARTICLESTREAMSPEC* pss) const {
    Vessel& v = self(hVessel);
    sim::Thruster* t = v.thruster(th);
    sim::ParticleStream* made =
        v.addExhaustStream({{}, 0, t, pos, pss ? *pss : PARTICLESTREAMSPEC{}});
    note(v, "AddExhaustStream", handleRef("particle stream", made), handleRef("thruster", t), pos,
         sim::lazy([&] { return pss ? particleStreamValue(v.sim, *pss) : sim::Value(); }));
    return made;
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) {
    Vessel& v = self(hVessel);
    if (bs && (!bs->pos || !bs->col))
        missingArgument(v, "AddBeacon", "with a null position or colour");
    if (bs) v.addBeacon(*bs);
    note(v, "AddBeacon", nullptr,
         sim::lazy([&] { return bs ? sim::beaconValue(*bs) : sim::Value(); }));
}

// ---- meshes ---------------------------------------------------------------------

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs) const {
    Vessel& v = self(hVessel);
    const UINT index = static_cast<UINT>(v.meshes.size());
    v.setMesh(index, hMesh, ofs);
    checkMeshIndex(v, "AddMesh", index);
    note(v, "AddMesh", index, meshName(v, hMesh), ofs ? *ofs : VECTOR3{0, 0, 0});
    return index;
}

UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3* ofs) const {
    Vessel& v = self(hVessel);
    v.setMesh(idx, hMesh, ofs);
    checkMeshIndex(v, "InsertMesh", idx);
    note(v, "InsertMesh", idx, meshName(v, hMesh), idx, ofs ? *ofs : VECTOR3{0, 0, 0});
    return idx;
}

bool VESSEL::DelMesh(UINT idx, bool retain_anim) const {
    Vessel& v = self(hVessel);
    const bool ok = v.hasMesh(idx);
    if (ok) v.deleteMesh(idx);
    return answer(v, "DelMesh", ok, idx, retain_anim);
}

void VESSEL::SetMeshVisibilityMode(UINT meshidx, WORD mode) const {
    Vessel& v = self(hVessel);
    if (v.hasMesh(meshidx))
        v.setMeshVisibility(meshidx, mode);
    else
        v.sim.misuse(&v, "SetMeshVisibilityMode", sim::MisuseKind::NoSuchMesh,
                     sim::Value::Record{{"mesh", meshidx}});
    note(v, "SetMeshVisibilityMode", nullptr, meshidx, static_cast<int>(mode));
}

// ---- queries ----------------------------------------------------------------------

double VESSEL::GetAirspeed() const {
    return ask(hVessel, "GetAirspeed", &Vessel::answerAirspeed);
}

double VESSEL::GetAltitude() const {
    return ask(hVessel, "GetAltitude", &Vessel::answerAltitude);
}

double VESSEL::GetAOA() const {
    return ask(hVessel, "GetAOA", &Vessel::answerAoa);
}

double VESSEL::GetBank() const {
    return ask(hVessel, "GetBank", &Vessel::answerBank);
}

double VESSEL::GetPitch() const {
    return ask(hVessel, "GetPitch", &Vessel::answerPitch);
}

double VESSEL::GetYaw() const {
    return ask(hVessel, "GetYaw", &Vessel::answerHeading);
}

double VESSEL::GetMass() const {
    return ask(hVessel, "GetMass", &Vessel::answerMass);
}

double VESSEL::GetMachNumber() const {
    return ask(hVessel, "GetMachNumber", &Vessel::answerMach);
}

bool VESSEL::GetForceVector(VECTOR3& F) const {
    F = ask(hVessel, "GetForceVector", &Vessel::answerForce);
    return true;
}

bool VESSEL::GetShipAirspeedVector(VECTOR3& speed) const {
    speed = ask(hVessel, "GetShipAirspeedVector", &Vessel::answerShipAirspeed);
    return true;
}

bool VESSEL::GetHorizonAirspeedVector(VECTOR3& speed) const {
    speed = ask(hVessel, "GetHorizonAirspeedVector", &Vessel::answerHorizonAirspeed);
    return true;
}

bool VESSEL::GroundContact() const {
    return ask(hVessel, "GroundContact", &Vessel::answerGroundContact);
}

namespace {

// The thruster and propellant calls of every step, with their records: the calls take
// these only when there is something to report or record.
[[gnu::noinline]] double getThrusterLevelNoted(const Vessel& v, const sim::Thruster* t) {
    return answer(v, "GetThrusterLevel", t ? v.answerThrusterLevel(*t) : 0.0,
                  handleRef("thruster", t));
}
[[gnu::noinline]] double getPropellantMassNoted(const Vessel& v, const sim::Propellant* p) {
    return answer(v, "GetPropellantMass", p ? v.answerPropellantMass(*p) : 0.0,
                  handleRef("propellant", p));
}
[[gnu::noinline]] void setThrusterLevelNoted(Vessel& v, sim::Thruster* t, double level) {
    if (t) v.setThrusterLevel(*t, level);
    note(v, "SetThrusterLevel", nullptr, handleRef("thruster", t), level);
}
[[gnu::noinline]] void setThrusterMax0Noted(Vessel& v, sim::Thruster* t, double max0) {
    if (t) v.setThrusterMax0(*t, max0);
    note(v, "SetThrusterMax0", nullptr, handleRef("thruster", t), max0);
}

}  // namespace

double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
    const Vessel& v = self(hVessel);
    const sim::Thruster* t = v.thruster(th);
    if (t && !v.sim.calls.enabled) [[likely]]
        return v.answerThrusterLevel(*t);
    return getThrusterLevelNoted(v, t);
}

double VESSEL::GetThrusterMax0(THRUSTER_HANDLE th) const {
    const Vessel& v = self(hVessel);
    const sim::Thruster* t = v.thruster(th);
    return answer(v, "GetThrusterMax0", t ? t->max0 : 0.0, handleRef("thruster", t));
}

double VESSEL::GetFuelMass() const {
    return ask(hVessel, "GetFuelMass", &Vessel::answerFuelMass);
}

double VESSEL::GetPropellantMass(PROPELLANT_HANDLE ph) const {
    const Vessel& v = self(hVessel);
    const sim::Propellant* p = v.propellant(ph);
    if (p && !v.sim.calls.enabled) [[likely]]
        return v.answerPropellantMass(*p);
    return getPropellantMassNoted(v, p);
}

double VESSEL::GetPropellantMaxMass(PROPELLANT_HANDLE ph) const {
    const Vessel& v = self(hVessel);
    const sim::Propellant* p = v.propellant(ph);
    return answer(v, "GetPropellantMaxMass", p ? p->maxMass : 0.0, handleRef("propellant", p));
}

DWORD VESSEL::GetPropellantCount() const {
    const Vessel& v = self(hVessel);
    return answer(v, "GetPropellantCount", static_cast<unsigned>(v.propellants.size()));
}

double VESSEL::GetControlSurfaceLevel(AIRCTRL_TYPE type) const {
    const Vessel& v = self(hVessel);
    return answer(v, "GetControlSurfaceLevel", v.answerControlSurfaceLevel(type),
                  static_cast<int>(type));
}

bool VESSEL::GetNavmodeState(int mode) {
    const Vessel& v = self(hVessel);
    return answer(v, "GetNavmodeState", v.answerNavmode(mode), mode);
}

// ---- commands ---------------------------------------------------------------------

void VESSEL::SetThrusterLevel(THRUSTER_HANDLE th, double level) const {
    Vessel& v = self(hVessel);
    sim::Thruster* t = v.thruster(th);
    if (t && !std::isnan(level) && !v.sim.calls.enabled) [[likely]]
        return v.setThrusterLevel(*t, level);
    setThrusterLevelNoted(v, t, level);
}

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
    Vessel& v = self(hVessel);
    if (sim::ThrusterGroup* g = v.group(thgt)) v.setGroupLevel(*g, level);
    note(v, "SetThrusterGroupLevel", nullptr, static_cast<int>(thgt), level);
}

void VESSEL::SetThrusterGroupLevel(THGROUP_HANDLE thg, double level) const {
    Vessel& v = self(hVessel);
    sim::ThrusterGroup* g = v.group(thg);
    if (g) v.setGroupLevel(*g, level);
    note(v, "SetThrusterGroupLevel", nullptr, handleRef("thruster group", g), level);
}

void VESSEL::SetThrusterMax0(THRUSTER_HANDLE th, double maxth0) const {
    Vessel& v = self(hVessel);
    sim::Thruster* t = v.thruster(th);
    if (t && !std::isnan(maxth0) && !v.sim.calls.enabled) [[likely]]
        return v.setThrusterMax0(*t, maxth0);
    setThrusterMax0Noted(v, t, maxth0);
}

void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const {
    Vessel& v = self(hVessel);
    v.setSurfaceFriction(mu_lng, mu_lat);
    note(v, "SetSurfaceFrictionCoeff", nullptr, mu_lng, mu_lat);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
    Vessel& v = self(hVessel);
    if (type < 0 || type >= sim::controlTypeCount)
        noSuchControlType(v, "SetControlSurfaceLevel", type);
    else if (!std::isnan(level))
        v.setControlSurfaceLevel(type, level);
    note(v, "SetControlSurfaceLevel", nullptr, static_cast<int>(type), level);
}

void VESSEL::SetFuelMass(double m) const {
    Vessel& v = self(hVessel);
    if (!v.propellants.empty()) v.setPropellantMass(*v.propellants.front(), m);
    note(v, "SetFuelMass", nullptr, m);
}

void VESSEL::SetPropellantMass(PROPELLANT_HANDLE ph, double mass) const {
    Vessel& v = self(hVessel);
    sim::Propellant* p = v.propellant(ph);
    if (p) v.setPropellantMass(*p, mass);
    note(v, "SetPropellantMass", nullptr, handleRef("propellant", p), mass);
}

void VESSEL::DelPropellantResource(PROPELLANT_HANDLE& ph) const {
    Vessel& v = self(hVessel);
    sim::Propellant* p = ph ? v.propellant(ph) : nullptr;
    const sim::HandleRef which = handleRef("propellant", p);
    if (p) {
        v.deletePropellant(*p);
        ph = nullptr;
    }
    note(v, "DelPropellantResource", p != nullptr, which);
}

bool VESSEL::ActivateNavmode(int mode) {
    Vessel& v = self(hVessel);
    const bool r = v.activateNavmode(mode);
    return answer(v, "ActivateNavmode", r, mode);
}

bool VESSEL::DeactivateNavmode(int mode) {
    Vessel& v = self(hVessel);
    const bool r = v.deactivateNavmode(mode);
    return answer(v, "DeactivateNavmode", r, mode);
}

void VESSEL::AddForce(const VECTOR3& F, const VECTOR3& r) const {
    Vessel& v = self(hVessel);
    if (!isNan(F) && !isNan(r)) {
        v.addForce(F, r);
        // No NaN to report: with the log off, there is nothing more to do.
        if (!v.sim.calls.enabled) [[likely]]
            return;
    }
    note(v, "AddForce", nullptr, F, r);
}

// ---- animation ----------------------------------------------------------------------

UINT VESSEL::CreateAnimation(double initial_state) const {
    Vessel& v = self(hVessel);
    const UINT id = v.createAnimation(initial_state);
    note(v, "CreateAnimation", id, initial_state);
    return id;
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    Vessel& v = self(hVessel);
    if (anim >= v.animations.size() || !trans) {
        if (trans)
            noSuchAnimation(v, "AddAnimationComponent", anim);
        else
            missingArgument(v, "AddAnimationComponent", "without a transform");
        note(v, "AddAnimationComponent", sim::HandleRef{"component", -1}, anim, state0, state1,
             sim::lazy([&] { return trans ? sim::transformValue(*trans) : sim::Value(); }),
             handleRef("component", v.component(parent)));
        return nullptr;
    }
    sim::AnimationComponent* made =
        v.addAnimationComponent({{}, 0, anim, state0, state1, trans, v.component(parent)});
    checkGroups(v, "AddAnimationComponent", *made);
    note(v, "AddAnimationComponent", handleRef("component", made), anim, state0, state1,
         sim::lazy([&] { return sim::transformValue(*trans); }),
         handleRef("component", made->parent));
    return made;
}

namespace {

/// SetAnimation with its reports and its record.
[[gnu::noinline]] bool setAnimationNoted(Vessel& v, UINT anim, double state) {
    const bool ok = anim < v.animations.size();
    if (ok) [[likely]]
        v.setAnimation(anim, state);
    else
        noSuchAnimation(v, "SetAnimation", anim);
    return answer(v, "SetAnimation", ok, anim, state);
}

}  // namespace

bool VESSEL::SetAnimation(UINT anim, double state) const {
    Vessel& v = self(hVessel);
    // The call of every step, for every gauge: when there is nothing to
    // report or record, it only sets the state.
    // The animation's index is checked against the list's length in bytes,
    // which saves dividing by the size of an entry.
    const auto* first = reinterpret_cast<const char*>(v.animations.data());
    const auto* end = reinterpret_cast<const char*>(v.animations.data() + v.animations.size());
    if (static_cast<std::size_t>(anim) * sizeof(sim::Animation) <
            static_cast<std::size_t>(end - first) &&
        !v.sim.calls.enabled) [[likely]] {
        if (!std::isnan(state)) [[likely]] {
            v.setAnimation(anim, state);
            return true;
        }
    }
    return setAnimationNoted(v, anim, state);
}

// ---- scenario, status, frames ---------------------------------------------------------

void VESSEL::ParseScenarioLineEx(char* line, void* status) const {
    Vessel& v = self(hVessel);
    auto* record = static_cast<VESSELSTATUS2*>(status);
    // The simulator reads the record's version first: without a record it
    // crashes, with another version it ignores the line.
    bool known = false;
    if (!record || record->version != 2)
        v.sim.misuse(
            &v, "ParseScenarioLineEx", sim::MisuseKind::StatusVersion,
            sim::Value::Record{{"version", record ? sim::Value(record->version) : sim::Value()}});
    else
        known = line && sim::parseStandardLine(v, line, *record);
    if (line && !known) v.sim.log("vessel " + v.name + ": ignored scenario line \"" + line + "\"");
    note(v, "ParseScenarioLineEx", known, line);
}

void VESSEL::GetStatusEx(void* status) const {
    const Vessel& v = self(hVessel);
    auto* s = static_cast<VESSELSTATUS2*>(status);
    if (!s || s->version != 2) {
        v.sim.misuse(&v, "GetStatusEx", sim::MisuseKind::StatusVersion,
                     sim::Value::Record{{"version", s ? sim::Value(s->version) : sim::Value()}});
        note(v, "GetStatusEx", nullptr);
        return;
    }
    v.fillStatus(*s);
    // The answer is the record as filled; a replayed run fills it as recorded.
    if (v.sim.calls.enabled) [[unlikely]] {
        sim::Value filled = statusValue(v.sim, *s);
        filled = v.sim.calls.answer(v.sim.frameCount(), v.name.c_str(), "GetStatusEx", filled);
        if (!sim::takeStatus(filled, *s))
            v.sim.misuse(&v, "GetStatusEx", sim::MisuseKind::ReplayedNoStatus,
                         sim::Value::Record{{"answer", filled}});
    }
}

void VESSEL::Local2Rel(const VECTOR3& local, VECTOR3& rel) const {
    const Vessel& v = self(hVessel);
    rel = sim::mul(v.queryAttitude(), local) + v.queryState().rpos;
    note(v, "Local2Rel", rel, local);
}

void VESSEL::GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const {
    const Vessel& v = self(hVessel);
    rglob = sim::mul(v.queryAttitude(), rloc);
    note(v, "GlobalRot", rglob, rloc);
}

void VESSEL::SetCameraDefaultDirection(const VECTOR3& cd) const {
    Vessel& v = self(hVessel);
    v.setCameraDirection(cd);
    note(v, "SetCameraDefaultDirection", nullptr, cd);
}

void VESSEL::SetCameraRotationRange(double left, double right, double up, double down) const {
    Vessel& v = self(hVessel);
    v.setCameraRange({left, right, up, down});
    note(v, "SetCameraRotationRange", nullptr, left, right, up, down);
}

// ---- VESSEL2, VESSEL3 defaults ---------------------------------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) {
    version = 1;
}

void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}

// The bodies the host gives the callbacks are recorded by their class's name,
// whether a module calls them or the vessel has none of its own.

void VESSEL2::clbkSaveState(FILEHANDLE scn) {
    Vessel& v = self(hVessel);
    note(v, "VESSEL2::clbkSaveState", nullptr);
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn)))
        out->decimals = sim::writeStandardLines(v, out->text);
}

void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    note(self(hVessel), "VESSEL2::clbkLoadStateEx", nullptr);
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line))
        ParseScenarioLineEx(line, status);
}

void VESSEL2::clbkSetStateEx(const void* status) {
    Vessel& v = self(hVessel);
    const auto& s = *static_cast<const VESSELSTATUS2*>(status);
    note(v, "VESSEL2::clbkSetStateEx", nullptr, sim::lazy([&] { return statusValue(v.sim, s); }));
    v.applyStatus(s);
}

void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
int VESSEL2::clbkConsumeDirectKey(char*) {
    return 0;
}
#if defined(_WIN32)
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char*) {
#else
int VESSEL2::clbkConsumeBufferedKey(int, bool, char*) {
#endif
    return 0;
}
bool VESSEL2::clbkLoadVC(int) {
    return false;
}

VESSEL3::VESSEL3(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) {
    version = 2;
}

bool VESSEL3::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    const Vessel& v = self(hVessel);
    if (hps && skp) sim::drawDefaultHud(v, *hps, *skp);
    return answer(v, "VESSEL3::clbkDrawHUD", true, mode,
                  sim::lazy([&] { return hps ? sim::paintValue(*hps) : sim::Value(); }));
}
