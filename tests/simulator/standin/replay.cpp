// The stand-in simulator: loads the modules as the simulator's Windows build
// does, drives them through the log's callbacks by their vtable slots, and
// checks every call they make against the log (see README, "The simulator's
// Windows build").
//
//   orbiter.exe REPLAY MODULE=VERSION...
//
// REPLAY is a call log of our host in replay form (replay_log.py); each
// MODULE=VERSION names a module file in Modules/ and the version its
// GetModuleVersion must answer, as the simulator's Date2Int makes it of the
// module's date. Exit status 0 when the whole log replays, else 1 with the
// first difference.
#include "replay.h"

#include "DrawAPI.h"

extern "C" {
// Microsoft's compiler refers to this symbol in code that uses floating point. The C runtime's
// startup code normally supplies it; a program with its own entry point has to define it.
int _fltused = 0;
__declspec(dllimport) HMODULE __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) FARPROC __stdcall GetProcAddress(HMODULE module, const char* name);
__declspec(dllimport) char* __stdcall GetCommandLineA();
[[noreturn]] __declspec(dllimport) void __stdcall ExitProcess(unsigned int status);
}

// Memory comes zeroed, so members that a constructor does not set start as zero or null.
void* operator new(size_t size) {
    return calloc(1, size);
}
// Gives nothing back, so memory obtained through new stays valid until the process ends.
void operator delete(void*, size_t) {}
void operator delete(void*) {}

namespace {

// An entry's address is the handle that a module gets, and a module has no use for what is inside.
// The vessel's name is borrowed from a record's tokens, which are not freed; the handle's name is
// copied and may have 95 characters.
struct Handle {
    const char* vessel;
    char name[96];
};

// The whole state of a run. The tables are fixed arrays because modules hold pointers to their
// elements as handles: a table that moved when it grew would invalidate every handle given out.
// The records are used up in order through next, by Call, by dispatch and by the main loop.
struct Replay {
    Record* records;
    int count;
    int next;
    const Record* current;  // the callback the module is in, if any
    Vessel vessels[16];
    int nvessels;
    Handle handles[2048];
    int nhandles;
    char keys[256];  // the last direct-key state, for buffered keys
};

// Set first thing in start; nearly all functions below read it without a test.
Replay* replay;

bool same(const char* a, const char* b) {
    return strcmp(a, b) == 0;
}

/// Splits the text in place into lines and tab-separated tokens.
void readReplay(const char* path) {
    // Binary mode keeps the bytes as they are, so the size that ftell gives is the number of bytes
    // fread delivers.
    void* file = fopen(path, "rb");
    if (!file) {
        printf("%s: cannot open the replay\n", path);
        exit(1);
    }
    // The 2 means from the end and the 0 below from the start; the position at the end is the
    // size.
    fseek(file, 0, 2);
    const long size = ftell(file);
    fseek(file, 0, 0);
    // The extra zeroed byte ends the text, which the loops below depend on.
    char* text = static_cast<char*>(calloc(1, size + 1));
    fread(text, 1, size, file);

    // The number of lines is an upper bound for the records, as module lines take none. Allocating
    // once keeps the addresses fixed, and dispatch holds on to pointers to records while others
    // are read.
    int lines = 1;
    for (long i = 0; i < size; ++i)
        if (text[i] == '\n') ++lines;
    replay->records = static_cast<Record*>(calloc(lines, sizeof(Record)));
    int line = 0;
    for (char* at = text; *at;) {
        char* end = at;
        while (*end && *end != '\n')
            ++end;
        // Has to be noted before the next line writes the terminator; after that, the end of a
        // line and the end of the text look the same.
        const bool last = !*end;
        *end = 0;
        ++line;
        int ntokens = 1;
        for (char* c = at; *c; ++c)
            if (*c == '\t') ++ntokens;
        // One slot more than there are tokens: a line with two tabs has three tokens and four
        // slots. The zeroed last slot is the null pointer by which take and field notice that a
        // record has run out.
        char** tokens = static_cast<char**>(calloc(ntokens + 1, sizeof(char*)));
        int n = 0;
        tokens[n++] = at;
        for (char* c = at; *c; ++c)
            if (*c == '\t') {
                *c = 0;
                tokens[n++] = c + 1;
            }
        // A module line gives a vessel's name and its module's file, with "-" for a vessel without
        // a module.
        if (same(tokens[0], "module") && n == 3) {
            Vessel& v = replay->vessels[replay->nvessels++];
            strcpy(v.name, tokens[1]);
            strcpy(v.module, tokens[2]);
        } else if (same(tokens[0], "R") && n >= 6) {
            // Four tokens of heading and at least two of values. The values start at the fifth
            // token, and the line number is kept for messages.
            Record& r = replay->records[replay->count++];
            r = Record{line, tokens[1], tokens[2], tokens[3], tokens + 4};
        } else if (n > 1 || *tokens[0]) {
            printf("%s:%d: not a replay line\n", path, line);
            exit(1);
        }
        if (last) break;
        at = end + 1;
    }
}

// Looks without advancing. Callers raise next themselves, and do so before they check the record,
// so that failRun names the right line.
const Record* peek() {
    return replay->next < replay->count ? &replay->records[replay->next] : nullptr;
}

// Tabs and newlines separate tokens and lines, so inside a text they are written as \t and \n. Any
// other character after a backslash stands for itself, which turns two backslashes into one. The
// result is never longer than the token, so its length plus one is enough room.
const char* unescape(const char* token) {
    char* out = static_cast<char*>(calloc(1, strlen(token) + 1));
    char* o = out;
    for (const char* c = token; *c; ++c) {
        if (*c == '\\' && c[1]) {
            ++c;
            *o++ = *c == 't' ? '\t' : (*c == 'n' ? '\n' : *c);
        } else {
            *o++ = *c;
        }
    }
    return out;
}

// Reads a double from its 16 hex digits, the high half first, so no precision is lost in the log.
// For 3ff0000000000000 the halves are 3ff00000 and 0, which gives 1.0. They are parsed apart
// because unsigned long has 32 bits on Windows, and stored low half first, as x86 orders them in
// memory.
double bitsToReal(const char* hex) {
    char high[9] = {};
    for (int i = 0; i < 8; ++i)
        high[i] = hex[i];
    const unsigned long hi = strtoul(high, nullptr, 16);
    const unsigned long lo = strtoul(hex + 8, nullptr, 16);
    unsigned long words[2] = {lo, hi};
    double d;
    __builtin_memcpy(&d, words, sizeof d);
    return d;
}

// The tolerance is relative above a magnitude of 1 and absolute below it: 2000 may differ by 2e-6,
// while 0.001 may still differ by 1e-9. Two NaNs count as equal, though == denies it.
bool close(double a, double b) {
    if (a == b) return true;
    if (a != a && b != b) return true;
    const double scale = (a < 0 ? -a : a) > (b < 0 ? -b : b) ? (a < 0 ? -a : a) : (b < 0 ? -b : b);
    const double diff = a > b ? a - b : b - a;
    // Our host and the module's two builds round a few functions of the C
    // library differently in the last places; a wrong value is far off.
    return diff <= 1e-9 * (scale > 1 ? scale : 1);
}

}  // namespace

// ---- values ---------------------------------------------------------------

void failRun(const char* problem) {
    // Names the record used up last, which is the one being checked, since next has already moved
    // past it. Before the first record there is none to name.
    const Record* r = replay->next > 0 ? &replay->records[replay->next - 1] : nullptr;
    if (r)
        printf("replay line %d (%s %s of %s): %s\n", r->line, r->kind, r->call, r->vessel, problem);
    else
        printf("replay: %s\n", problem);
    // Pushes the message out of the stream's buffer before the process ends.
    fflush(nullptr);
    ExitProcess(1);
}

void Values::fail(const char* problem) const {
    char text[512];
    sprintf(text, "%s: %s", role, problem);
    // Names this reader's own record and not the one before next: while a callback's arguments are
    // read, the two can differ once the callback has made calls.
    printf("replay line %d (%s %s of %s): %s\n", rec->line, rec->kind, rec->call, rec->vessel,
           text);
    fflush(nullptr);
    ExitProcess(1);
}

// A token is a type letter followed by its content. For i42 with type i the cursor moves on and
// the answer is "42". A missing token or another letter ends the run, so callers need no check of
// their own.
const char* Values::take(char type) {
    if (!*t) fail("the record has no more values");
    if (**t != type) {
        char text[160];
        sprintf(text, "expected a value of type %c, the record holds %.80s", type, *t);
        fail(text);
    }
    return *t++ + 1;
}

// Takes only the header: l3 answers 3, and the three elements follow as tokens of their own.
int Values::list() {
    return static_cast<int>(strtol(take('l'), nullptr, 10));
}
// An object's header gives the number of its fields; each field is a name token followed by its
// value.
int Values::object() {
    return static_cast<int>(strtol(take('o'), nullptr, 10));
}
// A field's name has no type letter and is compared whole. Fields are not searched for: one out of
// order ends the run.
void Values::field(const char* name) {
    if (!*t || !same(*t, name)) {
        char text[160];
        sprintf(text, "expected the field %s, the record holds %.80s", name, *t ? *t : "nothing");
        fail(text);
    }
    ++t;
}
void Values::null() {
    take('n');
}
long Values::integer() {
    return strtol(take('i'), nullptr, 10);
}
bool Values::boolean() {
    return take('b')[0] == '1';
}
double Values::real() {
    // A whole number where the interface has a real is the same number.
    if (*t && **t == 'i') return static_cast<double>(integer());
    return bitsToReal(take('r'));
}
VECTOR3 Values::vector() {
    const char* v = take('v');
    VECTOR3 result;
    for (int i = 0; i < 3; ++i)
        result.data[i] = bitsToReal(v + 17 * i);
    return result;
}
const char* Values::text() {
    return unescape(take('s'));
}
void Values::skip() {
    // Passes over one complete value without checking it. For l2, i1, i2 it moves three tokens on;
    // nested lists and objects are handled by recursion, and an object's field names are stepped
    // over separately.
    const char type = **t;
    if (type == 'l' || type == 'o') {
        const int n = static_cast<int>(strtol(*t + 1, nullptr, 10));
        ++t;
        for (int i = 0; i < n; ++i) {
            if (type == 'o') ++t;
            skip();
        }
        return;
    }
    ++t;
}

void Values::expectInt(long passed) {
    const long recorded = integer();
    if (passed != recorded) {
        char text[120];
        sprintf(text, "the module passed %ld, our host saw %ld", passed, recorded);
        fail(text);
    }
}
void Values::expectBool(bool passed) {
    // The recorded value is the opposite of the one passed, so the message needs only one of them.
    if (passed != boolean()) fail(passed ? "the module passed true" : "the module passed false");
}
void Values::expectReal(double passed) {
    const double recorded = real();
    if (!close(passed, recorded)) {
        char text[160];
        sprintf(text, "the module passed %.17g, our host saw %.17g", passed, recorded);
        fail(text);
    }
}
void Values::expectVector(const VECTOR3& passed) {
    const VECTOR3 recorded = vector();
    // One component that differs ends the run, but the message shows all three on both sides, as a
    // swapped axis is easier to see that way.
    for (int i = 0; i < 3; ++i)
        if (!close(passed.data[i], recorded.data[i])) {
            char text[240];
            sprintf(text,
                    "the module passed (%.17g, %.17g, %.17g), our host saw (%.17g, %.17g, %.17g)",
                    passed.x, passed.y, passed.z, recorded.x, recorded.y, recorded.z);
            fail(text);
        }
}
void Values::expectText(const char* passed) {
    // A recorded null agrees only with a null pointer. An empty text is a value of its own and
    // does not match it.
    if (isNull()) {
        if (passed) fail("the module passed a text, our host saw none");
        null();
        return;
    }
    const char* recorded = text();
    if (!passed || !same(passed, recorded)) {
        char text[400];
        // Each text is cut at 150 characters, so that both fit into the buffer of 400 with the
        // words around them.
        sprintf(text, "the module passed \"%.150s\", our host saw \"%.150s\"",
                passed ? passed : "(null)", recorded);
        fail(text);
    }
}
void Values::expectHandle(const void* passed) {
    if (isNull()) {
        if (passed) fail("the module passed a handle, our host saw none");
        null();
        return;
    }
    const char* recorded = text();
    // Addresses differ between our host and this program, so handles are compared by name. A
    // pointer that this program did not give out has no name and fails.
    const char* name = handleName(passed);
    if (!name || !same(name, recorded)) {
        char text[300];
        sprintf(text, "the module passed the handle %.100s, our host saw %.100s",
                name ? name : "(unknown)", recorded);
        fail(text);
    }
}

// ---- handles and vessels -----------------------------------------------------

const char* currentVessel() {
    // Outside every callback the name is "-".
    return replay->current ? replay->current->vessel : "-";
}

Vessel* vesselNamed(const char* name) {
    for (int i = 0; i < replay->nvessels; ++i)
        if (same(replay->vessels[i].name, name)) return &replay->vessels[i];
    return nullptr;
}

// Compares addresses only and does not read through the pointer, so it can be asked about any
// handle.
Vessel* vesselOf(const void* handle) {
    for (int i = 0; i < replay->nvessels; ++i)
        if (&replay->vessels[i] == handle) return &replay->vessels[i];
    return nullptr;
}

void* handleNamed(const char* vessel, const char* name) {
    // Vessels come first, so their names give the Vessel itself, whichever vessel's callback is
    // running.
    if (Vessel* v = vesselNamed(name)) return v;
    // Other handles are known by vessel and name together: two vessels may both have a handle of
    // the same name and get different pointers. An unknown pair gets a new entry, which later
    // records then find.
    for (int i = 0; i < replay->nhandles; ++i)
        if (same(replay->handles[i].vessel, vessel) && same(replay->handles[i].name, name))
            return &replay->handles[i];
    Handle& h = replay->handles[replay->nhandles++];
    h.vessel = vessel;
    strcpy(h.name, name);
    return &h;
}

const char* handleName(const void* handle) {
    if (Vessel* v = vesselOf(handle)) return v->name;
    for (int i = 0; i < replay->nhandles; ++i)
        if (&replay->handles[i] == handle) return replay->handles[i].name;
    return nullptr;
}

void* resultHandle(Values& result) {
    // A null result is used up like any other value.
    if (result.isNull()) {
        result.null();
        return nullptr;
    }
    // The name is looked up under the vessel whose callback is running, which is the vessel that
    // made the call.
    return handleNamed(currentVessel(), result.text());
}

// ---- callbacks --------------------------------------------------------------------

namespace {

/// The stand-in's drawing surface: every drawing call is checked against
/// the log, as the simulator's sketchpad would carry it out.
class ReplaySketchpad : public oapi::Sketchpad {
public:
    ReplaySketchpad() : Sketchpad(nullptr) {}

    bool Text(int x, int y, const char* str, int len) override {
        Call c("Sketchpad::Text");
        c.args().expectInt(x);
        c.args().expectInt(y);
        // The interface passes a length, so the text need not end with a zero. The zeroed buffer
        // ends the copy after at most 255 characters, and the length is compared separately below.
        char shown[256] = {};
        for (int i = 0; i < len && i < 255; ++i)
            shown[i] = str[i];
        c.args().expectText(shown);
        c.args().expectInt(len);
        return c.result().boolean();
    }
    void Ellipse(int x0, int y0, int x1, int y1) override {
        shape("Sketchpad::Ellipse", x0, y0, x1, y1);
    }
    void Line(int x0, int y0, int x1, int y1) override { shape("Sketchpad::Line", x0, y0, x1, y1); }
    void Rectangle(int x0, int y0, int x1, int y1) override {
        shape("Sketchpad::Rectangle", x0, y0, x1, y1);
    }
    void MoveTo(int x, int y) override { point("Sketchpad::MoveTo", x, y); }
    void LineTo(int x, int y) override { point("Sketchpad::LineTo", x, y); }
    DWORD SetTextColor(DWORD col) override {
        Call c("Sketchpad::SetTextColor");
        c.args().expectInt(static_cast<long>(col));
        return static_cast<DWORD>(c.result().integer());
    }
    void SetTextAlign(TAlign_horizontal tah, TAlign_vertical tav) override {
        // The two alignments are enumerators and are compared as whole numbers, like a pair of
        // coordinates.
        point("Sketchpad::SetTextAlign", tah, tav);
    }

private:
    void point(const char* name, int x, int y) {
        Call c(name);
        c.args().expectInt(x);
        c.args().expectInt(y);
    }
    void shape(const char* name, int x0, int y0, int x1, int y1) {
        Call c(name);
        c.args().expectInt(x0);
        c.args().expectInt(y0);
        c.args().expectInt(x1);
        c.args().expectInt(y1);
    }
};

VESSEL2* callbacksOf(Vessel* v) {
    // VESSEL has no table of its own: the module's object starts with
    // VESSEL2's table pointer, its VESSEL part after it.
    return static_cast<VESSEL2*>(v->iface);
}

VESSEL3* version3(Vessel* v) {
    // VESSEL2's table has no slot for the callbacks VESSEL3 adds, and static_cast does not check.
    // Without this test a call on an older vessel would jump through whatever lies behind its
    // table.
    if (v->iface->Version() < 2) failRun("a VESSEL3 callback for a vessel of an older interface");
    return static_cast<VESSEL3*>(v->iface);
}

}  // namespace

// The comma operator finishes its left side first, so each name is used up before its value.
// expectStatus checks the same fields in the same order.
void readStatus(Values& in, VESSELSTATUS2& vs) {
    in.object();
    in.field("version"), vs.version = in.integer();
    in.field("flag"), vs.flag = in.integer();
    in.field("rbody"), vs.rbody = resultHandle(in);
    in.field("base"), vs.base = resultHandle(in);
    in.field("port"), vs.port = in.integer();
    in.field("status"), vs.status = in.integer();
    in.field("rpos"), vs.rpos = in.vector();
    in.field("rvel"), vs.rvel = in.vector();
    in.field("vrot"), vs.vrot = in.vector();
    in.field("arot"), vs.arot = in.vector();
    in.field("surf_lng"), vs.surf_lng = in.real();
    in.field("surf_lat"), vs.surf_lat = in.real();
    in.field("surf_hdg"), vs.surf_hdg = in.real();
    in.field("nfuel"), vs.nfuel = in.integer();
    in.field("nthruster"), vs.nthruster = in.integer();
    in.field("ndockinfo"), vs.ndockinfo = in.integer();
    in.field("xpdr"), vs.xpdr = in.integer();
}

namespace {

/// A module file of Modules/, loaded once (a second load answers the same).
HMODULE loadModuleFile(const char* file) {
    char path[160];
    sprintf(path, "Modules\\%s", file);
    return LoadLibraryA(path);
}

void loadModule(Vessel& v, const Record* r) {
    if (same(v.module, "-")) {
        // A class without a module: the simulator's own VESSEL2 flies it.
        v.iface = new VESSEL2(&v, 1);
        return;
    }
    HMODULE module = loadModuleFile(v.module);
    if (!module) failRun("the module does not load (a missing import from orbiter.exe?)");
    // The module's functions are found by their export names. The types here must agree with the
    // module's definitions, since the cast checks nothing.
    auto init = reinterpret_cast<VESSEL* (*)(OBJHANDLE, int)>(GetProcAddress(module, "ovcInit"));
    if (!init) failRun("the module exports no ovcInit");
    // Reads the record's values as the arguments of ovcInit: the vessel's name and then the flight
    // model. The record must therefore be the ovcInit one for any vessel that has a module.
    Values args(r, r->tokens, "ovcInit");
    args.list();
    args.expectText(v.name);
    v.iface = init(&v, static_cast<int>(args.integer()));
    if (!v.iface) failRun("ovcInit returned no vessel");
    // A first test that both sides lay out VESSEL alike: the handle stored by the constructor must
    // come back through the pointer the module returned.
    if (v.iface->GetHandle() != &v) failRun("the vessel's GetHandle is not the handle ovcInit got");
}

/// Runs the callback of a record through the slot the simulator calls.
void dispatch(const Record* r) {
    Vessel* v = vesselNamed(r->vessel);
    if (!v) failRun("a callback for a vessel the replay does not list");
    // Callbacks can nest: a module that creates a vessel makes Call run the new vessel's callbacks
    // inside its own. The outer record is put back at the end, so that the rest of the outer
    // callback is checked under its own vessel.
    const Record* outer = replay->current;
    replay->current = r;
    Values args(r, r->tokens, "argument");
    args.list();
    const char* call = r->call;
    // Callbacks that return nothing clear this, and no return record is then looked for.
    bool hasResult = true;
    bool boolResult = false;
    int intResult = 0;
    double coefficients[3] = {};

    if (same(call, "ovcInit")) {
        loadModule(*v, r);
        hasResult = false;
    } else {
        // Gives a vessel without a module its VESSEL2 at its first callback. A vessel with a
        // module should have had its ovcInit record before.
        if (!v->iface) loadModule(*v, r);
        VESSEL2* cb = callbacksOf(v);
        if (same(call, "clbkSetClassCaps")) {
            cb->clbkSetClassCaps(nullptr);
            hasResult = false;
        } else if (same(call, "clbkLoadStateEx")) {
            // The module sees a zeroed status of version 2. The vessel's address serves as the
            // scenario's file handle, which the scenario functions of this program ignore.
            VESSELSTATUS2 status = {};
            status.version = 2;
            cb->clbkLoadStateEx(v, &status);
            hasResult = false;
        } else if (same(call, "clbkSetStateEx")) {
            VESSELSTATUS2 status = {};
            readStatus(args, status);
            cb->clbkSetStateEx(&status);
            hasResult = false;
        } else if (same(call, "clbkPostCreation")) {
            cb->clbkPostCreation();
            hasResult = false;
        } else if (same(call, "clbkPreStep") || same(call, "clbkPostStep")) {
            // Three variables, since declarators are evaluated from left to right. Reading the
            // values inside the call's argument list would leave their order to the compiler.
            const double simt = args.real(), simdt = args.real(), mjd = args.real();
            if (same(call, "clbkPreStep"))
                cb->clbkPreStep(simt, simdt, mjd);
            else
                cb->clbkPostStep(simt, simdt, mjd);
            hasResult = false;
        } else if (same(call, "clbkConsumeDirectKey")) {
            // The record lists only the keys that are down, so the state is cleared first. A key
            // that is down has its high bit set, 0x80, as in DirectInput.
            for (int i = 0; i < 256; ++i)
                replay->keys[i] = 0;
            const int n = args.list();
            for (int i = 0; i < n; ++i)
                replay->keys[args.integer() & 0xff] = char(0x80);
            // The module gets the stored array itself, so a key it clears here stays cleared for
            // the buffered keys that follow.
            intResult = cb->clbkConsumeDirectKey(replay->keys);
        } else if (same(call, "clbkConsumeBufferedKey")) {
            const DWORD key = static_cast<DWORD>(args.integer());
            const bool down = args.boolean();
            intResult = cb->clbkConsumeBufferedKey(key, down, replay->keys);
        } else if (same(call, "clbkLoadVC")) {
            boolResult = cb->clbkLoadVC(static_cast<int>(args.integer()));
        } else if (same(call, "clbkSaveState")) {
            cb->clbkSaveState(v);
            hasResult = false;
        } else if (same(call, "clbkDrawHUD")) {
            const int mode = static_cast<int>(args.integer());
            HUDPAINTSPEC hps;
            args.object();
            args.field("W"), hps.W = args.integer();
            args.field("H"), hps.H = args.integer();
            args.field("CX"), hps.CX = args.integer();
            args.field("CY"), hps.CY = args.integer();
            args.field("Scale"), hps.Scale = args.real();
            args.field("Markersize"), hps.Markersize = args.integer();
            // Lives for this one callback; the module must not keep its address.
            ReplaySketchpad skp;
            boolResult = version3(v)->clbkDrawHUD(mode, &hps, &skp);
        } else if (same(call, "AirfoilCoeffFunc")) {
            const char* airfoil = args.text();
            // The index follows eight leading characters of the text. It counts the vessel's
            // airfoils in the order in which CreateAirfoil stored them.
            const int index = static_cast<int>(strtol(airfoil + 8, nullptr, 10));
            if (index < 0 || index >= v->nairfoils) failRun("no such airfoil");
            const double aoa = args.real(), mach = args.real(), re = args.real();
            // The function writes three results. They are compared as one vector against the
            // return record, in the order of the parameters.
            v->airfoils[index](aoa, mach, re, &coefficients[0], &coefficients[1], &coefficients[2]);
        } else {
            failRun("the stand-in runs no such callback");
        }
    }
    replay->current = outer;

    if (hasResult) {
        // By now the callback's own calls have used up their records, so the next one must be its
        // return. A call that our host recorded and the module left out shows up here.
        const Record* ret = peek();
        if (!ret || !same(ret->kind, "return") || !same(ret->call, call))
            failRun("the callback's return is not the next record");
        ++replay->next;
        Values result(ret, ret->tokens, "result");
        result.list();
        if (same(call, "clbkConsumeDirectKey") || same(call, "clbkConsumeBufferedKey"))
            result.expectInt(intResult);
        else if (same(call, "AirfoilCoeffFunc"))
            result.expectVector(_V(coefficients[0], coefficients[1], coefficients[2]));
        else
            result.expectBool(boolResult);
    }
}

}  // namespace

Call::Call(const char* name)
    : rec(nullptr), arguments(nullptr, nullptr, ""), answer(nullptr, nullptr, "") {
    // Only oapiCreateVesselEx runs callbacks inside it: the log holds those
    // of the vessel it creates (defined and post-created) before the call.
    const bool createsVessel = same(name, "oapiCreateVesselEx");
    // Ends with a record at hand, since a log that has run out ends the run. While a vessel is
    // being created, callbacks are run until something else comes up.
    for (;;) {
        const Record* r = peek();
        if (!r) failRun("the module makes a call past the log's end");
        if (!same(r->kind, "callback") || !createsVessel) break;
        // Moved on before the callback runs, because the calls made in it take the records that
        // follow.
        ++replay->next;
        dispatch(r);
    }
    rec = peek();
    // Moved on before the check, so that failRun names this record. Name and vessel must both
    // match: the right call in another vessel's callback is an error too.
    ++replay->next;
    if (!same(rec->kind, "call") || !same(rec->call, name) || !same(rec->vessel, currentVessel())) {
        char text[300];
        sprintf(text, "the module called %.60s in a callback of %.60s", name, currentVessel());
        failRun(text);
    }
    arguments = Values(rec, rec->tokens, name);
    arguments.list();
    // A second reader on the same tokens. It skips the argument list as a whole and stands at the
    // result, so arguments and result can be read independently.
    answer = Values(rec, rec->tokens, name);
    answer.skip();
}

// ---- the program --------------------------------------------------------------------

namespace {

/// The module versions as the simulator reads them.
void checkVersions(char** words, int count) {
    for (int i = 0; i < count; ++i) {
        char* equals = words[i];
        while (*equals && *equals != '=')
            ++equals;
        if (!*equals) {
            printf("%s: expected MODULE=VERSION\n", words[i]);
            // Status 2 means a wrong command line; 1 means that a module is at fault.
            exit(2);
        }
        *equals = 0;
        HMODULE module = loadModuleFile(words[i]);
        if (!module) {
            printf("Modules\\%s does not load\n", words[i]);
            exit(1);
        }
        auto version = reinterpret_cast<int (*)()>(GetProcAddress(module, "GetModuleVersion"));
        const long expected = strtol(equals + 1, nullptr, 10);
        if (!version || version() != expected) {
            printf("%s: GetModuleVersion answers %d, the simulator expects %ld\n", words[i],
                   version ? version() : -1, expected);
            exit(1);
        }
        // ModuleDate may be missing. If it is there, its answer must have the length of a date in
        // the form of __DATE__, Mmm dd yyyy, which is 11 characters.
        if (auto date = reinterpret_cast<const char* (*)()>(GetProcAddress(module, "ModuleDate"));
            date && strlen(date()) != 11) {
            printf("%s: ModuleDate answers \"%s\", no date\n", words[i], date());
            exit(1);
        }
    }
}

}  // namespace

extern "C" void start() {
    // Static storage starts zeroed, which the counters and the vessels' interfaces depend on, and
    // keeps the large tables off the stack.
    static Replay state;
    replay = &state;
    char* words[16];
    int count = 0;
    // Splits the command line in place, as no runtime startup code has done it. Blanks inside
    // quotes do not separate. For "orbiter.exe" run.txt A.dll=5 it finds three words: the program,
    // the replay and one module.
    for (char* c = GetCommandLineA(); *c && count < 16;) {
        while (*c == ' ')
            ++c;
        if (!*c) break;
        const bool quoted = *c == '"';
        if (quoted) ++c;
        words[count++] = c;
        while (*c && (quoted ? *c != '"' : *c != ' '))
            ++c;
        if (*c) *c++ = 0;
    }
    if (count < 2) {
        printf("usage: orbiter.exe REPLAY [MODULE=VERSION...]\n");
        ExitProcess(2);
    }
    readReplay(words[1]);
    checkVersions(words + 2, count - 2);
    while (const Record* r = peek()) {
        // Only callbacks may turn up here. The calls made inside them are used up by Call, and
        // their returns by dispatch.
        ++replay->next;
        if (!same(r->kind, "callback")) failRun("a call outside every callback");
        dispatch(r);
    }
    // The end of the simulation: each vessel of a module is handed back.
    for (int i = 0; i < replay->nvessels; ++i) {
        Vessel& v = replay->vessels[i];
        // Vessels that were never started and those without a module have nothing to hand back.
        if (!v.iface || same(v.module, "-")) continue;
        auto done = reinterpret_cast<void (*)(VESSEL*)>(
            GetProcAddress(loadModuleFile(v.module), "ovcExit"));
        if (!done) failRun("a module exports no ovcExit");
        // The log is used up at this point, so a recorded kind of call made from ovcExit would end
        // the run with an error.
        done(v.iface);
    }
    printf("replayed %d records\n", replay->count);
    fflush(nullptr);
    ExitProcess(0);
}
