// The stand-in simulator's replay of a call log: the records our host made
// (see replay_log.py for their form), a cursor over them, and the checks of
// each call a module makes against the next record.
//
// The program has no C++ runtime: it imports what it needs from msvcrt.dll
// and kernel32.dll directly, and keeps to plain data with no constructors at
// namespace scope.
#pragma once

#include "OrbiterAPI.h"
#include "VesselAPI.h"

extern "C" {
__declspec(dllimport) void* calloc(size_t count, size_t size);
__declspec(dllimport) int printf(const char* format, ...);
__declspec(dllimport) int sprintf(char* buffer, const char* format, ...);
__declspec(dllimport) int strcmp(const char* a, const char* b);
__declspec(dllimport) size_t strlen(const char* s);
__declspec(dllimport) char* strcpy(char* to, const char* from);
__declspec(dllimport) long strtol(const char* s, char** end, int base);
__declspec(dllimport) unsigned long strtoul(const char* s, char** end, int base);
__declspec(dllimport) void* fopen(const char* name, const char* mode);
__declspec(dllimport) size_t fread(void* buffer, size_t size, size_t count, void* file);
__declspec(dllimport) int fseek(void* file, long offset, int origin);
__declspec(dllimport) long ftell(void* file);
__declspec(dllimport) int fflush(void* file);
__declspec(dllimport) void exit(int status);
}

/// One record of the log: its kind, vessel and call, and its values as
/// tokens (the argument list first, then the result).
struct Record {
    int line;
    const char* kind;
    const char* vessel;
    const char* call;
    char** tokens;
};

/// A vessel as the stand-in knows it: the simulator's internal class, which
/// the SDK only names.
class Vessel {
public:
    char name[64];
    char module[96];
    VESSEL* iface;
    AirfoilCoeffFunc airfoils[8];
    int nairfoils;
};

/// Reads one value after another from a record's tokens.
class Values {
public:
    Values(const Record* record, char** at, const char* what) : rec(record), t(at), role(what) {}

    /// Enters a list; answers its length.
    int list();
    /// Enters an object; answers its field count.
    int object();
    /// The next field of an object: checks its name.
    void field(const char* name);
    bool isNull() const { return **t == 'n'; }
    void null();
    long integer();
    bool boolean();
    double real();
    VECTOR3 vector();
    const char* text();
    /// Skips one value, whatever it is.
    void skip();

    // Comparisons of what a module passed with the next value.
    void expectInt(long passed);
    void expectBool(bool passed);
    void expectReal(double passed);
    void expectVector(const VECTOR3& passed);
    void expectText(const char* passed);
    /// A handle of the stand-in's, by its name (null for none).
    void expectHandle(const void* passed);

    [[noreturn]] void fail(const char* problem) const;

private:
    const char* take(char type);
    const Record* rec;
    char** t;
    const char* role;
};

/// A call a module makes: finds the next record of it (running the
/// callbacks the log holds before it), checks its arguments in order, and
/// answers its result.
class Call {
public:
    explicit Call(const char* name);
    Values& args() { return arguments; }
    Values& result() { return answer; }
    const Record* record() const { return rec; }

private:
    const Record* rec;
    Values arguments;
    Values answer;
};

// The handles the stand-in gives out: one per vessel and name, as the log
// names them ("thruster 2", a mesh's file name).
void* handleNamed(const char* vessel, const char* name);
const char* handleName(const void* handle);
/// The vessel the current record concerns.
const char* currentVessel();
Vessel* vesselNamed(const char* name);
Vessel* vesselOf(const void* handle);

[[noreturn]] void failRun(const char* problem);

/// The result of a call that answers a handle: null or the named one.
void* resultHandle(Values& result);
/// A status record from its fields in the log.
void readStatus(Values& in, VESSELSTATUS2& vs);
