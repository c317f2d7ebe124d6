// The animation set's order of creation, and the builder that follows it.
// The host numbers the animations in the order they are created, and each
// component's transform is built before it is added.
#include "animations.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "airframe.h"
#include "angles.h"
#include "animation_table.h"
#include "flaps_lights.h"
#include "gauges.h"
#include "gear.h"
#include "shuttle_pb.h"
#include "stores.h"

namespace {

/// The most animations one step creates before it adds their components.
constexpr std::size_t maxStepAnimations = 4;

/// Animations of one table, created in the table's order; then their
/// components are added in the table's order.
struct CreationStep {
    const AnimationTable* table;
    std::array<UINT ShuttlePB::*, maxStepAnimations> animations;
};

// clang-format off
constexpr CreationStep creationOrder[] = {
    // The nose wheel turns with the steering and rides on the nose strut, the
    // main wheels ride on the main struts: all four exist before any of their
    // components is added.
    {&gearAnimations, {&ShuttlePB::animNoseSteer, &ShuttlePB::animWheelSpin,
                       &ShuttlePB::animNoseStrut, &ShuttlePB::animMainStrut}},
    {&gearAnimations, {&ShuttlePB::animGear}},
    {&controlSurfaceAnimations, {&ShuttlePB::animRudder}},
    {&controlSurfaceAnimations, {&ShuttlePB::animElevator}},
    {&controlSurfaceAnimations, {&ShuttlePB::animAileronLeft}},
    {&controlSurfaceAnimations, {&ShuttlePB::animAileronRight}},
    {&speedBrakeAndFlapAnimations, {&ShuttlePB::animSpeedBrake}},
    {&speedBrakeAndFlapAnimations, {&ShuttlePB::animFlaps}},
    {&instrumentAnimations, {&ShuttlePB::animAltNeedle}},
    {&instrumentAnimations, {&ShuttlePB::animAltTenThousands}},
    {&instrumentAnimations, {&ShuttlePB::animAltThousands}},
    {&instrumentAnimations, {&ShuttlePB::animAltHundreds}},
    {&instrumentAnimations, {&ShuttlePB::animAltTens}},
    {&instrumentAnimations, {&ShuttlePB::animAltUnits}},
    {&instrumentAnimations, {&ShuttlePB::animAoaNeedle}},
    {&instrumentAnimations, {&ShuttlePB::animCompass}},
    {&gearAnimations, {&ShuttlePB::animGearLever}},
    {&instrumentAnimations, {&ShuttlePB::animAirspeed}},
    {&instrumentAnimations, {&ShuttlePB::animBank}},
    {&instrumentAnimations, {&ShuttlePB::animPitch}},
    {&instrumentAnimations, {&ShuttlePB::animClockSeconds}},
    {&instrumentAnimations, {&ShuttlePB::animClockMinutes}},
    {&instrumentAnimations, {&ShuttlePB::animClockHours}},
    {&instrumentAnimations, {&ShuttlePB::animFuelInternal}},
    {&instrumentAnimations, {&ShuttlePB::animFuelDropTank1}},
    {&instrumentAnimations, {&ShuttlePB::animFuelDropTank2}},
    {&instrumentAnimations, {&ShuttlePB::animThrottle}},
    {&speedBrakeAndFlapAnimations, {&ShuttlePB::animSpeedBrakeSwitch}},
    {&dropTankAnimations, {&ShuttlePB::animDropTanks}},
};
// clang-format on

/// Degrees converted with the module's factor, then stored as single precision.
float rotationAngle(const AnimationComponentSpec& c) {
    return static_cast<float>(c.angleDeg * angles.degree);
}

UINT groupCount(const AnimationComponentSpec& c) {
    return static_cast<UINT>(c.groups.size());
}

void buildStep(ShuttlePB& vessel, const CreationStep& step) {
    const auto inStep = [&](UINT ShuttlePB::*id) {
        return std::ranges::find(step.animations, id) != step.animations.end();
    };
    const AnimationTable& table = *step.table;
    for (const AnimationSpec& a : table.animations())
        if (inStep(a.id)) vessel.*a.id = vessel.CreateAnimation(a.initialState);

    std::array<ANIMATIONCOMPONENT_HANDLE, maxTableComponents> added{};
    const std::span<const AnimationComponentSpec> components = table.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        const AnimationComponentSpec& c = components[i];
        if (!inStep(c.animation)) continue;
        MGROUP_TRANSFORM* transform =
            c.ownTransform ? (vessel.*c.ownTransform).get() : table.sharedTransform(i);
        ANIMATIONCOMPONENT_HANDLE parent = c.parent ? added[c.parent - 1] : nullptr;
        added[i] = vessel.AddAnimationComponent(vessel.*c.animation, c.state0, c.state1, transform,
                                                parent);
    }
}

}  // namespace

MGROUP_TRANSFORM* AnimationTable::sharedTransform(std::size_t index) const {
    SharedTransform& slot = transforms_[index];
    const AnimationComponentSpec& c = components_[index];
    if (std::holds_alternative<std::monostate>(slot)) {
        switch (c.kind) {
            case TransformKind::rotation:
                slot.emplace<MGROUP_ROTATE>(c.mesh, c.groups.data(), groupCount(c), c.ref, c.vector,
                                            rotationAngle(c));
                break;
            case TransformKind::translation:
                slot.emplace<MGROUP_TRANSLATE>(c.mesh, c.groups.data(), groupCount(c), c.vector);
                break;
            case TransformKind::scale:
                slot.emplace<MGROUP_SCALE>(c.mesh, c.groups.data(), groupCount(c), c.ref, c.vector);
                break;
        }
    }
    return std::visit(
        [](auto& t) -> MGROUP_TRANSFORM* {
            if constexpr (std::is_same_v<std::decay_t<decltype(t)>, std::monostate>)
                return nullptr;
            else
                return &t;
        },
        slot);
}

std::unique_ptr<MGROUP_ROTATE> makeOwnRotation(const AnimationComponentSpec& component) {
    return std::make_unique<MGROUP_ROTATE>(component.mesh, component.groups.data(),
                                           groupCount(component), component.ref, component.vector,
                                           rotationAngle(component));
}

void buildAnimations(ShuttlePB& vessel) {
    for (const CreationStep& step : creationOrder)
        buildStep(vessel, step);
}
