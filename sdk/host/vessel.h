// The vessel classes a module derives from, and the animation transforms.
#pragma once

#include "orbiter_types.h"
#include "sketchpad.h"

// ---- animation transforms ---------------------------------------------------

/// A transform of mesh groups, moved by an animation component. The host keeps
/// a pointer to it; its owner must keep it alive while the animation exists.
#if defined(ORBHOST_MSVC_LAYOUT)
// As the simulator declares it: inline constructors, no virtual destructor,
// Type() in the first slot.
class MGROUP_TRANSFORM {
public:
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };

    MGROUP_TRANSFORM(UINT mesh, UINT* grp, UINT ngrp) : mesh(mesh), grp(grp), ngrp(ngrp) {}
    MGROUP_TRANSFORM(const MGROUP_TRANSFORM&) = delete;
    MGROUP_TRANSFORM& operator=(const MGROUP_TRANSFORM&) = delete;
    virtual TYPE Type() const { return NULLTRANSFORM; }
#else
// The host's own: it counts the transforms alive, so that a test sees one
// outlive its animation.
class OAPIFUNC MGROUP_TRANSFORM {
public:
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };

    MGROUP_TRANSFORM(UINT mesh, UINT* grp, UINT ngrp);
    MGROUP_TRANSFORM(const MGROUP_TRANSFORM&) = delete;
    MGROUP_TRANSFORM& operator=(const MGROUP_TRANSFORM&) = delete;
    virtual ~MGROUP_TRANSFORM();
    virtual TYPE Type() const { return NULLTRANSFORM; }
#endif

    UINT mesh;
    UINT* grp;  // not owned
    UINT ngrp;
};

class MGROUP_ROTATE : public MGROUP_TRANSFORM {
public:
    MGROUP_ROTATE(UINT mesh, UINT* grp, UINT ngrp, const VECTOR3& ref, const VECTOR3& axis,
                  float angle)
        : MGROUP_TRANSFORM(mesh, grp, ngrp), ref(ref), axis(axis), angle(angle) {}
    TYPE Type() const override { return ROTATE; }

    VECTOR3 ref;
    VECTOR3 axis;  // passed on as given, not normalised
    float angle;   // rad
};

class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
public:
    MGROUP_TRANSLATE(UINT mesh, UINT* grp, UINT ngrp, const VECTOR3& shift)
        : MGROUP_TRANSFORM(mesh, grp, ngrp), shift(shift) {}
    TYPE Type() const override { return TRANSLATE; }

    VECTOR3 shift;
};

class MGROUP_SCALE : public MGROUP_TRANSFORM {
public:
    MGROUP_SCALE(UINT mesh, UINT* grp, UINT ngrp, const VECTOR3& ref, const VECTOR3& scale)
        : MGROUP_TRANSFORM(mesh, grp, ngrp), ref(ref), scale(scale) {}
    TYPE Type() const override { return SCALE; }

    VECTOR3 ref;
    VECTOR3 scale;
};

// ---- vessels ----------------------------------------------------------------

/// A touchdown point with its own suspension and friction.
struct TOUCHDOWNVTX {
    VECTOR3 pos;       // vessel frame, m
    double stiffness;  // N/m
    double damping;    // N s/m
    double mu;         // lateral friction coefficient
    double mu_lng;     // longitudinal friction coefficient (first three points)
};

/// The host's interface to one vessel. It is a thin facade: every method
/// forwards to the host's own vessel named by the handle.
class OAPIFUNC VESSEL {
public:
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    VESSEL(const VESSEL&) = delete;
    VESSEL& operator=(const VESSEL&) = delete;
#if !defined(ORBHOST_MSVC_LAYOUT)
    // The simulator's VESSEL has no virtual members: its callbacks start
    // VESSEL2's table.
    virtual ~VESSEL();
#endif

#if defined(_MSC_VER)
    // As the simulator declares it: MSVC's decorated name carries the
    // qualifier of the returned handle, which GCC ignores (and warns of).
    const OBJHANDLE GetHandle() const;
#elif defined(ORBHOST_MSVC_LAYOUT)
    // The simulator's handle is not the pointer it keeps, so it answers this.
    OBJHANDLE GetHandle() const;
#else
    OBJHANDLE GetHandle() const {
        return hVessel;
    }
#endif
    /// 0 for a plain VESSEL, 1 for VESSEL2, 2 for VESSEL3.
    int Version() const {
        return version;
    }
    char* GetName() const;
    char* GetClassName() const;
    int GetFlightModel() const;

    // Definition.
    void SetSize(double size) const;
    void SetEmptyMass(double m) const;
    void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const;
    void SetWingAspect(double aspect) const;
    void SetWingEffectiveness(double eff) const;
    void SetCrossSections(const VECTOR3& cs) const;
    void SetRotDrag(const VECTOR3& rd) const;
    void SetPitchMomentScale(double scale) const;
    void SetBankMomentScale(double scale) const;
    void SetPMI(const VECTOR3& pmi) const;
    void SetTrimScale(double scale) const;
    void SetCameraOffset(const VECTOR3& co) const;
    /// Springs from the empty mass at the call (see the host's vessel).
    void SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3) const;
    /// At least three points, each with its own spring, damper and friction;
    /// the host models the first three.
    void SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx) const;
    void CreateAirfoil(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf, double c,
                       double S, double A) const;
    void CreateControlSurface(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                              int axis = AIRCTRL_AXIS_AUTO,
                              UINT anim = static_cast<UINT>(-1)) const;
    /// The drag element reads *drag as its factor every time the host evaluates it.
    void CreateVariableDragElement(const double* drag, double factor, const VECTOR3& ref) const;
    PROPELLANT_HANDLE CreatePropellantResource(double maxmass, double mass = -1.0,
                                               double efficiency = 1.0) const;
    THRUSTER_HANDLE CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                   PROPELLANT_HANDLE hp = nullptr, double isp0 = 0.0,
                                   double isp_ref = 0.0, double p_ref = 101.4e3) const;
    THGROUP_HANDLE CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt) const;
    UINT AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos,
                    const VECTOR3& dir, SURFHANDLE tex = nullptr) const;
    PSTREAM_HANDLE AddExhaustStream(THRUSTER_HANDLE th, const VECTOR3& pos,
                                    PARTICLESTREAMSPEC* pss = nullptr) const;
    /// The host reads *bs (and its position and colour) every frame.
    void AddBeacon(BEACONLIGHTSPEC* bs);

    // Meshes.
    UINT AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs = nullptr) const;
    UINT InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3* ofs = nullptr) const;
    bool DelMesh(UINT idx, bool retain_anim = false) const;
    void SetMeshVisibilityMode(UINT meshidx, WORD mode) const;

    // Queries.
    double GetAirspeed() const;
    double GetAltitude() const;
    double GetAOA() const;
    double GetBank() const;
    double GetPitch() const;
    double GetYaw() const;
    double GetMass() const;
    double GetMachNumber() const;
    bool GetForceVector(VECTOR3& F) const;
    bool GetShipAirspeedVector(VECTOR3& v) const;
    bool GetHorizonAirspeedVector(VECTOR3& v) const;
    bool GroundContact() const;
    double GetThrusterLevel(THRUSTER_HANDLE th) const;
    double GetThrusterMax0(THRUSTER_HANDLE th) const;
    double GetFuelMass() const;
    double GetPropellantMass(PROPELLANT_HANDLE ph) const;
    double GetPropellantMaxMass(PROPELLANT_HANDLE ph) const;
    DWORD GetPropellantCount() const;
    double GetControlSurfaceLevel(AIRCTRL_TYPE type) const;
    bool GetNavmodeState(int mode);

    // Commands.
    void SetThrusterLevel(THRUSTER_HANDLE th, double level) const;
    void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const;
    void SetThrusterGroupLevel(THGROUP_HANDLE thg, double level) const;
    void SetThrusterMax0(THRUSTER_HANDLE th, double maxth0) const;
    void SetSurfaceFrictionCoeff(double mu_lng, double mu_lat) const;
    void SetControlSurfaceLevel(AIRCTRL_TYPE type, double level) const;
    void SetFuelMass(double m) const;
    void SetPropellantMass(PROPELLANT_HANDLE ph, double mass) const;
    /// Deletes the resource and sets the handle to null.
    void DelPropellantResource(PROPELLANT_HANDLE& ph) const;
    bool ActivateNavmode(int mode);
    bool DeactivateNavmode(int mode);
    /// A force (N) at a point (m), both in the vessel frame, for the next step.
    void AddForce(const VECTOR3& F, const VECTOR3& r) const;

    // Animation.
    UINT CreateAnimation(double initial_state) const;
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(
        UINT anim, double state0, double state1, MGROUP_TRANSFORM* trans,
        ANIMATIONCOMPONENT_HANDLE parent = nullptr) const;
    bool SetAnimation(UINT anim, double state) const;

    // Scenario.
    /// The host's parser for its standard vessel lines; status is the record
    /// that the load callback received.
    void ParseScenarioLineEx(char* line, void* status) const;

    // Status and frames.
    void GetStatusEx(void* status) const;
    void Local2Rel(const VECTOR3& local, VECTOR3& rel) const;
    void GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const;

    // Cockpit camera.
    void SetCameraDefaultDirection(const VECTOR3& cd) const;
    void SetCameraRotationRange(double left, double right, double up, double down) const;

protected:
    OBJHANDLE hVessel;
    short flightmodel;
    short version;
};

/// The vessel callbacks. Each default body does what the host does for a
/// vessel that defines nothing of its own.
class OAPIFUNC VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);

    // With ORBHOST_MSVC_LAYOUT, every callback of the simulator's VESSEL2
    // and VESSEL3 in its order: the simulator calls them by their slots.
    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    /// Writes the host's standard vessel lines.
    virtual void clbkSaveState(FILEHANDLE scn);
    /// Hands every line of the block to ParseScenarioLineEx.
    virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
    virtual void clbkSetStateEx(const void* status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
#if defined(ORBHOST_MSVC_LAYOUT)
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char* event_type,
                                   const char* event);
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    virtual void clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, HDC hDC);
    virtual void clbkRCSMode(int mode);
    virtual void clbkADCtrlMode(DWORD mode);
    virtual void clbkHUDMode(int mode);
    virtual void clbkMFDMode(int mfd, int mode);
    virtual void clbkNavMode(int mode, bool active);
    virtual void clbkDockEvent(int dock, OBJHANDLE mate);
    virtual void clbkAnimate(double simt);
#endif
    virtual int clbkConsumeDirectKey(char* kstate);
#if defined(_WIN32)
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
#else
    // The Linux port's SDK has no DWORD: keys arrive as ints there.
    virtual int clbkConsumeBufferedKey(int key, bool down, char* kstate);
#endif
#if defined(ORBHOST_MSVC_LAYOUT)
    virtual bool clbkLoadGenericCockpit();
    virtual bool clbkLoadPanel(int id);
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my);
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf);
#endif
    virtual bool clbkLoadVC(int id);
#if defined(ORBHOST_MSVC_LAYOUT)
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3& p);
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
#endif
};

class OAPIFUNC VESSEL3 : public VESSEL2 {
public:
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1);

#if defined(ORBHOST_MSVC_LAYOUT)
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my, void* context);
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf, void* context);
    virtual int clbkGeneric(int msgid = 0, int prm = 0, void* context = nullptr);
    virtual bool clbkLoadPanel2D(int id, PANELHANDLE hPanel, DWORD viewW, DWORD viewH);
#endif
    /// Draws the host's default HUD elements; returns true.
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
#if defined(ORBHOST_MSVC_LAYOUT)
    virtual void clbkRenderHUD(int mode, const HUDPAINTSPEC* hps, SURFHANDLE hDefaultTex);
    virtual void clbkGetRadiationForce(const VECTOR3& mflux, VECTOR3& F, VECTOR3& pos);
#endif
};

// ---- module entry points ----------------------------------------------------

/// What a vessel module exports, as the host looks them up.
using OvcInitFunc = VESSEL* (*)(OBJHANDLE hvessel, int flightmodel);
using OvcExitFunc = void (*)(VESSEL* vessel);
using ModuleVersionFunc = int (*)();
using ModuleDateFunc = const char* (*)();
/// Optional module exports called when the library is detached.
using ModuleExitFunc = void (*)(HINSTANCE hDLL);
