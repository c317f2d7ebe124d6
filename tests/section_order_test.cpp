// The order of the sections of the aircraft's step, as the call log shows
// it: a frame in which every section from the regimes to the cockpit camera
// makes a call, and for each section a call that no later section makes,
// found in the sections' order.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "aircraft_fixture.h"
#include "expected_calls.h"

namespace {

namespace anim = test::anim;

/// A section and a call it makes in the frame below that no later one makes.
struct Marker {
    const char* section;
    std::function<bool(const sim::CallRecord&)> made;
};

bool named(const sim::CallRecord& r, const char* call) {
    return r.kind == sim::CallKind::Call && r.call == call;
}
bool animationSet(const sim::CallRecord& r, UINT animation) {
    return named(r, "SetAnimation") && r.args.at(0) == sim::Value(animation);
}
bool slotOf(const sim::CallRecord& r, const char* call, int slot) {
    return named(r, call) && r.args.at(1) == sim::Value(slot);
}

const Marker markers[] = {
    {"2 regimes", [](const auto& r) { return named(r, "SetEmptyMass"); }},
    {"3 idle floor and afterburner",
     [](const auto& r) {
         return named(r, "SetThrusterMax0") && r.args.at(0) == test::handle("thruster", 1);
     }},
    {"4 crash regime and touchdown smoke", [](const auto& r) { return named(r, "GroundContact"); }},
    {"5 afterburner sound", [](const auto& r) { return slotOf(r, "StopVesselWave3", 10); }},
    {"6 nose-wheel steering", [](const auto& r) { return named(r, "AddForce"); }},
    {"7 retracted gear", [](const auto& r) { return named(r, "SetTouchdownPoints"); }},
    {"8 path acceleration", [](const auto& r) { return named(r, "oapiGetFocusObject"); }},
    {"9 struts", [](const auto& r) { return named(r, "GetHorizonAirspeedVector"); }},
    {"11 warnings", [](const auto& r) { return slotOf(r, "StopVesselWave3", 11); }},
    {"12 tanks gone", [](const auto& r) { return animationSet(r, anim::dropTanks); }},
    {"13 wheels and gear", [](const auto& r) { return animationSet(r, anim::noseSteer); }},
    {"14 speed brake and flaps",
     [](const auto& r) {
         return named(r, "SetControlSurfaceLevel") && r.args.at(0) == sim::Value(AIRCTRL_FLAP);
     }},
    {"15 engine sounds", [](const auto& r) { return slotOf(r, "IsPlayingVesselWave3", 5); }},
    {"16 lights", [](const auto& r) { return named(r, "InsertMesh"); }},
    {"17 flight instruments", [](const auto& r) { return animationSet(r, anim::altNeedle); }},
    {"18 altitude hold", [](const auto& r) { return named(r, "DeactivateNavmode"); }},
    {"19 damage", [](const auto& r) { return named(r, "GetAltitude"); }},
    {"20 fuel gauges", [](const auto& r) { return named(r, "GetFuelMass"); }},
    {"21 refuelling", [](const auto& r) { return named(r, "SetFuelMass"); }},
    {"22 throttle gauge", [](const auto& r) { return animationSet(r, anim::throttle); }},
    {"23 cockpit camera", [](const auto& r) { return named(r, "SetCameraOffset"); }},
};

// Standing at walking pace with the gear part-way (a scenario's), the drop
// tanks gone, a light switched and a refill asked for in the frame before.
class SectionOrder : public test::EachBuild<test::AircraftTest> {
protected:
    SectionOrder() : EachBuild(std::vector<std::string>{"GEAR 0 0.5", "TANKS 1"}) {}
};

INSTANTIATE_TEST_SUITE_P(Builds, SectionOrder, test::eachBuild(), test::ParamName());

TEST_P(SectionOrder, EachSectionsCallsFollowThoseOfTheSectionBefore) {
    roll(0.5);
    step();
    queueKey(OAPI_KEY_K);
    queueKey(OAPI_KEY_8);
    step();
    sim.calls.clear();
    step();
    const std::vector<sim::CallRecord>& calls = sim.calls.records();
    std::size_t at = 0;
    for (const Marker& m : markers) {
        while (at < calls.size() && !(calls[at].vessel == q9.name && m.made(calls[at])))
            ++at;
        ASSERT_LT(at, calls.size())
            << "section " << m.section << " made no call after the section before";
    }
}

}  // namespace
