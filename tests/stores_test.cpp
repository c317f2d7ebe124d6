// Stores release and refuelling: drop tanks and missiles leave the aircraft
// in the step after their key and become vessels of their own at the start
// of the frame after that; tanks refill on the ground.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aircraft_fixture.h"
#include "expected_calls.h"
#include "frames.h"

namespace {

using test::AircraftTest;

// Tank and missile releases play the same slot, so one counter serves the tests of both.
constexpr int launchSlot = 3;
// Given in the aircraft's own frame. The pylons mirror each other in x, so a missile released on
// the wrong side misses its expected place by more than five metres.
const VECTOR3 leftPylon{-2.860632, -1.121, -0.818909};
const VECTOR3 rightPylon{2.860632, -1.121, -0.818909};

class StoresTest : public test::EachBuild<AircraftTest> {
protected:
    StoresTest() {
        // A state of motion the released stores must inherit.
        q9.placeInFlight(0.3, 0.5, 1500.0, 0.0);
        q9.state.rvel = {120.0, -15.0, 210.0};
        q9.state.setArot({0.1, -0.2, 0.3});
        q9.state.vrot = {0.01, 0.02, 0.03};
    }

    /// A key press, delivered after the next frame, and the frame after it
    /// that carries the request out.
    void pressAndStep(DWORD key) {
        queueKey(key);
        step(2);
    }

    /// The aircraft as it stood at the start of a frame.
    struct Aircraft {
        VECTOR3 rpos, rvel, arot, vrot;
        MATRIX3 rot;
        /// Where a point of the aircraft's frame was in the reference frame.
        VECTOR3 at(const VECTOR3& p) const { return sim::mul(rot, p) + rpos; }
    };

    /// pressAndStep, and the frame whose pre-step makes the released stores
    /// vessels: the aircraft as it stood then, which the stores take.
    Aircraft pressAndRelease(DWORD key) {
        pressAndStep(key);
        const Aircraft then{q9.state.rpos, q9.state.rvel, q9.state.arot(), q9.state.vrot,
                            q9.attitude()};
        step();
        return then;
    }

    int launchSounds() const { return soundSlot(launchSlot).playRequests; }
    /// The launch sound plays once, at full volume and the wave's own frequency.
    void expectLaunchSound() const {
        const OrbhostSoundSlot launch = soundSlot(launchSlot);
        EXPECT_EQ(launch.loop, 0);
        EXPECT_EQ(launch.volume, 255);
        EXPECT_EQ(launch.frequency, 0);
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, StoresTest, test::eachBuild(), test::ParamName());

// The drop tanks of the build with drop tanks.
using DropTankStoresTest = StoresTest;

// GoogleTest names a suite after the word given to TEST_P, so the alias forms a suite of its own
// with the same fixture. That lets these tests run for one build while those of StoresTest run for
// each.
INSTANTIATE_TEST_SUITE_P(WithDropTanks, DropTankStoresTest, ::testing::Values(test::withDropTanks),
                         test::ParamName());

void expectNear(const VECTOR3& a, const VECTOR3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

TEST_P(DropTankStoresTest, TankKeyAboveTenMetresReleasesBothTanksAsOneVessel) {
    pressAndStep(OAPI_KEY_J);
    EXPECT_EQ(animState(test::anim::dropTanks), 1.0);
    EXPECT_EQ(q9.propellants.size(), 1u) << "the key deleted both drop-tank resources";
    EXPECT_EQ(launchSounds(), 1);
    expectLaunchSound();
    EXPECT_EQ(sim.find("T-Q9-Droptanks"), nullptr) << "a vessel from the next frame on";

    const Aircraft then{q9.state.rpos, q9.state.rvel, q9.state.arot(), q9.state.vrot,
                        q9.attitude()};
    step();
    const sim::Vessel* tanks = sim.find("T-Q9-Droptanks");
    ASSERT_NE(tanks, nullptr);
    EXPECT_EQ(tanks->className, "TXV\\T-Q9-Droptanks");
    EXPECT_EQ(tanks->module, nullptr) << "the tanks are a plain vessel of their config";
    EXPECT_EQ(tanks->state.status, 0);
    // Made in the pre-step, the tanks have flown that frame's step since.
    expectNear(tanks->state.rpos, then.rpos + tanks->state.rvel * (1.0 / 60.0),
               "released at the aircraft's origin");
    EXPECT_LT(sim::length(tanks->state.rvel - then.rvel), 0.3) << "with the aircraft's velocity";
    EXPECT_LT(sim::length(tanks->state.arot() - then.arot), 1e-3) << "and attitude";
    EXPECT_NEAR(tanks->state.vrot.x, -0.02, 1e-3);
    EXPECT_NEAR(tanks->state.vrot.y, then.vrot.y, 1e-3);
    EXPECT_NEAR(tanks->state.vrot.z, then.vrot.z, 1e-3);

    pressAndRelease(OAPI_KEY_J);
    EXPECT_EQ(sim.vessels().size(), 2u) << "the tanks leave once";
    EXPECT_EQ(launchSounds(), 1);
    EXPECT_EQ(sim.calls.named("oapiCreateVesselEx").size(), 1u) << "one vessel asked for";

    // The request is done: tanks a scenario puts back are not released again.
    sim.loadBlock(q9, {"TANKS 0"});
    step(3);
    EXPECT_EQ(launchSounds(), 1);
    EXPECT_EQ(sim.calls.named("oapiCreateVesselEx").size(), 1u);
}

TEST_P(DropTankStoresTest, TankReleaseShowsTheTanksGoneThenPlaysTheLaunchSound) {
    pressAndStep(OAPI_KEY_J);
    std::vector<std::string> calls;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.frame != sim.frameCount() || r.vessel != q9.name) continue;
        if (r.call == "SetAnimation" && r.args.at(0) == sim::Value(test::anim::dropTanks))
            calls.push_back("SetAnimation " + r.args.at(1).json());
        if (r.call == "PlayVesselWaveOBSound3") calls.push_back(r.call + " " + r.args.at(1).json());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"SetAnimation 1.0", "PlayVesselWaveOBSound3 3"}));
}

TEST_P(DropTankStoresTest, TankKeyAtTenMetresOrBelowIsTakenAndChangesNothing) {
    // Replaces the fixture's height with exactly ten metres, the edge of the rule: the release
    // needs more than that, so the three resources and the animation stay as they were.
    fly(150.0, 10.0);
    pressAndStep(OAPI_KEY_J);
    EXPECT_EQ(sim.vessels().size(), 1u);
    EXPECT_EQ(q9.propellants.size(), 3u);
    EXPECT_EQ(animState(test::anim::dropTanks), 0.0);
}

TEST_P(StoresTest, MissileKeyWithAStepBetweenReleasesLeftThenRight) {
    const Aircraft first = pressAndRelease(OAPI_KEY_0);
    const sim::Vessel* m1 = sim.find("T-Q9-Kessling1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->className, "TXV\\T-Q9-Kessling1");
    EXPECT_NE(m1->module, nullptr) << "flown by the missile module";
    // Made in the pre-step, the missiles have flown that frame's step since.
    expectNear(m1->state.rpos, first.at(leftPylon) + m1->state.rvel * (1.0 / 60.0),
               "at the left pylon");
    EXPECT_FALSE(q9.meshes.at(2).used) << "the left missile's mesh is gone";
    const std::vector<const sim::CallRecord*> deleted = sim.calls.named("DelMesh");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_THAT(deleted[0]->args, ::testing::ElementsAre(sim::Value(2), sim::Value(false)))
        << "the mesh's animations go with it";
    expectLaunchSound();
    EXPECT_TRUE(q9.meshes.at(3).used);

    const Aircraft second = pressAndRelease(OAPI_KEY_0);
    const sim::Vessel* m2 = sim.find("T-Q9-Kessling2");
    ASSERT_NE(m2, nullptr);
    expectNear(m2->state.rpos, second.at(rightPylon) + m2->state.rvel * (1.0 / 60.0),
               "at the right pylon");
    EXPECT_FALSE(q9.meshes.at(3).used);
    EXPECT_EQ(launchSounds(), 2) << "each accepted key plays the launch sound";

    pressAndRelease(OAPI_KEY_0);
    EXPECT_EQ(sim.vessels().size(), 3u) << "a third press changes nothing";
}

/// A record with one field replaced.
sim::Value with(sim::Value record, const char* name, const sim::Value& value) {
    sim::Value::Record fields = record.fields();
    for (sim::Field& f : fields)
        if (f.name == name) f.value = value;
    return sim::Value(std::move(fields));
}

// The release record as the call log shows it: what GetStatusEx answered,
// with the position Local2Rel gave for the pylon, free flight and the roll;
// the missile module is handed the same record. The key reaches the module
// after the first frame, the release in the second makes the store in the
// third.
TEST_P(StoresTest, ReleaseRecordIsTheAircraftsStatusAtThePylonInFreeFlightRolling) {
    queueKey(OAPI_KEY_0);
    step(2);
    sim.calls.clear();
    const VECTOR3 rvelAtThePreStep = q9.state.rvel;
    step();
    std::vector<const sim::CallRecord*> release;
    const sim::CallRecord* handedOver = nullptr;
    for (const sim::CallRecord& r : sim.calls.records()) {
        if (r.vessel == q9.name &&
            (r.call == "GetStatusEx" || r.call == "Local2Rel" || r.call == "oapiCreateVesselEx"))
            release.push_back(&r);
        if (r.vessel == "T-Q9-Kessling1" && r.call == "clbkSetStateEx") handedOver = &r;
    }
    ASSERT_EQ(release.size(), 3u);
    EXPECT_EQ(release[0]->call, "GetStatusEx");
    EXPECT_EQ(release[1]->call, "Local2Rel");
    EXPECT_EQ(release[1]->args.at(0), sim::Value(leftPylon));
    ASSERT_EQ(release[2]->call, "oapiCreateVesselEx");
    EXPECT_EQ(release[2]->result, sim::Value("T-Q9-Kessling1"));

    const sim::Value& status = release[0]->result;
    EXPECT_EQ(status["version"], sim::Value(2));
    EXPECT_EQ(status["rbody"], sim::Value("Earth"));
    expectNear(status["rvel"].vector(), rvelAtThePreStep, "the host's answer holds the velocity");
    VECTOR3 vrot = status["vrot"].vector();
    vrot.x = -0.02;
    const sim::Value expected =
        with(with(with(status, "rpos", release[1]->result), "status", 0), "vrot", vrot);
    EXPECT_THAT(release[2]->args,
                ::testing::ElementsAre("T-Q9-Kessling1", "TXV\\T-Q9-Kessling1", expected));
    ASSERT_NE(handedOver, nullptr);
    EXPECT_EQ(handedOver->args.at(0), expected) << "the host hands the missile the record as given";
}

TEST_P(StoresTest, ARefillShowsOnTheFuelGaugeInTheStepAfter) {
    roll(0.0);
    q9.propellants[0]->mass = 500.0;
    pressAndStep(OAPI_KEY_8);
    EXPECT_EQ(q9.propellants[0]->mass, 20000.0);
    EXPECT_NEAR(animState(test::anim::fuelInternal), 19500.0 / 20000.0 / 3.0, 1e-4)
        << "the gauges read the tanks before the refill";
    step();
    EXPECT_NEAR(animState(test::anim::fuelInternal), 0.0, 1e-4);
}

TEST_P(StoresTest, MissileKeyTwiceBetweenTwoStepsReleasesOnlyTheRightOne) {
    queueKey(OAPI_KEY_0);
    queueKey(OAPI_KEY_0);
    step(3);
    EXPECT_EQ(sim.find("T-Q9-Kessling1"), nullptr);
    EXPECT_NE(sim.find("T-Q9-Kessling2"), nullptr);
    EXPECT_TRUE(q9.meshes.at(2).used) << "the left missile stays on its pylon, counted as fired";

    pressAndRelease(OAPI_KEY_0);
    EXPECT_EQ(sim.vessels().size(), 2u);
}

// The simulator misplaces a vessel created during the state update (in a
// post-step); created in the pre-step, before it, it is placed exactly.
TEST_P(StoresTest, AReleasedStoreBecomesAVesselInThePreStepOfTheFrameAfter) {
    sim.calls.enabled = true;
    pressAndStep(OAPI_KEY_0);
    EXPECT_TRUE(sim.calls.named("oapiCreateVesselEx").empty());
    EXPECT_FALSE(q9.meshes.at(2).used) << "the release took the missile off its pylon";
    sim.calls.clear();
    step();
    const std::vector<sim::CallRecord>& calls = sim.calls.records();
    const auto created = std::find_if(calls.begin(), calls.end(), [](const sim::CallRecord& r) {
        return r.call == "oapiCreateVesselEx";
    });
    ASSERT_NE(created, calls.end());
    const auto callback = std::find_if(
        std::make_reverse_iterator(created), calls.rend(),
        [](const sim::CallRecord& r) { return r.vessel == "Q9" && r.call.starts_with("clbk"); });
    ASSERT_NE(callback, calls.rend());
    EXPECT_EQ(callback->call, "clbkPreStep");
    step();
    EXPECT_GT(sim.find("T-Q9-Kessling1")->thrusters.at(0)->max0, 0.0) << "the missile flies";
}

TEST_P(DropTankStoresTest, RefuelWhileStandingFillsEveryTankStillThere) {
    roll(0.0);
    q9.propellants[0]->mass = 500.0;
    q9.propellants[1]->mass = 100.0;
    q9.propellants[2]->mass = 0.0;
    pressAndStep(OAPI_KEY_8);
    EXPECT_EQ(q9.propellants[0]->mass, 20000.0);
    EXPECT_EQ(q9.propellants[1]->mass, 1400.0);
    EXPECT_EQ(q9.propellants[2]->mass, 1400.0);
    // The host would hold a tank at its capacity whatever was asked: the calls
    // ask for the capacities themselves.
    std::vector<test::Call> refills;
    for (const char* call : {"SetFuelMass", "SetPropellantMass"})
        for (const sim::CallRecord* r : callsThisFrame(call))
            refills.push_back(test::callOf(*r));
    EXPECT_EQ(
        refills,
        (std::vector<test::Call>{
            test::call("SetFuelMass", nullptr, 20000.0),
            test::call("SetPropellantMass", nullptr, test::handle("propellant", 1), 1400.0),
            test::call("SetPropellantMass", nullptr, test::handle("propellant", 2), 1400.0)}));
    q9.propellants[0]->mass = 500.0;
    step();
    EXPECT_NEAR(q9.propellants[0]->mass, 500.0, 1.0) << "one refill for one key";

    fly(150.0, 1000.0);
    pressAndStep(OAPI_KEY_J);
    roll(0.0);
    q9.propellants[0]->mass = 500.0;
    pressAndStep(OAPI_KEY_8);
    ASSERT_EQ(q9.propellants.size(), 1u);
    EXPECT_EQ(q9.propellants[0]->mass, 20000.0)
        << "after the tanks are gone, only the internal one";
}

// Without drop tanks the "TANKS" line goes to the host, and the tanks are hidden all the same.
// The build without drop tanks has no tanks to release: the key is the
// host's, and the tanks of the exterior mesh stay hidden from the first step.
using NoDropTankStoresTest = StoresTest;

INSTANTIATE_TEST_SUITE_P(WithoutDropTanks, NoDropTankStoresTest,
                         ::testing::Values(test::withoutDropTanks), test::ParamName());

TEST_P(NoDropTankStoresTest, TankKeyReleasesNothingAndTheTanksAreHiddenInEveryStep) {
    ASSERT_EQ(q9.propellants.size(), 1u) << "the internal tank alone";
    step();
    EXPECT_EQ(animState(test::anim::dropTanks), 1.0);
    pressAndRelease(OAPI_KEY_J);
    EXPECT_EQ(animationSetsThisFrame(test::anim::dropTanks), 1);
    EXPECT_EQ(sim.vessels().size(), 1u) << "a tank vessel was created";
    EXPECT_EQ(q9.propellants.size(), 1u);
    EXPECT_EQ(launchSounds(), 0);
    for (const char* call : {"oapiCreateVesselEx", "DelPropellantResource", "GetPropellantCount",
                             "GetPropellantMass", "SetPropellantMass"})
        EXPECT_TRUE(sim.calls.named(call).empty()) << call;

    pressAndStep(OAPI_KEY_0);
    EXPECT_EQ(launchSounds(), 1) << "the launch sound is the missiles'";
}

TEST_P(NoDropTankStoresTest, RefuelFillsTheInternalTankAlone) {
    roll(0.0);
    q9.propellants[0]->mass = 500.0;
    pressAndStep(OAPI_KEY_8);
    EXPECT_EQ(q9.propellants[0]->mass, 20000.0);
    const std::vector<const sim::CallRecord*> refill = callsThisFrame("SetFuelMass");
    ASSERT_EQ(refill.size(), 1u);
    EXPECT_EQ(test::callOf(*refill[0]), test::call("SetFuelMass", nullptr, 20000.0));
    EXPECT_TRUE(sim.calls.named("SetPropellantMass").empty());
}

// The scenario lines go in through the constructor, so the aircraft is created with its tanks
// already marked as dropped and no key is involved.
class StoresFromScenarioTest : public test::EachBuild<AircraftTest> {
protected:
    StoresFromScenarioTest()
        : EachBuild(std::vector<std::string>{"STATUS Orbiting Earth", "TANKS 1"}) {}
};

INSTANTIATE_TEST_SUITE_P(Builds, StoresFromScenarioTest, test::eachBuild(), test::ParamName());

// Three resources for the build with drop tanks, one for the build without.
const test::ByBuild<std::size_t> propellantsDefined{3, 1};

TEST_P(StoresFromScenarioTest, TanksDroppedInTheScenarioAreRemovedInTheFirstStep) {
    // The scenario line alone removes nothing: the resources are still complete here, and the step
    // below deletes those of the drop tanks.
    EXPECT_EQ(q9.propellants.size(), propellantsDefined[build]) << "the class definition's";
    step();
    EXPECT_EQ(q9.propellants.size(), 1u);
    EXPECT_EQ(animState(test::anim::dropTanks), 1.0);
    EXPECT_EQ(sim.vessels().size(), 1u) << "no tank vessel is released again";
}

}  // namespace
