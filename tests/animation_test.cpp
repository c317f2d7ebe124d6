// The aircraft's animation set as the host sees it right after the vessel is
// created: animations, components, their transforms and parent links.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "aircraft_fixture.h"

namespace {

// Animations by creation index.
using namespace test::anim;

// Both ends are included, so seq(24, 30) gives seven groups and seq(105, 105) just one; a first
// above last gives an empty list.
std::vector<UINT> seq(UINT first, UINT last) {
    std::vector<UINT> out;
    for (UINT g = first; g <= last; ++g)
        out.push_back(g);
    return out;
}

// Appends to its own copy of a, so the caller's lists stay as they are. The order is kept, and it
// matters because group lists are compared element by element: seq(24, 30) + seq(105, 105) has to
// end with 105.
std::vector<UINT> operator+(std::vector<UINT> a, const std::vector<UINT>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr auto rot = MGROUP_TRANSFORM::ROTATE;
constexpr auto shift = MGROUP_TRANSFORM::TRANSLATE;
constexpr auto scale = MGROUP_TRANSFORM::SCALE;

// One row of the table below. Rows stand in the order in which the components are added, since the
// tests pair row i with component i; a component added in between shifts the later rows and the
// parent numbers that point to them.
struct ExpectedComponent {
    Anim animation;
    UINT mesh;
    std::vector<UINT> groups;
    MGROUP_TRANSFORM::TYPE type;
    VECTOR3 ref;      // rotations and scales
    VECTOR3 vector;   // axis, shift or scale
    // Kept in degrees for reading; the tests turn it into radians and round it to float before
    // comparing.
    double angleDeg;  // rotations
    // The part of the animation's 0 .. 1 range in which this component moves; outside it the
    // component rests at one end. Row 12 swings a main leg between gear states 0.25 and 0.8.
    double state0, state1;
    // A parent's row stands before its children's: wheel row 4 hangs on row 3, which hangs on row
    // 2. The lookups subtract one to get the index.
    int parent;  // component number (from 1); 0 none
};

// clang-format off
const ExpectedComponent expectedComponents[] = {
    /*  1 */ {mainStrut, 0, {126, 129}, shift,
              {}, {0, -0.4, 0}, 0, 0, 1, 0},
    /*  2 */ {noseSteer, 0, seq(24, 30), rot,
              {0, -1.177922, 2.866512}, {0, 1, 0}, 90, 0, 1, 0},
    /*  3 */ {noseStrut, 0, seq(24, 30), shift,
              {}, {0, -0.5, 0}, 0, 0, 1, 2},
    /*  4 */ {wheelSpin, 0, {105}, rot,
              {0, -2.533583, 2.871027}, {1, 0, 0}, 360, 0, 1, 3},
    /*  5 */ {wheelSpin, 0, {106}, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  6 */ {wheelSpin, 0, {107}, rot,
              {0, -2.113647, -0.5766363}, {1, 0, 0}, 360, 0, 1, 1},
    /*  7 */ {gear, 0, seq(24, 30) + seq(105, 105), rot,
              {0, -1.101009, 2.789599}, {1, 0, 0}, -111, 0, 0.5, 0},
    /*  8 */ {gear, 0, {106, 126}, rot,
              {-1.054856, -1.1, -0.5642651}, {0, 1, 0}, 90, 0, 0.25, 0},
    /*  9 */ {gear, 0, {107, 129}, rot,
              {1.054856, -1.1, -0.5642651}, {0, 1, 0}, -90, 0, 0.25, 0},
    /* 10 */ {gear, 0, {99}, rot,
              {-0.1539631, -1.04431, 3.33}, {0, 0, 1}, 90, 0.5, 1, 0},
    /* 11 */ {gear, 0, {31, 98}, rot,
              {0, -1, 2.138365}, {1, 0, 0}, -50, 0, 0.4, 0},
    /* 12 */ {gear, 0, {106, 126}, rot,
              {-1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 13 */ {gear, 0, {107, 129}, rot,
              {1.054856, -1.1, -0.5642651}, {1, 0, 0}, -92.12, 0.25, 0.8, 0},
    /* 14 */ {gear, 0, {127}, rot,
              {-1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 15 */ {gear, 0, {128}, rot,
              {1.055373, -1.143631, 0.2147234}, {1, 0, 0}, 50, 0.25, 0.5, 0},
    /* 16 */ {rudder, 0, {103}, rot,
              {0, 1.627832, -5.608153}, {0, 1, -0.5}, -12, 0, 1, 0},
    /* 17 */ {rudder, 1, seq(119, 124), rot,
              {0, 6, 0}, {1, 0, 0}, 7, 0, 1, 0},
    /* 18 */ {rudder, 1, seq(125, 130), rot,
              {0, 6, 0}, {1, 0, 0}, -7, 0, 1, 0},
    /* 19 */ {elevator, 0, {113, 124}, rot,
              {0, 0.4405618, -4.779171}, {1, 0, 0}, 10, 0, 1, 0},
    /* 20 */ {aileronLeft, 0, {110}, rot,
              {-3.236129, -0.8314497, -1.727878}, {1, 0, 0}, -25, 0, 1, 0},
    /* 21 */ {aileronRight, 0, {112}, rot,
              {3.236129, -0.8314497, -1.727878}, {1, 0, 0}, 25, 0, 1, 0},
    /* 22 */ {speedBrake, 0, {73}, rot,
              {0, -0.837954, -3.080365}, {1, 0, 0}, -40, 0, 1, 0},
    /* 23 */ {flaps, 0, {109, 116}, rot,
              {-1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    /* 24 */ {flaps, 0, {111, 117}, rot,
              {1.498875, -0.9028658, -1.734919}, {1, 0, 0}, -40, 0, 1, 0},
    /* 25 */ {altNeedle, 1, {9}, rot,
              {2.198399, 0.8050652, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 26 */ {altTenThousands, 1, seq(91, 100), rot,
              {2.09806, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    /* 27 */ {altThousands, 1, seq(101, 110), rot,
              {2.151497, 0.8853637, 0.9829654}, {1, 0, 0}, 360, 0, 1, 0},
    /* 28 */ {altHundreds, 1, seq(61, 70), rot,
              {2.229133, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 29 */ {altTens, 1, seq(71, 80), rot,
              {2.26795, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 30 */ {altUnits, 1, seq(81, 90), rot,
              {2.308106, 0.8853637, 0.9655629}, {1, 0, 0}, 360, 0, 1, 0},
    /* 31 */ {aoaNeedle, 1, {8}, rot,
              {-0.8078052, 1.639777, 0}, {0, 0, 1}, 311, 0, 1, 0},
    /* 32 */ {compass, 1, {112}, rot,
              {1.167454, 0.7741457, 0}, {0, 0, 1}, 360, 0, 1, 0},
    /* 33 */ {gearLever, 1, {34, 35}, rot,
              {-2.703886, 0.05462956, 0.941425}, {1, 0, 0}, 65, 0, 1, 0},
    /* 34 */ {airspeed, 1, {136, 137}, rot,
              {-1.805371, 0.7860929, 0}, {0, 0, 1}, 360, 0, 1, 0},
    /* 35 */ {bank, 1, seq(12, 17), rot,
              {-0.5705161, 0.8231472, 0.8567644}, {0, 0, 1}, 360, 0, 1, 0},
    /* 36 */ {pitch, 1, {10, 11}, rot,
              {-0.5705161, 0.8244182, 0.8707544}, {1, 0, 0}, -360, 0, 1, 0},
    /* 37 */ {clockSeconds, 1, {135}, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 38 */ {clockMinutes, 1, {118}, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 39 */ {clockHours, 1, {39}, rot,
              {1.270212, 1.632548, 0}, {0, 0, 1}, -360, 0, 1, 0},
    /* 40 */ {fuelInternal, 1, {33}, rot,
              {0.150243, -0.04182188, 0.8521835}, {0, 0, 1}, -380, 0, 1, 0},
    /* 41 */ {fuelDropTank1, 1, {189}, rot,
              {-0.1241261, -0.7069438, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    /* 42 */ {fuelDropTank2, 1, {192}, rot,
              {0.4376055, -0.7022955, 0.8963299}, {0, 0, 1}, -380, 0, 1, 0},
    /* 43 */ {throttle, 1, {138, 139}, shift,
              {}, {0, 0, 1}, 0, 0, 1, 0},
    /* 44 */ {speedBrakeSwitch, 1, {37}, shift,
              {}, {0, 0, -0.033}, 0, 0, 1, 0},
    /* 45 */ {dropTanks, 0, seq(10, 17), scale,
              {0, 0, 0}, {0, 0, 0}, 0, 0, 1, 0},
};
// clang-format on

std::string text(const VECTOR3& v) {
    // Six decimals are printed, so two vectors that differ only beyond them look alike in a
    // failure message.
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

::testing::AssertionResult sameVector(const VECTOR3& actual, const VECTOR3& expected) {
    // Compared without a tolerance: the coordinates are constants that should arrive unchanged, so
    // a difference in the last digit already counts as a wrong component.
    if (actual.x == expected.x && actual.y == expected.y && actual.z == expected.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(actual) << ", expected " << text(expected);
}

/// How far a component has moved at an animation state, 0 .. 1.
double progress(const sim::AnimationComponent& c, double state) {
    // Linear within the component's sub-range and clamped outside it. The nose door runs from 0.5
    // to 1, so gear state 0.8 gives (0.8 - 0.5) / 0.5 = 0.6, and state 0.25 gives -0.5, clamped to
    // 0. The sub-range must not be empty, as its length is the divisor.
    return std::clamp((state - c.state0) / (c.state1 - c.state0), 0.0, 1.0);
}

// GoogleTest builds a new fixture for each test and each build of the aircraft, so a test may add
// meshes, components or further vessels without disturbing the next one.
class AircraftAnimations : public test::HostTest,
                           public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    // Created while the fixture is constructed, after its HostTest base and before the test body
    // runs; whatever a body switches on comes too late to observe this creation.
    sim::Vessel& aircraft = create("Q9", GetParam().className);
};

INSTANTIATE_TEST_SUITE_P(Builds, AircraftAnimations, test::eachBuild(), test::ParamName());

TEST_P(AircraftAnimations, StartInTheStatesTheMeshesAreStoredIn) {
    // Animations not named below are expected to start at 0, so a new one that starts elsewhere
    // needs its own entry here.
    std::vector<double> expected(animationCount, 0.0);
    // These are stored at mid-range, so they can move both ways from the mesh position: the nose
    // gear's 90 degrees of steering become 45 to either side, the rudder's 12 become 6.
    for (Anim a : {noseSteer, rudder, elevator, aileronLeft, aileronRight, flaps, bank, pitch})
        expected[a] = 0.5;
    // The mesh holds the nose strut at the far end of its shift of -0.5, so state 0 lies 0.5 above
    // the stored position.
    expected[noseStrut] = 1.0;
    // With a shift of -0.4 over the whole range, the stored position lies 0.26 below that of state
    // 0 and 0.14 above that of state 1.
    expected[mainStrut] = 0.65;

    // An assertion, not an expectation, because the loop indexes the aircraft's list by the
    // expected count.
    ASSERT_EQ(aircraft.animations.size(), expected.size());
    for (UINT a = 0; a < animationCount; ++a) {
        // The default state is the one in which the mesh is stored, so a wrong value displaces the
        // part by a constant amount at every state. The current state must still equal it, as no
        // frame has run yet.
        EXPECT_EQ(aircraft.animations[a].defaultState, expected[a]) << "animation " << a;
        EXPECT_EQ(aircraft.animations[a].state, expected[a]) << "animation " << a;
    }
}

TEST_P(AircraftAnimations, ComponentsCarryTheirTransformsSubRangesAndParents) {
    constexpr double degToRad = 0.017453292519943295;
    ASSERT_EQ(aircraft.components.size(), std::size(expectedComponents));
    for (std::size_t i = 0; i < aircraft.components.size(); ++i) {
        // Counts from 1 like the numbers in the table, so a failure leads straight to its row.
        SCOPED_TRACE("component " + std::to_string(i + 1));
        const sim::AnimationComponent& c = *aircraft.components[i];
        const ExpectedComponent& e = expectedComponents[i];
        EXPECT_EQ(c.animation, e.animation);
        EXPECT_EQ(c.state0, e.state0);
        EXPECT_EQ(c.state1, e.state1);
        // Parents are compared by identity, not by content: rows 5 and 6 must point to the very
        // component that row 1 describes. A parent number of 0 expects a null pointer.
        const sim::AnimationComponent* parent =
            e.parent ? aircraft.components[e.parent - 1].get() : nullptr;
        EXPECT_EQ(c.parent, parent) << "parent of the wrong component";

        const MGROUP_TRANSFORM* t = c.transform;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mesh, e.mesh);
        // Compares the number of groups, their values and their order.
        EXPECT_EQ(std::vector<UINT>(t->grp, t->grp + t->ngrp), e.groups);
        // The casts below rely on the expected type, so a component of another type must end the
        // test here.
        ASSERT_EQ(t->Type(), e.type);
        switch (e.type) {
            case MGROUP_TRANSFORM::ROTATE: {
                const auto* r = static_cast<const MGROUP_ROTATE*>(t);
                EXPECT_TRUE(sameVector(r->ref, e.ref));
                EXPECT_TRUE(sameVector(r->axis, e.vector));
                // The transform keeps its angle as a float. The expected angle is rounded to float
                // in the same way; left as a double, it would differ from the stored one in the
                // lower digits.
                EXPECT_EQ(r->angle, static_cast<float>(e.angleDeg * degToRad));
                break;
            }
            case MGROUP_TRANSFORM::TRANSLATE:
                EXPECT_TRUE(sameVector(static_cast<const MGROUP_TRANSLATE*>(t)->shift, e.vector));
                break;
            case MGROUP_TRANSFORM::SCALE: {
                const auto* s = static_cast<const MGROUP_SCALE*>(t);
                EXPECT_TRUE(sameVector(s->ref, e.ref));
                EXPECT_TRUE(sameVector(s->scale, e.vector));
                break;
            }
            // Reached only if a table row itself asks for this type, since the assertion above
            // stops at a mismatch.
            case MGROUP_TRANSFORM::NULLTRANSFORM:
                ADD_FAILURE() << "a null transform";
        }
    }
}

/// A component's transform as the call log records it.
sim::Value recordedTransform(const ExpectedComponent& e) {
    constexpr double degToRad = 0.017453292519943295;
    sim::Value::List groups;
    for (const UINT g : e.groups)
        groups.emplace_back(g);
    // The type must stay the first field: the cases below fill it in through r[0] and append their
    // own fields after the group list.
    sim::Value::Record r = {{"type", ""}, {"mesh", e.mesh}, {"grp", groups}};
    switch (e.type) {
        case MGROUP_TRANSFORM::ROTATE:
            r[0].value = "rotate";
            r.push_back({"ref", e.ref});
            r.push_back({"axis", e.vector});
            // Rounded to float first and then widened, because the log writes the transform's
            // float angle as a real. Without the inner cast the two would differ in the lower
            // digits.
            r.push_back({"angle", static_cast<double>(static_cast<float>(e.angleDeg * degToRad))});
            break;
        case MGROUP_TRANSFORM::TRANSLATE:
            r[0].value = "translate";
            r.push_back({"shift", e.vector});
            break;
        default:
            r[0].value = "scale";
            r.push_back({"ref", e.ref});
            r.push_back({"scale", e.vector});
    }
    return sim::Value(std::move(r));
}

// The log holds each component as the module added it, its transform with it.
TEST_P(AircraftAnimations, CallLogRecordsEachComponentWithItsTransform) {
    // The fixture's own aircraft exists already, so a second one is created with the log on. The
    // count below only fits if the log holds one aircraft's components.
    sim.calls.enabled = true;
    create("Q9b", GetParam().className);
    const auto added = sim.calls.named("AddAnimationComponent");
    ASSERT_EQ(added.size(), std::size(expectedComponents));
    for (std::size_t i = 0; i < added.size(); ++i) {
        const ExpectedComponent& e = expectedComponents[i];
        // Handles count from 0 and the table from 1, so the nose strut's parent 2 is recorded as
        // component 1. A component without a parent has a null value in that place.
        const sim::Value parent =
            e.parent ? sim::Value(sim::HandleRef{"component", e.parent - 1}) : sim::Value();
        const sim::Value transform = recordedTransform(e);
        EXPECT_THAT(added[i]->args,
                    ::testing::ElementsAre(e.animation, e.state0, e.state1, transform, parent))
            << "component " << i + 1;
        // The handle's number is the component's place within its own vessel: it starts at 0 again
        // for Q9b, although Q9 has its components already.
        EXPECT_EQ(added[i]->result, sim::Value(sim::HandleRef{"component", static_cast<int>(i)}));
    }
}

TEST_P(AircraftAnimations, NoseWheelTurnsWithSteeringRidesOnStrutAndMainWheelsOnMainStrut) {
    // Gives -1 for a missing component, which matches no animation, so a broken parent chain fails
    // a comparison instead of dereferencing null.
    const auto animationOf = [](const sim::AnimationComponent* c) {
        return c ? static_cast<int>(c->animation) : -1;
    };
    // In the order of adding: the nose wheel, then the left and the right main wheel, as in rows 4
    // to 6.
    const auto& spin = aircraft.animations[wheelSpin].components;
    ASSERT_EQ(spin.size(), 3u);
    const sim::AnimationComponent* noseWheel = spin[0];
    // The parent checks are assertions because the following lines go one step further up the same
    // chain.
    ASSERT_EQ(animationOf(noseWheel->parent), noseStrut);
    ASSERT_EQ(animationOf(noseWheel->parent->parent), noseSteer);
    // The steering is the root: it turns the strut, and the strut carries the wheel. Linked the
    // other way round, or straight to the steering, the wheel would miss one of the two movements.
    EXPECT_EQ(noseWheel->parent->parent->parent, nullptr);
    for (const sim::AnimationComponent* mainWheel : {spin[1], spin[2]}) {
        ASSERT_EQ(animationOf(mainWheel->parent), mainStrut);
        EXPECT_EQ(mainWheel->parent->parent, nullptr);
    }
}

TEST_P(AircraftAnimations, GearRetractionRunsItsPartsInSequence) {
    // Components of the gear animation in the order they were added.
    enum {
        // These values index the gear animation's component list, so their order must follow rows
        // 7 to 15 of the table.
        noseLeg,
        leftMainTurn,
        rightMainTurn,
        noseDoor,
        noseBayFront,
        leftMainSwing,
        rightMainSwing,
        leftMainDoor,
        rightMainDoor
    };
    struct Case {
        double state;
        int part;
        double progress;
    };
    // Each main leg's turn and swing move the same groups, so the turn has to be complete at 0.25,
    // exactly where the swing begins. The expected values follow from the sub-ranges: the nose leg
    // runs from 0 to 0.5 and is half done at 0.25.
    const Case cases[] = {
        // At 0.25 the main legs have turned about the vertical and not begun to swing up.
        {0.25, leftMainTurn, 1.0},
        {0.25, rightMainTurn, 1.0},
        {0.25, leftMainSwing, 0.0},
        {0.25, rightMainSwing, 0.0},
        {0.25, leftMainDoor, 0.0},
        {0.25, noseLeg, 0.5},
        // At 0.5 the nose leg is folded, the main doors are done, the nose door starts.
        {0.5, noseLeg, 1.0},
        {0.5, noseBayFront, 1.0},
        {0.5, leftMainDoor, 1.0},
        {0.5, rightMainDoor, 1.0},
        {0.5, noseDoor, 0.0},
        // At 0.8 the main legs are up; only the nose door still moves.
        {0.8, leftMainSwing, 1.0},
        {0.8, rightMainSwing, 1.0},
        {0.8, noseDoor, 0.6},
    };
    const auto& parts = aircraft.animations[gear].components;
    ASSERT_EQ(parts.size(), 9u);
    for (const Case& c : cases) {
        // Works from the stored sub-ranges without moving the animation. The small tolerance
        // covers divisions such as 0.3 / 0.5, whose operands have no exact binary form.
        EXPECT_NEAR(progress(*parts[c.part], c.state), c.progress, 1e-12)
            << "gear part " << c.part << " at gear state " << c.state;
    }
}

TEST_P(AircraftAnimations, EveryAnimatedGroupExistsInThePlaceholderMeshes) {
    VESSEL& iface = *aircraft.iface;
    const VECTOR3 cockpitOffset{0, 0.2, 4.9};
    iface.AddMesh(oapiLoadMeshGlobal("TXV\\T-Q9B-Vantor-v2"));
    // The order of adding gives the mesh numbers that the components refer to: 0 for the exterior,
    // 1 for the cockpit.
    iface.AddMesh(oapiLoadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit"), &cockpitOffset);
    EXPECT_TRUE(sim.misuses().empty()) << "unlit cockpit:" << test::joined(sim.misuses());
    // The lit cockpit goes in at index 1, so the same cockpit components are now held against its
    // groups as well.
    iface.InsertMesh(oapiLoadMeshGlobal("TXV\\T-Q9B-Vantor-v2-Cpit_n"), 1, &cockpitOffset);
    EXPECT_TRUE(sim.misuses().empty()) << "lit cockpit:" << test::joined(sim.misuses());

    // The check does catch a group the mesh lacks.
    UINT missing[] = {100000};
    // Without this counter-check the empty misuse lists above would prove nothing, since they
    // would stay empty even if the host never compared groups with meshes.
    MGROUP_ROTATE wrong(0, missing, 1, {0, 0, 0}, {1, 0, 0}, 1.0f);
    iface.AddAnimationComponent(iface.CreateAnimation(0.0), 0.0, 1.0, &wrong);
    // Exactly one misuse must be there before the next lines read the first entry.
    ASSERT_EQ(sim.misuses().size(), 1u) << test::joined(sim.misuses());
    EXPECT_EQ(sim.misuses()[0].kind, sim::MisuseKind::MissingGroup) << sim.misuses()[0].text();
    EXPECT_EQ(sim.misuses()[0].details["group"].integer(), 100000);
    // Takes the deliberately provoked misuse out of the host's list again, so that it does not
    // count as one of the aircraft's.
    sim.clearMisuses();
}

}  // namespace
