// The host's free functions, acting on the current simulation.

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>

#include "scenario_stream.h"
#include "sim.h"
#include "standard_lines.h"
#include "text_file.h"

namespace {

// Precondition: a simulation is current. Code that may run without one asks sim::Sim::current()
// itself, as note() does.
sim::Sim& current() {
    return *sim::Sim::current();
}

/// Records a call that concerns no particular vessel. The pure functions
/// (dates, drag) also serve a library used outside any simulation.
template <class R, class... A>
void note(const char* call, const R& result, const A&... args) {
    sim::Sim* s = sim::Sim::current();
    if (s && s->calls.enabled) s->calls.record(s->frameCount(), "", call, result, args...);
}

}  // namespace

// A null name gives a null handle without reaching the loader. The log keeps whether a handle came
// back, not its address, which may differ between runs.
MESHHANDLE oapiLoadMeshGlobal(const char* fname) {
    MESHHANDLE h = fname ? current().loadMeshGlobal(fname) : nullptr;
    note("oapiLoadMeshGlobal", h != nullptr, fname);
    return h;
}

SURFHANDLE oapiRegisterExhaustTexture(char* name) {
    SURFHANDLE h = name ? current().registerTexture(name) : nullptr;
    note("oapiRegisterExhaustTexture", h != nullptr, name);
    return h;
}

double oapiGetInducedDrag(double cl, double A, double e) {
    // With cl 1, A 5 and e 0.8 this is 1 / 12.57, about 0.080.
    const double r = cl * cl / (std::numbers::pi * A * e);
    note("oapiGetInducedDrag", r, cl, A, e);
    return r;
}

// The handle is the address of the sim::Vessel itself, or null without a focus.
OBJHANDLE oapiGetFocusObject() {
    sim::Vessel* f = current().focus();
    note("oapiGetFocusObject", f ? f->name.c_str() : nullptr);
    return f;
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    sim::Vessel* v = current().find(hVessel);
    // A null handle is answered with null and no complaint; only an unknown one counts as misuse.
    if (!v && hVessel)
        current().misuse(nullptr, "oapiGetVesselInterface for a handle that names no vessel");
    note("oapiGetVesselInterface", v ? v->name.c_str() : nullptr);
    return v ? v->iface : nullptr;
}

BOOL oapiGetFocusHeading(double* heading) {
    const sim::Vessel* f = current().focus();
    if (f && heading) *heading = f->answerHeading();
    // Without a focus the out-parameter is left as the caller passed it, perhaps
    // uninitialised: the log must not read it.
    note("oapiGetFocusHeading", f != nullptr, f && heading ? *heading : 0.0);
    return f != nullptr;
}

bool oapiCameraInternal() {
    const bool r = current().cameraInternal;
    note("oapiCameraInternal", r);
    return r;
}

int oapiCockpitMode() {
    const int r = current().cockpitMode;
    note("oapiCockpitMode", r);
    return r;
}

int oapiGetHUDMode() {
    const int r = current().hudMode;
    note("oapiGetHUDMode", r);
    return r;
}

void oapiVCRegisterMFD(int mfd, const VCMFDSPEC* spec) {
    sim::Sim& s = current();
    const bool ok = spec && mfd >= 0;
    // The specification is copied, and registering the same number again replaces it. A refused
    // call is still logged, with -1 in place of a null spec's numbers.
    if (ok) s.vc.mfds[mfd] = *spec;
    note("oapiVCRegisterMFD", ok, mfd, spec ? static_cast<int>(spec->nmesh) : -1,
         spec ? static_cast<int>(spec->ngroup) : -1);
}

void oapiVCRegisterHUD(const VCHUDSPEC* display) {
    sim::Sim& s = current();
    // A null display leaves the HUD registered before in place.
    if (display) s.vc.hud = *display;
    note("oapiVCRegisterHUD", nullptr, display ? static_cast<int>(display->nmesh) : -1,
         display ? static_cast<int>(display->ngroup) : -1);
}

double oapiGetSimTime() {
    const double r = current().simTime();
    note("oapiGetSimTime", r);
    return r;
}

double oapiGetSysTime() {
    // The host runs headless at a fixed frame rate: a frame lasts 1/rate of
    // real time, whatever the machine's speed, so runs repeat exactly.
    const double r = current().sysTime();
    note("oapiGetSysTime", r);
    return r;
}

double oapiGetTimeAcceleration() {
    const double r = current().timeAcceleration();
    note("oapiGetTimeAcceleration", r);
    return r;
}

void oapiSetTimeAcceleration(double warp) {
    current().setTimeAcceleration(warp);
    note("oapiSetTimeAcceleration", nullptr, warp);
}

// Checks the arguments, then the refused classes, then creates; each failure leaves a null handle
// and a message. The status pointer carries no type, so it must point to a VESSELSTATUS2.
OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status) {
    sim::Sim& s = current();
    OBJHANDLE made = nullptr;
    if (!name || !classname || !status) {
        s.misuse(nullptr, "oapiCreateVesselEx needs a name, a class and a status record");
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
    note("oapiCreateVesselEx", made != nullptr, name, classname);
    return made;
}

bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
    // The handle must have been made from a sim::HostFile pointer, as a void pointer carries no
    // type. The dynamic_cast then gives null for a null handle or another kind of file, and the
    // call returns false.
    auto* reader = dynamic_cast<sim::BlockReader*>(static_cast<sim::HostFile*>(scn));
    bool more = false;
    if (reader && reader->lines && reader->next < reader->lines->size()) {
        // As the simulator's reader: trimmed lines, and the block ends at END.
        const std::string_view next = sim::text::trim((*reader->lines)[reader->next]);
        // END is not consumed: next stays on it, so further calls return false again.
        if (!sim::text::iequals(next, "END")) {
            ++reader->next;
            // Copied into the reader because the caller gets a writable, null-terminated char*,
            // which a view of the block's line cannot give. The next line read overwrites this
            // buffer, so the pointer serves only until then.
            reader->current = next;
            line = reader->current.data();
            more = true;
        }
    }
    note("oapiReadScenario_nextline", more, more ? line : nullptr);
    return more;
}

void oapiWriteScenario_int(FILEHANDLE scn, char* item, int i) {
    // A handle that is no BlockWriter, or a null item, writes nothing, but the call is still
    // logged.
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn)); out && item)
        out->text += sim::formatScenarioInt(item, i) + "\n";
    note("oapiWriteScenario_int", nullptr, item, i);
}

void oapiWriteScenario_float(FILEHANDLE scn, char* item, double d) {
    // The number of decimals comes from the writer, not from the caller.
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn)); out && item)
        out->text += sim::formatScenarioReal(item, d, out->decimals) + "\n";
    note("oapiWriteScenario_float", nullptr, item, d);
}

void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string) {
    // Item GEAR with string "1 0.5" adds two spaces and then GEAR 1 0.5 as a line.
    if (auto* out = dynamic_cast<sim::BlockWriter*>(static_cast<sim::HostFile*>(scn));
        out && item && string)
        out->text += std::string("  ") + item + " " + string + "\n";
    note("oapiWriteScenario_string", nullptr, item, string);
}

void InitLib(HINSTANCE hModule) {
    // A library attaching outside any simulation (a tool loading it) has no
    // one to tell.
    if (sim::Sim* s = sim::Sim::current()) s->noteInitLib(hModule);
    note("InitLib", nullptr);
}

// Turns a date laid out like the compiler's __DATE__ into the number yymmdd: "Jan  5 2006" gives 6
// * 10000 + 1 * 100 + 5 = 60105. The century is dropped, so a date in 1999 gives a larger number
// than one in 2006. A null or short date, or an unknown month, gives 0.
int Date2Int(const char* date) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int result = 0;
    if (date && std::strlen(date) >= 11) {
        int month = 0;
        for (int m = 0; m < 12; ++m)
            if (std::strncmp(date, months[m], 3) == 0) month = m + 1;
        // A space counts as 0 because __DATE__ pads one-digit days with it. The -100 outweighs the
        // day's other digit: "3x" gives 30 - 100 = -70, which the test below rejects.
        const auto digit = [&](int i) {
            const char c = date[i];
            return c == ' ' ? 0 : (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -100);
        };
        const int day = digit(4) * 10 + digit(5);
        const int year = digit(7) * 1000 + digit(8) * 100 + digit(9) * 10 + digit(10);
        if (month > 0 && day > 0 && year >= 0) result = (year % 100) * 10000 + month * 100 + day;
    }
    note("Date2Int", result, date);
    return result;
}
