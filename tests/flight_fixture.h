// The flight model's test bed: a host folder of the test's own with the test
// vessel module FlightTestBox (a 1.5 t box: main and hover engines of 20 kN
// at an impulse of 3000 m/s on a 500 kg tank, a wing with a linear lift
// curve, elevator and trim, three points 1.5 m below its centre of mass) and
// plain vessels of 10 kg, 1 t and 25 t.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "frames.h"
#include "host_fixture.h"

namespace test {

inline constexpr double frameS = 1.0 / 60.0;

class FlightTest : public ::testing::Test {
protected:
    FlightTest() {
        const std::filesystem::path module = sim::moduleLibraryPath(hostRoot(), testModule);
        const std::filesystem::path copy = sim::moduleLibraryPath(dir.path(), testModule);
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(module, copy);
        addPlanet(dir.path());
        dir.write("Config/FlightTestBox.cfg", "Module = Tests\\FlightTestBox\n");
        dir.write("Config/Plain.cfg", "Mass = 1000\n");
        dir.write("Config/Feather.cfg", "Mass = 10\n");
        dir.write("Config/Heavy.cfg", "Mass = 25000\n");
    }

    void TearDown() override {
        EXPECT_TRUE(sim.misuses().empty()) << "host misuse reports:" << joined(sim.misuses());
    }

    sim::Vessel& create(const std::string& className, const std::string& name = "V") {
        sim::Result<sim::Vessel*> v = sim.createVessel(name, className);
        if (!v) ADD_FAILURE() << "creating " << className << ": " << v.error().text();
        return *v.value();
    }

    /// In free flight at an altitude, level with the nose on a heading, moving
    /// through the air at a velocity given in the vessel's own frame.
    static void place(sim::Vessel& v, double altitudeM, const VECTOR3& velocity = {0, 0, 0},
                      double headingRad = 0.7) {
        v.placeInFlight(0.4, 0.3, altitudeM, headingRad, velocity);
    }

    double radiusM() const { return sim.planet().radiusM(); }
    double gravityAt(double radiusM) const { return sim.planet().gmM3s2() / (radiusM * radiusM); }
    /// A velocity over the ground (global frame) as the vessel's inertial velocity.
    VECTOR3 inertial(const sim::Vessel& v, const VECTOR3& overGround) const {
        return overGround + sim.planetFrame().surfaceVelocity(v.state.rpos);
    }

    /// Landed from a scenario block, as a scenario puts it, its tank full.
    void landed(sim::Vessel& v) {
        v.sim.loadBlock(v, {"STATUS Landed Earth", "POS 17.5000000 -33.2000000", "HEADING 45.00",
                            "PRPLEVEL 0:1.000000"});
    }

    static constexpr const char* testModule = "Tests\\FlightTestBox";
    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path(), {}, 60.0, false)};
};

}  // namespace test
