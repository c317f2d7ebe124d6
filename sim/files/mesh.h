// Meshes in the simulator's text mesh format.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "error.h"

struct HostMesh {};

namespace sim {

struct MeshVertex {
    double x, y, z;
};

struct MeshGroup {
    std::string label;
    int material = 0;  // 0: none; else 1-based index into the mesh's materials
    int texture = 0;   // 0: none; else 1-based index into the mesh's textures
    std::vector<MeshVertex> vertices;
    /// One a vertex where every vertex line of the group gives one; else none.
    std::vector<MeshVertex> normals;
    std::vector<std::array<int, 3>> triangles;  // 0-based vertex indices
};

struct Mesh : HostMesh {
    std::string name;  // as the module named it, e.g. "TXV\\T-Q9B-Vantor-v2"
    std::vector<MeshGroup> groups;
    std::vector<std::string> materials;
    /// Each material's diffuse colour, red, green, blue and alpha (0..1).
    std::vector<std::array<double, 4>> diffuse;
    std::vector<std::string> textures;
};

/// Reads a mesh file ("MSHX1"). A malformed file gives one error naming the
/// file, the line and the problem.
Result<Mesh> readMesh(const std::filesystem::path& file);

}  // namespace sim
