// The animation builder. Animations are created in a fixed order (the host
// numbers them in that order), and each component's transform is built before
// it is added. All transforms but the nose-wheel rotation are module-wide:
// built by the first vessel object that needs them and reused unchanged by
// every later one, since the host only keeps pointers to them.
#include "animations.h"

#include <array>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <variant>

#include "orbiter.h"
#include "shuttle_pb.h"

namespace {

constexpr double degToRad = 0.017453292519943295;

constexpr UINT exteriorMesh = 0;
constexpr UINT cockpitMesh = 1;  // whichever cockpit mesh, lit or unlit, is at index 1

// The transforms take their group lists as UINT* (the simulator's SDK
// declares them so), hence lists that are not const; nothing writes to them.

// ---- group lists of the exterior mesh ----
UINT noseLegGroups[] = {24, 25, 26, 27, 28, 29, 30};
UINT noseGearGroups[] = {24, 25, 26, 27, 28, 29, 30, 105};  // leg and wheel
UINT noseWheelGroups[] = {105};
UINT noseBayFrontGroups[] = {31, 98};
UINT noseDoorGroups[] = {99};
UINT mainLegGroups[] = {126, 129};
UINT leftMainWheelGroups[] = {106};
UINT rightMainWheelGroups[] = {107};
UINT leftMainGearGroups[] = {106, 126};  // wheel and leg
UINT rightMainGearGroups[] = {107, 129};
UINT leftMainDoorGroups[] = {127};
UINT rightMainDoorGroups[] = {128};
UINT rudderGroups[] = {103};
UINT elevatorGroups[] = {113, 124};
UINT leftAileronGroups[] = {110};
UINT rightAileronGroups[] = {112};
UINT speedBrakeGroups[] = {73};
UINT leftFlapGroups[] = {109, 116};
UINT rightFlapGroups[] = {111, 117};
UINT dropTankGroups[] = {10, 11, 12, 13, 14, 15, 16, 17};

// ---- group lists of the cockpit mesh ----
UINT pedal1Groups[] = {119, 120, 121, 122, 123, 124};
UINT pedal2Groups[] = {125, 126, 127, 128, 129, 130};
UINT altNeedleGroups[] = {9};
UINT altTenThousandsGroups[] = {91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
UINT altThousandsGroups[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
UINT altHundredsGroups[] = {61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
UINT altTensGroups[] = {71, 72, 73, 74, 75, 76, 77, 78, 79, 80};
UINT altUnitsGroups[] = {81, 82, 83, 84, 85, 86, 87, 88, 89, 90};
UINT aoaNeedleGroups[] = {8};
UINT compassGroups[] = {112};
UINT gearLeverGroups[] = {34, 35};
UINT airspeedGroups[] = {136, 137};
UINT bankGroups[] = {12, 13, 14, 15, 16, 17};
UINT pitchGroups[] = {10, 11};
UINT clockSecondsGroups[] = {135};
UINT clockMinutesGroups[] = {118};
UINT clockHoursGroups[] = {39};
UINT fuelInternalGroups[] = {33};
UINT fuelDropTank1Groups[] = {189};
UINT fuelDropTank2Groups[] = {192};
UINT throttleGroups[] = {138, 139};
UINT speedBrakeSwitchGroups[] = {37};

// ---- animations, in the order of creation ----
struct AnimationSpec {
    UINT ShuttlePB::*id;
    double initialState;  // the state in which the mesh groups are stored
};

constexpr AnimationSpec animations[] = {
    {&ShuttlePB::animNoseSteer, 0.5},
    {&ShuttlePB::animWheelSpin, 0.0},
    {&ShuttlePB::animNoseStrut, 1.0},
    {&ShuttlePB::animMainStrut, 0.65},
    {&ShuttlePB::animGear, 0.0},
    {&ShuttlePB::animRudder, 0.5},
    {&ShuttlePB::animElevator, 0.5},
    {&ShuttlePB::animAileronLeft, 0.5},
    {&ShuttlePB::animAileronRight, 0.5},
    {&ShuttlePB::animSpeedBrake, 0.0},
    {&ShuttlePB::animFlaps, 0.5},
    {&ShuttlePB::animAltNeedle, 0.0},
    {&ShuttlePB::animAltTenThousands, 0.0},
    {&ShuttlePB::animAltThousands, 0.0},
    {&ShuttlePB::animAltHundreds, 0.0},
    {&ShuttlePB::animAltTens, 0.0},
    {&ShuttlePB::animAltUnits, 0.0},
    {&ShuttlePB::animAoaNeedle, 0.0},
    {&ShuttlePB::animCompass, 0.0},
    {&ShuttlePB::animGearLever, 0.0},
    {&ShuttlePB::animAirspeed, 0.0},
    {&ShuttlePB::animBank, 0.5},
    {&ShuttlePB::animPitch, 0.5},
    {&ShuttlePB::animClockSeconds, 0.0},
    {&ShuttlePB::animClockMinutes, 0.0},
    {&ShuttlePB::animClockHours, 0.0},
    {&ShuttlePB::animFuelInternal, 0.0},
    {&ShuttlePB::animFuelDropTank1, 0.0},
    {&ShuttlePB::animFuelDropTank2, 0.0},
    {&ShuttlePB::animThrottle, 0.0},
    {&ShuttlePB::animSpeedBrakeSwitch, 0.0},
    {&ShuttlePB::animDropTanks, 0.0},
};

// ---- components, in the order in which they are added ----
enum class Kind { rotation, translation, scale };

struct ComponentSpec {
    UINT ShuttlePB::*animation;
    UINT mesh;
    std::span<UINT> groups;
    Kind kind;
    VECTOR3 ref;            // m; rotations and scales
    VECTOR3 vector;         // rotation axis (passed on unnormalised), shift in m, or scale factors
    double angleDeg;        // rotations
    double state0, state1;  // sub-range of the animation state over which it moves
    int parent;             // number of the component whose transform carries this one; 0 none
};

constexpr Kind rot = Kind::rotation;
constexpr Kind shift = Kind::translation;
constexpr Kind scale = Kind::scale;

// Rows are numbered from 1, the numbers the parent column refers to.
// clang-format off
constexpr ComponentSpec components[] = {
    /*  1 */ {&ShuttlePB::animMainStrut, exteriorMesh, mainLegGroups, shift,
              {}, {0, -0.4, 0}, 0, 0, 1, 0},
    /*  2 */ {&ShuttlePB::animNoseSteer, exteriorMesh, noseLegGroups, rot,
              {0, -1.177922, 2.866512}, {0, 1, 0}, 90, 0, 1, 0},
    /*  3 */ {&ShuttlePB::animNoseStrut, exteriorMesh, noseLegGroups, shift,
              {}, {0, -0.5, 0}, 0, 0, 1, 2},
    /*  4 */ {&ShuttlePB::animWheelSpin, exteriorMesh, noseWheelGroups, rot,
              {0, -2.533583, 2.871027}, {1, 0, 0}, 360, 0, 1, 3},
    /*  5 */ {&ShuttlePB::animWheelSpin, exteriorMesh, leftMainWheelGroups, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  6 */ {&ShuttlePB::animWheelSpin, exteriorMesh, rightMainWheelGroups, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  7 */ {&ShuttlePB::animGear, exteriorMesh, noseGearGroups, rot,
              {0, -1.101009, 2.789599}, {1, 0, 0}, -111, 0, 0.5, 0},
    /*  8 */ {&ShuttlePB::animGear, exteriorMesh, leftMainGearGroups, rot,
              {-1.054856, -1.1, -0.5642651}, {0, 1, 0}, 90, 0, 0.25, 0},
    /*  9 */ {&ShuttlePB::animGear, exteriorMesh, rightMainGearGroups, rot,
              {1.054856, -1.1, -0.5642651}, {0, 1, 0}, -90, 0, 0.25, 0},
    /* 10 */ {&ShuttlePB::animGear, exteriorMesh, noseDoorGroups, rot,
              {-0.1539631, -1.04431, 3.33}, {0, 0, 1}, 90, 0.5, 1, 0},
    /* 11 */ {&ShuttlePB::animGear, exteriorMesh, noseBayFrontGroups, rot,
              {0, -1, 2.138365}, {1, 0, 0}, -50, 0, 0.4, 0},
    /* 12 */ {&ShuttlePB::animGear, exteriorMesh, leftMainGearGroups, rot,
              {-1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 13 */ {&ShuttlePB::animGear, exteriorMesh, rightMainGearGroups, rot,
              {1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 14 */ {&ShuttlePB::animGear, exteriorMesh, leftMainDoorGroups, rot,
              {-1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 15 */ {&ShuttlePB::animGear, exteriorMesh, rightMainDoorGroups, rot,
              {1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 16 */ {&ShuttlePB::animRudder, exteriorMesh, rudderGroups, rot,
              {0, 1.627832, -5.608153}, {0, 1, -0.5}, -12, 0, 1, 0},
    /* 17 */ {&ShuttlePB::animRudder, cockpitMesh, pedal1Groups, rot,
              {0, 6, 0}, {1, 0, 0}, 7, 0, 1, 0},
    /* 18 */ {&ShuttlePB::animRudder, cockpitMesh, pedal2Groups, rot,
              {0, 6, 0}, {1, 0, 0}, -7, 0, 1, 0},
    /* 19 */ {&ShuttlePB::animElevator, exteriorMesh, elevatorGroups, rot,
              {0, 0.4405618, -4.779171}, {1, 0, 0}, 10, 0, 1, 0},
    /* 20 */ {&ShuttlePB::animAileronLeft, exteriorMesh, leftAileronGroups, rot,
              {-3.236129, -0.8314497, -1.727878}, {1, 0, 0}, -25, 0, 1, 0},
    /* 21 */ {&ShuttlePB::animAileronRight, exteriorMesh, rightAileronGroups, rot,
              {3.236129, -0.8314497, -1.727878}, {1, 0, 0}, 25, 0, 1, 0},
    /* 22 */ {&ShuttlePB::animSpeedBrake, exteriorMesh, speedBrakeGroups, rot,
              {0, -0.837954, -3.080365}, {1, 0, 0}, -40, 0, 1, 0},
    /* 23 */ {&ShuttlePB::animFlaps, exteriorMesh, leftFlapGroups, rot,
              {-1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    /* 24 */ {&ShuttlePB::animFlaps, exteriorMesh, rightFlapGroups, rot,
              {1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    /* 25 */ {&ShuttlePB::animAltNeedle, cockpitMesh, altNeedleGroups, rot,
              {2.198399, 0.8050652, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 26 */ {&ShuttlePB::animAltTenThousands, cockpitMesh, altTenThousandsGroups, rot,
              {2.09806, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    /* 27 */ {&ShuttlePB::animAltThousands, cockpitMesh, altThousandsGroups, rot,
              {2.151497, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    /* 28 */ {&ShuttlePB::animAltHundreds, cockpitMesh, altHundredsGroups, rot,
              {2.229133, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 29 */ {&ShuttlePB::animAltTens, cockpitMesh, altTensGroups, rot,
              {2.26795, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 30 */ {&ShuttlePB::animAltUnits, cockpitMesh, altUnitsGroups, rot,
              {2.308106, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 31 */ {&ShuttlePB::animAoaNeedle, cockpitMesh, aoaNeedleGroups, rot,
              {-0.8078052, 1.639777, 0}, {0, 0, 1}, 311, 0, 1, 0},
    /* 32 */ {&ShuttlePB::animCompass, cockpitMesh, compassGroups, rot,
              {1.167454, 0.7741457, 0}, {0, 0, 1}, 360, 0, 1, 0},
    /* 33 */ {&ShuttlePB::animGearLever, cockpitMesh, gearLeverGroups, rot,
              {-2.703886, 0.05462956, 0.941425}, {1, 0, 0}, 65, 0, 1, 0},
    /* 34 */ {&ShuttlePB::animAirspeed, cockpitMesh, airspeedGroups, rot,
              {-1.805371, 0.7860929, 0}, {0, 0, 1}, 360, 0, 1, 0},
    /* 35 */ {&ShuttlePB::animBank, cockpitMesh, bankGroups, rot,
              {-0.5705161, 0.8231472, 0.8567644}, {0, 0, 1}, 360, 0, 1, 0},
    /* 36 */ {&ShuttlePB::animPitch, cockpitMesh, pitchGroups, rot,
              {-0.5705161, 0.8244182, 0.8707544}, {1, 0, 0}, -360, 0, 1, 0},
    /* 37 */ {&ShuttlePB::animClockSeconds, cockpitMesh, clockSecondsGroups, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 38 */ {&ShuttlePB::animClockMinutes, cockpitMesh, clockMinutesGroups, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 39 */ {&ShuttlePB::animClockHours, cockpitMesh, clockHoursGroups, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 40 */ {&ShuttlePB::animFuelInternal, cockpitMesh, fuelInternalGroups, rot,
              {0.150243, -0.04182188, 0.8521835}, {0, 0, 1}, -380, 0, 1, 0},
    /* 41 */ {&ShuttlePB::animFuelDropTank1, cockpitMesh, fuelDropTank1Groups, rot,
              {-0.1241261, -0.7069438, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    /* 42 */ {&ShuttlePB::animFuelDropTank2, cockpitMesh, fuelDropTank2Groups, rot,
              {0.4376055, -0.7022955, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    /* 43 */ {&ShuttlePB::animThrottle, cockpitMesh, throttleGroups, shift,
              {}, {0, 0, 1}, 0, 0, 1, 0},
    /* 44 */ {&ShuttlePB::animSpeedBrakeSwitch, cockpitMesh, speedBrakeSwitchGroups, shift,
              {}, {0, 0, -0.033}, 0, 0, 1, 0},
    /* 45 */ {&ShuttlePB::animDropTanks, exteriorMesh, dropTankGroups, scale,
              {0, 0, 0}, {0, 0, 0}, 0, 0, 1, 0},
};
// clang-format on

constexpr int animationCount = static_cast<int>(std::size(animations));
constexpr int componentCount = static_cast<int>(std::size(components));
static_assert(animationCount == 32 && componentCount == 45);

// The component every vessel object allocates for itself.
constexpr int noseWheelSpinComponent = 4;

constexpr bool parentsComeFirst() {
    for (int n = 1; n <= componentCount; ++n) {
        if (components[n - 1].parent >= n) return false;
    }
    return true;
}
static_assert(parentsComeFirst(), "a component's parent must be added before it");

/// A module-wide transform, held as the kind it was built as: the transform
/// classes have no virtual destructor.
using SharedTransform = std::variant<std::monostate, MGROUP_ROTATE, MGROUP_TRANSLATE, MGROUP_SCALE>;

// Module-wide transforms by component number - 1; empty until first built.
// The slot of the nose-wheel rotation stays empty.
std::array<SharedTransform, componentCount> sharedTransforms;

MGROUP_TRANSFORM* transformIn(SharedTransform& slot) {
    return std::visit(
        [](auto& t) -> MGROUP_TRANSFORM* {
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, std::monostate>)
                return nullptr;
            else
                return &t;
        },
        slot);
}

const ComponentSpec& component(int number) {
    return components[number - 1];
}

/// Degrees converted with the module's factor, then stored as single precision.
float rotationAngle(const ComponentSpec& c) {
    return static_cast<float>(c.angleDeg * degToRad);
}

void buildShared(int number) {
    SharedTransform& slot = sharedTransforms[number - 1];
    if (!std::holds_alternative<std::monostate>(slot)) return;
    const ComponentSpec& c = component(number);
    const auto count = static_cast<UINT>(c.groups.size());
    switch (c.kind) {
        case Kind::rotation:
            slot.emplace<MGROUP_ROTATE>(c.mesh, c.groups.data(), count, c.ref, c.vector,
                                        rotationAngle(c));
            return;
        case Kind::translation:
            slot.emplace<MGROUP_TRANSLATE>(c.mesh, c.groups.data(), count, c.vector);
            return;
        case Kind::scale:
            slot.emplace<MGROUP_SCALE>(c.mesh, c.groups.data(), count, c.ref, c.vector);
            return;
    }
}

class Builder {
public:
    explicit Builder(ShuttlePB& vessel) : vessel_(vessel) {}

    void create(int animation) {
        const AnimationSpec& a = animations[animation - 1];
        vessel_.*a.id = vessel_.CreateAnimation(a.initialState);
    }

    void add(int number) {
        const ComponentSpec& c = component(number);
        MGROUP_TRANSFORM* transform = number == noseWheelSpinComponent
                                          ? vessel_.noseWheelSpin.get()
                                          : transformIn(sharedTransforms[number - 1]);
        ANIMATIONCOMPONENT_HANDLE parent = c.parent ? added_[c.parent - 1] : nullptr;
        added_[number - 1] = vessel_.AddAnimationComponent(vessel_.*c.animation, c.state0, c.state1,
                                                           transform, parent);
    }

    /// Builds, creates and adds one animation whose components carry no others.
    void buildCreateAndAdd(int animation) {
        const auto owns = [&](int n) {
            return component(n).animation == animations[animation - 1].id;
        };
        for (int n = 1; n <= componentCount; ++n) {
            if (owns(n)) buildShared(n);
        }
        create(animation);
        for (int n = 1; n <= componentCount; ++n) {
            if (owns(n)) add(n);
        }
    }

private:
    ShuttlePB& vessel_;
    std::array<ANIMATIONCOMPONENT_HANDLE, componentCount> added_{};
};

}  // namespace

std::unique_ptr<MGROUP_ROTATE> makeNoseWheelSpin() {
    const ComponentSpec& spin = component(noseWheelSpinComponent);
    return std::make_unique<MGROUP_ROTATE>(spin.mesh, spin.groups.data(),
                                           static_cast<UINT>(spin.groups.size()), spin.ref,
                                           spin.vector, rotationAngle(spin));
}

void buildAnimations(ShuttlePB& vessel) {
    Builder builder(vessel);

    // The wheels and struts first: the nose wheel turns with the steering and
    // rides on the nose strut, the main wheels ride on the main struts, so
    // their four animations exist before any of the six components is added.
    buildShared(2);  // steering
    buildShared(5);  // left main wheel
    buildShared(6);  // right main wheel
    for (int a = 1; a <= 4; ++a)
        builder.create(a);
    buildShared(1);  // main struts
    buildShared(3);  // nose strut
    for (int n = 1; n <= 6; ++n)
        builder.add(n);

    for (int a = 5; a <= animationCount; ++a)
        builder.buildCreateAndAdd(a);
}
