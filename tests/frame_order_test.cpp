// A frame in the simulator's order, seen from a module: what the queries
// answer in the pre- and post-steps, vessels made in either, time
// acceleration set by a module. The probe is a module linked into the test,
// which notes what it is told and may make a vessel.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frames.h"
#include "host_fixture.h"
#include "sim.h"

namespace {

using test::ScratchDir;

/// What the probe saw in one callback.
struct Seen {
    double simt, oapiSimt, altitudeM;
    VECTOR3 statusPos, statusArot, rel;
    bool contact;
};

/// The surface queries that take working out, as the probe was answered.
struct Surface {
    double aoa, heading, pitch, bank;
    VECTOR3 ship, horizon;
};

bool same(const VECTOR3& a, const VECTOR3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// When the probe makes a vessel, and what it asks for the warp.
struct ProbeScript {
    enum class Make { Never, InPreStep, InPostStep } make = Make::Never;
    long makeInFrame = 2;
    double warp = 0.0;            // set in the first post-step when positive
    bool turnInPostStep = false;  // sets another attitude and velocity between two askings
};
ProbeScript script;
std::vector<Seen> preSteps, postSteps;
std::vector<Surface> postStepSurfaces;

class Probe : public VESSEL2 {
public:
    using VESSEL2::VESSEL2;

    void clbkSetClassCaps(FILEHANDLE) override {
        SetEmptyMass(1000.0);
        SetTouchdownPoints({0.0, -1.0, 2.0}, {-1.0, -1.0, -1.0}, {1.0, -1.0, -1.0});
    }
    void clbkPreStep(double simt, double, double) override {
        preSteps.push_back(see(simt));
        if (made() && script.make == ProbeScript::Make::InPreStep) make();
    }
    void clbkPostStep(double simt, double, double) override {
        postSteps.push_back(see(simt));
        if (script.warp > 0.0 && postSteps.size() == 1) oapiSetTimeAcceleration(script.warp);
        if (made() && script.make == ProbeScript::Make::InPostStep) make();
        if (script.turnInPostStep) {
            postStepSurfaces.push_back(surface());
            VESSELSTATUS2 vs{};
            vs.version = 2;
            GetStatusEx(&vs);
            vs.arot = vs.arot + VECTOR3{0.2, -0.3, 0.4};
            vs.rvel = vs.rvel + VECTOR3{20.0, -10.0, 5.0};
            VESSEL2::clbkSetStateEx(&vs);  // the state set as the simulator sets it
            postStepSurfaces.push_back(surface());
        }
    }

private:
    Surface surface() const {
        Surface s{GetAOA(), GetYaw(), GetPitch(), GetBank(), {}, {}};
        GetShipAirspeedVector(s.ship);
        GetHorizonAirspeedVector(s.horizon);
        return s;
    }
    static bool made() {
        return sim::Sim::current()->frameCount() == script.makeInFrame &&
               !sim::Sim::current()->find("Made");
    }
    Seen see(double simt) const {
        VESSELSTATUS2 vs{};
        vs.version = 2;
        GetStatusEx(&vs);
        VECTOR3 rel{};
        Local2Rel({0.0, 0.0, 10.0}, rel);
        return {simt, oapiGetSimTime(), GetAltitude(), vs.rpos, vs.arot, rel, GroundContact()};
    }
    void make() const {
        VESSELSTATUS2 vs{};
        vs.version = 2;
        GetStatusEx(&vs);
        vs.arot = {0.1, 0.2, 0.3};
        vs.vrot = {0.05, 0.0, 0.0};
        oapiCreateVesselEx("Made", "ProbeVessel", &vs);
    }
};

VESSEL* probeInit(OBJHANDLE h, int model) {
    return new Probe(h, model);
}
void probeExit(VESSEL* v) {
    delete static_cast<Probe*>(v);
}

class FrameOrderTest : public ::testing::Test {
protected:
    FrameOrderTest() {
        test::addPlanet(dir.path());
        dir.write("Config/ProbeVessel.cfg", "Module = Probe\n");
        sim.registerModule("Probe", probeInit, probeExit);
        script = {};
        preSteps.clear();
        postSteps.clear();
        postStepSurfaces.clear();
        probe = sim.createVessel("Probe", "ProbeVessel").value();
        // Climbing fast, so that the start and the end of a step differ.
        probe->placeInFlight(0.4, 0.6, 2000.0, 0.5, {0.0, 30.0, 150.0});
    }

    /// The vessel the probe makes in the second frame's pre- or post-step,
    /// two frames on.
    const sim::Vessel* madeIn(ProbeScript::Make when) {
        script.make = when;
        sim.run(2);
        return sim.find("Made");
    }

    ScratchDir dir;
    sim::Sim sim{sim::SimOptions(dir.path())};
    sim::Vessel* probe = nullptr;
};

TEST_F(FrameOrderTest, PostStepSeesTheStartOfTheStepButTheSurfaceQueriesOfItsEnd) {
    const sim::VesselState start = probe->state;
    const double startAltitude = probe->altitudeM();
    const VECTOR3 startRel = sim::mul(probe->attitude(), {0.0, 0.0, 10.0}) + start.rpos;
    sim.frame();
    ASSERT_EQ(preSteps.size(), 1u);
    ASSERT_EQ(postSteps.size(), 1u);
    const Seen pre = preSteps[0];
    const Seen post = postSteps[0];  // copies: the next frame adds to the lists
    EXPECT_EQ(pre.simt, 0.0);
    EXPECT_EQ(post.simt, sim.stepLength()) << "the post-step is told the step's end";
    EXPECT_EQ(post.oapiSimt, 0.0) << "and oapiGetSimTime answers its start";
    for (const Seen* s : {&pre, &post}) {
        EXPECT_EQ(sim::length(s->statusPos - start.rpos), 0.0) << "GetStatusEx: the start";
        EXPECT_EQ(sim::length(s->statusArot - start.arot()), 0.0);
        EXPECT_EQ(sim::length(s->rel - startRel), 0.0) << "Local2Rel: the start";
    }
    EXPECT_GT(sim::length(probe->state.rpos - start.rpos), 2.0) << "the vessel moved";
    EXPECT_EQ(pre.altitudeM, startAltitude);
    EXPECT_EQ(post.altitudeM, probe->altitudeM()) << "the altitude of the step's end";
    sim.frame();
    EXPECT_EQ(preSteps[1].altitudeM, post.altitudeM) << "unchanged into the next pre-step";
}

TEST_F(FrameOrderTest, AStateSetInThePostStepIsWhatTheSurfaceQueriesAnswerFromThen) {
    script.turnInPostStep = true;
    sim.frame();
    ASSERT_EQ(postStepSurfaces.size(), 2u);
    const Surface& before = postStepSurfaces[0];
    const Surface& after = postStepSurfaces[1];
    // Asked again after the frame, the host works each answer out anew.
    const Surface now{probe->angleOfAttack(), probe->heading(),      probe->pitch(),
                      probe->bank(),          probe->shipAirspeed(), probe->horizonAirspeed()};
    // The answers of the state set, to the last bit.
    EXPECT_EQ(after.aoa, now.aoa);
    EXPECT_EQ(after.heading, now.heading);
    EXPECT_EQ(after.pitch, now.pitch);
    EXPECT_EQ(after.bank, now.bank);
    EXPECT_TRUE(same(after.ship, now.ship));
    EXPECT_TRUE(same(after.horizon, now.horizon));
    EXPECT_NE(before.aoa, after.aoa);
    EXPECT_NE(before.heading, after.heading);
    EXPECT_NE(before.pitch, after.pitch);
    EXPECT_NE(before.bank, after.bank);
    EXPECT_NE(before.horizon.x, after.horizon.x);
    EXPECT_NE(before.ship.x, after.ship.x);
}

TEST_F(FrameOrderTest, GroundContactInThePostStepIsThatOfTheStepsStart) {
    // Just above the runway and falling onto it.
    probe->placeInFlight(0.4, 0.6, 1.05, 0.5, {0.0, -6.0, 0.0});
    sim.frame();
    ASSERT_FALSE(postSteps.back().contact);
    for (int i = 0; i < 60 && !probe->groundContact(); ++i)
        sim.frame();
    ASSERT_TRUE(probe->groundContact()) << "the step ended on the ground";
    EXPECT_FALSE(postSteps.back().contact) << "its post-step still tells of the start";
    sim.frame();
    EXPECT_TRUE(preSteps.back().contact);
}

TEST_F(FrameOrderTest, AVesselMadeInAPreStepStepsInThatFrameExactlyWhereItWasPut) {
    const sim::Vessel* made = madeIn(ProbeScript::Make::InPreStep);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(preSteps.size(), 3u) << "the made vessel's own pre-step in the frame it was made";
    // Put where the probe stood at the start of the step, it has moved with
    // it over the step.
    EXPECT_LT(sim::length(made->state.rpos - probe->state.rpos), 0.5);
    EXPECT_NEAR(made->state.arot().x, 0.1, 1e-3) << "its attitude kept";
    EXPECT_NEAR(made->state.vrot.x, 0.05, 1e-3) << "and its spin";
    EXPECT_TRUE(sim.misuses().empty());
}

TEST_F(FrameOrderTest, AVesselMadeInAPostStepHasItsOwnAndLosesItsAttitudeAndSpin) {
    const sim::Vessel* made = madeIn(ProbeScript::Make::InPostStep);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(postSteps.size(), 3u) << "the made vessel's own post-step in the frame it was made";
    EXPECT_EQ(made->state.arot().x, 0.0) << "the global frame's axes";
    EXPECT_EQ(made->state.arot().y, 0.0);
    EXPECT_EQ(made->state.arot().z, 0.0);
    EXPECT_EQ(sim::length(made->state.vrot), 0.0) << "no spin";
    ASSERT_EQ(sim.misuses().size(), 1u);
    EXPECT_EQ(sim.misuses()[0].kind, sim::MisuseKind::CreatedInUpdate) << sim.misuses()[0].text();
    // Only at the end of the frame it was made in.
    sim.find(made->name)->state.vrot = {0.05, 0.0, 0.0};
    sim.frame();
    EXPECT_GT(made->state.vrot.x, 0.04) << "a later frame keeps its spin";
    EXPECT_GT(made->state.arot().x, 0.0) << "and the attitude it turned to";
}

TEST_F(FrameOrderTest, TimeAccelerationSetInAPostStepAnswersAtOnceAndScalesTheNextStep) {
    script.warp = 10.0;
    sim.frame();
    EXPECT_EQ(oapiGetTimeAcceleration(), 10.0);
    EXPECT_EQ(postSteps[0].simt, 1.0 / 60.0) << "the frame it was set in ran at 1";
    sim.frame();
    EXPECT_NEAR(postSteps[1].simt - postSteps[0].simt, 10.0 / 60.0, 1e-12);
}

}  // namespace
