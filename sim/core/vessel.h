// The host's own record of a vessel: everything its module defined, its
// state, its pins. Tests read it to see what a module did.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls.h"
#include "flight_model.h"
#include "frames.h"
#include "host_interface.h"
#include "mesh.h"
#include "pins.h"
#include "planet.h"

struct HostObject {
    virtual ~HostObject() = default;
};
struct HostThruster {};
struct HostThrusterGroup {};
struct HostPropellant {};
struct HostAirfoil {};
struct HostControlSurface {};
struct HostAnimationComponent {};
struct HostParticleStream {};

namespace sim {

class Sim;

/// Animation transforms alive in the process (the host counts their
/// construction and destruction), for checking who allocates what.
int liveTransforms();
/// Counts a transform made (+1) or destroyed (-1).
void countTransform(int delta);
struct ModuleLibrary;

struct Airfoil : HostAirfoil {
    int id;  // creation index within the vessel, stable for logs
    AIRFOIL_ORIENTATION align;
    VECTOR3 ref;
    AirfoilCoeffFunc coeff;
    double chord, area, aspect;
};

struct ControlSurface : HostControlSurface {
    int id;  // creation index within the vessel, stable for logs
    AIRCTRL_TYPE type;
    double area, dCl;
    VECTOR3 ref;
    int axis;
    UINT anim;  // animation driven with (level + 1) / 2, or UINT(-1)
};

/// The level all control surfaces of a type share, and the target it moves
/// towards.
struct ControlLevel {
    double target = 0.0, level = 0.0;
};
inline constexpr int controlTypeCount = 6;
/// A level takes this long to move by 1: the delay of the creation call the
/// interface offers, which sets it for the surface's type.
inline constexpr double controlSurfaceDelayS = 1.0;

struct DragElement {
    const double* factor;  // read every time the element is evaluated
    double coeff;
    VECTOR3 ref;
};

struct Propellant : HostPropellant {
    int id;  // creation index within the vessel, stable for logs
    double maxMass, mass, efficiency;
};

struct Thruster : HostThruster {
    int id;  // creation index within the vessel, stable for logs
    VECTOR3 pos, dir;
    double max0;
    Propellant* tank;  // null: no propellant, no thrust
    double isp0, ispRef, pRef;
    double level = 0.0;
};

struct ThrusterGroup : HostThrusterGroup {
    int id;  // creation index within the vessel, stable for logs
    THGROUP_TYPE type;
    std::vector<Thruster*> thrusters;

    void setLevel(double level);  // every member, clamped to 0..1
};

struct Exhaust {
    Thruster* thruster;
    double lscale, wscale;
    VECTOR3 pos, dir;
    SURFHANDLE texture;
};

struct ParticleStream : HostParticleStream {
    int id;  // creation index within the vessel, stable for logs
    Thruster* thruster;
    VECTOR3 pos;
    PARTICLESTREAMSPEC params;  // copied at creation, as the host does
};

struct MeshSlot {
    MESHHANDLE mesh = nullptr;  // null for a slot whose mesh failed to load or was deleted
    std::optional<VECTOR3> offset;
    WORD visibility = MESHVIS_EXTERNAL;
    bool used = false;  // false once deleted
};

struct AnimationComponent : HostAnimationComponent {
    int id;  // creation index within the vessel, stable for logs
    UINT animation;
    double state0, state1;
    MGROUP_TRANSFORM* transform;  // owned by the module
    AnimationComponent* parent;
};

struct Animation {
    double defaultState;
    double state;
    std::vector<AnimationComponent*> components;
};

struct TouchdownPoints {
    VECTOR3 front, left, right;
};

/// How a touchdown point meets the ground: a spring (N/m) and a damper
/// (N s/m) along the local vertical, and its lateral and longitudinal
/// friction coefficients.
struct TouchdownSpring {
    double stiffness, damping, mu, muLng;
};
/// The springs of points given with no values of their own (a class
/// config's points, the points before any call).
inline constexpr TouchdownSpring defaultTouchdownSpring{1e6, 1e5, 0.5, 0.1};

/// A number never handed out before in the process, which marks a value
/// that changed (the host's simulation runs on one thread).
std::uint64_t newRevision();

/// Position and motion relative to the reference body, in the simulator's
/// frames and senses, as scenario lines and status records give them.
struct VesselState {
    int status = 0;                     // 0 free flight, 1 landed
    VECTOR3 rpos{6371010.0, 0.0, 0.0};  // m, global frame (ecliptic J2000), from the body's centre
    VECTOR3 rvel{0.0, 0.0, 0.0};        // m/s, global frame, inertial
    VECTOR3 vrot{0.0, 0.0, 0.0};        // rad/s, vessel frame, the simulator's sense of turning
    // Where a landed vessel stands, in the planet's own terms; it turns with
    // the planet, and its global state follows from these.
    double surfLng = 0.0, surfLat = 0.0, surfHdg = 0.0;  // rad
    double surfAlt = 0.0;                                // m, centre of mass above the mean radius
    MATRIX3 surfRot{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};  // vessel frame to planet-local
    int afcMode = 0;  // bits 1 elevator, 2 rudder, 4 ailerons: which the pilot's stick drives
    int rcsMode = 1;  // kept as read, written back when not 1

    /// The attitude: vessel frame to global frame.
    const MATRIX3& rotation() const { return rotation_; }
    void setRotation(const MATRIX3& rotation) {
        rotation_ = rotation;
        anglesKnown_ = false;
        rotationRevision_ = newRevision();
    }
    /// Changes with the rotation; a copy of the state has it with the
    /// rotation it holds.
    std::uint64_t rotationRevision() const { return rotationRevision_; }
    /// The attitude's Euler angles (rad) in the global frame, worked out
    /// from the rotation when first asked for after it changed.
    VECTOR3 arot() const {
        if (!anglesKnown_) {
            angles_ = eulerFromRotation(rotation_);
            anglesKnown_ = true;
        }
        return angles_;
    }
    /// Sets the attitude by Euler angles, which read back as given; the
    /// rotation is made from them unless they are the angles it has.
    void setArot(const VECTOR3& angles);

private:
    MATRIX3 rotation_ = rotationFromEuler({0.0, 0.0, 0.0});
    mutable VECTOR3 angles_{0.0, 0.0, 0.0};
    mutable bool anglesKnown_ = true;
    std::uint64_t rotationRevision_ = 0;
};

/// What a module's class caps, and the class config before them, set: the
/// airframe the flight model reads, and the cockpit camera.
struct VesselDefinition {
    double size = 1.0;
    double emptyMass = 1000.0;
    std::array<double, 4> cw{0.1, 0.1, 0.1, 0.1};  // forward, backward, lateral, vertical
    double wingAspect = 1.0, wingEffectiveness = 2.8;
    VECTOR3 crossSections{1.0, 1.0, 1.0};
    VECTOR3 rotDrag{0.1, 0.1, 0.1};
    double pitchMomentScale = 0.0, bankMomentScale = 0.0;
    VECTOR3 pmi{1.0, 1.0, 1.0};
    double trimScale = 0.0;
    VECTOR3 cameraOffset{0.0, 0.0, 0.0};
    VECTOR3 cameraDirection{0.0, 0.0, 1.0};
    std::array<double, 4> cameraRange{0.0, 0.0, 0.0, 0.0};  // left, right, up, down, rad
};

/// The host's definition of a vessel and its state.
class Vessel : public HostObject {
public:
    Vessel(Sim& sim, std::string name, std::string className);
    ~Vessel() override;

    Sim& sim;
    std::string name;
    std::string className;
    int flightModel = 1;
    ModuleLibrary* module = nullptr;  // null for a plain vessel
    VESSEL* iface = nullptr;          // what ovcInit returned, or the host's own plain VESSEL2
    bool ownsIface = false;           // true when iface is the host's own plain vessel
    bool deleted = false;

    // Definition.
    const VesselDefinition& definition() const { return definition_; }
    void setSize(double size) { definition_.size = size; }
    void setEmptyMass(double massKg) { definition_.emptyMass = massKg; }
    void setDragCoefficients(const std::array<double, 4>& cw) { definition_.cw = cw; }
    void setWingAspect(double aspect) { definition_.wingAspect = aspect; }
    void setWingEffectiveness(double eff) { definition_.wingEffectiveness = eff; }
    void setCrossSections(const VECTOR3& cs) { definition_.crossSections = cs; }
    void setRotDrag(const VECTOR3& rd) { definition_.rotDrag = rd; }
    void setPitchMomentScale(double scale) { definition_.pitchMomentScale = scale; }
    void setBankMomentScale(double scale) { definition_.bankMomentScale = scale; }
    void setPmi(const VECTOR3& pmi) { definition_.pmi = pmi; }
    void setTrimScale(double scale) { definition_.trimScale = scale; }
    void setCameraOffset(const VECTOR3& offset) { definition_.cameraOffset = offset; }
    void setCameraDirection(const VECTOR3& dir) { definition_.cameraDirection = dir; }
    void setCameraRange(const std::array<double, 4>& range) { definition_.cameraRange = range; }
    /// Set through setTouchdownPoints, which the contact answer watches.
    TouchdownPoints touchdown{{0.0, -1.0, 1.0}, {-1.0, -1.0, -1.0}, {1.0, -1.0, -1.0}};
    std::array<TouchdownSpring, 3> springs{defaultTouchdownSpring, defaultTouchdownSpring,
                                           defaultTouchdownSpring};  // front, left, right
    double frictionLng = 0.1, frictionLat = 0.5;  // what the next three-point call takes
    std::vector<std::unique_ptr<Airfoil>> airfoils;
    std::vector<std::unique_ptr<ControlSurface>> controlSurfaces;
    std::array<ControlLevel, controlTypeCount> controlLevels{};  // by control type
    std::vector<DragElement> dragElements;
    std::vector<std::unique_ptr<Propellant>> propellants;  // creation order; deleted ones removed
    std::vector<std::unique_ptr<Thruster>> thrusters;
    std::vector<std::unique_ptr<ThrusterGroup>> groups;
    std::vector<Exhaust> exhausts;
    std::vector<std::unique_ptr<ParticleStream>> streams;
    std::vector<BEACONLIGHTSPEC*> beacons;  // read through the pointers
    std::vector<MeshSlot> meshes;
    std::vector<Animation> animations;
    std::vector<std::unique_ptr<AnimationComponent>> components;
    /// Animations the class config names for the host's trace ("TraceAnimations").
    struct TracedAnimation {
        std::string name;
        UINT index;
    };
    std::vector<TracedAnimation> tracedAnimations;
    std::array<bool, 8> navModes{};  // index = mode number
    double holdAltitudeM = 0.0;      // target of the hold-altitude mode
    double holdClimbMps = 0.0;       // the vertical speed the mode last saw
    double holdSinceS = 0.0;         // when it last set the hover level
    /// Starts the hold-altitude mode's law at the present altitude and
    /// vertical speed, its first change of level in the step that ends
    /// after `fromS`.
    void engageHoldAltitude(double fromS);
    /// Sets the state, the tanks and the thruster levels from a status
    /// record (version 2).
    void applyStatus(const VESSELSTATUS2& status);
    /// Fills a status record (version 2) with the state the queries answer.
    void fillStatus(VESSELSTATUS2& status) const;
    /// Nav modes as the simulator runs them: whether the call changed a mode
    /// (the hold-altitude mode is always taken, anew).
    bool activateNavmode(int mode);
    bool deactivateNavmode(int mode);
    /// The nav receivers' channels (two unless the class config says
    /// EnableFocus = FALSE), and the transponder's, when the class config
    /// gives it one (EnableXPDR = TRUE).
    std::vector<int> navChannels;
    std::optional<int> transponderChannel;
    /// The propellant and thruster lists of the status record being read
    /// from a scenario block: the record points into them.
    std::vector<VESSELSTATUS2::FUELSPEC> statusFuel;
    std::vector<VESSELSTATUS2::THRUSTSPEC> statusThrusters;

    // State.
    VesselState state;
    std::string body = "Earth";  // as the scenario names it; every body flies as Earth
    Pins pins;
    VECTOR3 pendingForce{0.0, 0.0, 0.0};   // sum of AddForce since the last step, N
    VECTOR3 pendingTorque{0.0, 0.0, 0.0};  // their moment about the centre of mass, N m
    VECTOR3 lastForce{0.0, 0.0, 0.0};      // total force of the last step, vessel frame, N
    FlightState flight;
    Controls controls;

    /// A force (vessel frame, N) acting at `at` (m) in the coming step.
    void addForce(const VECTOR3& force, const VECTOR3& at) {
        pendingForce = pendingForce + force;
        pendingTorque = pendingTorque + cross(at, force);
    }

    /// Sets the attitude (vessel frame to global frame).
    void setAttitude(const MATRIX3& rotation) {
        surface_.known = 0;
        state.setRotation(rotation);
    }
    /// Puts the vessel in free flight above a surface point (rad; m above
    /// the mean radius), level with its nose on a heading (rad), moving
    /// through the air at `airVelocity` (vessel frame) and turning with the
    /// planet.
    void placeInFlight(double lngRad, double latRad, double altitudeM, double headingRad,
                       const VECTOR3& airVelocity = {0.0, 0.0, 0.0});
    /// Sets a landed vessel's global state from where it stands on the planet.
    void followPlanet(const PlanetFrame& planet);
    /// Sets the target of a control type's level (clamped to -1..1); the
    /// level moves towards it in the state updates.
    void setControlSurfaceLevel(AIRCTRL_TYPE type, double level);
    /// The state update's first work on the controls, as the simulator's:
    /// every level moves towards its target by at most dtS / delay, and a
    /// type whose level moved sets the animations its surfaces name to
    /// (level + 1) / 2, surface after surface in the order they were made
    /// (so that of two types on one animation the later-made one's stands).
    void moveControlSurfaces(double dtS);
    /// Three points with springs of the simulator's three-point rule: 20 N/m
    /// per kilogram of the empty mass at the call (exactly 1e6 N/m at 1000 kg),
    /// damping a tenth of that, and the vessel's friction.
    void setTouchdownPoints(const TouchdownPoints& points);
    /// Three points with springs of their own.
    void setTouchdownPoints(const TouchdownPoints& points,
                            const std::array<TouchdownSpring, 3>& pointSprings) {
        touchdown = points;
        touchdownRevision_ = newRevision();
        springs = pointSprings;
    }
    /// The vessel's friction, taken by later three-point calls, and that of
    /// every point it has now.
    void setSurfaceFriction(double muLng, double mu);

    // What the queries answer from the state, before pins.
    const MATRIX3& attitude() const { return state.rotation(); }  // vessel frame to global frame
    double altitudeM() const;      // centre of mass above the mean radius
    double verticalSpeed() const;  // m/s, along the planet's radius
    /// The velocity through the air, which turns with the planet (no wind),
    /// global frame; none for a landed vessel, as the simulator answers.
    VECTOR3 airVelocity() const;
    double airspeedMps() const;
    VECTOR3 shipAirspeed() const;     // vessel frame
    VECTOR3 horizonAirspeed() const;  // x east, y up, z north
    double angleOfAttack() const;     // -atan2(v_y, v_z)
    double pitch() const;             // of the nose above the horizon
    double bank() const;
    double heading() const;    // of the nose, clockwise from north
    double longitude() const;  // rad, east positive, on the turning planet
    double latitude() const;   // rad, north positive
    double machNumber() const;
    bool groundContact() const;

    // What the queries answer: the pin when one is set, else the state (not
    // worked out at all under a pin).
    double answerAirspeed() const { return pins.airspeed ? *pins.airspeed : airspeedMps(); }
    double answerAltitude() const { return pins.altitude ? *pins.altitude : altitudeM(); }
    double answerAoa() const { return pins.aoa ? *pins.aoa : angleOfAttack(); }
    double answerBank() const { return pins.bank ? *pins.bank : bank(); }
    double answerPitch() const { return pins.pitch ? *pins.pitch : pitch(); }
    double answerHeading() const { return pins.heading ? *pins.heading : heading(); }
    double answerMass() const { return pins.mass ? *pins.mass : totalMass(); }
    double answerMach() const { return pins.mach ? *pins.mach : machNumber(); }
    /// The contact of the start of the step while it is being computed (the
    /// simulator sets its flag only after the post-steps).
    bool answerGroundContact() const {
        if (pins.contact) return *pins.contact;
        return stepping_ ? stepStart_.contact : groundContact();
    }
    VECTOR3 answerShipAirspeed() const {
        return pins.shipAirspeed ? *pins.shipAirspeed : shipAirspeed();
    }
    VECTOR3 answerHorizonAirspeed() const {
        VECTOR3 v = pins.horizonAirspeed ? *pins.horizonAirspeed : horizonAirspeed();
        if (pins.vspeed) v.y = *pins.vspeed;
        return v;
    }
    VECTOR3 answerForce() const { return pins.force.value_or(lastForce); }
    double answerThrusterLevel(const Thruster& t) const {
        return pins.thrusterLevel.at(static_cast<std::size_t>(t.id)).value_or(t.level);
    }
    double answerPropellantMass(const Propellant& p) const {
        return pins.propellantMass.at(static_cast<std::size_t>(p.id)).value_or(p.mass);
    }
    /// Of the default resource, the first created.
    double answerFuelMass() const {
        if (pins.fuelMass) return *pins.fuelMass;
        return propellants.empty() ? 0.0 : propellants.front()->mass;
    }
    double answerControlSurfaceLevel(AIRCTRL_TYPE type) const {
        if (const std::optional<double> pin =
                pins.controlSurfaceLevel.at(static_cast<std::size_t>(type)))
            return *pin;
        return controlLevels.at(static_cast<std::size_t>(type)).level;
    }
    bool answerNavmode(int mode) const {
        if (mode <= 0 || mode >= static_cast<int>(navModes.size())) return false;
        return pins.navmode.at(static_cast<std::size_t>(mode)).value_or(navModes[mode]);
    }

    /// The state the position, velocity and attitude queries answer: from
    /// the state update to the end of the frame (the post-steps), that of
    /// the start of the step, as the simulator's; else the state. The
    /// surface queries (altitude, airspeed, pitch, bank...) answer the state
    /// itself, which is already the end of the step in the post-steps.
    const VesselState& queryState() const { return stepping_ ? stepStart_.state : state; }
    const MATRIX3& queryAttitude() const { return queryState().rotation(); }
    /// Keeps the state at the start of the step, which the queries answer
    /// until endStep.
    void beginStep();
    /// The flight model has moved the vessel: the post-steps begin.
    void beginPostSteps() { postStepping_ = true; }
    /// Ends the step; a vessel made in it loses its attitude and spin.
    void endStep();
    /// Made while the frame's state was being updated (in a post-step): the
    /// simulator then loses the new vessel's attitude and spin at the end
    /// of the frame.
    void markCreatedInUpdate() { createdInUpdate_ = true; }

    // Lookups that validate a handle against this vessel.
    /// Asked for by several calls of every step: here, to be inlined.
    Thruster* thruster(THRUSTER_HANDLE h) const {
        if (Thruster* t = findIn(thrusters, h)) return t;
        foreignHandle("thruster", h == nullptr);
        return nullptr;
    }
    Propellant* propellant(PROPELLANT_HANDLE h) const;
    ThrusterGroup* group(THGROUP_HANDLE h) const;
    ThrusterGroup* group(THGROUP_TYPE type) const;
    ControlSurface* controlSurface(AIRCTRL_TYPE type) const;
    AnimationComponent* component(ANIMATIONCOMPONENT_HANDLE h) const;

    // The airframe's parts a module defines; each is numbered by its
    // creation, the id logs name it by.
    Airfoil* createAirfoil(Airfoil made);
    ControlSurface* createControlSurface(ControlSurface made);
    void addDragElement(DragElement made) { dragElements.push_back(made); }
    void addBeacon(BEACONLIGHTSPEC& beacon) { beacons.push_back(&beacon); }

    /// A mesh in slot `index`, a new entry of default visibility; the list
    /// grows to hold it.
    void setMesh(UINT index, MESHHANDLE mesh, const VECTOR3* offset);
    bool hasMesh(UINT index) const { return index < meshes.size() && meshes[index].used; }
    void deleteMesh(UINT index) { meshes[index] = MeshSlot{}; }
    void setMeshVisibility(UINT index, WORD mode) { meshes[index].visibility = mode; }

    // Animations: `made.animation` and `anim` name an existing animation.
    UINT createAnimation(double initialState);
    AnimationComponent* addAnimationComponent(AnimationComponent made);
    void setAnimation(UINT anim, double state) { animations[anim].state = state; }

    // The propulsion a module defines and drives. A NaN level or mass
    // changes nothing (the call that passed it is reported); levels are
    // clamped to 0..1 and masses to the resource's capacity.
    /// A negative mass fills the resource.
    Propellant* createPropellant(double maxMass, double mass, double efficiency);
    /// `made`'s id is the thruster's creation index.
    Thruster* createThruster(Thruster made);
    /// Members that are none of this vessel's thrusters are left out.
    ThrusterGroup* createThrusterGroup(const THRUSTER_HANDLE* members, int count,
                                       THGROUP_TYPE type);
    UINT addExhaust(Exhaust made);
    ParticleStream* addExhaustStream(ParticleStream made);
    void setThrusterLevel(Thruster& t, double level) {
        if (!std::isnan(level)) t.level = std::clamp(level, 0.0, 1.0);
    }
    void setGroupLevel(ThrusterGroup& g, double level);
    void setThrusterMax0(Thruster& t, double max0) { t.max0 = max0; }
    void setPropellantMass(Propellant& p, double mass);
    /// The thrusters that drew on it draw on nothing.
    void deletePropellant(Propellant& p);

    double fuelMass() const;   // all propellant
    double totalMass() const;  // empty mass + propellant

private:
    VesselDefinition definition_;

    /// Reports a handle that is none of this vessel's, or null.
    [[gnu::cold]] void foreignHandle(const char* kind, bool null) const;
    /// The item of `items` that `handle` names, or none.
    template <class T, class H>
    static T* findIn(const std::vector<std::unique_ptr<T>>& items, H handle) {
        for (const auto& item : items)
            if (static_cast<H>(item.get()) == handle) return item.get();
        return nullptr;
    }

    // The surface queries that take some working out, asked many times a
    // frame by the module and by the host itself: each answer is worked out
    // at the first question and kept for the others while the state it
    // comes from stands. In the post-steps, where the state stays as the
    // step left it unless a call sets it (and then forgets them), they are
    // taken as they are; at any other time the state is first compared with
    // the one they came from, which anyone may have written.
    struct SurfaceAnswers {
        unsigned known = 0;  // a bit per answer below (SurfaceAnswer)
        // The state they came from.
        VECTOR3 rpos, rvel;
        std::uint64_t rotation, planet;
        int status;
        VECTOR3 ship, horizonAir;
        VECTOR3 up;  // the local vertical in vessel axes
        Horizon horizon;
        double aoa, pitch, bank, heading;
    };
    enum SurfaceAnswer : unsigned;
    /// The answers kept for the present state.
    SurfaceAnswers& surface() const {
        if (!postStepping_ || !surface_.known) checkSurface();
        return surface_;
    }
    /// Forgets the answers unless the state is the one they came from.
    void checkSurface() const;
    /// The answer kept in `slot`, worked out by `make` unless it is known.
    template <class T, class Make>
    const T& known(SurfaceAnswers& s, SurfaceAnswer answer, T SurfaceAnswers::*slot,
                   Make make) const;
    const VECTOR3& shipAirspeed(SurfaceAnswers& s) const;
    const Horizon& horizon(SurfaceAnswers& s) const;  // at the vessel's position
    const VECTOR3& localUp(SurfaceAnswers& s) const;  // the local vertical in vessel axes
    mutable SurfaceAnswers surface_;
    // The contact, asked for by the module in and after its post-step, by
    // the recorder and by the next step's start: kept with the position,
    // attitude and points it was worked out for.
    mutable VECTOR3 contactPos_{};
    mutable std::uint64_t contactRotation_ = ~std::uint64_t{0};  // no revision: none kept
    mutable std::uint64_t contactTouchdown_ = 0;
    mutable bool contact_ = false;
    std::uint64_t touchdownRevision_ = 0;
    struct StepStart {
        VesselState state;
        bool contact = false;
    } stepStart_;
    bool stepping_ = false;
    bool postStepping_ = false;  // the step is over, its post-steps run
    bool createdInUpdate_ = false;
};

}  // namespace sim
