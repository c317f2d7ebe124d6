// The host's free functions, acting on the current simulation.

#include <cmath>
#include <cstring>
#include <numbers>

#include "interface_values.h"
#include "module_date.h"
#include "scenario_stream.h"
#include "sim.h"
#include "standard_lines.h"
#include "text_file.h"

namespace {

sim::Sim& current() {
    return *sim::Sim::current();
}

// The calls here concern no vessel of their own: the log gives them to the
// vessel whose callback makes them. The pure functions (dates, drag) also
// serve a library used outside any simulation.

/// Records a call whose result is the host's own (none, or a handle it made).
template <class R, class... A>
void note(const char* call, const R& result, const A&... args) {
    sim::Sim* s = sim::Sim::current();
    if (s && s->calls.enabled) [[unlikely]]
        s->calls.record(s->frameCount(), s->callerName(), call, result, args...);
}

/// Records a call whose result the module is given as the host's answer,
/// which a replayed run takes from its recording.
template <class R, class... A>
R answer(const char* call, R result, const A&... args) {
    sim::Sim* s = sim::Sim::current();
    if (s && s->calls.enabled) [[unlikely]]
        return s->calls.answer(s->frameCount(), s->callerName(), call, result, args...);
    return result;
}

/// An object handle as the log names it: a vessel by its name.
sim::Value objectName(OBJHANDLE object) {
    if (!object) return sim::Value();
    const sim::Vessel* v = current().find(object);
    return v ? sim::Value(v->name) : sim::Value("unknown object");
}

/// Records an answer that names a vessel, asked about a handle or about none
/// (`asked` false), and replays it by the vessel's name.
[[gnu::cold, gnu::noinline]] sim::Vessel* recordedVessel(const char* call, sim::Vessel* vessel,
                                                         bool asked, OBJHANDLE about) {
    sim::Sim& s = current();
    sim::Value name = vessel ? sim::Value(vessel->name) : sim::Value();
    name = asked ? s.calls.answer(s.frameCount(), s.callerName(), call, name, objectName(about))
                 : s.calls.answer(s.frameCount(), s.callerName(), call, name);
    if (name.isNull()) return nullptr;
    sim::Vessel* named = name.kind() == sim::Value::Kind::Text ? s.find(name.text()) : nullptr;
    if (!named)
        s.misuse(nullptr, call, sim::MisuseKind::ReplayedNoVessel,
                 sim::Value::Record{{"answer", name}});
    return named;
}

/// An answer that names a vessel: recorded and replayed by its name.
sim::Vessel* answerVessel(const char* call, sim::Vessel* vessel, bool asked = false,
                          OBJHANDLE about = nullptr) {
    if (!current().calls.enabled) [[likely]]
        return vessel;
    return recordedVessel(call, vessel, asked, about);
}

}  // namespace

MESHHANDLE oapiLoadMeshGlobal(const char* fname) {
    MESHHANDLE h = fname ? current().loadMeshGlobal(fname) : nullptr;
    note("oapiLoadMeshGlobal", sim::lazy([&] { return h ? sim::Value(fname) : sim::Value(); }),
         fname);
    return h;
}

SURFHANDLE oapiRegisterExhaustTexture(char* name) {
    SURFHANDLE h = name ? current().registerTexture(name) : nullptr;
    note("oapiRegisterExhaustTexture",
         sim::lazy([&] { return h ? sim::Value(name) : sim::Value(); }), name);
    return h;
}

double oapiGetInducedDrag(double cl, double A, double e) {
    return answer("oapiGetInducedDrag", cl * cl / (std::numbers::pi * A * e), cl, A, e);
}

OBJHANDLE oapiGetFocusObject() {
    return answerVessel("oapiGetFocusObject", current().answerFocus());
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    sim::Vessel* v = current().find(hVessel);
    if (!v && hVessel)
        current().misuse(nullptr, "oapiGetVesselInterface", sim::MisuseKind::UnknownVessel);
    v = answerVessel("oapiGetVesselInterface", v, true, hVessel);
    return v ? v->iface : nullptr;
}

BOOL oapiGetFocusHeading(double* heading) {
    // The answer is the heading, or null without a focus; then the
    // out-parameter is left as the caller passed it, perhaps uninitialised.
    const sim::Vessel* f = current().answerFocus();
    double h = f ? f->answerHeading() : 0.0;
    bool found = f != nullptr;
    if (current().calls.enabled) [[unlikely]] {
        const sim::Value r = answer("oapiGetFocusHeading", found ? sim::Value(h) : sim::Value());
        found = sim::takeAnswer(r, h);
    }
    if (found && heading) *heading = h;
    return found;
}

bool oapiCameraInternal() {
    return answer("oapiCameraInternal", current().cameraInternal);
}

int oapiCockpitMode() {
    return answer("oapiCockpitMode", current().cockpitMode);
}

int oapiGetHUDMode() {
    return answer("oapiGetHUDMode", current().hudMode);
}

void oapiVCRegisterMFD(int mfd, const VCMFDSPEC* display) {
    sim::Sim& s = current();
    const bool ok = display && mfd >= 0;
    if (ok) s.vc.mfds[mfd] = *display;
    note("oapiVCRegisterMFD", nullptr, mfd,
         sim::lazy([&] { return display ? sim::mfdValue(*display) : sim::Value(); }));
}

void oapiVCRegisterHUD(const VCHUDSPEC* display) {
    sim::Sim& s = current();
    if (display) s.vc.hud = *display;
    note("oapiVCRegisterHUD", nullptr,
         sim::lazy([&] { return display ? sim::hudValue(*display) : sim::Value(); }));
}

double oapiGetSimTime() {
    return answer("oapiGetSimTime", current().answerSimTime());
}

double oapiGetSysTime() {
    // The host runs headless at a fixed frame rate: a frame lasts 1/rate of
    // real time, whatever the machine's speed, so runs repeat exactly.
    return answer("oapiGetSysTime", current().sysTime());
}

double oapiGetTimeAcceleration() {
    return answer("oapiGetTimeAcceleration", current().answerTimeAcceleration());
}

void oapiSetTimeAcceleration(double warp) {
    current().setTimeAcceleration(warp);
    note("oapiSetTimeAcceleration", nullptr, warp);
}

OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status) {
    sim::Sim& s = current();
    OBJHANDLE made = nullptr;
    if (!name || !classname || !status) {
        s.misuse(nullptr, "oapiCreateVesselEx", sim::MisuseKind::MissingArgument,
                 sim::Value::Record{{"lacking", "needs a name, a class and a status record"}});
    } else if (sim::Faults::lists(s.options().faults.refusedClasses, classname)) {
        s.log("oapiCreateVesselEx refused \"" + std::string(name) + "\": the host creates no " +
              classname);
    } else {
        sim::Result<sim::Vessel*> v =
            s.createVessel(name, classname, nullptr, static_cast<const VESSELSTATUS2*>(status));
        if (v)
            made = *v;
        else
            s.log("oapiCreateVesselEx refused \"" + std::string(name) + "\": " + v.error().text());
    }
    note("oapiCreateVesselEx", sim::lazy([&] { return made ? sim::Value(name) : sim::Value(); }),
         name, classname, sim::lazy([&] {
             return status ? statusValue(s, *static_cast<const VESSELSTATUS2*>(status))
                           : sim::Value();
         }));
    return made;
}

bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
    auto* reader = dynamic_cast<sim::BlockReader*>(static_cast<sim::HostFile*>(scn));
    bool more = false;
    if (reader && reader->lines && reader->next < reader->lines->size()) {
        // As the simulator's reader: trimmed lines, and the block ends at END.
        const std::string_view next = sim::text::trim((*reader->lines)[reader->next]);
        if (!sim::text::iequals(next, "END")) {
            ++reader->next;
            reader->current = next;
            line = reader->current.data();
            more = true;
        }
    }
    // The answer is the line, or null at the block's end.
    if (current().calls.enabled) [[unlikely]] {
        const sim::Value r =
            answer("oapiReadScenario_nextline", more ? sim::Value(line) : sim::Value());
        more = reader && r.kind() == sim::Value::Kind::Text;
        if (more) {
            reader->current = r.text();
            line = reader->current.data();
        }
    }
    return more;
}

void oapiWriteScenario_int(FILEHANDLE scn, char* item, int i) {
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn)); out && item)
        out->text += sim::formatScenarioInt(item, i) + "\n";
    note("oapiWriteScenario_int", nullptr, item, i);
}

void oapiWriteScenario_float(FILEHANDLE scn, char* item, double d) {
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn)); out && item)
        out->text += sim::formatScenarioReal(item, d, out->decimals) + "\n";
    note("oapiWriteScenario_float", nullptr, item, d);
}

void InitLib(HINSTANCE hModule) {
    // A library attaching outside any simulation (a tool loading it) has no
    // one to tell.
    if (sim::Sim* s = sim::Sim::current()) s->noteInitLib(hModule);
    note("InitLib", nullptr);
}

int Date2Int(const char* date) {
    const int result = module_date::toInt(date);
    return answer("Date2Int", result, date);
}
