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
#include "call_text.h"

namespace {

using test::call;
using test::handle;

// Animation ids of the aircraft's control surfaces.
constexpr UINT animRudder = test::anim::rudder;
constexpr UINT animElevator = test::anim::elevator;
constexpr UINT animAileronLeft = test::anim::aileronLeft;
constexpr UINT animAileronRight = test::anim::aileronRight;
constexpr UINT animFlaps = test::anim::flaps;

/// The records of the module's clbkSetClassCaps, as text.
std::vector<std::string> classCapsCalls(const sim::Sim& sim) {
    std::vector<std::string> out;
    bool inside = false;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.call.starts_with("clbk")) {
            inside = r.call == "clbkSetClassCaps";
            continue;
        }
        if (inside) out.push_back(test::callText(r));
    }
    return out;
}

/// What each build's class definition sets apart: its empty mass, the
/// specific impulse of every thruster, the drop tanks' resources, which the
/// build without drop tanks does not create, and its mass with every tank
/// full, which the touchdown points' springs are made for (20 N/m per kg,
/// damping a tenth of that).
struct BuildValues {
    double emptyMassKg;
    double ispMps;
    int dropTanks;
    double fullMassKg;
};
const test::ByBuild<BuildValues> buildValues{{4750.0, 500000.0, 2, 27550.0},
                                             {12000.0, 100000.0, 0, 32000.0}};

std::vector<std::string> expectedClassCaps(const test::AircraftBuild& build) {
    const BuildValues& values = buildValues[build];
    const VECTOR3 none{0.0, 0.0, 0.0};
    const VECTOR3 forward{0.0, 0.0, 1.0};
    const VECTOR3 up{0.0, 1.0, 0.0};
    const auto thruster = [](int id) { return handle("thruster", id); };
    const auto internalTank = handle("propellant", 0);
    const double stiffness = 20.0 * values.fullMassKg;
    const double damping = 0.1 * stiffness;
    const auto createThruster = [&](int id, VECTOR3 pos, VECTOR3 dir) {
        return call("CreateThruster", thruster(id), pos, dir, 0.0, internalTank, values.ispMps, 0.0,
                    101400.0);
    };
    const auto surface = [](int id, AIRCTRL_TYPE type, double area, double dCl, VECTOR3 ref,
                            int axis, UINT anim) {
        return call("CreateControlSurface", handle("control surface", id), static_cast<int>(type),
                    area, dCl, ref, axis, anim);
    };
    std::vector<std::string> calls = {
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
    for (int tank = 1; tank <= values.dropTanks; ++tank)
        calls.push_back(
            call("CreatePropellantResource", handle("propellant", tank), 1400.0, -1.0, 1.0));
    const std::vector<std::string> afterTheTanks = {
        call("oapiRegisterExhaustTexture", true, "Exhaust"),
        createThruster(0, {0.0, 0.0, -5.0}, forward),
        createThruster(1, {0.0, 0.0, -5.0}, forward),
        createThruster(2, {0.0, -1.0, -5.5}, up),
        createThruster(3, {0.0, -1.0, 5.5}, up),
        call("CreateThrusterGroup", handle("thruster group", 0), std::string_view("0"), 1,
             static_cast<int>(THGROUP_MAIN)),
        call("CreateThrusterGroup", handle("thruster group", 1), std::string_view("1"), 1,
             static_cast<int>(THGROUP_USER)),
        call("CreateThrusterGroup", handle("thruster group", 2), std::string_view("2 3"), 2,
             static_cast<int>(THGROUP_HOVER)),
        call("AddExhaust", 0u, thruster(1), 2.4, 0.55, VECTOR3{0.0, -0.1770326, -5.818468},
             VECTOR3{0.0, 0.0, -1.0}, "Exhaust"),
        createThruster(4, {-1.0, 0.0, 0.0}, forward),
        createThruster(5, {1.0, 0.0, 0.0}, forward),
        call("CreateThrusterGroup", handle("thruster group", 3), std::string_view("4 5"), 2,
             static_cast<int>(THGROUP_RETRO)),
        call("AddExhaustStream", handle("particle stream", 0), thruster(4),
             VECTOR3{-1.285973, -1.929382, -0.5808983}),
        call("AddExhaustStream", handle("particle stream", 1), thruster(5),
             VECTOR3{1.285973, -1.929382, -0.5808983}),
        call("AddBeacon", nullptr, 0),
        call("AddBeacon", nullptr, 1),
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
    sim.calls.enabled = true;
    create("Q9", GetParam().className);
    const std::vector<std::string> expected = expectedClassCaps(GetParam());
    const std::vector<std::string> actual = classCapsCalls(sim);
    EXPECT_EQ(actual, expected) << "clbkSetClassCaps made:" << test::lines(actual)
                                << "\nexpected:" << test::lines(expected);
}

// What the call log cannot show: the records the host keeps pointers to or
// copies, read as the host reads them.
TEST_P(ClassDefinition, BeaconsAndSmokeHoldTheirSpecifications) {
    sim::Vessel& q9 = create("Q9", GetParam().className);

    ASSERT_EQ(q9.beacons.size(), 2u);
    const double beaconZ[] = {-0.3422628, -0.333};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("beacon " + std::to_string(i + 1));
        const BEACONLIGHTSPEC& b = *q9.beacons[i];
        EXPECT_EQ(b.shape, BEACONSHAPE_STAR);
        EXPECT_EQ(b.pos->x, 0.0);
        EXPECT_EQ(b.pos->y, 0.4366796);
        EXPECT_EQ(b.pos->z, beaconZ[i]);
        EXPECT_EQ(b.col->x, 0.988);
        EXPECT_EQ(b.col->y, 0.133);
        EXPECT_EQ(b.col->z, 0.133);
        EXPECT_EQ(b.size, 0.12);
        EXPECT_EQ(b.falloff, 0.6);
        EXPECT_EQ(b.period, 1.13);
        EXPECT_EQ(b.duration, 0.05);
        EXPECT_EQ(b.tofs, 0.6);
        EXPECT_FALSE(b.active);
    }
    EXPECT_NE(q9.beacons[0]->pos, q9.beacons[1]->pos) << "each beacon has its own position";

    ASSERT_EQ(q9.streams.size(), 2u);
    for (const auto& stream : q9.streams) {
        SCOPED_TRACE("smoke stream " + std::to_string(stream->id));
        const PARTICLESTREAMSPEC& s = stream->params;
        EXPECT_EQ(s.flags, 0u);
        EXPECT_EQ(s.srcsize, 0.01);
        EXPECT_EQ(s.srcrate, 20.0);
        EXPECT_EQ(s.v0, 1.0);
        EXPECT_EQ(s.srcspread, 0.1);
        EXPECT_EQ(s.lifetime, 2.2);
        EXPECT_EQ(s.growthrate, 4.0);
        EXPECT_EQ(s.atmslowdown, 0.5);
        EXPECT_EQ(s.ltype, PARTICLESTREAMSPEC::DIFFUSE);
        EXPECT_EQ(s.levelmap, PARTICLESTREAMSPEC::LVL_SQRT);
        EXPECT_EQ(s.lmin, 0.0);
        EXPECT_EQ(s.lmax, 1.0);
        EXPECT_EQ(s.atmsmap, PARTICLESTREAMSPEC::ATM_PLOG);
        EXPECT_EQ(s.amin, 0.00001);
        EXPECT_EQ(s.amax, 0.1);
        EXPECT_EQ(s.tex, nullptr);
    }

    ASSERT_EQ(q9.airfoils.size(), 2u);
    EXPECT_NE(q9.airfoils[0]->coeff, q9.airfoils[1]->coeff) << "wing and fin share a function";
    ASSERT_EQ(q9.dragElements.size(), 1u);
    EXPECT_EQ(*q9.dragElements[0].factor, 0.0) << "the gear drag starts with the gear down";
}

// The class config's FlightModel key sets the number the host passes to
// ovcInit; a copy of the build's host folder carries the variant.
class ClassDefinitionFlightModel : public ::testing::TestWithParam<test::AircraftBuild> {};

INSTANTIATE_TEST_SUITE_P(Builds, ClassDefinitionFlightModel, test::eachBuild(), test::ParamName());

TEST_P(ClassDefinitionFlightModel, ScalesTheMomentsOnlyFromFlightModelOne) {
    const char* className = GetParam().className;
    struct Case {
        std::optional<int> flightModel;  // none: the host's default, 1
        bool scaled;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{0, false}, Case{1, true}, Case{2, true}}) {
        const std::string what =
            c.flightModel ? "FlightModel " + std::to_string(*c.flightModel) : "no FlightModel key";
        SCOPED_TRACE(what);
        test::ScratchDir root;
        std::filesystem::copy(test::hostRoot(), root.path(),
                              std::filesystem::copy_options::recursive);
        if (c.flightModel)
            std::ofstream(root.path() / "Config" / "Vessels" / (std::string(className) + ".cfg"),
                          std::ios::app)
                << "FlightModel = " << *c.flightModel << "\n";

        sim::Sim sim{sim::SimOptions(root.path())};
        sim.calls.enabled = true;
        sim::Result<sim::Vessel*> made = sim.createVessel("Q9", className);
        ASSERT_TRUE(made) << made.error().text();
        const sim::Vessel& q9 = **made;
        ASSERT_EQ(q9.flightModel, c.flightModel.value_or(1));
        // The host's own scales are 0: untouched, they stay so.
        EXPECT_EQ(q9.pitchMomentScale, c.scaled ? 0.0001 : 0.0);
        EXPECT_EQ(q9.bankMomentScale, c.scaled ? 0.01 : 0.0);
        EXPECT_EQ(sim.calls.named("SetPitchMomentScale").size(), c.scaled ? 1u : 0u);
        EXPECT_EQ(sim.calls.named("SetBankMomentScale").size(), c.scaled ? 1u : 0u);
        EXPECT_TRUE(sim.misuses().empty()) << test::joined(sim.misuses());
    }
}

}  // namespace
