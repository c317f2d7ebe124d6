// The simulator's functions that the modules import, as the stand-in
// exports them (compiled from the simulator's own declarations, so under
// MSVC's names and with its member layout): each checks the call against
// the log and answers what our host answered.
#include "DrawAPI.h"
#include "replay.h"

namespace {

/// The result of a call that answers a vector through its out-parameter.
bool answerVector(Call& c, VECTOR3& out) {
    // The getters that come here pass no input, so the recorded argument list is left unread.
    // Building the Call has already matched the name and the vessel.
    out = c.result().vector();
    return true;
}

// Walks the recorded transform in step with the one passed. Values reads strictly forward, so the
// order of the checks must be the order of the fields in the log: type, mesh, groups, then
// whatever the type adds.
void expectTransform(Values& in, MGROUP_TRANSFORM* t) {
    in.object();
    static const char* const names[] = {"null", "rotate", "translate", "scale"};
    const MGROUP_TRANSFORM::TYPE type = t->Type();
    in.field("type");
    // The table is indexed by the enumerator, so its order must follow TYPE: ROTATE has the value
    // 1 and is compared as "rotate". The range test comes first to keep any other value from
    // reading past the four names.
    in.expectText(type >= 0 && type <= 3 ? names[type] : "unknown");
    in.field("mesh"), in.expectInt(static_cast<long>(t->mesh));
    in.field("grp");
    // list() takes the list's header and answers its length. Comparing the lengths before the loop
    // makes the loop read exactly the recorded groups; with 3 groups it takes three integers and
    // stops at the next field.
    if (in.list() != static_cast<int>(t->ngrp)) in.fail("the transform's group count differs");
    for (UINT i = 0; i < t->ngrp; ++i)
        in.expectInt(static_cast<long>(t->grp[i]));
    // The base class holds only the type and the groups, so each cast below is valid only under
    // the type tested. A null transform has no further fields and takes none of the branches.
    if (type == MGROUP_TRANSFORM::ROTATE) {
        auto* r = static_cast<MGROUP_ROTATE*>(t);
        in.field("ref"), in.expectVector(r->ref);
        in.field("axis"), in.expectVector(r->axis);
        in.field("angle"), in.expectReal(r->angle);
    } else if (type == MGROUP_TRANSFORM::TRANSLATE) {
        in.field("shift"), in.expectVector(static_cast<MGROUP_TRANSLATE*>(t)->shift);
    } else if (type == MGROUP_TRANSFORM::SCALE) {
        auto* s = static_cast<MGROUP_SCALE*>(t);
        in.field("ref"), in.expectVector(s->ref);
        in.field("scale"), in.expectVector(s->scale);
    }
}

// The counterpart of readStatus, with the same fields in the same order; a change to one needs the
// same change in the other. Of the fuel, thruster and dock entries only the counts are compared,
// not the lists they belong to.
void expectStatus(Values& in, const VESSELSTATUS2& vs) {
    in.object();
    in.field("version"), in.expectInt(static_cast<long>(vs.version));
    in.field("flag"), in.expectInt(static_cast<long>(vs.flag));
    in.field("rbody"), in.expectHandle(vs.rbody);
    in.field("base"), in.expectHandle(vs.base);
    in.field("port"), in.expectInt(vs.port);
    in.field("status"), in.expectInt(vs.status);
    in.field("rpos"), in.expectVector(vs.rpos);
    in.field("rvel"), in.expectVector(vs.rvel);
    in.field("vrot"), in.expectVector(vs.vrot);
    in.field("arot"), in.expectVector(vs.arot);
    in.field("surf_lng"), in.expectReal(vs.surf_lng);
    in.field("surf_lat"), in.expectReal(vs.surf_lat);
    in.field("surf_hdg"), in.expectReal(vs.surf_hdg);
    in.field("nfuel"), in.expectInt(static_cast<long>(vs.nfuel));
    in.field("nthruster"), in.expectInt(static_cast<long>(vs.nthruster));
    in.field("ndockinfo"), in.expectInt(static_cast<long>(vs.ndockinfo));
    in.field("xpdr"), in.expectInt(static_cast<long>(vs.xpdr));
}

/// A call that passes a handle or a whole number, then a real.
void handleAndReal(const char* name, const void* handle, double x) {
    // The Call must be built first: its constructor takes the next record from the log and ends
    // the run if that is not a call of this name. The checks then read the arguments in the order
    // the log holds them.
    Call c(name);
    c.args().expectHandle(handle);
    c.args().expectReal(x);
}
// Enumerators such as THGROUP_TYPE and AIRCTRL_TYPE convert to long here and are compared by their
// numbers.
void intAndReal(const char* name, long i, double x) {
    Call c(name);
    c.args().expectInt(i);
    c.args().expectReal(x);
}
/// A call that passes a whole number and answers true or false.
bool intToBool(const char* name, long i) {
    // The argument is checked before the answer is read, so a wrong mode ends the run and the
    // module gets no answer to it.
    Call c(name);
    c.args().expectInt(i);
    return c.result().boolean();
}

// For calls without arguments: the getters made by GET_REAL and oapiGetTimeAcceleration.
double realCall(const char* name) {
    Call c(name);
    return c.result().real();
}

}  // namespace

// ---- VESSEL ---------------------------------------------------------------------------

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : vessel(static_cast<Vessel*>(hVessel)), flightmodel(static_cast<short>(fmodel)), version(0) {}

// Makes no Call and so uses up no record. loadModule depends on this when it compares the handle
// with the one it gave to ovcInit, at a point where the log holds no such call.
const OBJHANDLE VESSEL::GetHandle() const {
    return vessel;
}

// Answers what the log recorded, not the flightmodel member that the constructor set.
int VESSEL::GetFlightModel() const {
    Call c("GetFlightModel");
    return static_cast<int>(c.result().integer());
}

// The name serves twice: as the member defined and, through #Name, as the text looked for in the
// log. The two cannot drift apart, but renaming a member also changes which record it expects.
#define SET_REAL(Name)                  \
    void VESSEL::Name(double x) const { \
        Call c(#Name);                  \
        c.args().expectReal(x);         \
    }
#define SET_VECTOR(Name)                        \
    void VESSEL::Name(const VECTOR3& v) const { \
        Call c(#Name);                          \
        c.args().expectVector(v);               \
    }
// The getter holds no state. Two calls in a row use up two records and may answer different
// values, as they did in our host.
#define GET_REAL(Name)            \
    double VESSEL::Name() const { \
        return realCall(#Name);   \
    }
// The answer goes through the out-parameter and the member returns true, whatever the vector
// holds.
#define GET_VECTOR(Name)                  \
    bool VESSEL::Name(VECTOR3& v) const { \
        Call c(#Name);                    \
        return answerVector(c, v);        \
    }

// One line defines one member. The macro must fit the signature in the simulator's header, since a
// definition that matches no declaration does not compile.
SET_REAL(SetSize)
SET_REAL(SetEmptyMass)
SET_REAL(SetWingAspect)
SET_REAL(SetWingEffectiveness)
SET_REAL(SetPitchMomentScale)
SET_REAL(SetBankMomentScale)
SET_REAL(SetTrimScale)
SET_REAL(SetFuelMass)
SET_VECTOR(SetCrossSections)
SET_VECTOR(SetRotDrag)
SET_VECTOR(SetPMI)
SET_VECTOR(SetCameraOffset)
SET_VECTOR(SetCameraDefaultDirection)
GET_REAL(GetAirspeed)
GET_REAL(GetAltitude)
GET_REAL(GetAOA)
GET_REAL(GetBank)
GET_REAL(GetPitch)
GET_REAL(GetMass)
GET_REAL(GetFuelMass)
GET_VECTOR(GetForceVector)
GET_VECTOR(GetShipAirspeedVector)
GET_VECTOR(GetHorizonAirspeedVector)

void VESSEL::SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const {
    // The two z values come before x and y, in the log as in the parameters. Values carry no names
    // here, so swapping two checks would compare the wrong numbers.
    Call c("SetCW");
    c.args().expectReal(cw_z_pos);
    c.args().expectReal(cw_z_neg);
    c.args().expectReal(cw_x);
    c.args().expectReal(cw_y);
}

void VESSEL::SetCameraRotationRange(double left, double right, double up, double down) const {
    Call c("SetCameraRotationRange");
    c.args().expectReal(left);
    c.args().expectReal(right);
    c.args().expectReal(up);
    c.args().expectReal(down);
}

void VESSEL::SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const {
    // Both overloads go by the same name in the log. This one takes three vectors; the other one
    // goes on with the surface values and the count.
    Call c("SetTouchdownPoints");
    c.args().expectVector(pt1);
    c.args().expectVector(pt2);
    c.args().expectVector(pt3);
}

void VESSEL::SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) const {
    Call c("SetTouchdownPoints");
    // All three positions come first, then four reals for each vertex, then the count: 3 + 12 + 1
    // = 16 values. Merging the two loops would break that order.
    for (int i = 0; i < 3; ++i)
        c.args().expectVector(tdvtx[i].pos);
    // Three vertices are read whatever ntdvtx says, so the array must hold at least three.
    for (int i = 0; i < 3; ++i) {
        c.args().expectReal(tdvtx[i].stiffness);
        c.args().expectReal(tdvtx[i].damping);
        c.args().expectReal(tdvtx[i].mu);
        c.args().expectReal(tdvtx[i].mu_lng);
    }
    c.args().expectInt(static_cast<long>(ntdvtx));
}

void VESSEL::CreateAirfoil(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf,
                           double c, double S, double A) const {
    // Named call because c is already a parameter of this method.
    Call call("CreateAirfoil");
    call.args().expectInt(align);
    call.args().expectVector(ref);
    call.args().expectReal(c);
    call.args().expectReal(S);
    call.args().expectReal(A);
    // The coefficient function is not among the values checked. It is kept in order of creation,
    // so the first airfoil gets index 0, and dispatch uses that index to find the function for an
    // AirfoilCoeffFunc callback.
    vessel->airfoils[vessel->nairfoils++] = cf;
}

void VESSEL::CreateControlSurface(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                  int axis, UINT anim) const {
    Call c("CreateControlSurface");
    c.args().expectInt(type);
    c.args().expectReal(area);
    c.args().expectReal(dCl);
    c.args().expectVector(ref);
    c.args().expectInt(axis);
    // long has 32 bits on Windows, so a UINT of 4294967295 is compared as -1.
    c.args().expectInt(static_cast<long>(anim));
}

void VESSEL::CreateVariableDragElement(const double* drag, double factor,
                                       const VECTOR3& ref) const {
    Call c("CreateVariableDragElement");
    // What is compared is the value behind the pointer at the time of the call, not the address,
    // which would differ from our host's. The module must have set the variable by then.
    c.args().expectReal(*drag);
    c.args().expectReal(factor);
    c.args().expectVector(ref);
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass,
                                                   double efficiency) const {
    Call c("CreatePropellantResource");
    c.args().expectReal(maxmass);
    c.args().expectReal(mass);
    c.args().expectReal(efficiency);
    // The log holds a name for the handle, and resultHandle turns it into a pointer. When the
    // module passes that pointer back later, expectHandle finds the name again and compares it.
    return resultHandle(c.result());
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    Call c("CreateThruster");
    c.args().expectVector(pos);
    c.args().expectVector(dir);
    c.args().expectReal(maxth0);
    c.args().expectHandle(hp);
    c.args().expectReal(isp0);
    c.args().expectReal(isp_ref);
    c.args().expectReal(p_ref);
    return resultHandle(c.result());
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const {
    Call c("CreateThrusterGroup");
    // The log has the thrusters as a list and then the count as a value of its own. The list's
    // length is checked first so that the loop ends just where the list does.
    if (c.args().list() != nth) c.args().fail("the group's thruster count differs");
    for (int i = 0; i < nth; ++i)
        c.args().expectHandle(th[i]);
    // This is the separate count after the list, not the list's header, which list() has already
    // taken.
    c.args().expectInt(nth);
    c.args().expectInt(thgt);
    return resultHandle(c.result());
}

UINT VESSEL::AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                        const VECTOR3& dir, SURFHANDLE tex) const {
    Call c("AddExhaust");
    c.args().expectHandle(th);
    c.args().expectReal(lscale);
    c.args().expectReal(wscale);
    c.args().expectVector(pos);
    c.args().expectVector(dir);
    c.args().expectHandle(tex);
    // The index is the recorded one. Nothing is counted here, so the indices the module works with
    // are those our host gave out.
    return static_cast<UINT>(c.result().integer());
}

PSTREAM_HANDLE VESSEL::AddExhaustStream(THRUSTER_HANDLE th, const VECTOR3& pos,
                                        PARTICLESTREAMSPEC* pss) const {
    Call c("AddExhaustStream");
    Values& in = c.args();
    in.expectHandle(th);
    in.expectVector(pos);
    // The particle stream is one object of named fields after the two plain arguments. Each line
    // takes the name and then the value, and the comma operator guarantees that order.
    in.object();
    in.field("flags"), in.expectInt(static_cast<long>(pss->flags));
    in.field("srcsize"), in.expectReal(pss->srcsize);
    in.field("srcrate"), in.expectReal(pss->srcrate);
    in.field("v0"), in.expectReal(pss->v0);
    in.field("srcspread"), in.expectReal(pss->srcspread);
    in.field("lifetime"), in.expectReal(pss->lifetime);
    in.field("growthrate"), in.expectReal(pss->growthrate);
    in.field("atmslowdown"), in.expectReal(pss->atmslowdown);
    // The enumerators are compared as whole numbers, so the log must hold their values and not
    // their names.
    in.field("ltype"), in.expectInt(pss->ltype);
    in.field("levelmap"), in.expectInt(pss->levelmap);
    in.field("lmin"), in.expectReal(pss->lmin);
    in.field("lmax"), in.expectReal(pss->lmax);
    in.field("atmsmap"), in.expectInt(pss->atmsmap);
    in.field("amin"), in.expectReal(pss->amin);
    in.field("amax"), in.expectReal(pss->amax);
    in.field("tex"), in.expectHandle(pss->tex);
    return resultHandle(c.result());
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC* bs) {
    Call c("AddBeacon");
    Values& in = c.args();
    in.object();
    in.field("shape"), in.expectInt(static_cast<long>(bs->shape));
    // Position and colour are pointers in the structure. They are followed, so both must point to
    // a vector, and the values at the moment of the call are compared.
    in.field("pos"), in.expectVector(*bs->pos);
    in.field("col"), in.expectVector(*bs->col);
    in.field("size"), in.expectReal(bs->size);
    in.field("falloff"), in.expectReal(bs->falloff);
    in.field("period"), in.expectReal(bs->period);
    in.field("duration"), in.expectReal(bs->duration);
    in.field("tofs"), in.expectReal(bs->tofs);
    // Only the beacon's state at its creation is checked. Nothing here notices if the module
    // switches active later.
    in.field("active"), in.expectBool(bs->active);
}

UINT VESSEL::AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs) const {
    Call c("AddMesh");
    c.args().expectHandle(hMesh);
    // Our host records no offset as the zero offset it means.
    c.args().expectVector(ofs ? *ofs : _V(0, 0, 0));
    return static_cast<UINT>(c.result().integer());
}

UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3* ofs) const {
    Call c("InsertMesh");
    c.args().expectHandle(hMesh);
    // The index asked for is an argument, while the index returned comes from the log, so the two
    // are not assumed to be equal.
    c.args().expectInt(static_cast<long>(idx));
    // Our host records no offset as the zero offset it means.
    c.args().expectVector(ofs ? *ofs : _V(0, 0, 0));
    return static_cast<UINT>(c.result().integer());
}

bool VESSEL::DelMesh(UINT idx, bool retain_anim) const {
    Call c("DelMesh");
    c.args().expectInt(static_cast<long>(idx));
    c.args().expectBool(retain_anim);
    // The recorded answer is passed on as it is; no mesh list is kept here that could contradict
    // it.
    return c.result().boolean();
}

void VESSEL::SetMeshVisibilityMode(UINT meshidx, WORD mode) const {
    Call c("SetMeshVisibilityMode");
    c.args().expectInt(static_cast<long>(meshidx));
    c.args().expectInt(mode);
}

double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
    Call c("GetThrusterLevel");
    c.args().expectHandle(th);
    return c.result().real();
}

double VESSEL::GetPropellantMass(PROPELLANT_HANDLE ph) const {
    Call c("GetPropellantMass");
    c.args().expectHandle(ph);
    return c.result().real();
}

DWORD VESSEL::GetPropellantCount() const {
    Call c("GetPropellantCount");
    // The count comes from the log too and is not lowered by DelPropellantResource.
    return static_cast<DWORD>(c.result().integer());
}

double VESSEL::GetControlSurfaceLevel(AIRCTRL_TYPE type) const {
    Call c("GetControlSurfaceLevel");
    c.args().expectInt(type);
    return c.result().real();
}

bool VESSEL::GroundContact() const {
    Call c("GroundContact");
    return c.result().boolean();
}

bool VESSEL::GetNavmodeState(int mode) {
    return intToBool("GetNavmodeState", mode);
}

bool VESSEL::ActivateNavmode(int mode) {
    return intToBool("ActivateNavmode", mode);
}

bool VESSEL::DeactivateNavmode(int mode) {
    return intToBool("DeactivateNavmode", mode);
}

void VESSEL::SetThrusterLevel(THRUSTER_HANDLE th, double level) const {
    handleAndReal("SetThrusterLevel", th, level);
}

void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
    intAndReal("SetThrusterGroupLevel", thgt, level);
}

void VESSEL::SetThrusterMax0(THRUSTER_HANDLE th, double maxth0) const {
    handleAndReal("SetThrusterMax0", th, maxth0);
}

void VESSEL::SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const {
    Call c("SetSurfaceFrictionCoeff");
    c.args().expectReal(mu_lng);
    c.args().expectReal(mu_lat);
}

void VESSEL::SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const {
    intAndReal("SetControlSurfaceLevel", type, level);
}

void VESSEL::SetPropellantMass(PROPELLANT_HANDLE ph, double mass) const {
    handleAndReal("SetPropellantMass", ph, mass);
}

void VESSEL::DelPropellantResource(PROPELLANT_HANDLE& ph) const {
    Call c("DelPropellantResource");
    // The handle must be checked before it is cleared. As ph is a reference, clearing it empties
    // the module's own variable, and in the other order the check would compare a null handle.
    c.args().expectHandle(ph);
    ph = nullptr;
}

void VESSEL::AddForce(const VECTOR3& F, const VECTOR3& r) const {
    Call c("AddForce");
    c.args().expectVector(F);
    c.args().expectVector(r);
}

UINT VESSEL::CreateAnimation(double initial_state) const {
    Call c("CreateAnimation");
    c.args().expectReal(initial_state);
    return static_cast<UINT>(c.result().integer());
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM* trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    Call c("AddAnimationComponent");
    c.args().expectInt(static_cast<long>(anim));
    c.args().expectReal(state0);
    c.args().expectReal(state1);
    // The transform sits between the two states and the parent in the log, so it is checked here
    // and not at the end.
    expectTransform(c.args(), trans);
    // A component without a parent passes null, which agrees only with a recorded null.
    c.args().expectHandle(parent);
    return resultHandle(c.result());
}

bool VESSEL::SetAnimation(UINT anim, double state) const {
    Call c("SetAnimation");
    c.args().expectInt(static_cast<long>(anim));
    c.args().expectReal(state);
    return c.result().boolean();
}

void VESSEL::ParseScenarioLineEx(char* line, void* status) const {
    (void)status;
    Call c("ParseScenarioLineEx");
    // Only the line's text is compared; the status pointer is left alone.
    c.args().expectText(line);
}

void VESSEL::GetStatusEx(void* status) const {
    Call c("GetStatusEx");
    auto* vs = static_cast<VESSELSTATUS2*>(status);
    // The caller puts the version it wants into the structure before the call. readStatus
    // overwrites that field with the recorded one, so it has to be saved first for the comparison
    // below.
    const DWORD asked = vs->version;
    // Fills in only the fields that the log has; other members of the module's structure keep what
    // they held.
    readStatus(c.result(), *vs);
    if (vs->version != asked) c.result().fail("the module asked for another status version");
}

void VESSEL::Local2Rel(const VECTOR3& local, VECTOR3& rel) const {
    Call c("Local2Rel");
    c.args().expectVector(local);
    rel = c.result().vector();
}

// ---- VESSEL2 and VESSEL3: the default callbacks -----------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) {
    // Base constructors run first, so the last one to assign decides: 0 from VESSEL, 1 here, 2
    // from VESSEL3. version3 relies on this number before it casts.
    version = 1;
}

// A default without a Call leaves the log untouched, so a module may call it or not without any
// effect on the replay.
void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}

void VESSEL2::clbkSaveState(FILEHANDLE) {
    // A module that calls the base class's default makes a recorded call. The VESSEL2:: prefix
    // keeps it apart from the callback record of the plain name. A vessel without a module gets
    // here straight from dispatch and needs the same record.
    Call c("VESSEL2::clbkSaveState");
}

void VESSEL2::clbkLoadStateEx(FILEHANDLE, void*) {
    Call c("VESSEL2::clbkLoadStateEx");
}

void VESSEL2::clbkSetStateEx(const void* status) {
    Call c("VESSEL2::clbkSetStateEx");
    // The status is taken to be a VESSELSTATUS2, whatever version it names; the version itself is
    // one of the fields compared.
    expectStatus(c.args(), *static_cast<const VESSELSTATUS2*>(status));
}

void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
// The defaults from here on that return a value answer false or 0, which in this interface means
// that the event was not handled.
bool VESSEL2::clbkPlaybackEvent(double, double, const char*, const char*) {
    return false;
}
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC*, HDC) {}
void VESSEL2::clbkRCSMode(int) {}
void VESSEL2::clbkADCtrlMode(DWORD) {}
void VESSEL2::clbkHUDMode(int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkNavMode(int, bool) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
void VESSEL2::clbkAnimate(double) {}
int VESSEL2::clbkConsumeDirectKey(char*) {
    return 0;
}
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char*) {
    return 0;
}
bool VESSEL2::clbkLoadGenericCockpit() {
    return false;
}
bool VESSEL2::clbkLoadPanel(int) {
    return false;
}
bool VESSEL2::clbkPanelMouseEvent(int, int, int, int) {
    return false;
}
bool VESSEL2::clbkPanelRedrawEvent(int, int, SURFHANDLE) {
    return false;
}
bool VESSEL2::clbkLoadVC(int) {
    return false;
}
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3&) {
    return false;
}
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) {
    return false;
}

VESSEL3::VESSEL3(OBJHANDLE hVessel, int fmodel) : VESSEL2(hVessel, fmodel) {
    // Runs after VESSEL2's constructor has set 1 and replaces it.
    version = 2;
}

bool VESSEL3::clbkPanelMouseEvent(int, int, int, int, void*) {
    return false;
}
bool VESSEL3::clbkPanelRedrawEvent(int, int, SURFHANDLE, void*) {
    return false;
}
int VESSEL3::clbkGeneric(int, int, void*) {
    return 0;
}
bool VESSEL3::clbkLoadPanel2D(int, PANELHANDLE, DWORD, DWORD) {
    return false;
}
bool VESSEL3::clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad*) {
    // The mode and the paint settings are checked, but not the sketchpad. The recorded answer goes
    // back to the module's own clbkDrawHUD, which called this default.
    Call c("VESSEL3::clbkDrawHUD");
    Values& in = c.args();
    in.expectInt(mode);
    in.object();
    in.field("W"), in.expectInt(hps->W);
    in.field("H"), in.expectInt(hps->H);
    in.field("CX"), in.expectInt(hps->CX);
    in.field("CY"), in.expectInt(hps->CY);
    in.field("Scale"), in.expectReal(hps->Scale);
    in.field("Markersize"), in.expectInt(hps->Markersize);
    return c.result().boolean();
}
void VESSEL3::clbkRenderHUD(int, const HUDPAINTSPEC*, SURFHANDLE) {}
void VESSEL3::clbkGetRadiationForce(const VECTOR3&, VECTOR3& F, VECTOR3& pos) {
    // Both out-parameters are written, so a caller that did not initialise them still reads a
    // force of zero.
    F = _V(0, 0, 0);
    pos = _V(0, 0, 0);
}

// ---- the sketchpad's base -------------------------------------------------------

namespace oapi {

// Only keeps the surface; ReplaySketchpad passes null for it.
Sketchpad::Sketchpad(SURFHANDLE s) : surf(s) {}
Sketchpad::~Sketchpad() {}
// ReplaySketchpad overrides Rectangle, but not TextBox or the two polygon calls. Those end here,
// draw nothing and use up no record.
bool Sketchpad::TextBox(int, int, int, int, const char*, int) {
    return false;
}
void Sketchpad::Rectangle(int, int, int, int) {}
void Sketchpad::PolyPolygon(const IVECTOR2*, const int*, const int) {}
void Sketchpad::PolyPolyline(const IVECTOR2*, const int*, const int) {}

}  // namespace oapi

// ---- oapi functions ----------------------------------------------------------------

const MESHHANDLE oapiLoadMeshGlobal(const char* fname) {
    Call c("oapiLoadMeshGlobal");
    c.args().expectText(fname);
    // Within one vessel's callbacks the same recorded name gives the same pointer, so a mesh
    // recorded twice under one name is one handle.
    return resultHandle(c.result());
}

SURFHANDLE oapiRegisterExhaustTexture(char* name) {
    Call c("oapiRegisterExhaustTexture");
    c.args().expectText(name);
    return resultHandle(c.result());
}

double oapiGetInducedDrag(double cl, double A, double e) {
    Call c("oapiGetInducedDrag");
    c.args().expectReal(cl);
    c.args().expectReal(A);
    c.args().expectReal(e);
    return c.result().real();
}

OBJHANDLE oapiGetFocusObject() {
    Call c("oapiGetFocusObject");
    return resultHandle(c.result());
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    Call c("oapiGetVesselInterface");
    c.args().expectHandle(hVessel);
    // resultHandle looks among the vessels first, so a vessel's name gives its Vessel. Any other
    // name gives an entry of another type, which the next line must rule out before iface is read.
    Vessel* v = static_cast<Vessel*>(resultHandle(c.result()));
    if (v && !vesselOf(v)) c.result().fail("the interface of no vessel");
    // The interface is null as long as the vessel's ovcInit has not returned, because loadModule
    // stores it only then.
    return v ? v->iface : nullptr;
}

BOOL oapiGetFocusHeading(double* heading) {
    Call c("oapiGetFocusHeading");
    // A recorded null stands for a failed call: the answer is FALSE and the caller's variable
    // keeps its value.
    if (c.result().isNull()) return FALSE;
    *heading = c.result().real();
    return TRUE;
}

bool oapiCameraInternal() {
    Call c("oapiCameraInternal");
    return c.result().boolean();
}

int oapiCockpitMode() {
    Call c("oapiCockpitMode");
    return static_cast<int>(c.result().integer());
}

int oapiGetHUDMode() {
    Call c("oapiGetHUDMode");
    return static_cast<int>(c.result().integer());
}

void oapiVCRegisterMFD(int mfd, const VCMFDSPEC* display) {
    Call c("oapiVCRegisterMFD");
    Values& in = c.args();
    in.expectInt(mfd);
    in.object();
    in.field("nmesh"), in.expectInt(static_cast<long>(display->nmesh));
    in.field("ngroup"), in.expectInt(static_cast<long>(display->ngroup));
}

void oapiVCRegisterHUD(const VCHUDSPEC* hud) {
    Call c("oapiVCRegisterHUD");
    Values& in = c.args();
    in.object();
    in.field("nmesh"), in.expectInt(static_cast<long>(hud->nmesh));
    in.field("ngroup"), in.expectInt(static_cast<long>(hud->ngroup));
    in.field("hudcnt"), in.expectVector(hud->hudcnt);
    in.field("size"), in.expectReal(hud->size);
}

double oapiGetTimeAcceleration() {
    return realCall("oapiGetTimeAcceleration");
}

void oapiSetTimeAcceleration(double warp) {
    Call c("oapiSetTimeAcceleration");
    c.args().expectReal(warp);
}

OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status) {
    // The callbacks of the new vessel come first in the log: Call runs them.
    Call c("oapiCreateVesselEx");
    c.args().expectText(name);
    c.args().expectText(classname);
    expectStatus(c.args(), *static_cast<const VESSELSTATUS2*>(status));
    // If the replay lists the new vessel, this is the same Vessel that the callbacks before it ran
    // on.
    return resultHandle(c.result());
}

bool oapiReadScenario_nextline(FILEHANDLE, char*& line) {
    Call c("oapiReadScenario_nextline");
    // A recorded null marks the end of the vessel's lines and ends the module's reading loop; line
    // is left as it was.
    if (c.result().isNull()) return false;
    // text() answers a newly allocated copy, so the module may cut the line up in place without
    // changing the record. The copy is not freed.
    line = const_cast<char*>(c.result().text());
    return true;
}

void oapiWriteScenario_int(FILEHANDLE, char* item, int i) {
    Call c("oapiWriteScenario_int");
    // The file handle is ignored and nothing is written; the order of the records checks the order
    // of the scenario's items.
    c.args().expectText(item);
    c.args().expectInt(i);
}

void oapiWriteScenario_float(FILEHANDLE, char* item, double d) {
    Call c("oapiWriteScenario_float");
    c.args().expectText(item);
    c.args().expectReal(d);
}
