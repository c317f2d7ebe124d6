// Types, handles, codes and records of the host's vessel interface.
#pragma once

#include "platform.h"

// ---- vectors and matrices ---------------------------------------------------

#if defined(_MSC_VER)
// MSVC's decorated names tell a union from a struct, and the simulator
// declares these as unions of an array and the named members. The layout
// is the same either way.
union VECTOR3 {
    double data[3];
    struct {
        double x, y, z;
    };
};

union MATRIX3 {
    double data[9];
    struct {
        double m11, m12, m13, m21, m22, m23, m31, m32, m33;
    };
};
#else
struct VECTOR3 {
    double x, y, z;
};

struct MATRIX3 {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;
};
#endif

inline VECTOR3 _V(double x, double y, double z) {
    return VECTOR3{x, y, z};
}

// ---- opaque handles ---------------------------------------------------------
// Each handle names one object that the host owns; as in the simulator's SDK
// they are untyped pointers.

using OBJHANDLE = void*;
using VISHANDLE = void*;
using PANELHANDLE = void*;
using MESHHANDLE = void*;
using THRUSTER_HANDLE = void*;
using THGROUP_HANDLE = void*;
using PROPELLANT_HANDLE = void*;
using ANIMATIONCOMPONENT_HANDLE = void*;
using FILEHANDLE = void*;
using SURFHANDLE = void*;
using PSTREAM_HANDLE = void*;

// ---- codes ------------------------------------------------------------------

enum THGROUP_TYPE { THGROUP_MAIN = 0, THGROUP_RETRO = 1, THGROUP_HOVER = 2, THGROUP_USER = 0x40 };

enum AIRFOIL_ORIENTATION { LIFT_VERTICAL = 0, LIFT_HORIZONTAL = 1 };

enum AIRCTRL_TYPE {
    AIRCTRL_ELEVATOR = 0,
    AIRCTRL_RUDDER = 1,
    AIRCTRL_AILERON = 2,
    AIRCTRL_FLAP = 3,
    AIRCTRL_ELEVATORTRIM = 4,
    AIRCTRL_RUDDERTRIM = 5
};

inline constexpr int AIRCTRL_AXIS_AUTO = 0;
inline constexpr int AIRCTRL_AXIS_YPOS = 1;
inline constexpr int AIRCTRL_AXIS_YNEG = 2;
inline constexpr int AIRCTRL_AXIS_XPOS = 3;
inline constexpr int AIRCTRL_AXIS_XNEG = 4;

inline constexpr int NAVMODE_KILLROT = 1;
inline constexpr int NAVMODE_HLEVEL = 2;
inline constexpr int NAVMODE_PROGRADE = 3;
inline constexpr int NAVMODE_RETROGRADE = 4;
inline constexpr int NAVMODE_NORMAL = 5;
inline constexpr int NAVMODE_ANTINORMAL = 6;
inline constexpr int NAVMODE_HOLDALT = 7;

inline constexpr int COCKPIT_GENERIC = 1;
inline constexpr int COCKPIT_PANELS = 2;
inline constexpr int COCKPIT_VIRTUAL = 3;

inline constexpr int HUD_NONE = 0;
inline constexpr int HUD_ORBIT = 1;
inline constexpr int HUD_SURFACE = 2;
inline constexpr int HUD_DOCKING = 3;

inline constexpr WORD MESHVIS_EXTERNAL = 0x01;
inline constexpr WORD MESHVIS_VC = 0x04;

inline constexpr DWORD BEACONSHAPE_STAR = 2;

// Key scan codes.
inline constexpr int OAPI_KEY_2 = 0x03;
inline constexpr int OAPI_KEY_8 = 0x09;
inline constexpr int OAPI_KEY_9 = 0x0A;
inline constexpr int OAPI_KEY_0 = 0x0B;
inline constexpr int OAPI_KEY_E = 0x12;
inline constexpr int OAPI_KEY_S = 0x1F;
inline constexpr int OAPI_KEY_D = 0x20;
inline constexpr int OAPI_KEY_F = 0x21;
inline constexpr int OAPI_KEY_G = 0x22;
inline constexpr int OAPI_KEY_J = 0x24;
inline constexpr int OAPI_KEY_K = 0x25;
inline constexpr int OAPI_KEY_COMMA = 0x33;
inline constexpr int OAPI_KEY_PERIOD = 0x34;

/// A key is held when bit 0x80 of its byte in the keyboard state is set.
inline bool KEYDOWN(const char* kstate, int key) {
    return (kstate[key] & 0x80) != 0;
}

// ---- records ----------------------------------------------------------------

/// Vessel status, version 2: what GetStatusEx fills and oapiCreateVesselEx takes.
struct VESSELSTATUS2 {
    struct FUELSPEC {
        DWORD idx;
        double level;
    };
    struct THRUSTSPEC {
        DWORD idx;
        double level;
    };
    struct DOCKINFOSPEC {
        DWORD idx;
        DWORD ridx;
        OBJHANDLE rvessel;
    };

    DWORD version;
    DWORD flag;  // VS_FUELRESET, VS_FUELLIST, VS_THRUSTRESET, VS_THRUSTLIST, VS_DOCKINFOLIST
    OBJHANDLE rbody;
    OBJHANDLE base;
    int port;
    int status;  // 0 free flight, 1 landed
    VECTOR3 rpos;
    VECTOR3 rvel;
    VECTOR3 vrot;
    VECTOR3 arot;
    double surf_lng;
    double surf_lat;
    double surf_hdg;
    DWORD nfuel;
    FUELSPEC* fuel;
    DWORD nthruster;
    THRUSTSPEC* thruster;
    DWORD ndockinfo;
    DOCKINFOSPEC* dockinfo;
    DWORD xpdr;
};

inline constexpr DWORD VS_FUELRESET = 0x01;
inline constexpr DWORD VS_FUELLIST = 0x02;
inline constexpr DWORD VS_THRUSTRESET = 0x04;
inline constexpr DWORD VS_THRUSTLIST = 0x08;
inline constexpr DWORD VS_DOCKINFOLIST = 0x10;

/// A beacon light; the host reads it through its pointer every frame.
struct BEACONLIGHTSPEC {
    DWORD shape;
    VECTOR3* pos;
    VECTOR3* col;
    double size;
    double falloff;
    double period;
    double duration;
    double tofs;
    bool active;
};

/// A particle stream (exhaust or smoke).
struct PARTICLESTREAMSPEC {
    enum LTYPE { EMISSIVE = 0, DIFFUSE = 1 };
    enum LEVELMAP { LVL_SQRT = 2, LVL_PSQRT = 4 };
    enum ATMSMAP { ATM_PLOG = 2 };

    DWORD flags;
    double srcsize;
    double srcrate;
    double v0;
    double srcspread;
    double lifetime;
    double growthrate;
    double atmslowdown;
    LTYPE ltype;
    LEVELMAP levelmap;
    double lmin, lmax;
    ATMSMAP atmsmap;
    double amin, amax;
    SURFHANDLE tex;
};

/// A multifunction display of the virtual cockpit: mesh and group it is drawn on.
struct VCMFDSPEC {
    DWORD nmesh;
    DWORD ngroup;
};

/// The head-up display of the virtual cockpit.
struct VCHUDSPEC {
    DWORD nmesh;
    DWORD ngroup;
    VECTOR3 hudcnt;  // centre of the HUD in the vessel frame, m
    double size;     // edge length, m
};

/// What the host tells a vessel when it asks it to draw its HUD.
struct HUDPAINTSPEC {
    int W, H;        // surface size, pixels
    int CX, CY;      // HUD centre, pixels
    double Scale;    // pixels per degree
    int Markersize;  // pixels
};

/// Coefficient routine of an airfoil: angle (rad), Mach and Reynolds number in;
/// lift, moment and drag coefficients out.
using AirfoilCoeffFunc = void (*)(double aoa, double M, double Re, double* cl, double* cm,
                                  double* cd);
