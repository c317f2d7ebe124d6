/*
 * Holds a vessel's parts (tanks, thrusters, surfaces, animations) and its motion, and answers a
 * module's questions about both. The add and create methods store parts in lists the vessel owns,
 * and handles are looked up there, with unknown ones reported as misuse. Status records, placement
 * in flight and the turning planet write the motion state, from which airspeed, angles and contact
 * are derived. These derived answers are cached under revision stamps and bit comparisons, so code
 * that moves the vessel must change a stamp or clear the cache. A step is bracketed by beginStep
 * and endStep.
 */
#include "vessel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "atmosphere.h"
#include "flight_model.h"
#include "frames.h"
#include "sim.h"
#include "standard_lines.h"

namespace sim {

namespace {
int liveTransformCount = 0;
std::uint64_t revisions = 0;

/// Whether two values hold the same bits: a zero of the other sign, or
/// another NaN, is another value.
template <class T>
bool sameBits(const T& a, const T& b) {
    using Words = std::array<std::uint64_t, sizeof(T) / sizeof(std::uint64_t)>;
    // The words must cover T exactly, since the division above would drop a remainder: three
    // doubles, 24 bytes, make three words, while a 12-byte type is refused here.
    static_assert(sizeof(Words) == sizeof(T));
    const Words x = std::bit_cast<Words>(a), y = std::bit_cast<Words>(b);
    // Gathers the differing bits of all words, so one changed bit anywhere leaves it nonzero.
    // Comparing doubles with == instead would make a NaN differ from itself, and a cache holding
    // one would never match.
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        differ |= x[i] ^ y[i];
    return differ == 0;
}

}  // namespace

// One counter serves every caller, so equal stamps mean nothing changed in between. The first
// number given is 1.
std::uint64_t newRevision() {
    return ++revisions;
}

int liveTransforms() {
    return liveTransformCount;
}
void countTransform(int delta) {
    liveTransformCount += delta;
}

Vessel::Vessel(Sim& sim, std::string name, std::string className)
    : sim(sim), name(std::move(name)), className(std::move(className)) {}

Vessel::~Vessel() {
    // Runs before the members are destroyed, so the interface's own destructor still finds the
    // vessel's lists in place.
    if (ownsIface) delete iface;
}

namespace {

/// Adds an item under its creation index.
template <class T>
T* addNumbered(std::vector<std::unique_ptr<T>>& items, T made) {
    // The id equals the item's position, which holds only for lists that never lose an item; tanks
    // can be deleted and so are numbered differently. Each item has its own allocation, so the
    // returned pointer survives growth of the list.
    made.id = static_cast<int>(items.size());
    items.push_back(std::make_unique<T>(made));
    return items.back().get();
}

}  // namespace

void Vessel::foreignHandle(const char* kind, bool null) const {
    sim.misuse(this, {}, MisuseKind::ForeignHandle,
               Value::Record{{"handle", kind}, {"null", null}});
}

Propellant* Vessel::propellant(PROPELLANT_HANDLE h) const {
    if (Propellant* p = findIn(propellants, h)) return p;
    foreignHandle("propellant", h == nullptr);
    return nullptr;
}

ThrusterGroup* Vessel::group(THGROUP_HANDLE h) const {
    if (ThrusterGroup* g = findIn(groups, h)) return g;
    foreignHandle("thruster group", false);
    return nullptr;
}

// The first group of a type in creation order answers; createThrusterGroup does not replace an
// earlier one of the same type.
ThrusterGroup* Vessel::group(THGROUP_TYPE type) const {
    for (const auto& g : groups)
        if (g->type == type) return g.get();
    return nullptr;
}

ControlSurface* Vessel::controlSurface(AIRCTRL_TYPE type) const {
    for (const auto& c : controlSurfaces)
        if (c->type == type) return c.get();
    return nullptr;
}

// A null handle gives null without a report, unlike a null propellant handle; only a handle that
// is not in the list counts as misuse.
AnimationComponent* Vessel::component(ANIMATIONCOMPONENT_HANDLE h) const {
    if (!h) return nullptr;
    if (AnimationComponent* c = findIn(components, h)) return c;
    foreignHandle("animation component", false);
    return nullptr;
}

Propellant* Vessel::createPropellant(double maxMass, double mass, double efficiency) {
    auto tank = std::make_unique<Propellant>();
    // Ids outlive deleted resources: a handle never names a later one.
    tank->id = propellants.empty() ? 0 : propellants.back()->id + 1;
    tank->maxMass = maxMass;
    // A negative mass asks for a full tank and a larger one is cut to capacity: with maxMass 500,
    // -1 gives 500, 700 gives 500 and 200 stays 200.
    tank->mass = mass < 0.0 ? maxMass : std::min(mass, maxMass);
    tank->efficiency = efficiency;
    propellants.push_back(std::move(tank));
    return propellants.back().get();
}

Airfoil* Vessel::createAirfoil(Airfoil made) {
    return addNumbered(airfoils, made);
}

ControlSurface* Vessel::createControlSurface(ControlSurface made) {
    return addNumbered(controlSurfaces, made);
}

void Vessel::setMesh(UINT index, MESHHANDLE mesh, const VECTOR3* offset) {
    if (index >= meshes.size()) meshes.resize(index + 1);
    MeshSlot& slot = meshes[index];
    // Starts from a blank slot, so nothing of an earlier mesh at this index, such as its offset,
    // carries over when offset is null.
    slot = MeshSlot{};
    slot.mesh = mesh;
    if (offset) slot.offset = *offset;
    slot.used = true;
}

UINT Vessel::createAnimation(double initialState) {
    animations.push_back({initialState, initialState, {}});
    return static_cast<UINT>(animations.size() - 1);
}

AnimationComponent* Vessel::addAnimationComponent(AnimationComponent made) {
    AnimationComponent* c = addNumbered(components, made);
    // The animation only refers to the component, which the components list owns. The component's
    // animation must be an index createAnimation has returned, as it is not checked here.
    animations[c->animation].components.push_back(c);
    return c;
}

Thruster* Vessel::createThruster(Thruster made) {
    return addNumbered(thrusters, made);
}

// Returns an index, not a pointer: exhausts are stored by value and move when the list grows.
UINT Vessel::addExhaust(Exhaust made) {
    exhausts.push_back(made);
    return static_cast<UINT>(exhausts.size() - 1);
}

ParticleStream* Vessel::addExhaustStream(ParticleStream made) {
    return addNumbered(streams, made);
}

ThrusterGroup* Vessel::createThrusterGroup(const THRUSTER_HANDLE* members, int count,
                                           THGROUP_TYPE type) {
    auto g = std::make_unique<ThrusterGroup>();
    g->id = static_cast<int>(groups.size());
    g->type = type;
    // Handles that thruster() does not resolve are left out, so the group can hold fewer than
    // count members, or none.
    for (int i = 0; i < count; ++i)
        if (Thruster* t = thruster(members[i])) g->thrusters.push_back(t);
    groups.push_back(std::move(g));
    return groups.back().get();
}

void Vessel::setGroupLevel(ThrusterGroup& g, double level) {
    // std::clamp lets a NaN through, so it is stopped here and the thrusters keep their levels.
    if (!std::isnan(level)) g.setLevel(level);
}

void Vessel::setPropellantMass(Propellant& p, double mass) {
    // A NaN would pass the clamp and spread through fuelMass to totalMass; the tank keeps its mass
    // instead.
    if (!std::isnan(mass)) p.mass = std::clamp(mass, 0.0, p.maxMass);
}

// Thrusters point at their tank without owning it, so they are detached before it goes. The erase
// ends the life of p, and the tanks behind it move down one position, which is what the indices of
// a status record count.
void Vessel::deletePropellant(Propellant& p) {
    for (const auto& t : thrusters)
        if (t->tank == &p) t->tank = nullptr;
    std::erase_if(propellants, [&p](const auto& item) { return item.get() == &p; });
}

double Vessel::fuelMass() const {
    double m = 0.0;
    for (const auto& p : propellants)
        m += p->mass;
    return m;
}

double Vessel::totalMass() const {
    return definition_.emptyMass + fuelMass();
}

void VesselState::setArot(const VECTOR3& angles) {
    const VECTOR3 now = arot();
    // Setting the same angles again keeps the rotation and its revision, so answers cached under
    // that revision stay valid.
    if (angles.x != now.x || angles.y != now.y || angles.z != now.z) {
        rotation_ = rotationFromEuler(angles);
        rotationRevision_ = newRevision();
    }
    angles_ = angles;
    anglesKnown_ = true;
}

void Vessel::beginStep() {
    stepStart_.state = state;
    stepStart_.contact = groundContact();
    stepping_ = true;
}

void Vessel::endStep() {
    // Cleared before the early return, so every step ends with both flags down and checkSurface
    // compares the state again.
    stepping_ = postStepping_ = false;
    if (!createdInUpdate_) return;
    // The simulator writes such a vessel's attitude and spin into the slot
    // the step's end discards: it goes on with the global frame's axes and
    // no spin.
    createdInUpdate_ = false;
    if (state.status == 0) {
        setAttitude(MATRIX3{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0});
        state.vrot = {0.0, 0.0, 0.0};
    }
}

void Vessel::placeInFlight(double lngRad, double latRad, double altitudeM, double headingRad,
                           const VECTOR3& airVelocity) {
    // Must be cleared by hand: after the step's update checkSurface keeps known answers without
    // comparing, and would not notice the move.
    surface_.known = 0;
    const PlanetFrame& planet = sim.planetFrame();
    const VECTOR3 local = positionFromSurface(lngRad, latRad, sim.planet().radiusM() + altitudeM);
    state.status = 0;
    state.rpos = planet.toGlobal(local);
    // Position comes first and attitude second, because the velocity and spin below are computed
    // from both.
    setAttitude(product(planet.rotation, levelAttitude(local, headingRad)));
    // airVelocity is in vessel axes, relative to air that turns with the planet. Zero therefore
    // means standing still over the ground, not in the global frame.
    state.rvel = mul(attitude(), airVelocity) + planet.surfaceVelocity(state.rpos);
    state.vrot = otherSpinSense(tmul(attitude(), planet.spin));
}

// Derives the global state from the surface coordinates and surfRot, which stay the source, so
// repeated calls add up no drift.
void Vessel::followPlanet(const PlanetFrame& planet) {
    surface_.known = 0;
    const double radiusM = sim.planet().radiusM() + state.surfAlt;
    state.rpos = planet.toGlobal(positionFromSurface(state.surfLng, state.surfLat, radiusM));
    setAttitude(product(planet.rotation, state.surfRot));
    state.rvel = planet.surfaceVelocity(state.rpos);
    state.vrot = otherSpinSense(tmul(attitude(), planet.spin));
}

void Vessel::setControlSurfaceLevel(AIRCTRL_TYPE type, double level) {
    // Sets only the target; moveControlSurfaces brings the level there over time. A type outside
    // the table throws.
    controlLevels.at(static_cast<std::size_t>(type)).target = std::clamp(level, -1.0, 1.0);
}

void Vessel::moveControlSurfaces(double dtS) {
    unsigned moved = 0;  // a bit per type
    for (int i = 0; i < controlTypeCount; ++i) {
        ControlLevel& c = controlLevels[static_cast<std::size_t>(i)];
        if (c.level == c.target) continue;
        const double most = dtS / controlSurfaceDelayS;
        // The level moves at most dtS / controlSurfaceDelayS: from 0 towards 1, a step of a tenth
        // of the delay gives 0.1. Within reach it lands exactly on the target, which the equality
        // test above relies on. dtS must not be negative, or the clamp's bounds would cross.
        c.level = std::clamp(c.target, c.level - most, c.level + most);
        moved |= 1u << i;
    }
    if (!moved) return;
    // Only surfaces of a type that moved are touched, and those whose anim is no valid index are
    // passed over. Levels from -1 to 1 become states from 0 to 1, so neutral is 0.5.
    for (const auto& c : controlSurfaces)
        if ((moved >> c->type & 1u) && c->anim < animations.size())
            animations[c->anim].state =
                (controlLevels[static_cast<std::size_t>(c->type)].level + 1.0) / 2.0;
}

void Vessel::setTouchdownPoints(const TouchdownPoints& points) {
    const double emptyMass = definition_.emptyMass;
    // An empty mass of 5000 gives 1e5, and a tenth of it, 1e4, as the spring's second value.
    // Exactly 1000 gives 1e6 rather than 20000.
    const double stiffness = emptyMass == 1000.0 ? 1e6 : 20.0 * emptyMass;
    const TouchdownSpring spring{stiffness, 0.1 * stiffness, frictionLat, frictionLng};
    setTouchdownPoints(points, {spring, spring, spring});
}

// Kept in the vessel for springs made later and written into the present ones as well. The
// longitudinal value comes first here, but second in TouchdownSpring.
void Vessel::setSurfaceFriction(double muLng, double mu) {
    frictionLng = muLng;
    frictionLat = mu;
    for (TouchdownSpring& s : springs) {
        s.mu = mu;
        s.muLng = muLng;
    }
}

void ThrusterGroup::setLevel(double level) {
    for (Thruster* t : thrusters)
        t->level = std::clamp(level, 0.0, 1.0);
}
// The velocity's part along the radius. The planet's rotation moves the surface at right angles to
// it, so nothing needs subtracting.
double Vessel::verticalSpeed() const {
    return dot(state.rvel, unit(state.rpos));
}

void Vessel::applyStatus(const VESSELSTATUS2& s) {
    if (s.version != 2) {
        sim.misuse(this, {}, MisuseKind::StatusVersion, Value::Record{{"version", s.version}});
        return;
    }
    // The lists first, as the simulator's: a landed vessel rests with the
    // mass they give it.
    const auto setTank = [](Propellant& p, double level) {
        // A level is a fraction of the tank's capacity, not a mass.
        p.mass = std::clamp(level, 0.0, 1.0) * p.maxMass;
    };
    // Resets go before the lists, so with both flags set a tank the list leaves out ends up empty.
    if (s.flag & VS_FUELRESET)
        for (const auto& p : propellants)
            setTank(*p, 0.0);
    if ((s.flag & VS_FUELLIST) && s.fuel) {
        for (DWORD i = 0; i < s.nfuel; ++i) {
            const VESSELSTATUS2::FUELSPEC& f = s.fuel[i];
            // An index past the end is ignored. allTanks is the largest DWORD, so it fails this
            // test and is handled by the next.
            if (f.idx < propellants.size()) setTank(*propellants[f.idx], f.level);
            if (f.idx == allTanks)
                for (const auto& p : propellants)
                    setTank(*p, f.level);
        }
    }
    if (s.flag & VS_THRUSTRESET)
        for (const auto& t : thrusters)
            t->level = 0.0;
    if ((s.flag & VS_THRUSTLIST) && s.thruster)
        for (DWORD i = 0; i < s.nthruster; ++i)
            if (s.thruster[i].idx < thrusters.size())
                thrusters[s.thruster[i].idx]->level = std::clamp(s.thruster[i].level, 0.0, 1.0);

    surface_.known = 0;
    VesselState& st = state;
    st.surfLng = s.surf_lng;
    st.surfLat = s.surf_lat;
    st.surfHdg = s.surf_hdg;
    if (s.status == 1) {
        st.status = 1;
        // A record whose arot.x is still 10 after STATUS Landed has no attitude of its own and
        // takes the other branch.
        if (givesLandedAttitude(s)) {
            // Where the record puts it: its height in vrot.x, its attitude
            // against the planet in arot.
            st.surfAlt = s.vrot.x;
            st.surfRot = rotationFromEuler(s.arot);
            standOnGround(*this);
        } else {
            placeOnGround(*this);
        }
    } else {
        st.status = 0;
        // As the simulator's: no position at all is one along z, no velocity
        // one along y, and a position inside the planet is pushed out to its
        // surface.
        const bool none = s.rpos.x == 0.0 && s.rpos.y == 0.0 && s.rpos.z == 0.0;
        const VECTOR3 rpos = none ? VECTOR3{0.0, 0.0, 1.0} : s.rpos;
        const double radiusM = length(rpos), surfaceM = sim.planet().radiusM();
        st.rpos = radiusM < surfaceM ? rpos * (surfaceM / radiusM) : rpos;
        const bool still = s.rvel.x == 0.0 && s.rvel.y == 0.0 && s.rvel.z == 0.0;
        st.rvel = still ? VECTOR3{0.0, 1.0, 0.0} : s.rvel;
        st.setArot(s.arot);
        st.vrot = s.vrot;
    }
    // Channel 0 leaves the present one, and a vessel without a transponder does not gain one.
    if (transponderChannel && s.xpdr) transponderChannel = static_cast<int>(s.xpdr);
}

// Writes the motion and position fields only; version, flag and the fuel and thruster lists stay
// as the caller set them.
void Vessel::fillStatus(VESSELSTATUS2& s) const {
    const VesselState& st = queryState();
    s.rbody = sim.referenceBody();
    s.base = nullptr;
    s.port = 0;
    s.status = st.status;
    s.rpos = st.rpos;
    s.rvel = st.rvel;
    // A landed vessel's record holds its height in vrot.x and its attitude
    // against the planet in arot, as the simulator's.
    s.vrot = st.status == 1 ? VECTOR3{st.surfAlt, 0.0, 0.0} : st.vrot;
    s.arot = st.status == 1 ? eulerFromRotation(st.surfRot) : st.arot();
    s.surf_lng = st.surfLng;
    s.surf_lat = st.surfLat;
    s.surf_hdg = st.surfHdg;
}

bool Vessel::activateNavmode(int mode) {
    // The range test also guards the indexing of navModes below.
    if (mode < NAVMODE_KILLROT || mode > NAVMODE_HOLDALT) return false;
    if (mode == NAVMODE_HOLDALT) {
        // Re-engaging takes the altitude of this moment.
        navModes[mode] = true;
        engageHoldAltitude(sim.stepEndS());
        return true;
    }
    if (navModes[mode]) return false;
    // A mode ends every other but its one companion: kill-rotation and
    // level-horizon fly together.
    for (int m = NAVMODE_KILLROT; m <= NAVMODE_ANTINORMAL; ++m) {
        const bool compatible = (mode == NAVMODE_KILLROT && m == NAVMODE_HLEVEL) ||
                                (mode == NAVMODE_HLEVEL && m == NAVMODE_KILLROT);
        if (m != mode && !compatible) navModes[m] = false;
    }
    navModes[mode] = true;
    return true;
}

bool Vessel::deactivateNavmode(int mode) {
    if (mode < NAVMODE_KILLROT || mode > NAVMODE_HOLDALT) return false;
    const bool was = navModes[mode];
    navModes[mode] = false;
    return was;
}

void Vessel::engageHoldAltitude(double fromS) {
    // An altitude that is not a number cannot be held: the target stays.
    if (const double altitude = answerAltitude(); std::isfinite(altitude)) holdAltitudeM = altitude;
    holdClimbMps = verticalSpeed();
    holdSinceS = fromS;
}

double Vessel::altitudeM() const {
    return length(state.rpos) - sim.planet().radiusM();
}

// One bit for each cached answer, so clearing known to 0 forgets them all at once.
enum Vessel::SurfaceAnswer : unsigned {
    knownShip = 1u << 0,
    knownHorizon = 1u << 1,
    knownHorizonAir = 1u << 2,
    knownUp = 1u << 3,
    knownAoa = 1u << 4,
    knownPitch = 1u << 5,
    knownBank = 1u << 6,
    knownHeading = 1u << 7,
};

void Vessel::checkSurface() const {
    SurfaceAnswers& s = surface_;
    // Outside the post-step phase, one changed input drops all answers; within it they stay as
    // first computed, even if the state moves.
    if (s.known && !postStepping_ &&
        !(s.rotation == state.rotationRevision() && s.planet == sim.planetRevision() &&
          s.status == state.status && sameBits(s.rpos, state.rpos) && sameBits(s.rvel, state.rvel)))
        s.known = 0;
    if (s.known) return;
    // The inputs are stamped only when no answer is held, so all answers in the cache belong to
    // the same state.
    s.rpos = state.rpos;
    s.rvel = state.rvel;
    s.rotation = state.rotationRevision();
    s.planet = sim.planetRevision();
    s.status = state.status;
}

template <class T, class Make>
const T& Vessel::known(SurfaceAnswers& s, SurfaceAnswer answer, T SurfaceAnswers::*slot,
                       Make make) const {
    if (!(s.known & answer)) {
        s.*slot = make();
        // Set after make has run, since make may fill other answers of the same cache, as
        // horizonAirspeed does with horizon; the |= keeps their bits.
        s.known |= answer;
    }
    return s.*slot;
}

VECTOR3 Vessel::airVelocity() const {
    if (state.status == 1) return {0.0, 0.0, 0.0};
    return state.rvel - sim.planetFrame().surfaceVelocity(state.rpos);
}

double Vessel::airspeedMps() const {
    return length(airVelocity());
}

const VECTOR3& Vessel::shipAirspeed(SurfaceAnswers& s) const {
    return known(s, knownShip, &SurfaceAnswers::ship,
                 [this] { return tmul(attitude(), airVelocity()); });
}

const Horizon& Vessel::horizon(SurfaceAnswers& s) const {
    return known(s, knownHorizon, &SurfaceAnswers::horizon,
                 [this] { return horizonAt(state.rpos, sim.planetFrame().axis); });
}

const VECTOR3& Vessel::localUp(SurfaceAnswers& s) const {
    return known(s, knownUp, &SurfaceAnswers::up,
                 [this] { return tmul(attitude(), unit(state.rpos)); });
}

VECTOR3 Vessel::shipAirspeed() const {
    return shipAirspeed(surface());
}

VECTOR3 Vessel::horizonAirspeed() const {
    SurfaceAnswers& s = surface();
    return known(s, knownHorizonAir, &SurfaceAnswers::horizonAir, [&] {
        const Horizon& h = horizon(s);
        const VECTOR3 air = airVelocity();
        return VECTOR3{dot(air, h.east), dot(air, h.up), dot(air, h.north)};
    });
}

double Vessel::angleOfAttack() const {
    SurfaceAnswers& s = surface();
    return known(s, knownAoa, &SurfaceAnswers::aoa, [&] {
        const VECTOR3& v = shipAirspeed(s);
        // Air met from below counts as positive: moving 100 forward and 10 down gives about 0.1
        // rad.
        return -std::atan2(v.y, v.z);
    });
}

double Vessel::pitch() const {
    SurfaceAnswers& s = surface();
    // The z part of the up direction is the sine of the nose's elevation. Rounding can push it
    // just past 1, where asin would give NaN.
    return known(s, knownPitch, &SurfaceAnswers::pitch,
                 [&] { return std::asin(std::clamp(localUp(s).z, -1.0, 1.0)); });
}

double Vessel::bank() const {
    SurfaceAnswers& s = surface();
    return known(s, knownBank, &SurfaceAnswers::bank, [&] {
        const VECTOR3& up = localUp(s);
        // Level flight has up along y and gives 0; the vessel's +x side pointing straight up gives
        // +pi/2.
        return std::atan2(up.x, up.y);
    });
}

double Vessel::heading() const {
    SurfaceAnswers& s = surface();
    return known(s, knownHeading, &SurfaceAnswers::heading, [&] {
        const Horizon& h = horizon(s);
        const VECTOR3 nose = mul(attitude(), VECTOR3{0.0, 0.0, 1.0});
        double hdg = std::atan2(dot(nose, h.east), dot(nose, h.north));
        // atan2 gives -pi/2 for west, which becomes 3/2 pi.
        if (hdg < 0.0) hdg += 2.0 * std::numbers::pi;
        // A heading a hair west of north rounds up to a full turn.
        return hdg >= 2.0 * std::numbers::pi ? 0.0 : hdg;
    });
}

double Vessel::longitude() const {
    const VECTOR3 local = sim.planetFrame().toLocal(state.rpos);
    return std::atan2(local.z, local.x);
}

double Vessel::latitude() const {
    const VECTOR3 local = sim.planetFrame().toLocal(state.rpos);
    return std::asin(std::clamp(local.y / length(local), -1.0, 1.0));
}

double Vessel::machNumber() const {
    return airspeedMps() / standardAtmosphere(altitudeM()).speedOfSoundMps;
}

bool Vessel::groundContact() const {
    if (state.status == 1) return true;
    // Contact has its own stamps: position, rotation and touchdown points. Speed is not among
    // them, so a change of velocity alone does not repeat the ground test.
    if (contactRotation_ != state.rotationRevision() || contactTouchdown_ != touchdownRevision_ ||
        !sameBits(contactPos_, state.rpos)) {
        contact_ = touchesGround(*this);
        contactPos_ = state.rpos;
        contactRotation_ = state.rotationRevision();
        contactTouchdown_ = touchdownRevision_;
    }
    return contact_;
}

}  // namespace sim
