// The animations a subsystem defines for its own moving parts: their initial
// states, their components and the components' transforms. The set's order of
// creation is not a subsystem's: animations.cpp lists it, since the host
// numbers the animations in that order.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <variant>

#include "orbiter.h"

class ShuttlePB;

struct AnimationSpec {
    UINT ShuttlePB::*id;
    double initialState;  // the state in which the mesh groups are stored
};

enum class TransformKind { rotation, translation, scale };

struct AnimationComponentSpec {
    UINT ShuttlePB::*animation;
    UINT mesh;
    // The transforms take their group lists as UINT* (the simulator's SDK
    // declares them so), hence lists that are not const; nothing writes to them.
    std::span<UINT> groups;
    TransformKind kind;
    VECTOR3 ref;            // m; rotations and scales
    VECTOR3 vector;         // rotation axis (passed on unnormalised), shift in m, or scale factors
    double angleDeg;        // rotations
    double state0, state1;  // sub-range of the animation state over which it moves
    int parent;  // number (from 1 in its table) of the component whose transform carries it; 0 none
    // The transform each vessel object owns, where the component does not
    // take a module-wide one.
    std::unique_ptr<MGROUP_ROTATE> ShuttlePB::*ownTransform = nullptr;
};

/// A module-wide transform, held as the kind it was built as: the transform
/// classes have no virtual destructor. Empty until first built.
using SharedTransform = std::variant<std::monostate, MGROUP_ROTATE, MGROUP_TRANSLATE, MGROUP_SCALE>;

/// The most components one table holds: the builder keeps their handles for
/// the components they carry.
inline constexpr std::size_t maxTableComponents = 32;

/// A subsystem's animations and their components, each component with the
/// slot of its module-wide transform: built by the first vessel object that
/// needs it and reused unchanged by every later one, since the host only
/// keeps pointers to the transforms.
class AnimationTable {
public:
    template <std::size_t Components>
    consteval AnimationTable(std::span<const AnimationSpec> animations,
                             const AnimationComponentSpec (&components)[Components],
                             std::array<SharedTransform, Components>& transforms)
        : animations_(animations), components_(components), transforms_(transforms) {
        static_assert(Components <= maxTableComponents);
        for (std::size_t n = 1; n <= Components; ++n) {
            // A component is added after the one whose transform carries it,
            // and moves with one of the table's animations.
            if (components[n - 1].parent >= static_cast<int>(n)) throw "parent added after child";
            if (!ownsAnimation(components[n - 1].animation)) throw "animation not in the table";
        }
    }

    std::span<const AnimationSpec> animations() const { return animations_; }
    std::span<const AnimationComponentSpec> components() const { return components_; }
    /// The module-wide transform of the component at `index`, built on first use.
    MGROUP_TRANSFORM* sharedTransform(std::size_t index) const;

private:
    consteval bool ownsAnimation(UINT ShuttlePB::*id) const {
        for (const AnimationSpec& a : animations_)
            if (a.id == id) return true;
        return false;
    }

    std::span<const AnimationSpec> animations_;
    std::span<const AnimationComponentSpec> components_;
    std::span<SharedTransform> transforms_;
};

/// The transform of a component that each vessel object owns.
std::unique_ptr<MGROUP_ROTATE> makeOwnRotation(const AnimationComponentSpec& component);
