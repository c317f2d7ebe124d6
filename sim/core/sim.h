// The headless host: vessels, modules, frames, keys, files, checks.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "call_log.h"
#include "error.h"
#include "faults.h"
#include "files.h"
#include "hud.h"
#include "interface_values.h"
#include "mesh.h"
#include "misuse.h"
#include "planet.h"
#include "vessel.h"

struct HostSurface {
    std::string name;
};

namespace sim {

/// A module library, loaded once per simulation and unloaded when it ends.
struct ModuleLibrary {
    std::string name;
    std::filesystem::path path;
    void* handle = nullptr;
    OvcInitFunc ovcInit = nullptr;
    OvcExitFunc ovcExit = nullptr;
    ModuleVersionFunc getModuleVersion = nullptr;
    ModuleDateFunc moduleDate = nullptr;
    bool initLibCalled = false;  // the library's entry routine called InitLib with its handle
};

struct SimOptions {
    SimOptions(std::filesystem::path root = {}, std::FILE* logFile = nullptr,
               double frameRate = 60.0, bool sound = true)
        : root(std::move(root)), logFile(logFile), frameRate(frameRate), sound(sound) {}

    std::filesystem::path root;  // the host folder: Config/, Meshes/, Modules/, Sound/
    /// The log's file, open, as well as in memory; null: in memory only. The
    /// simulation writes it but does not close it.
    std::FILE* logFile;
    double frameRate;  // frames per second
    bool sound;        // load the sound add-on, Modules/Plugin/OrbiterSound
    Faults faults;     // failures to meet; none by default
};

/// The host folder the environment names (ORBHOST_ROOT), if it names one.
std::optional<std::filesystem::path> rootFromEnvironment();

/// One simulation. Only one exists at a time: the host's free functions act
/// on the current one.
class Sim {
public:
    explicit Sim(SimOptions options);
    ~Sim();
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    static Sim* current();

    const SimOptions& options() const { return options_; }

    // ---- vessels ----
    /// Creates a vessel of a class through the whole lifecycle: config, module,
    /// ovcInit, clbkSetClassCaps, the scenario block (when given), post-creation.
    Result<Vessel*> createVessel(const std::string& name, const std::string& className,
                                 const ScenarioShip* block = nullptr,
                                 const VESSELSTATUS2* status = nullptr);
    /// ovcExit and removal; the vessel's handle is invalid afterwards.
    void deleteVessel(Vessel* vessel);
    Vessel* find(const std::string& name) const;
    Vessel* find(OBJHANDLE handle) const;  // null unless the handle is a live vessel
    const std::vector<std::unique_ptr<Vessel>>& vessels() const { return vessels_; }

    // ---- scenarios ----
    /// Creates every ship of a scenario, then post-creates them all.
    Status loadScenario(const std::filesystem::path& file);
    Status loadScenario(const Scenario& scenario, const std::string& file);
    /// The current simulation as a scenario, each vessel's block from clbkSaveState.
    Scenario saveScenario();
    /// One vessel's saved lines, written alone or as the next block of a
    /// scenario: `decimals` is the writer's precision before the block and
    /// after it.
    std::string vesselBlock(Vessel& vessel);
    std::string vesselBlock(Vessel& vessel, int& decimals);
    /// Hands a vessel its scenario block, as loading a scenario does: the
    /// lines as given (the reader trims them and ends the block at END), then
    /// the vessel settles where the lines put it.
    void loadBlock(Vessel& vessel, const std::vector<std::string>& lines);

    // ---- frames ----
    void frame();
    void run(long frames);
    long frameCount() const { return frame_; }
    double simTime() const { return simTime_; }
    /// What oapiGetSimTime answers: the start of the step,
    /// in the post-steps too.
    double answerSimTime() const { return updating_ ? stepStartS_ : simTime_; }
    /// From the state update to the end of the post-steps: the simulator's
    /// update phase, in which a vessel made loses its attitude and spin.
    bool updating() const { return updating_; }
    /// Real time as the host presents it: the frames run so far at the frame rate.
    double sysTime() const { return static_cast<double>(frame_) / options_.frameRate; }
    double stepLength() const { return timeAccel_ / options_.frameRate; }
    /// The end of the step as the simulator tells it: that of the step to
    /// come while the pre-steps run, else that of the step just made.
    double stepEndS() const { return preStepping_ ? simTime_ + stepLength() : simTime_; }
    /// The date: the scenario's at the start, on by the simulated time.
    double mjd() const { return startMjd_ + simTime_ / 86400.0; }

    // ---- the planet ----
    /// The planet every vessel flies about, Config/Earth.cfg under the host
    /// folder, read when the first vessel is made: no vessel can be made
    /// when it does not read, so every vessel has it.
    const Planet& planet() const { return *planet_; }
    /// Where the planet stands at the simulated time.
    const PlanetFrame& planetFrame() const { return planetFrame_; }
    /// Changes whenever the planet is made to stand elsewhere.
    std::uint64_t planetRevision() const { return planetRevision_; }

    // ---- environment the modules query ----
    double timeAcceleration() const { return timeAccel_; }
    void setTimeAcceleration(double warp);  // limited to 0.1 .. 100000
    Vessel* focus() const { return focus_; }
    void setFocus(Vessel* vessel);
    /// What the queries of the simulation answer when a test or script pins them.
    SimPins pins;
    double answerTimeAcceleration() const { return pins.timeAcceleration.value_or(timeAccel_); }
    Vessel* answerFocus() const { return pins.focus.value_or(focus_); }
    // What oapiCameraInternal, oapiCockpitMode and oapiGetHUDMode answer.
    bool cameraInternal = true;
    int cockpitMode = COCKPIT_VIRTUAL;
    int hudMode = HUD_SURFACE;
    /// The displays a vessel registered for the virtual cockpit.
    struct VirtualCockpit {
        std::map<int, VCMFDSPEC> mfds;
        std::optional<VCHUDSPEC> hud;
    } vc;

    // ---- the view ----
    /// Shows the focus vessel's cockpit, as the simulator does when the user
    /// enters it or switches its mode: the mode asked for, else the next ones
    /// in turn (generic, panels, virtual, generic ...) until the vessel has
    /// one. The interface knows no panels, and every vessel has the generic
    /// cockpit. The virtual cockpit is entered through the vessel's
    /// clbkLoadVC, which registers its displays, and entered anew when the
    /// focus changes. While a cockpit is shown, the focus vessel's HUD is
    /// drawn in every frame after the post-steps, as long as the HUD is on.
    /// Returns the mode shown.
    int showCockpit(int mode);
    /// Puts the camera outside: no cockpit is shown, no HUD drawn.
    void showOutside();
    bool cockpitShown() const { return cockpitShown_; }
    /// The HUD the latest frame drew, if it drew one.
    std::optional<HudFrame> latestHud() const;
    /// What the latest frame's HUD drew, without a copy; none when it drew none.
    std::span<const DrawOp> latestHudOps() const {
        return hudFrame_ == frame_ ? hudPad_.ops() : std::span<const DrawOp>{};
    }

    /// The reference body every vessel moves about.
    OBJHANDLE referenceBody() { return &earth_; }
    bool isReferenceBody(OBJHANDLE object) const { return object == &earth_; }
    const std::string& referenceBodyName() const { return earth_.name; }

    // ---- keys ----
    /// Queues a buffered key event for the focus vessel, delivered in the next frame.
    void keyEvent(DWORD key, bool down);
    /// Holds or releases a key of the direct keyboard state.
    void holdKey(DWORD key, bool held);

    // ---- meshes ----
    /// The global mesh of a name, loaded once; null when it cannot be loaded.
    MESHHANDLE loadMeshGlobal(const std::string& name);
    const Mesh* mesh(MESHHANDLE handle) const;
    /// A registered exhaust texture; its name, or null for none.
    SURFHANDLE registerTexture(const std::string& name);
    const char* textureName(SURFHANDLE texture) const;

    // ---- modules ----
    const std::vector<std::unique_ptr<ModuleLibrary>>& modules() const { return modules_; }
    /// Makes a module name resolve to entry points linked into the caller
    /// instead of a library file (white-box tests of module sources).
    void registerModule(const std::string& name, OvcInitFunc init, OvcExitFunc exit);
    /// Called by InitLib during a library's attach.
    void noteInitLib(HINSTANCE handle);
    /// The sound add-on's library handle, loaded for the whole simulation;
    /// null without sound.
    void* soundAddon() const { return soundAddon_; }

    // ---- checks and log ----
    /// Reports a misuse a real simulator would crash on or ignore; `call` is
    /// empty where the check knows none.
    void misuse(const Vessel* vessel, std::string call, MisuseKind kind, Value details = {});
    const std::vector<Misuse>& misuses() const { return misuses_; }
    void clearMisuses() { misuses_.clear(); }
    void clearLog() { log_.clear(); }
    void log(const std::string& line);
    const std::vector<std::string>& logLines() const { return log_; }
    /// Problems a user must act on (a module, mesh or wave file that failed
    /// to load): the simulator carries on without them, orbhost reports them.
    const std::vector<Error>& problems() const { return problems_; }
    void problem(const Error& error);

    CallLog calls;
    /// The vessel whose callback runs: the calls a module makes there that
    /// concern no vessel of their own (the oapi functions, the sound add-on,
    /// the HUD's sketchpad) are recorded as that vessel's. Null outside callbacks.
    const Vessel* caller() const { return caller_; }
    /// The name the call log gives the calls of no vessel of their own.
    const char* callerName() const { return caller_ ? caller_->name.c_str() : ""; }

    /// Calls a callback of a vessel's module, `call` calling it, with the
    /// callback, its arguments and what it returned in the call log around
    /// the calls the module makes meanwhile.
    template <class F, class... Args>
    auto callback(const Vessel& vessel, const char* name, F&& call, const Args&... args) {
        calls.callback(frame_, vessel.name.c_str(), name, args...);
        const Vessel* outer = caller_;
        caller_ = &vessel;
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            caller_ = outer;
        } else {
            const auto result = call();
            caller_ = outer;
            calls.returned(frame_, vessel.name.c_str(), name, result);
            return result;
        }
    }

    /// Calls an airfoil's coefficient function, module code that the flight
    /// model runs in its update: in the call log a callback with the airfoil,
    /// the angle, Mach and Reynolds number, and its return the coefficients
    /// of lift, moment and drag.
    void airfoilCoefficients(const Vessel& vessel, const Airfoil& airfoil, double angle,
                             double mach, double reynolds, double& cl, double& cm, double& cd) {
        callback(
            vessel, "AirfoilCoeffFunc",
            [&] { airfoil.coeff(angle, mach, reynolds, &cl, &cm, &cd); },
            HandleRef{"airfoil", airfoil.id}, angle, mach, reynolds);
        calls.returned(frame_, vessel.name.c_str(), "AirfoilCoeffFunc", lazy([&] {
                           return Value(Value::List{cl, cm, cd});
                       }));
    }

private:
    Result<Vessel*> createVessel(const std::string& name, const std::string& className,
                                 const ScenarioShip* block, const VESSELSTATUS2* status,
                                 bool runPostCreation);
    Status readPlanet();
    void settle(Vessel& vessel);
    void setTime(double simTimeS);
    void postCreate(Vessel& vessel, VESSEL2& callbacks);
    Result<ModuleLibrary*> loadModule(const std::string& name, const ClassConfig& config);
    void unloadModules();
    void loadSoundAddon();
    void applyConfig(Vessel& vessel, const ClassConfig& config);
    /// The config's touchdown points: a CollisionHull file's, then the three
    /// of TouchdownPoints (the simulator's default springs).
    void applyConfigTouchdown(Vessel& vessel, const ClassConfig& config);
    void drawShownHud();
    void deliverKeys();

    SimOptions options_;
    std::vector<std::unique_ptr<Vessel>> vessels_;
    std::unordered_map<std::string, Vessel*> byName_;  // the live vessels
    std::unordered_set<const void*> live_;             // the same, by handle
    std::vector<std::unique_ptr<Vessel>> graveyard_;   // deleted during a frame, freed after it
    std::vector<std::unique_ptr<ModuleLibrary>> modules_;
    std::map<std::string, std::unique_ptr<Mesh>> meshes_;  // by lower-cased name
    std::vector<std::string> failedMeshes_;
    std::vector<Misuse> misuses_;
    std::vector<std::string> log_;
    std::vector<Error> problems_;
    struct Body : HostObject {
        std::string name = "Earth";
    } earth_;
    std::vector<std::unique_ptr<HostSurface>> textures_;
    HINSTANCE lastInitLib_ = nullptr;
    void* soundAddon_ = nullptr;
    Vessel* focus_ = nullptr;
    const Vessel* caller_ = nullptr;
    long frame_ = 0;
    double simTime_ = 0.0;
    double startMjd_ = 51544.5;  // the date at simulated time 0
    std::optional<Planet> planet_;
    PlanetFrame planetFrame_;
    StepTurn stepTurn_;  // the planet's turn in a frame's first step
    std::uint64_t planetRevision_ = 0;
    double timeAccel_ = 1.0;
    std::array<char, 256> keyState_{};
    struct KeyEvent {
        DWORD key;
        bool down;
    };
    std::vector<KeyEvent> keyQueue_;
    std::vector<KeyEvent> keysDelivered_;  // the frame's keys, as they are delivered
    bool inFrame_ = false;
    bool preStepping_ = false;
    bool updating_ = false;
    double stepStartS_ = 0.0;
    Scenario loaded_;  // environment of the loaded scenario, written back on save
    bool cockpitShown_ = false;
    // The HUD drawn in each frame while a cockpit is shown, on a pad kept
    // from frame to frame so that drawing allocates nothing.
    RecordingSketchpad hudPad_{hudPen.color};
    // Room made once a cockpit is shown: more than any HUD of ours draws,
    // texts as long as the aircraft's buffer holds.
    static constexpr std::size_t hudOpsReserved = 128, hudTextReserved = 256;
    HUDPAINTSPEC hudPaint_ = hudPaint(hudSurfacePx, hudSurfacePx);
    std::optional<bool> hudDrawn_;
    int hudDrawnMode_ = HUD_NONE;
    long hudFrame_ = -1;  // the frame that drew it
};

}  // namespace sim
