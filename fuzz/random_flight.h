// Random flights: both aircraft builds and the missile flown through the host
// with random key presses and holds, pinned worlds (hostile values among
// them), random time acceleration, focus, views, controls and nav modes, HUD
// drawing and virtual cockpits, vessels created and deleted, and saves with
// loads in between; every frame is checked. A seeded generator drives the
// tests, a fuzzer's input the fuzz target.
//
// What every frame must show:
// - no misuse reported by the host, but one: a NaN handed to SetAnimation,
//   SetTouchdownPoints or SetCameraOffset, the calls through which the
//   modules hand on what their queries answered (gauges, struts, the cockpit
//   camera), while the vessel's own queries or the focus vessel's (which the
//   compass and the path acceleration read) are pinned to a non-finite value.
//   The modules pass on what the host gives them, and keep what they computed
//   from it in their module-wide state (a strut at NaN stays NaN until a
//   finite value replaces it), so once a module has taken such a value the
//   same report stays the pin's doing until the module starts afresh;
// - every value the host keeps of a vessel finite: its definition, levels,
//   masses, forces, position and motion always; the animation states, the
//   touchdown points, the camera offset and the held altitude (which the
//   host takes from the altitude query) only under the same rule;
// - every text the HUD was handed within the aircraft's 256-byte buffer;
// - a save, loaded back into the vessels, saved again giving the same lines,
//   but for a value written because it is not 0 that shows as 0 in six
//   decimals (a trim of 1e-9): read back as 0, it is not written again.
//
// One aircraft of each build flies at a time: a build's state is module-wide,
// so two of one build would act on each other's handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {
class Sim;
}

namespace random_flight {

/// Where a flight's choices come from.
class Decisions {
public:
    virtual ~Decisions() = default;
    /// One of `count` options (at least 1): 0 .. count - 1.
    virtual unsigned pick(unsigned count) = 0;
    /// True once the source has no more to say: the flight then ends.
    virtual bool exhausted() const = 0;
};

/// A reproducible stream from a seed (splitmix64): the same flight on every
/// platform. Never exhausted.
class SeededDecisions final : public Decisions {
public:
    explicit SeededDecisions(std::uint64_t seed) : state_(seed) {}
    unsigned pick(unsigned count) override;
    bool exhausted() const override { return false; }

private:
    std::uint64_t state_;
};

/// A fuzzer's input: a byte a choice, two where there are more than 256
/// options; exhausted at the input's end, after which every choice is 0.
class InputDecisions final : public Decisions {
public:
    InputDecisions(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    unsigned pick(unsigned count) override;
    bool exhausted() const override { return next_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

/// The state holders that computed with a non-finite answer of a pin: the
/// aircraft's module-wide state, or a vessel. A holder may keep such a value
/// in any of its state and hand it on through any call; a module keeps it
/// until it starts afresh, which may outlive a flight.
struct Contamination {
    std::set<std::string> holders;
};

struct Options {
    std::filesystem::path root;  // the host folder tree
    long frames = 5000;          // at most, over the whole flight
    /// Physics steps at most, over the whole flight and every vessel: a
    /// frame at a high time acceleration cuts into many, and the flight ends
    /// before a frame that would take it past this.
    long physicsSteps = 2'000'000;
    /// Pins, controls and the time acceleration take NaN and infinities too.
    /// Without them no value may ever be non-finite.
    bool hostileValues = true;
    /// Null: the flight runs simulations of its own, with or without the
    /// sound add-on, and also loads its saves into fresh ones, where the
    /// modules start anew. Else it flies in this one, whose modules stay
    /// loaded, and leaves it without vessels.
    sim::Sim* sim = nullptr;
    /// With `sim`: what the flights before in it left, and where this one
    /// leaves its own for the next. Null: the flight starts from none.
    Contamination* contamination = nullptr;
};

struct Report {
    long frames = 0;
    long physicsSteps = 0;
    long quickLoads = 0;                       // saves loaded back into the vessels that wrote them
    long freshLoads = 0;                       // saves loaded into a fresh simulation
    long hudDrawings = 0;                      // HUDs drawn by a vessel's own callback
    long hostileFrames = 0;                    // frames flown with a non-finite pin
    long toleratedMisuses = 0;                 // NaNs handed on from non-finite pins
    std::vector<std::string> aircraftClasses;  // the builds flown
    /// What went wrong, each with the frame and the actions that led there;
    /// the flight stops at the first. Empty when nothing did.
    std::vector<std::string> failures;
};

Report fly(const Options& options, Decisions& decisions);

}  // namespace random_flight
