// The replay of a run for the browser: a page (index.html and its bundled
// script, built from replay/) and the run's data as script files beside it,
// which the page loads one after another with <script> tags, so that it
// opens from file:// with no server.
//
// The data are chunks, chunk-0000.js, chunk-0001.js ..., each a call
// orbhostReplay.chunk({...}) with one JSON object, and their count in
// chunks.js, orbhostReplay.chunks(N), renewed after each; every file is
// written whole through a temporary and renamed into place as the run goes,
// so that a run that is killed leaves the chunks written until then, listed,
// and the page shows them. Each chunk holds:
//
//   format, run, chunk, rate   the format's version (1), the run's own mark
//                              (a chunk of another run ends the replay), the
//                              chunk's number, samples per simulated second
//   frame                      chunk 0: the scene frame's origin (longitude
//                              and latitude in degrees, the planet's mean
//                              radius in m)
//   meshes                     the meshes first used in the chunk, by file
//                              name: groups (label, material, vertices v,
//                              normals n where the file gives them,
//                              triangles i as vertex indices), materials
//                              (name, diffuse colour)
//   vessels                    vessels first seen, or whose animations
//                              changed: id, name, class, size, animations
//                              (each one's default state), names (of the
//                              animations the class config names for the
//                              trace: [index, name]), components (anim,
//                              state0, state1, type rotate / translate /
//                              scale / none, mesh slot, groups, ref, axis,
//                              angle, shift, scale, parent: a component id)
//   slots                      a vessel's mesh slots at a time, when they
//                              change: mesh name (null: none), offset,
//                              visibility
//   tracks                     per vessel, its samples: times t, positions p
//                              (x y z), attitudes q (quaternions x y z w),
//                              altitude alt and airspeed air, and per sample
//                              the animation states a and thruster levels th
//                              that changed, as flat lists index, value ...
//                              (the vessel's first sample holds them all)
//   gone                       vessels deleted: id and time
//   events                     the run's events so far (t, vessel, what)
//   hud                        the focus vessel's HUD text when it changes:
//                              t, vessel id, texts [x, y, text] on the
//                              256-pixel HUD surface
//   end                        true in the last chunk of a finished run
//
// The scene frame is the local horizon at the first vessel's starting point,
// on the planet's mean radius, turning with the planet: x east, y up,
// z north, in metres; left-handed like every frame of the simulator. An
// attitude turns the vessel frame (x right, y up, z forward) into the scene
// frame. The page mirrors z to show it in a right-handed scene.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error.h"
#include "frames.h"
#include "output_file.h"
#include "sketchpad.h"

namespace sim {

struct FlightEvent;
class Sim;
class Vessel;

class ReplayWriter {
public:
    /// The files of the built page.
    static constexpr const char* pageFiles[] = {"index.html", "replay.js"};
    /// HUD texts are taken this many times per simulated second.
    static constexpr double hudRateHz = 2.0;

    /// The built page for a host folder: the folder replay/ beside it.
    static std::filesystem::path pageFolder(const std::filesystem::path& root);
    /// The error of a page file that is missing: what, and how to build it.
    static Error notBuilt(const std::filesystem::path& file);
    /// Takes `folder`'s lock, copies the page from `page` into it and removes
    /// the chunks an earlier run left; then writes samples `rateHz` times per
    /// simulated second. A page that was not built is an error that says how
    /// to build it.
    static Result<std::unique_ptr<ReplayWriter>> open(Sim& sim, const std::filesystem::path& folder,
                                                      const std::filesystem::path& page,
                                                      double rateHz);
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// Call after every frame: samples the vessels when due and writes a
    /// chunk every chunkS simulated seconds, with the run's events so far.
    Status afterFrame(const std::vector<FlightEvent>& events);
    /// Writes the last chunk, marked as the end.
    Status close(const std::vector<FlightEvent>& events);

    static constexpr double chunkS = 10.0;
    static constexpr const char* chunkListName = "chunks.js";

private:
    struct Track {
        const Vessel* vessel;
        int id;
        std::size_t animations = 0, components = 0;  // as last defined
        std::vector<double> states, levels;          // as last written
        std::vector<const void*> slotMeshes;         // as last written
        std::vector<WORD> slotVisibility;
        std::vector<VECTOR3> slotOffsets;
        bool first = true;
        bool written = false;  // samples in the chunk being made
        std::string t, p, q, alt, air, a, th;
        long seen = 0;
    };

    ReplayWriter(Sim& sim, std::filesystem::path folder, double rateHz,
                 std::unique_ptr<FolderLock> lock);
    /// Notes the vessels gone and samples those there when due.
    void sampleDue();
    Track& track(const Vessel& vessel);
    void define(Track& track);
    void defineMesh(const void* mesh);
    void slots(Track& track);
    void sample(Track& track);
    void hud();
    Status writeChunk(const std::vector<FlightEvent>& events, bool end);
    Status writeChunkList() const;

    Sim& sim_;
    std::filesystem::path folder_;
    std::unique_ptr<FolderLock> lock_;
    double periodS_;
    double nextSampleS_ = 0.0, nextHudS_ = 0.0, nextChunkS_ = chunkS;
    int chunk_ = 0;
    std::string run_;
    VECTOR3 origin_{};   // planet-local
    MATRIX3 horizon_{};  // columns east, up, north at the origin, planet-local
    double originLngDeg_ = 0.0, originLatDeg_ = 0.0;
    std::vector<Track> tracks_;
    std::vector<const void*> meshesWritten_;
    long stamp_ = 0;
    std::string meshes_, vessels_, slots_, gone_, hud_;  // the chunk's parts so far
    std::string hudText_, hudLast_;
    RecordingSketchpad pad_;
    std::string out_;
    bool closed_ = false;
};

}  // namespace sim
