// The aircraft's class definition as the host sees it: every call of
// clbkSetClassCaps in order with its values, what the host reads through the
// pointers it was given, and the flight model's say in the moment scales.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "interface_values.h"

namespace {

using test::call;
using test::handle;

// Animation ids of the aircraft's control surfaces.
constexpr UINT animRudder = test::anim::rudder;
// Two expected surfaces name this animation, the elevator (surface 0) and the elevator trim
// (surface 4), so both move the same part of the model.
constexpr UINT animElevator = test::anim::elevator;
constexpr UINT animAileronLeft = test::anim::aileronLeft;
constexpr UINT animAileronRight = test::anim::aileronRight;
constexpr UINT animFlaps = test::anim::flaps;

/// The calls of the module's clbkSetClassCaps.
std::vector<test::Call> classCapsCalls(const sim::Sim& sim) {
    // Walks the log once with a flag. A callback record named clbkSetClassCaps raises the flag,
    // and the next record that isn't a plain call lowers it, so calls made before or after the
    // class definition are left out.
    std::vector<test::Call> out;
    bool inside = false;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.kind != sim::CallKind::Call) {
            // Reassigned on every record that isn't a call, so another callback ends the
            // collection without an explicit end marker.
            inside = r.kind == sim::CallKind::Callback && r.call == "clbkSetClassCaps";
            continue;
        }
        if (inside) out.push_back(test::callOf(r));
    }
    return out;
}

/// A beacon as the aircraft specifies it, at one of its two places.
sim::Value beaconSpec(double z) {
    // Only z differs between the two beacons. The position is held here by value, while the host's
    // record holds a pointer to it, so a comparison needs the host's side read through that
    // pointer first.
    return sim::Value(sim::Value::Record{{"shape", BEACONSHAPE_STAR},
                                         {"pos", VECTOR3{0.0, 0.4366796, z}},
                                         {"col", VECTOR3{0.988, 0.133, 0.133}},
                                         {"size", 0.12},
                                         {"falloff", 0.6},
                                         {"period", 1.13},
                                         {"duration", 0.05},
                                         {"tofs", 0.6},
                                         {"active", false}});
}
// In the order of the AddBeacon calls: the first entry belongs to beacon 0, and both tests index
// by that order.
const double beaconZ[] = {-0.3422628, -0.333};

/// The tyre smoke of both main wheels.
const sim::Value smokeSpec(sim::Value::Record{{"flags", 0u},
                                              {"srcsize", 0.01},
                                              {"srcrate", 20.0},
                                              {"v0", 1.0},
                                              {"srcspread", 0.1},
                                              {"lifetime", 2.2},
                                              {"growthrate", 4.0},
                                              {"atmslowdown", 0.5},
                                              {"ltype", PARTICLESTREAMSPEC::DIFFUSE},
                                              {"levelmap", PARTICLESTREAMSPEC::LVL_SQRT},
                                              {"lmin", 0.0},
                                              {"lmax", 1.0},
                                              {"atmsmap", PARTICLESTREAMSPEC::ATM_PLOG},
                                              {"amin", 0.00001},
                                              {"amax", 0.1},
                                              {"tex", nullptr}});

/// Thruster handles, as a thruster group lists its members.
sim::Value thrusters(std::initializer_list<int> ids) {
    // Members keep the order given, so {2, 3} stands for a group listing thruster 2 before
    // thruster 3.
    sim::Value::List members;
    for (const int id : ids)
        members.push_back(handle("thruster", id));
    return sim::Value(std::move(members));
}

/// What each build's class definition sets apart: its empty mass, the
/// specific impulse of every thruster, the drop tanks' resources, which the
/// build without drop tanks does not create, and its mass with every tank
/// full, which the touchdown points' springs are made for (20 N/m per kg,
/// damping a tenth of that).
struct BuildValues {
    double emptyMassKg;
    double ispMps;
    // Also the last drop tank's handle number, since the internal tank takes 0. With 0 here no
    // drop tank call is expected.
    int dropTanks;
    double fullMassKg;
};
// The full mass is a sum worked out by hand: 4750 + 20000 + 2 * 1400 = 27550 kg with drop tanks,
// 12000 + 20000 = 32000 kg without. A change to an empty mass or a tank size must be carried into
// it, or the expected springs go wrong.
const test::ByBuild<BuildValues> buildValues{{4750.0, 500000.0, 2, 27550.0},
                                             {12000.0, 100000.0, 0, 32000.0}};

// Builds the list in three parts: the calls up to the internal tank, one call per drop tank, then
// the rest. In each entry the value after the name is what the call returns, nullptr for a void
// one, and the arguments follow. Handles are numbered by kind from 0 in order of creation, so
// moving one creation call renumbers the later ones of its kind.
std::vector<test::Call> expectedClassCaps(const test::AircraftBuild& build) {
    const BuildValues& values = buildValues[build];
    const VECTOR3 none{0.0, 0.0, 0.0};
    const VECTOR3 forward{0.0, 0.0, 1.0};
    const VECTOR3 up{0.0, 1.0, 0.0};
    const auto thruster = [](int id) { return handle("thruster", id); };
    // Serves twice, as the result of the first CreatePropellantResource and as the tank of all six
    // thrusters. No thruster is tied to a drop tank directly.
    const auto internalTank = handle("propellant", 0);
    // For the build with drop tanks 20 * 27550 = 551000 N/m, with damping 55100; for the other
    // 640000 and 64000. All three touchdown points share the pair.
    const double stiffness = 20.0 * values.fullMassKg;
    const double damping = 0.1 * stiffness;
    // Fills in what the six thrusters have in common, so the entries below show just number,
    // position and direction. The specific impulse comes from the build's row.
    const auto createThruster = [&](int id, VECTOR3 pos, VECTOR3 dir) {
        return call("CreateThruster", thruster(id), pos, dir, 0.0, internalTank, values.ispMps, 0.0,
                    101400.0);
    };
    // The enum is cast to int because the log is compared by value and type-neutral numbers are
    // what the other entries use too.
    const auto surface = [](int id, AIRCTRL_TYPE type, double area, double dCl, VECTOR3 ref,
                            int axis, UINT anim) {
        return call("CreateControlSurface", handle("control surface", id), static_cast<int>(type),
                    area, dCl, ref, axis, anim);
    };
    // GetFlightModel is expected to return 1, the host's default, which is why both moment scales
    // follow it here. The ailerons mirror each other: right at x = 17.8 about XPOS, left at x =
    // -17.8 about XNEG.
    std::vector<test::Call> calls = {
        call("SetSize", nullptr, 8.0),
        call("SetEmptyMass", nullptr, values.emptyMassKg),
        call("SetCW", nullptr, 0.3, 0.3, 0.6, 0.9),
        call("SetWingAspect", nullptr, 1.7),
        call("SetWingEffectiveness", nullptr, 3.1),
        call("SetCrossSections", nullptr, VECTOR3{5.0, 5.0, 15.0}),
        call("SetRotDrag", nullptr, VECTOR3{3.5, 3.5, 3.5}),
        call("GetFlightModel", 1),
        call("SetPitchMomentScale", nullptr, 0.0001),
        call("SetBankMomentScale", nullptr, 0.01),
        call("SetPMI", nullptr, VECTOR3{15.5, 22.1, 7.7}),
        call("SetTrimScale", nullptr, 0.05),
        call("SetCameraOffset", nullptr, VECTOR3{0.0, 0.7303072, 4.200835}),
        call("SetTouchdownPoints", nullptr, VECTOR3{0.0, -2.659134, 2.869992},
             VECTOR3{-1.211137, -2.310272, -0.5780426}, VECTOR3{1.211137, -2.310272, -0.5780426},
             stiffness, damping, 0.5, 0.1, stiffness, damping, 0.5, 0.1, stiffness, damping, 0.5,
             0.1, 3u),
        call("CreateAirfoil", handle("airfoil", 0), static_cast<int>(LIFT_VERTICAL),
             VECTOR3{0.0, 0.0, -0.5}, 20.0, 270.0, 2.266),
        call("CreateAirfoil", handle("airfoil", 1), static_cast<int>(LIFT_HORIZONTAL),
             VECTOR3{0.0, 0.0, -4.0}, 20.0, 50.0, 1.5),
        surface(0, AIRCTRL_ELEVATOR, 7.0, 0.7, {0.0, 0.0, -17.0}, AIRCTRL_AXIS_XPOS, animElevator),
        surface(1, AIRCTRL_RUDDER, 2.0, 0.5, {0.0, 2.0, -15.0}, AIRCTRL_AXIS_YPOS, animRudder),
        surface(2, AIRCTRL_AILERON, 4.8, 0.1, {17.8, 0.0, -17.8}, AIRCTRL_AXIS_XPOS,
                animAileronRight),
        surface(3, AIRCTRL_AILERON, 4.8, 0.1, {-17.8, 0.0, -17.8}, AIRCTRL_AXIS_XNEG,
                animAileronLeft),
        surface(4, AIRCTRL_ELEVATORTRIM, 5.0, 0.1, {0.0, 0.0, -17.0}, AIRCTRL_AXIS_XPOS,
                animElevator),
        surface(5, AIRCTRL_FLAP, 5.0, 5.0, {0.0, 0.0, -1.0}, AIRCTRL_AXIS_XPOS, animFlaps),
        call("CreateVariableDragElement", nullptr, 0.0, 0.8, VECTOR3{0.0, -1.0, 0.0}),
        call("CreatePropellantResource", internalTank, 20000.0, -1.0, 1.0),
    };
    // Starts at 1 because the internal tank is number 0. Two drop tanks give handles 1 and 2; with
    // none the loop adds nothing.
    for (int tank = 1; tank <= values.dropTanks; ++tank)
        calls.push_back(
            call("CreatePropellantResource", handle("propellant", tank), 1400.0, -1.0, 1.0));
    // Kept apart from the first list because the number of tank calls between them depends on the
    // build. Thrusters 4 and 5 come after the first exhaust, and each carries one smoke stream.
    const std::vector<test::Call> afterTheTanks = {
        call("oapiRegisterExhaustTexture", "Exhaust", "Exhaust"),
        createThruster(0, {0.0, 0.0, -5.0}, forward),
        createThruster(1, {0.0, 0.0, -5.0}, forward),
        createThruster(2, {0.0, -1.0, -5.5}, up),
        createThruster(3, {0.0, -1.0, 5.5}, up),
        call("CreateThrusterGroup", handle("thruster group", 0), thrusters({0}), 1,
             static_cast<int>(THGROUP_MAIN)),
        call("CreateThrusterGroup", handle("thruster group", 1), thrusters({1}), 1,
             static_cast<int>(THGROUP_USER)),
        call("CreateThrusterGroup", handle("thruster group", 2), thrusters({2, 3}), 2,
             static_cast<int>(THGROUP_HOVER)),
        call("AddExhaust", 0u, thruster(1), 2.4, 0.55, VECTOR3{0.0, -0.1770326, -5.818468},
             VECTOR3{0.0, 0.0, -1.0}, "Exhaust"),
        createThruster(4, {-1.0, 0.0, 0.0}, forward),
        createThruster(5, {1.0, 0.0, 0.0}, forward),
        call("CreateThrusterGroup", handle("thruster group", 3), thrusters({4, 5}), 2,
             static_cast<int>(THGROUP_RETRO)),
        call("AddExhaustStream", handle("particle stream", 0), thruster(4),
             VECTOR3{-1.285973, -1.929382, -0.5808983}, smokeSpec),
        call("AddExhaustStream", handle("particle stream", 1), thruster(5),
             VECTOR3{1.285973, -1.929382, -0.5808983}, smokeSpec),
        call("AddBeacon", nullptr, beaconSpec(beaconZ[0])),
        call("AddBeacon", nullptr, beaconSpec(beaconZ[1])),
        call("AddMesh", 0u, "TXV\\T-Q9B-Vantor-v2", none),
        call("AddMesh", 1u, "TXV\\T-Q9B-Vantor-v2-Cpit", VECTOR3{0.0, 0.2, 4.9}),
        call("AddMesh", 2u, "P58\\P-Q9-Kessling1", VECTOR3{-2.860632, -1.121, -0.818909}),
        call("AddMesh", 3u, "P58\\P-Q9-Kessling2", VECTOR3{2.860632, -1.121, -0.818909}),
        call("SetMeshVisibilityMode", nullptr, 1u, static_cast<int>(MESHVIS_VC)),
    };
    calls.insert(calls.end(), afterTheTanks.begin(), afterTheTanks.end());
    return calls;
}

class ClassDefinition : public test::HostTest,
                        public ::testing::WithParamInterface<test::AircraftBuild> {};

INSTANTIATE_TEST_SUITE_P(Builds, ClassDefinition, test::eachBuild(), test::ParamName());

TEST_P(ClassDefinition, MakesEveryCallInOrderWithTheAircraftsValues) {
    // Must come before create: the class definition runs while the vessel is made, and a log
    // switched on later would miss it.
    sim.calls.enabled = true;
    create("Q9", GetParam().className);
    const std::vector<test::Call> expected = expectedClassCaps(GetParam());
    const std::vector<test::Call> actual = classCapsCalls(sim);
    // Compares the whole lists, so a missing, extra or swapped call fails as surely as a wrong
    // value. The message prints both lists in full.
    EXPECT_EQ(actual, expected) << "clbkSetClassCaps made:" << test::lines(actual)
                                << "\nexpected:" << test::lines(expected);
}

// What the host keeps of the records it was given: the beacons read through
// their pointers, each with a position of its own, and its copy of the smoke.
TEST_P(ClassDefinition, BeaconsAndSmokeHoldTheirDefinitions) {
    sim::Vessel& q9 = create("Q9", GetParam().className);

    // An assertion, not an expectation, because the code below indexes both beacons and must not
    // run with fewer.
    ASSERT_EQ(q9.beacons.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(sim::beaconValue(*q9.beacons[i]), beaconSpec(beaconZ[i])) << "beacon " << i + 1;
    // Compares the addresses. A position shared by both would put the two beacons at one z, though
    // they are specified at -0.3422628 and -0.333.
    EXPECT_NE(q9.beacons[0]->pos, q9.beacons[1]->pos) << "each beacon has its own position";

    ASSERT_EQ(q9.streams.size(), 2u);
    // Both streams are held to the same specification; the id in the message tells which one
    // differs.
    for (const auto& stream : q9.streams)
        EXPECT_EQ(sim::particleStreamValue(sim, stream->params), smokeSpec)
            << "smoke stream " << stream->id;

    ASSERT_EQ(q9.airfoils.size(), 2u);
    // The expected CreateAirfoil calls carry no coefficient function, so the list comparison can't
    // notice one function used for both airfoils. This check does.
    EXPECT_NE(q9.airfoils[0]->coeff, q9.airfoils[1]->coeff) << "wing and fin share a function";
    ASSERT_EQ(q9.dragElements.size(), 1u);
    // The factor is read through the pointer the host was given, so this is its value after
    // creation.
    EXPECT_EQ(*q9.dragElements[0].factor, 0.0) << "the gear drag starts with the gear down";
}

// The class config's FlightModel key sets the number the host passes to
// ovcInit; a copy of the build's host folder carries the variant.
class ClassDefinitionFlightModel : public ::testing::TestWithParam<test::AircraftBuild> {};

INSTANTIATE_TEST_SUITE_P(Builds, ClassDefinitionFlightModel, test::eachBuild(), test::ParamName());

// Runs every build through four settings, each with a host folder and simulation of its own, and
// checks both the resulting scales and whether the setters were called.
TEST_P(ClassDefinitionFlightModel, ScalesTheMomentsOnlyFromFlightModelOne) {
    const char* className = GetParam().className;
    struct Case {
        std::optional<int> flightModel;  // none: the host's default, 1
        bool scaled;
    };
    // 0 and 1 mark the two sides of the threshold, 2 shows that higher models are scaled as well,
    // and the case without a key shows that the default counts as 1.
    for (const Case& c : {Case{std::nullopt, true}, Case{0, false}, Case{1, true}, Case{2, true}}) {
        const std::string what =
            c.flightModel ? "FlightModel " + std::to_string(*c.flightModel) : "no FlightModel key";
        SCOPED_TRACE(what);
        // A new folder for each case, so a key appended for one can't reach the next. Declared
        // before the simulation, it is also destroyed after it.
        test::ScratchDir root;
        std::filesystem::copy(test::hostRoot(), root.path(),
                              std::filesystem::copy_options::recursive);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the simulation below is made. Without a value the config stays as
        // copied.
        if (c.flightModel)
            std::ofstream(root.path() / "Config" / "Vessels" / (std::string(className) + ".cfg"),
                          std::ios::app)
                << "FlightModel = " << *c.flightModel << "\n";

        sim::Sim sim{sim::SimOptions(root.path())};
        sim.calls.enabled = true;
        sim::Result<sim::Vessel*> made = sim.createVessel("Q9", className);
        // Stops here on failure, since the next line dereferences first the result and then the
        // vessel pointer in it.
        ASSERT_TRUE(made) << made.error().text();
        const sim::Vessel& q9 = **made;
        // Confirms that the setting reached the vessel before the scales are judged by it.
        ASSERT_EQ(q9.flightModel, c.flightModel.value_or(1));
        // The host's own scales are 0: untouched, they stay so.
        EXPECT_EQ(q9.definition().pitchMomentScale, c.scaled ? 0.0001 : 0.0);
        EXPECT_EQ(q9.definition().bankMomentScale, c.scaled ? 0.01 : 0.0);
        // The call counts tell a setter that was left out from one called with 0, which the scale
        // values alone could not.
        EXPECT_EQ(sim.calls.named("SetPitchMomentScale").size(), c.scaled ? 1u : 0u);
        EXPECT_EQ(sim.calls.named("SetBankMomentScale").size(), c.scaled ? 1u : 0u);
        EXPECT_TRUE(sim.misuses().empty()) << test::joined(sim.misuses());
    }
}

}  // namespace
