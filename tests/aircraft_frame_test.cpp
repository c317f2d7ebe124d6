// The aircraft module's frame, driven through the host: its exports and
// library glue, the template meshes, and who owns the animation transforms.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"

namespace {

// The pointer is borrowed from the simulation's own list, and is null when no loaded module has
// that name.
const sim::ModuleLibrary* findModule(const sim::Sim& sim, const std::string& name) {
    for (const auto& m : sim.modules())
        if (m->name == name) return m.get();
    return nullptr;
}

// Built on HostTest rather than AircraftTest, so no vessel exists until a test body creates one;
// each test can thus watch the module load and the first vessel being built.
class AircraftModule : public test::HostTest,
                       public ::testing::WithParamInterface<test::AircraftBuild> {
protected:
    // Runs before the test body, so the log also holds the calls made during the test's first
    // create.
    void SetUp() override { sim.calls.enabled = true; }

    // Call it only after create, as the tests here do. It throws because a gtest ASSERT needs a
    // function returning void.
    const sim::ModuleLibrary& module() {
        // Each build's module has its class's name.
        const sim::ModuleLibrary* m = findModule(sim, GetParam().className);
        if (!m) throw std::runtime_error("the aircraft module is not loaded");
        return *m;
    }

    // In the order of the log, so comparing the whole vector checks the number and order of the
    // calls as well as their contents.
    std::vector<test::Call> callsNamed(const char* call) const {
        std::vector<test::Call> out;
        for (const sim::CallRecord* r : sim.calls.named(call))
            out.push_back(test::callOf(*r));
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, AircraftModule, test::eachBuild(), test::ParamName());

TEST_P(AircraftModule, ExportsItsEntryPointsAndCallsInitLibOnAttach) {
    create("Q9", GetParam().className);
    const sim::ModuleLibrary& m = module();
    EXPECT_TRUE(m.initLibCalled) << "InitLib was not called with the module's own handle";
    // Fatal, unlike the check above, because the pointers are called further on.
    ASSERT_NE(m.getModuleVersion, nullptr);
    ASSERT_NE(m.moduleDate, nullptr);
    // The build date as the compiler writes it: "Aug 21 2011", a day below 10 blank-padded.
    const std::string date = m.moduleDate();
    // The whole string must match: "Aug  5 2011" passes, "Aug 05 2011" does not, as the day's
    // first character may not be 0.
    EXPECT_TRUE(std::regex_match(
        date,
        std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] 20[0-9]{2}")))
        << date;
}

TEST_P(AircraftModule, ReportsTheInterfaceVersionItTargetsComputingItOnce) {
    create("Q9", GetParam().className);
    const sim::ModuleLibrary& m = module();
    EXPECT_EQ(m.getModuleVersion(), 100830);
    EXPECT_EQ(m.getModuleVersion(), 100830);
    // One record after two calls shows that the second answer came without another conversion.
    EXPECT_EQ(callsNamed("Date2Int"),
              std::vector<test::Call>{test::call("Date2Int", 100830, "Aug 30 2010")});
}

TEST_P(AircraftModule, ConstructorLoadsTheFiveTemplateMeshesBeforeBuildingAnimations) {
    create("Q9", GetParam().className);
    std::vector<test::Call> expected;
    for (const char* mesh :
         {"TXV\\T-Q9B-Vantor-v2", "TXV\\T-Q9B-Vantor-v2-Cpit", "TXV\\T-Q9B-Vantor-v2-Cpit_n",
          "P58\\P-Q9-Kessling1", "P58\\P-Q9-Kessling2"})
        expected.push_back(test::call("oapiLoadMeshGlobal", mesh, mesh));
    EXPECT_EQ(callsNamed("oapiLoadMeshGlobal"), expected);

    const auto& records = sim.calls.records();
    // Gives the size of the log when the call is absent, which would let the order check pass; the
    // count of CreateAnimation below catches that case.
    const auto firstOf = [&](const char* call) {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].call == call) return i;
        return records.size();
    };
    std::size_t lastMesh = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].call == "oapiLoadMeshGlobal") lastMesh = i;
    EXPECT_LT(lastMesh, firstOf("CreateAnimation")) << "every mesh is loaded first";
    // The same 32 as anim::animationCount in the fixture, whose indices rely on it.
    EXPECT_EQ(sim.calls.named("CreateAnimation").size(), 32u);
    EXPECT_EQ(sim.calls.named("AddAnimationComponent").size(), 45u);
}

TEST_P(AircraftModule, OvcExitWithNullDoesNothing) {
    create("Q9", GetParam().className);
    const int transforms = sim::liveTransforms();
    module().ovcExit(nullptr);
    EXPECT_EQ(sim::liveTransforms(), transforms);
    EXPECT_EQ(sim.vessels().size(), 1u);
}

TEST_P(AircraftModule, EachVesselOwnsOnlyItsNoseWheelRotationAndSharesTheOtherTransforms) {
    constexpr std::size_t noseWheelSpin = 3;  // the fourth component added
    // Later counts are relative to this one: 44 shared transforms plus one per living vessel, so
    // 45, 46, 45 and finally 44.
    const int before = sim::liveTransforms();
    sim::Vessel& first = create("Q9", GetParam().className);
    EXPECT_EQ(sim::liveTransforms(), before + 45) << "the first vessel builds all 45 transforms";
    sim::Vessel& second = create("Q9b", GetParam().className);
    EXPECT_EQ(sim::liveTransforms(), before + 46) << "a second vessel allocates only one";

    // Fatal, because the loop indexes both lists up to 44.
    ASSERT_EQ(first.components.size(), 45u);
    ASSERT_EQ(second.components.size(), 45u);
    for (std::size_t i = 0; i < 45; ++i) {
        if (i == noseWheelSpin)
            EXPECT_NE(first.components[i]->transform, second.components[i]->transform);
        else
            EXPECT_EQ(first.components[i]->transform, second.components[i]->transform)
                << "component " << i + 1 << " is not shared";
    }

    // The vessel that built the shared transforms goes first, while the other still uses them.
    sim.deleteVessel(&first);
    EXPECT_EQ(sim::liveTransforms(), before + 45) << "deleting a vessel frees its own one";
    sim.deleteVessel(&second);
    EXPECT_EQ(sim::liveTransforms(), before + 44) << "the shared ones stay with the module";
}

}  // namespace
