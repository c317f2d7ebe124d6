// The class definition's use of module-wide state: the touchdown points it
// chooses by gearDamage, and the state the host reads through its pointers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aircraft_whitebox.h"

namespace {

// The three points in the order nose, left, right, which the brace initialisers in the cases rely
// on.
struct Points {
    VECTOR3 front, left, right;
};

// Compares every coordinate exactly, with no tolerance, so the expected values have to come out as
// the very same doubles. The three comparisons share one expectation, so a single wrong coordinate
// prints both full sets of points.
void expectPoints(const sim::TouchdownPoints& got, const Points& expected) {
    const auto same = [](const VECTOR3& a, const VECTOR3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    EXPECT_TRUE(same(got.front, expected.front) && same(got.left, expected.left) &&
                same(got.right, expected.right))
        << "touchdown points are nose " << sim::Value(got.front) << ", left "
        << sim::Value(got.left) << ", right " << sim::Value(got.right) << "; expected nose "
        << sim::Value(expected.front) << ", left " << sim::Value(expected.left) << ", right "
        << sim::Value(expected.right);
}

class AirframeWhiteBox : public test::AircraftWhiteBox {};

/// Whether a vessel type has the drop tanks' handles.
template <class Vessel>
constexpr bool hasDropTankHandles = requires(Vessel& v) {
    // The check depends on the template parameter, so a type without the member makes this false
    // instead of failing to compile.
    v.phDropTank;
};

/// The drop tanks' handles of a vessel; none where the type has none.
template <class Vessel>
std::vector<PROPELLANT_HANDLE> dropTankHandles(const Vessel& v) {
    // The branch not taken is discarded at instantiation, so naming the member compiles even for a
    // type that lacks it.
    if constexpr (hasDropTankHandles<Vessel>)
        return {v.phDropTank[0], v.phDropTank[1]};
    else
        return {};
}

TEST_F(AirframeWhiteBox, GearDamageChoosesTheTouchdownPoints) {
    const Points intact{{0.0, -2.659134, 2.869992},
                        {-1.211137, -2.310272, -0.5780426},
                        {1.211137, -2.310272, -0.5780426}};
    const Points collapsed{{0.0, -1.094451, 3.129205},
                           {-1.285973, -1.15611, -2.173487},
                           {1.285973, -1.15611, -2.173487}};
    // Each collapse offset is added to the height of its own point: the nose goes from -1.094451
    // to -1.594451, the left from -1.15611 to -1.40611, the right to -1.28111. The three offsets
    // differ so that a mix-up between the points shows.
    const Points lowered{{0.0, -0.5 - 1.094451, 3.129205},
                         {-1.285973, -0.25 - 1.15611, -2.173487},
                         {1.285973, -0.125 - 1.15611, -2.173487}};
    struct Case {
        const char* what;
        double gearDamage, collapseNose, collapseLeft, collapseRight;
        const Points* points;  // null: none set, the host's own stay
    };
    const Case cases[] = {
        {"intact gear", 0.0, 0.0, 0.0, 0.0, &intact},
        {"intact gear ignores the collapse offsets", 0.0, -0.5, -0.25, -0.125, &intact},
        {"collapsed gear", 1.0, 0.0, 0.0, 0.0, &collapsed},
        {"collapsed gear after a repair lowered it", 1.0, -0.5, -0.25, -0.125, &lowered},
        {"a damage value neither 0 nor 1", 0.5, 0.0, 0.0, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four fields are set in every case, because the state outlives the vessel of the case
        // before, and set ahead of the creation, because the points are chosen while the vessel is
        // being made.
        state.gearDamage = c.gearDamage;
        state.collapseNose = c.collapseNose;
        state.collapseLeft = c.collapseLeft;
        state.collapseRight = c.collapseRight;
        sim.calls.enabled = true;
        // Leaves only this creation's calls in the log for the count below.
        sim.calls.clear();
        sim::Vessel& q9 = createAircraft();
        EXPECT_EQ(sim.calls.named("SetTouchdownPoints").size(), c.points ? 1u : 0u);
        if (c.points) expectPoints(q9.touchdown, *c.points);
        // The next case creates a vessel of the same name; the reference is not to be used after
        // this.
        sim.deleteVessel(&q9);
    }
}

TEST_F(AirframeWhiteBox, HostReadsTheStateItWasPointedAt) {
    sim::Vessel& q9 = createAircraft();

    ASSERT_EQ(q9.dragElements.size(), 1u);
    // Addresses are compared, not values: the host keeps the pointer, so a later change of the
    // state reaches it without another call.
    EXPECT_EQ(q9.dragElements[0].factor, &state.gearDragFactor);
    ASSERT_EQ(q9.beacons.size(), 2u);
    EXPECT_EQ(q9.beacons[0], &state.beacon1);
    EXPECT_EQ(q9.beacons[1], &state.beacon2);
    EXPECT_EQ(state.beacon1.pos, &state.beacon1Pos);
    EXPECT_EQ(state.beacon1.col, &state.beacon1Col);
    EXPECT_EQ(state.beacon2.pos, &state.beacon2Pos);
    EXPECT_EQ(state.beacon2.col, &state.beacon2Col);

    // The handles the later sections act on name the thrusters in creation order.
    ASSERT_EQ(q9.thrusters.size(), 6u);
    const THRUSTER_HANDLE handles[] = {state.thMain,     state.thBoost,    state.thHover[0],
                                       state.thHover[1], state.thRetro[0], state.thRetro[1]};
    // The assertion on the size above keeps this indexing in range.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(handles[i], static_cast<THRUSTER_HANDLE>(q9.thrusters[i].get()))
            << "thruster " << i;
    // The build without drop tanks has neither their handles nor their resources.
    EXPECT_EQ(hasDropTankHandles<ShuttlePB>, buildProfile.hasDropTanks);
    const std::vector<PROPELLANT_HANDLE> dropTanks = dropTankHandles(object(q9));
    // The internal tank comes first, so the sizes are 1 + 2 = 3 with drop tanks and 1 + 0 = 1
    // without, where the loop below has nothing to compare.
    ASSERT_EQ(q9.propellants.size(), 1 + dropTanks.size());
    for (std::size_t i = 0; i < dropTanks.size(); ++i)
        EXPECT_EQ(dropTanks[i], static_cast<PROPELLANT_HANDLE>(q9.propellants[1 + i].get()))
            << "drop tank " << i + 1;
}

}  // namespace
