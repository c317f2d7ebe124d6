/*
 * Holds the vessels, modules, meshes and textures of one simulation and advances them frame by
 * frame. Creating a vessel reads its class config, loads the module it names, lets the module make
 * the interface object and then applies the config and the saved state; from then on frame()
 * drives that object through its callbacks. The clock and the planet's frame move together through
 * setTime, whose timing within a frame decides what the callbacks see. Vessels have to go before
 * modules, since their interface objects and exit functions live in the libraries. Failures that a
 * vessel can fly with are recorded by problem(); the others are returned.
 */
#include "sim.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "flight_model.h"
#include "frames.h"
#include "interface_values.h"
#include "module_loader.h"
#include "scenario_stream.h"
#include "text_file.h"

namespace sim {

namespace {

// The simulation constructed last. Its destructor sets this to null and does not bring back an
// earlier one.
Sim* currentSim = nullptr;

std::string lowerCase(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Null means the vessel gets no callbacks. Callers ask again rather than keep the result, as the
// vessel or the focus may have changed in between.
VESSEL2* callbacks(const Vessel& v) {
    // Only objects of the callback classes carry a version above 0.
    return v.iface && v.iface->Version() >= 1 ? static_cast<VESSEL2*>(v.iface) : nullptr;
}

}  // namespace

// The current simulation is set before any library is opened, so code that runs while a library
// loads already finds it.
Sim::Sim(SimOptions options) : options_(std::move(options)) {
    currentSim = this;
    // Room for a frame's keys, so that a frame with keys allocates nothing.
    constexpr std::size_t keysAFrame = 16;
    // Both lists get the room because deliverKeys swaps them.
    keyQueue_.reserve(keysAFrame);
    keysDelivered_.reserve(keysAFrame);
    if (options_.sound)
        loadSoundAddon();
    else
        log("no sound: the simulation runs without the sound add-on");
}

Sim::~Sim() {
    cockpitShown_ = false;  // no cockpit to enter while the vessels go
    // Each call removes one vessel, so the loop ends. The libraries must still be open here,
    // because deleteVessel calls the module's ovcExit.
    while (!vessels_.empty())
        deleteVessel(vessels_.back().get());
    graveyard_.clear();
    unloadModules();
    // Last: the modules held the add-on's function addresses.
    if (soundAddon_) loader::close(soundAddon_);
    if (currentSim == this) currentSim = nullptr;
}

Sim* Sim::current() {
    return currentSim;
}

// A variable that is set but empty counts as unset.
std::optional<std::filesystem::path> rootFromEnvironment() {
    const char* root = std::getenv("ORBHOST_ROOT");
    if (!root || !*root) return std::nullopt;
    return std::filesystem::path(root);
}

// ---- vessels ---------------------------------------------------------------------

Result<Vessel*> Sim::createVessel(const std::string& name, const std::string& className,
                                  const ScenarioShip* block, const VESSELSTATUS2* status) {
    // A vessel made on its own hears clbkPostCreation at once; loadScenario passes false and calls
    // it when all ships exist.
    return createVessel(name, className, block, status, true);
}

Result<Vessel*> Sim::createVessel(const std::string& name, const std::string& className,
                                  const ScenarioShip* block, const VESSELSTATUS2* status,
                                  bool runPostCreation) {
    // The steps that can refuse a vessel (its name, the planet, the class config) come before it
    // is stored, so an error leaves nothing half made. Later failures no longer return: the vessel
    // stays, if need be as a plain one.
    if (find(name)) return Error{"", 0, "a vessel named \"" + name + "\" exists already"};
    if (Status planet = readPlanet(); !planet) return planet.error();
    Result<ClassConfig> config = readClassConfig(options_.root, className);
    if (!config) return config.error();

    vessels_.push_back(std::make_unique<Vessel>(*this, name, className));
    Vessel& v = *vessels_.back();
    // Registered before ovcInit, so that the vessel can be found by name or handle from inside its
    // own module's calls. The pointers stay good when vessels_ grows, as each vessel is allocated
    // by itself. deleteVessel has to undo both entries.
    byName_.emplace(name, &v);
    live_.insert(&v);
    if (auto fm = config->getNumber("FlightModel")) v.flightModel = static_cast<int>(*fm);

    if (auto moduleName = config->get("Module")) {
        Result<ModuleLibrary*> lib = loadModule(*moduleName, *config);
        if (lib) {
            v.module = *lib;
            callback(
                v, "ovcInit", [&] { v.iface = v.module->ovcInit(&v, v.flightModel); }, v.name,
                v.flightModel);
            if (!v.iface) {
                problem(Error{config->file.string(), config->line("Module"),
                              "module \"" + *moduleName + "\" did not create vessel \"" + name +
                                  "\" (ovcInit returned null); it flies as a plain vessel"});
                // Without a module, deleteVessel will not hand ovcExit an object the module never
                // made.
                v.module = nullptr;
            }
        } else {
            problem(lib.error());
        }
    }
    // Reached when the config names no module, when it failed to load and when it returned null.
    // ownsIface sets this object apart from one a module made, which goes back through ovcExit.
    if (!v.iface) {
        v.iface = new VESSEL2(&v, v.flightModel);
        v.ownsIface = true;
    }
    // The first vessel takes the focus without hearing clbkFocusChanged.
    if (!focus_) focus_ = &v;

    VESSEL2* cb = callbacks(v);
    ConfigFile cfg;
    cfg.config = &*config;
    // The module sets its class values first and the config is applied after it, so a Mass or Size
    // line in the config is set over what the module chose. The config object lives on this stack
    // frame and is good for this call only.
    if (cb) callback(v, "clbkSetClassCaps", [&] { cb->clbkSetClassCaps(&cfg); });
    applyConfig(v, *config);

    // A scenario block wins over a status when both are given, and neither is required.
    if (block) {
        loadBlock(v, block->lines);
    } else if (status) {
        if (cb)
            callback(
                v, "clbkSetStateEx", [&] { cb->clbkSetStateEx(status); },
                lazy([&] { return statusValue(*this, *status); }));
        settle(v);
    }
    // updating_ is set from the state update to the end of the post-steps. A vessel made in that
    // time is marked and noted as a misuse, not refused.
    if (updating_) {
        v.markCreatedInUpdate();
        misuse(&v, {}, MisuseKind::CreatedInUpdate);
    }
    if (runPostCreation && cb) postCreate(v, *cb);
    log("created vessel " + name + " of class " + className +
        (v.module ? " (module " + v.module->name + ")" : " (plain vessel)"));
    return &v;
}

// The vessel leaves all the lookups before its module hears of it. If ovcExit leads back here for
// the same vessel, that call finds nothing and returns, while the local owner keeps the object
// alive for the rest of this one.
void Sim::deleteVessel(Vessel* vessel) {
    auto it = std::find_if(vessels_.begin(), vessels_.end(),
                           [vessel](const auto& p) { return p.get() == vessel; });
    if (it == vessels_.end()) return;
    std::unique_ptr<Vessel> owned = std::move(*it);
    vessels_.erase(it);
    byName_.erase(owned->name);
    live_.erase(owned.get());
    owned->deleted = true;
    if (owned->module && owned->iface) {
        callback(*owned, "ovcExit", [&] { owned->module->ovcExit(owned->iface); });
    }
    // The interface object went back to the module in ovcExit, so the pointer is dropped;
    // callbacks() then gives null for a vessel that waits in the graveyard.
    if (owned->module) owned->iface = nullptr;
    // A focus pinned to the vessel would name nothing.
    if (pins.focus == vessel) pins.focus.reset();
    // The focus passes to the oldest vessel left, or to none, without clbkFocusChanged. A shown
    // cockpit is entered anew, since its displays were the deleted vessel's.
    if (focus_ == vessel) {
        focus_ = vessels_.empty() ? nullptr : vessels_.front().get();
        if (cockpitShown_) showCockpit(cockpitMode);
    }
    // A vessel deleted while a frame runs may still be on the frame's stack.
    if (inFrame_) graveyard_.push_back(std::move(owned));
}

Vessel* Sim::find(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// The handle is looked up by its address before it is used as a vessel, so one that belongs to no
// live vessel gives null.
Vessel* Sim::find(OBJHANDLE handle) const {
    // A vessel's handle is the vessel itself.
    return live_.contains(handle) ? static_cast<Vessel*>(handle) : nullptr;
}

// Runs after clbkSetClassCaps and before any saved state. Most keys, when absent, leave what the
// module set; the nav receivers are assigned in any case.
void Sim::applyConfig(Vessel& v, const ClassConfig& config) {
    // "TraceAnimations = gear:4 flaps:10": animations the trace shows by name.
    if (auto traced = config.get("TraceAnimations")) {
        std::istringstream in(*traced);
        for (std::string item; in >> item;) {
            const std::size_t colon = item.find(':');
            unsigned index = 0;
            // For "gear:4" the colon is at 4, so the digits start at 5 and the name is "gear".
            // Without a colon, npos + 1 wraps to 0 and the pointer stays within the item, which
            // the npos test then rejects.
            const char* first = item.data() + colon + 1;
            const char* last = item.data() + item.size();
            if (colon == std::string::npos || std::from_chars(first, last, index).ptr != last ||
                colon == 0) {
                problem(Error{config.file.string(), 0,
                              "TraceAnimations item \"" + item + "\" is not NAME:INDEX"});
                continue;
            }
            v.tracedAnimations.push_back({item.substr(0, colon), index});
        }
    }
    // Every vessel that can take the focus has two nav receivers; a
    // transponder only when the config gives it one.
    const auto yes = [&config](const char* key, bool fallback) {
        // A missing key gives the fallback. A key that is present counts only as TRUE in any case,
        // so "yes" or "1" means false.
        const auto value = config.get(key);
        return value ? text::iequals(*value, "TRUE") : fallback;
    };
    v.navChannels.assign(yes("EnableFocus", true) ? 2 : 0, 0);
    if (yes("EnableXPDR", false))
        v.transponderChannel = static_cast<int>(config.getNumber("XPDR").value_or(0.0));
    if (auto size = config.getNumber("Size")) v.setSize(*size);
    if (auto mass = config.getNumber("Mass")) v.setEmptyMass(*mass);
    applyConfigTouchdown(v, config);
    // The index is the present number of meshes, which puts the config's mesh after those the
    // module has added.
    if (auto mesh = config.get("MeshName"))
        v.setMesh(static_cast<UINT>(v.meshes.size()), loadMeshGlobal(*mesh), nullptr);
}

// CollisionHull is applied first and TouchdownPoints second, so the latter wins when a config has
// both. The friction values are the vessel's own at this moment, which include any the module set
// in its class caps.
void Sim::applyConfigTouchdown(Vessel& v, const ClassConfig& config) {
    const TouchdownSpring configured{defaultTouchdownSpring.stiffness,
                                     defaultTouchdownSpring.damping, v.frictionLat, v.frictionLng};
    if (auto hull = config.get("CollisionHull")) {
        // The host flies the first three points; more are the hull's.
        const HullPoint defaults{
            {}, configured.stiffness, configured.damping, configured.mu, configured.muLng};
        Result<std::vector<HullPoint>> points = readCollisionHull(options_.root, *hull, defaults);
        if (!points) {
            problem(points.error());
        } else {
            const std::vector<HullPoint>& p = *points;
            const auto spring = [](const HullPoint& h) {
                return TouchdownSpring{h.stiffness, h.damping, h.mu, h.muLng};
            };
            v.setTouchdownPoints({p[0].pos, p[1].pos, p[2].pos},
                                 {spring(p[0]), spring(p[1]), spring(p[2])});
        }
    }
    if (auto points = config.get("TouchdownPoints")) {
        const std::vector<std::string_view> w = text::words(*points);
        double x[9];
        // The loop stops at the first word that is not a number, and x is read only when all nine
        // were filled, so a bad line changes no point. Values 0 to 2 are the first point, 3 to 5
        // the second and 6 to 8 the third.
        bool ok = w.size() == 9;
        for (std::size_t i = 0; ok && i < 9; ++i) {
            const std::optional<double> n = text::toNumber(w[i]);
            ok = n.has_value();
            if (ok) x[i] = *n;
        }
        if (ok)
            v.setTouchdownPoints({{x[0], x[1], x[2]}, {x[3], x[4], x[5]}, {x[6], x[7], x[8]}},
                                 {configured, configured, configured});
        else
            problem(Error{config.file.string(), config.line("TouchdownPoints"),
                          "TouchdownPoints needs nine numbers, three points of x y z"});
    }
}

// Has to follow the state, not precede it: the altitude to hold is that of the place the state
// just gave the vessel. Both the scenario block and the status come through here.
void Sim::settle(Vessel& v) {
    // A hold-altitude mode read from the scenario holds where the vessel is.
    if (v.navModes[NAVMODE_HOLDALT]) v.engageHoldAltitude(simTime_);
}

// ---- scenarios -------------------------------------------------------------------

Status Sim::loadScenario(const std::filesystem::path& file) {
    Result<Scenario> scenario = readScenario(file);
    if (!scenario) return scenario.error();
    return loadScenario(*scenario, file.string());
}

// Stops at the first ship that fails and keeps the ones made before it. Vessels already in the
// simulation stay as well, so a ship with one of their names is an error.
Status Sim::loadScenario(const Scenario& scenario, const std::string& file) {
    loaded_ = scenario;
    // The rest of the scenario is kept as the base for saveScenario, which writes the ships
    // afresh.
    loaded_.ships.clear();
    // The scenario's date is now: the planet stands as it does then.
    startMjd_ = scenario.mjd - simTime_ / 86400.0;
    // The time does not change, but the planet's frame must be worked out again from the new start
    // date. With simTime_ at 43200 s and a scenario date of 52000.5, startMjd_ becomes 52000.0, so
    // the half day already run leads back to 52000.5.
    setTime(simTime_);
    // Any other text leaves the HUD mode as it was.
    if (scenario.hudType == "Orbit") hudMode = HUD_ORBIT;
    if (scenario.hudType == "Surface") hudMode = HUD_SURFACE;
    if (scenario.hudType == "Docking") hudMode = HUD_DOCKING;
    std::vector<Vessel*> created;
    for (const ScenarioShip& ship : scenario.ships) {
        Result<Vessel*> v = createVessel(ship.name, ship.className, &ship, nullptr, false);
        if (!v) {
            Error e = v.error();
            // Only errors without a file of their own are placed in the scenario, at the line
            // before the ship's first; an error in a class config keeps its own place.
            if (e.file.empty()) e = Error{file, ship.firstLine - 1, e.message};
            return e;
        }
        created.push_back(*v);
    }
    if (!scenario.focus.empty()) {
        Vessel* f = find(scenario.focus);
        if (!f)
            return Error{file, 0,
                         "the focus ship \"" + scenario.focus +
                             "\" is not among the ships; name one of them in BEGIN_FOCUS"};
        // Set directly and not through setFocus, so no vessel hears clbkFocusChanged during the
        // load.
        focus_ = f;
    }
    // Held back until every ship exists and the focus is set, so that a module can look up the
    // other ships in clbkPostCreation.
    for (Vessel* v : created)
        if (VESSEL2* cb = callbacks(*v)) postCreate(*v, *cb);
    return Ok{};
}

void Sim::loadBlock(Vessel& v, const std::vector<std::string>& lines) {
    // As the simulator reads a vessel: its lines build a status record that
    // lists the tanks and thrusters to set, every other one emptied and
    // stopped; the record is then applied as it stands (not through the
    // module's clbkSetStateEx).
    VESSELSTATUS2 vs{};
    vs.version = 2;
    vs.flag = VS_FUELRESET | VS_FUELLIST | VS_THRUSTRESET | VS_THRUSTLIST | VS_DOCKINFOLIST;
    vs.port = -1;
    // Emptied first, so that entries from an earlier record do not carry over into this one.
    v.statusFuel.clear();
    v.statusThrusters.clear();
    BlockReader reader;
    reader.lines = &lines;
    if (VESSEL2* cb = callbacks(v))
        callback(v, "clbkLoadStateEx", [&] { cb->clbkLoadStateEx(&reader, &vs); });
    // Applied with or without callbacks; when nothing was read, the record still carries the reset
    // flags set above.
    v.applyStatus(vs);
    settle(v);
}

// A block asked for by itself starts from the writer's default number of decimals.
std::string Sim::vesselBlock(Vessel& v) {
    int decimals = BlockWriter().decimals;
    return vesselBlock(v, decimals);
}

// decimals goes in and out: whatever number the module leaves in the writer is handed back, and
// saveScenario passes it on to the next vessel's block.
std::string Sim::vesselBlock(Vessel& v, int& decimals) {
    BlockWriter writer;
    writer.decimals = decimals;
    if (VESSEL2* cb = callbacks(v))
        callback(v, "clbkSaveState", [&] { cb->clbkSaveState(&writer); });
    decimals = writer.decimals;
    return writer.text;
}

// Starts from the scenario last loaded, so whatever is not replaced here is written back as it was
// read. It calls clbkSaveState on the vessels, so module code runs during a save.
Scenario Sim::saveScenario() {
    Scenario out = loaded_;
    out.mjd = mjd();
    out.focus = focus_ ? focus_->name : "";
    static constexpr const char* hudNames[] = {"", "Orbit", "Surface", "Docking"};
    // The names sit at the values of the HUD constants, 1 for Orbit to 3 for Docking; 0 or a mode
    // outside the range writes an empty name.
    out.hudType = hudMode >= 0 && hudMode <= 3 ? hudNames[hudMode] : "";
    int decimals = BlockWriter().decimals;
    for (const auto& v : vessels_) {
        ScenarioShip ship;
        ship.name = v->name;
        ship.className = v->className;
        const std::string text = vesselBlock(*v, decimals);
        std::size_t start = 0;
        // Cuts the text at line ends, drops leading blanks and skips blank lines: "  A 1\n\n  B 2"
        // gives "A 1" and "B 2". A last line without a line end is kept, as the end of the text
        // stands in for it.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            const std::size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos) ship.lines.push_back(line.substr(first));
            start = end + 1;
        }
        out.ships.push_back(std::move(ship));
    }
    return out;
}

// ---- frames ------------------------------------------------------------------------

void Sim::frame() {
    // The simulator's order: the pre-steps, the state update, the
    // post-steps, the end of the step. The loops read the vessel count
    // anew: a vessel made in a pre-step has its own pre-step and steps in
    // this frame, one made in a post-step has its own post-step.
    inFrame_ = true;
    // Also the mark by which latestHud tells whether a HUD belongs to this frame.
    ++frame_;
    const double dt = stepLength();
    const std::size_t count = vessels_.size();
    // The user's controls reach the vessels first, as the simulator reads
    // its input before the step; the host's wheel brakes act on the focus.
    const bool leftBrake = keyState_[OAPI_KEY_COMMA] & 0x80;
    // Bit 0x80 means held, as holdKey sets it. The brakes are written on every vessel in each
    // frame, so one that loses the focus lets go of them.
    const bool rightBrake = keyState_[OAPI_KEY_PERIOD] & 0x80;
    for (std::size_t i = 0; i < count; ++i) {
        Vessel& v = *vessels_[i];
        v.controls.leftBrake = &v == focus_ && leftBrake ? 1.0 : 0.0;
        v.controls.rightBrake = &v == focus_ && rightBrake ? 1.0 : 0.0;
        applyControls(v);
    }
    preStepping_ = true;
    // Goes by index because a callback may add a vessel, and a growing vector would invalidate
    // iterators.
    for (std::size_t i = 0; i < vessels_.size(); ++i) {
        if (VESSEL2* cb = callbacks(*vessels_[i]))
            callback(
                *vessels_[i], "clbkPreStep", [&] { cb->clbkPreStep(simTime_, dt, mjd()); },
                simTime_, dt, mjd());
    }
    // Forces added in the last post-steps and in these pre-steps act now.
    // Until the end of the step the queries of position, velocity and
    // attitude answer its start.
    preStepping_ = false;
    updating_ = true;
    // Keeps the start of the step, because setTime moves the clock on before the post-steps.
    stepStartS_ = simTime_;
    // Every vessel begins the step before the first one is advanced, so none begins after another
    // has already moved.
    for (const auto& v : vessels_)
        v->beginStep();
    // Built once from the planet's frame at the start of the step and shared by all vessels. It
    // must come before setTime, which replaces that frame.
    const UpdateFrames update(planetFrame_, dt, stepTurn_);
    for (const auto& v : vessels_)
        advanceFlight(*v, update);
    // The clock moves between the update and the post-steps: with simTime_ 10.0 and dt 0.1,
    // clbkPreStep is given 10.0 and clbkPostStep 10.1.
    setTime(simTime_ + dt);
    for (const auto& v : vessels_)
        v->beginPostSteps();
    for (std::size_t i = 0; i < vessels_.size(); ++i) {
        if (VESSEL2* cb = callbacks(*vessels_[i]))
            callback(
                *vessels_[i], "clbkPostStep", [&] { cb->clbkPostStep(simTime_, dt, mjd()); },
                simTime_, dt, mjd());
    }
    updating_ = false;
    for (const auto& v : vessels_)
        v->endStep();
    // Drawn once all vessels have ended the step, so the HUD shows the finished state.
    drawShownHud();
    // Still inside the frame, so a vessel deleted by a key callback goes to the graveyard and
    // lives until the clear below.
    deliverKeys();
    inFrame_ = false;
    graveyard_.clear();
}

// Reads the planet once, on the first vessel created, and returns at once after that. setTime is
// then repeated for the present time, because it skips the planet's frame while there is no
// planet.
Status Sim::readPlanet() {
    if (planet_) return Ok{};
    Result<Planet> planet = Planet::read(options_.root, "Earth");
    if (!planet) return planet.error();
    planet_ = std::move(*planet);
    setTime(simTime_);
    return Ok{};
}

// The planet's frame follows from the start date and the time, so a change of either has to come
// through here. The revision is new on each call that has a planet, even when the time is the
// same.
void Sim::setTime(double simTimeS) {
    simTime_ = simTimeS;
    if (!planet_) return;
    planetFrame_ = planet_->frameAt(startMjd_, simTime_);
    planetRevision_ = newRevision();
}

// With no cockpit or no focus, hudFrame_ stays behind frame_. The mode is stored with the drawing
// because hudMode may change afterwards.
void Sim::drawShownHud() {
    if (!cockpitShown_ || !focus_) return;
    hudPad_.reset();
    hudDrawnMode_ = hudMode;
    hudDrawn_ = drawHudOn(*focus_, hudPaint_, hudPad_);
    hudFrame_ = frame_;
}

std::optional<HudFrame> Sim::latestHud() const {
    // A HUD drawn in frame 12 is no longer given once frame 13 has run without drawing one.
    if (hudFrame_ != frame_) return std::nullopt;
    HudFrame hud;
    hud.paint = hudPaint_;
    hud.mode = hudDrawnMode_;
    hud.drawn = hudDrawn_;
    hud.ops.assign(hudPad_.ops().begin(), hudPad_.ops().end());
    return hud;
}

// Returns the mode really shown, which may differ from the one asked for; a mode out of range
// counts as the generic cockpit.
int Sim::showCockpit(int mode) {
    cameraInternal = true;
    cockpitShown_ = true;
    hudPad_.reserve(hudOpsReserved, hudTextReserved);
    int shown = mode >= COCKPIT_GENERIC && mode <= COCKPIT_VIRTUAL ? mode : COCKPIT_GENERIC;
    // Steps through the modes 1 generic, 2 panels, 3 virtual, and ends in generic or virtual.
    // Asked for panels, it goes on to virtual (2 % 3 + 1 = 3) and, if that is refused, to generic
    // (3 % 3 + 1 = 1), so three tries are enough from any start.
    for (int tried = 0; tried < 3; ++tried, shown = shown % 3 + 1) {
        vc = {};  // a vessel that refused its virtual cockpit keeps no displays
        if (shown == COCKPIT_GENERIC) break;
        if (shown == COCKPIT_VIRTUAL && focus_ && loadVirtualCockpit(*focus_)) break;
    }
    cockpitMode = shown;
    return shown;
}

// While no cockpit is shown, no HUD is drawn and a change of focus loads no cockpit. cockpitMode
// keeps its last value.
void Sim::showOutside() {
    cameraInternal = false;
    cockpitShown_ = false;
    vc = {};
}

// Zero or a negative number runs nothing.
void Sim::run(long frames) {
    for (long i = 0; i < frames; ++i)
        frame();
}

void Sim::postCreate(Vessel& v, VESSEL2& cb) {
    callback(v, "clbkPostCreation", [&] { cb.clbkPostCreation(); });
}

// NaN has to be stopped first, as it would pass through clamp unchanged. 0 becomes 0.1 and 1000000
// becomes 100000.
void Sim::setTimeAcceleration(double warp) {
    if (std::isnan(warp)) return;
    timeAccel_ = std::clamp(warp, 0.1, 100000.0);
}

// Null is allowed and leaves no vessel in focus. Setting the same vessel again sends no callbacks.
void Sim::setFocus(Vessel* vessel) {
    if (vessel == focus_) return;
    Vessel* old = focus_;
    focus_ = vessel;
    // As in the simulator, the cockpit changes with the focus, before the
    // vessels hear of it.
    if (cockpitShown_) showCockpit(cockpitMode);
    const auto newName = lazy([&] { return vessel ? Value(vessel->name) : Value(); });
    const auto oldName = lazy([&] { return old ? Value(old->name) : Value(); });
    // The vessel that loses the focus hears first, the one that gains it second; both calls come
    // after focus_ has changed, so a query from either already answers the new vessel.
    if (old)
        if (VESSEL2* cb = callbacks(*old))
            callback(
                *old, "clbkFocusChanged", [&] { cb->clbkFocusChanged(false, vessel, old); }, false,
                newName, oldName);
    if (vessel)
        if (VESSEL2* cb = callbacks(*vessel))
            callback(
                *vessel, "clbkFocusChanged", [&] { cb->clbkFocusChanged(true, vessel, old); }, true,
                newName, oldName);
}

// ---- keys ------------------------------------------------------------------------------

void Sim::keyEvent(DWORD key, bool down) {
    // Only queued; the key's held state does not change, and the event reaches the module at the
    // end of a frame. Keys outside the state table are dropped.
    if (key < keyState_.size()) keyQueue_.push_back({key, down});
}

void Sim::holdKey(DWORD key, bool held) {
    // Takes effect at once and lasts until it is called again. frame() reads the table for the
    // brakes, and both key callbacks are given it.
    if (key < keyState_.size()) keyState_[key] = held ? static_cast<char>(0x80) : 0;
}

// The focus vessel gets the held keys first, in one call per frame, and then each queued event in
// the order it came. Events queued during these callbacks wait for the next frame.
void Sim::deliverKeys() {
    VESSEL2* cb = focus_ ? callbacks(*focus_) : nullptr;
    if (cb)
        callback(
            *focus_, "clbkConsumeDirectKey",
            [&] { return cb->clbkConsumeDirectKey(keyState_.data()); }, lazy([&] {
                return heldKeysValue(keyState_.data(), static_cast<int>(keyState_.size()));
            }));
    // The events are taken off the queue first: a key callback may queue
    // more. The two lists trade places, each keeping its room for the next.
    keysDelivered_.swap(keyQueue_);
    for (const KeyEvent& e : keysDelivered_) {
        // Asked again for each event, because the callback before may have moved the focus or
        // deleted the vessel. An event is dropped when the focus has no callbacks.
        cb = focus_ ? callbacks(*focus_) : nullptr;
        if (!cb) continue;
        callback(
            *focus_, "clbkConsumeBufferedKey",
            [&] { return cb->clbkConsumeBufferedKey(e.key, e.down, keyState_.data()); }, e.key,
            e.down);
    }
    keysDelivered_.clear();
}

// ---- meshes and textures -------------------------------------------------------------------

MESHHANDLE Sim::loadMeshGlobal(const std::string& name) {
    // Meshes are shared without regard to the case of their names. A failed name is remembered
    // too, so its problem is reported once and later calls give null without touching the disk.
    const std::string key = lowerCase(name);
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second.get();
    if (std::find(failedMeshes_.begin(), failedMeshes_.end(), key) != failedMeshes_.end())
        return nullptr;
    if (Status inside = staysInside(name, "mesh", "Meshes"); !inside) {
        failedMeshes_.push_back(key);
        problem(inside.error());
        return nullptr;
    }
    const std::filesystem::path file = dataFile(options_.root / "Meshes", name, ".msh");
    // A name in the fault list gets the same error as a file that is not there, and goes through
    // the same failure path.
    Result<Mesh> mesh = Faults::lists(options_.faults.meshes, name)
                            ? Result<Mesh>(text::missingFile(file, "mesh"))
                            : readMesh(file);
    if (!mesh) {
        failedMeshes_.push_back(key);
        problem(mesh.error());
        return nullptr;
    }
    mesh->name = name;
    auto owned = std::make_unique<Mesh>(std::move(*mesh));
    // Taken before the owner is moved into the map; the mesh itself does not move, so the handle
    // is good until unloadModules clears the meshes.
    Mesh* made = owned.get();
    meshes_.emplace(key, std::move(owned));
    return made;
}

// Compares addresses only and never reads through the handle, so an unknown one gives null.
const Mesh* Sim::mesh(MESHHANDLE handle) const {
    for (const auto& [name, m] : meshes_)
        if (static_cast<MESHHANDLE>(m.get()) == handle) return m.get();
    return nullptr;
}

SURFHANDLE Sim::registerTexture(const std::string& name) {
    // Unlike meshes, texture names must match exactly, case included. The handle is the address of
    // the stored surface, so asking for the same name again gives the same handle; no file is
    // read.
    for (const auto& t : textures_)
        if (t->name == name) return t.get();
    textures_.push_back(std::make_unique<HostSurface>(HostSurface{name}));
    return textures_.back().get();
}

const char* Sim::textureName(SURFHANDLE texture) const {
    // The text belongs to the stored surface, so the caller must not free it.
    for (const auto& t : textures_)
        if (t.get() == texture) return t->name.c_str();
    return nullptr;
}

// ---- modules ---------------------------------------------------------------------------

Result<ModuleLibrary*> Sim::loadModule(const std::string& name, const ClassConfig& config) {
    // Classes that name the same module share one library. A module added by registerModule is
    // found here as well, before any file is looked for.
    for (const auto& m : modules_)
        if (m->name == name) return m.get();
    const std::string where = config.file.string();
    if (Status inside = staysInside(name, "module", "Modules"); !inside)
        return Error{where, config.line("Module"), inside.error().message};
    const std::filesystem::path path = moduleLibraryPath(options_.root, name);
    if (!std::filesystem::exists(path))
        return Error{where, config.line("Module"),
                     "module \"" + name + "\" not found: no file " + path.string() +
                         "; build the modules or correct the Module line"};
    // Cleared before the library is opened: noteInitLib may set it during the load, and only a
    // handle equal to the new one counts below as the library's own call.
    lastInitLib_ = nullptr;
    std::string loadError = "the library does not load";
    void* handle = Faults::lists(options_.faults.unloadableModules, name)
                       ? nullptr
                       : loader::open(path, loadError);
    if (!handle)
        return Error{where, config.line("Module"),
                     "module \"" + name + "\" could not be loaded: " + loadError};
    auto lib = std::make_unique<ModuleLibrary>();
    lib->name = name;
    lib->path = path;
    lib->handle = handle;
    lib->initLibCalled = lastInitLib_ == handle;
    const auto symbol = [&](const char* exported) {
        return options_.faults.lacksExport(name, exported) ? nullptr
                                                           : loader::symbol(handle, exported);
    };
    lib->ovcInit = reinterpret_cast<OvcInitFunc>(symbol("ovcInit"));
    lib->ovcExit = reinterpret_cast<OvcExitFunc>(symbol("ovcExit"));
    lib->getModuleVersion = reinterpret_cast<ModuleVersionFunc>(symbol("GetModuleVersion"));
    lib->moduleDate = reinterpret_cast<ModuleDateFunc>(symbol("ModuleDate"));
    // ovcInit and ovcExit are required, while the version and date exports may be null. The
    // library is closed by hand because it is not yet in modules_, the list unloadModules works
    // from. If both are missing, the message names ovcInit.
    if (!lib->ovcInit || !lib->ovcExit) {
        loader::close(handle);
        return Error{where, config.line("Module"),
                     "module \"" + name + "\" (" + path.string() + ") lacks the export " +
                         (lib->ovcInit ? "ovcExit" : "ovcInit") +
                         "; it is not a vessel module of this interface"};
    }
    log("loaded module " + name + " from " + path.string());
    modules_.push_back(std::move(lib));
    return modules_.back().get();
}

// Adds a module from functions already in the program. It has no handle, so there is nothing to
// close, and it must be added before a vessel class names it.
void Sim::registerModule(const std::string& name, OvcInitFunc init, OvcExitFunc exit) {
    auto lib = std::make_unique<ModuleLibrary>();
    lib->name = name;
    lib->ovcInit = init;
    lib->ovcExit = exit;
    modules_.push_back(std::move(lib));
}

// Every vessel must be gone by now, since code in the libraries is no longer there after this. The
// libraries close in the reverse order of loading.
void Sim::unloadModules() {
    meshes_.clear();
    while (!modules_.empty()) {
        if (modules_.back()->handle) loader::close(modules_.back()->handle);
        modules_.pop_back();
    }
}

void Sim::noteInitLib(HINSTANCE handle) {
    lastInitLib_ = handle;
}

// Failure is logged but not recorded as a problem: soundAddon_ stays null and the simulation goes
// on without sound.
void Sim::loadSoundAddon() {
    // Where the simulator keeps its plug-ins; modules find the add-on by its
    // file name, whichever folder it came from.
    const std::filesystem::path path =
        options_.faults.soundAddon.empty()
            ? moduleLibraryPath(options_.root, "Plugin\\OrbiterSound")
            : options_.faults.soundAddon;
    // The message starts out as the one for a missing file, and is there for loader::open to
    // replace when the file exists but does not load.
    std::string loadError = "no file " + path.string();
    if (std::filesystem::exists(path)) soundAddon_ = loader::open(path, loadError);
    log(soundAddon_ ? "loaded the sound add-on from " + path.string()
                    : "no sound: the sound add-on was not loaded (" + loadError + ")");
}

// ---- checks and log -----------------------------------------------------------------------

void Sim::misuse(const Vessel* vessel, std::string call, MisuseKind kind, Value details) {
    // Copies the vessel's name, so the record outlives the vessel; a null vessel gives an empty
    // name.
    misuses_.push_back(
        {vessel ? vessel->name : std::string(), std::move(call), kind, std::move(details)});
    log("misuse: " + misuses_.back().text());
}

void Sim::problem(const Error& error) {
    problems_.push_back(error);
    log("error: " + error.text());
}

// Lines are kept in memory as well as written to the file, if there is one. Each line is flushed,
// so the file holds everything up to a crash in a module.
void Sim::log(const std::string& line) {
    log_.push_back(line);
    if (std::FILE* file = options_.logFile) {
        std::fputs(line.c_str(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }
}

}  // namespace sim
