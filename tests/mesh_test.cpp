// The text mesh format: what the host reads from a mesh, the one-line errors
// for meshes it cannot read, and the placeholder meshes the project ships.
#include <gtest/gtest.h>

#include <string>

#include "files.h"
#include "host_fixture.h"
#include "mesh.h"

namespace {

using namespace std::string_literals;
using test::ScratchDir;

// Three groups: with normals and texture coordinates, with a comment and
// Windows line ends after the header, and one inheriting the material and
// texture of the group before.
const std::string goodMesh =
    "MSHX1\n"
    "GROUPS 3\r\n"
    "LABEL nose gear\r\n"
    "MATERIAL 2\r\n"
    "TEXTURE 1\r\n"
    "FLAG 1F\r\n"
    "GEOM 4 2 ; a square\r\n"
    "0 0 0  0 0 -1  0 0\r\n"
    "1 0 0  0 0 -1  1 0\r\n"
    "1 1 0  0 0 -1  1 1\r\n"
    "0 1 0  0 0 -1  0 1\r\n"
    "0 1 2\r\n"
    "0 2 3\r\n"
    "NONORMAL\n"
    "GEOM 3 1\n"
    "0 0 1\n"
    "1 0 1\n"
    "0.5 -2.5e-1 1\n"
    "2 1 0\n"
    "TEXWRAP U\n"
    "GEOM 3 1\n"
    "0 0 2 0 0\n"
    "1 0 2 1 0\n"
    "0 1 2 0 1\n"
    "0 1 2\n"
    "MATERIALS 2\n"
    "grey\n"
    "glow\n"
    "MATERIAL grey\n"
    "0.5 0.5 0.5 1\n"
    "0.5 0.5 0.5 1\n"
    "0.1 0.1 0.1 1 20\n"
    "0 0 0 1\n"
    "MATERIAL glow\n"
    "1 1 1 1\n"
    "1 1 1 1\n"
    "0 0 0 1\n"
    "1 0.8 0.2 1\n"
    "TEXTURES 1\n"
    "TXV\\panel.dds D\n";

// Material and texture numbers in groups count from 1, which leaves 0 for a group that has none,
// so MATERIAL 2 of the first group means glow, the second name in the list. Vertex indices in
// triangle lines count from 0.
TEST(MeshFile, ReadsGroupsVerticesTrianglesMaterialsAndTextures) {
    ScratchDir dir;
    auto mesh = sim::readMesh(dir.write("good.msh", goodMesh));
    // The lines below dereference the result, so a failed read has to end the test here, with the
    // reader's own error text.
    ASSERT_TRUE(mesh) << mesh.error().text();
    ASSERT_EQ(mesh->groups.size(), 3u);
    const sim::MeshGroup& g0 = mesh->groups[0];
    EXPECT_EQ(g0.label, "nose gear");
    EXPECT_EQ(g0.material, 2);
    EXPECT_EQ(g0.texture, 1);
    ASSERT_EQ(g0.vertices.size(), 4u);
    // Vertex 2 is read from the line "1 1 0  0 0 -1  1 1": the first three numbers are the
    // position, then come the normal and the texture coordinates.
    EXPECT_DOUBLE_EQ(g0.vertices[2].x, 1.0);
    EXPECT_DOUBLE_EQ(g0.vertices[2].y, 1.0);
    EXPECT_EQ(g0.triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}));
    // The file gives this y as -2.5e-1, so the check also covers a sign and an exponent.
    EXPECT_DOUBLE_EQ(mesh->groups[1].vertices[2].y, -0.25);
    // The three indices stay in the order of the file, 2 1 0. Sorting them would turn the
    // triangle's winding round.
    EXPECT_EQ(mesh->groups[1].triangles.at(0), (std::array<int, 3>{2, 1, 0}));
    // The group between has no MATERIAL or TEXTURE line either, so both values set in group 0 pass
    // through two groups to get here.
    EXPECT_EQ(mesh->groups[2].material, 2) << "a group without MATERIAL keeps the one before";
    EXPECT_EQ(mesh->groups[2].texture, 1);
    EXPECT_EQ(mesh->materials, (std::vector<std::string>{"grey", "glow"}));
    // The diffuse colour is the first of the four colour lines in a material block, kept with its
    // fourth component. The third line may carry a fifth number, as grey's 20 does, or leave it
    // out, as glow does.
    EXPECT_EQ(mesh->diffuse,
              (std::vector<std::array<double, 4>>{{0.5, 0.5, 0.5, 1.0}, {1.0, 1.0, 1.0, 1.0}}));
    // Normals where every vertex line gives them; x y z u v lines give none.
    ASSERT_EQ(g0.normals.size(), 4u);
    // This normal comes from numbers four to six of the last vertex line, "0 1 0  0 0 -1  0 1".
    EXPECT_DOUBLE_EQ(g0.normals[3].z, -1.0);
    // Group 1 has three numbers to a line and group 2 has five. Five numbers are a position and
    // texture coordinates, so the last two must not be taken for the start of a normal.
    EXPECT_TRUE(mesh->groups[1].normals.empty());
    EXPECT_TRUE(mesh->groups[2].normals.empty());
    // The file's line is "TXV\panel.dds D". The D after the name is not part of the texture name,
    // and the backslash is kept as written.
    EXPECT_EQ(mesh->textures, (std::vector<std::string>{"TXV\\panel.dds"}));
}

// Tags before GEOM and both lists after the groups may be left out: the file ends right after its
// one triangle, and the group's material is then 0.
TEST(MeshFile, MinimalMeshHasOneGroupAndNoLists) {
    ScratchDir dir;
    auto mesh = sim::readMesh(
        dir.write("min.msh", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n"));
    ASSERT_TRUE(mesh) << mesh.error().text();
    ASSERT_EQ(mesh->groups.size(), 1u);
    EXPECT_EQ(mesh->groups[0].material, 0);
    EXPECT_TRUE(mesh->materials.empty());
    EXPECT_TRUE(mesh->textures.empty());
}

TEST(MeshFile, MalformedMeshesNameTheLineAndTheProblem) {
    const std::string group = "GEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n";
    const struct {
        const char* what;
        // This is a std::string because the binary case holds zero bytes. Its s suffix keeps them,
        // where a plain C string would end at the first.
        std::string text;
        // Lines count from 1. For a truncated mesh this is the last line present, not the one that
        // should follow: the mesh cut in its vertices has five lines and reports 5. A material or
        // texture beyond its list is reported at the group's own line, 3, although the list comes
        // later in the file.
        int line;
        // Part of the expected message is enough, since the check searches for it. Several entries
        // stop before the message ends.
        const char* message;
    } cases[] = {
        {"header with a carriage return", "MSHX1\r\nGROUPS 1\r\n" + group, 1,
         "the header MSHX1 ends in a carriage return (Windows line ends)"},
        {"another header", "MSHX2\nGROUPS 1\n" + group, 1, "the first line is 'MSHX2', not MSHX1"},
        {"empty file", "", 1, "the file is empty"},
        {"binary file", "MSHX1\n\x89PNG\x1a\n\0\0"s, 2, "binary data (byte 0x1a"},
        {"no GROUPS line", "MSHX1\nGEOM 3 1\n", 2, "expected GROUPS <groups>, found 'GEOM 3 1'"},
        {"negative group count", "MSHX1\nGROUPS -1\n", 2, "GROUPS needs one whole number >= 0"},
        {"vertex index out of range", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n0 1 3\n", 7,
         "vertex index '3' is out of range; the group has 3 vertices"},
        {"negative vertex index", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n0 1 0\n-1 1 2\n", 7,
         "vertex index '-1' is out of range"},
        {"truncated in the vertices", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0 0\n", 5,
         "the file ends where vertex 3 of 3 of group 0 should follow; it is truncated"},
        {"truncated in the triangles", "MSHX1\nGROUPS 1\nGEOM 3 2\n0 0 0\n1 0 0\n0 1 0\n0 1 2\n", 7,
         "triangle 2 of 2 of group 0"},
        {"truncated before a group", "MSHX1\nGROUPS 2\n" + group, 7,
         "the GEOM line of group 1 should follow"},
        {"unknown group tag", "MSHX1\nGROUPS 1\nCOLOUR red\n" + group, 3,
         "unknown line 'COLOUR red' in group 0; expected LABEL, MATERIAL"},
        {"vertex with a word", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 zero 0\n0 1 0\n0 1 2\n", 5,
         "'zero' is not a number"},
        {"vertex with two numbers", "MSHX1\nGROUPS 1\nGEOM 3 1\n0 0 0\n1 0\n0 1 0\n0 1 2\n", 5,
         "needs 3 to 8 numbers (x y z [nx ny nz] [u v]), found 2"},
        {"bad GEOM", "MSHX1\nGROUPS 1\nGEOM 3\n", 3, "GEOM needs two whole numbers >= 0"},
        {"bad FLAG", "MSHX1\nGROUPS 1\nFLAG zz\n" + group, 3, "FLAG needs one hexadecimal number"},
        {"material beyond the list",
         "MSHX1\nGROUPS 1\nMATERIAL 2\n" + group +
             "MATERIALS 1\nm\n"
             "MATERIAL m\n1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n",
         3, "group 0 uses material 2, but the mesh lists 1 materials"},
        {"texture without a list", "MSHX1\nGROUPS 1\nTEXTURE 1\n" + group, 3,
         "group 0 uses texture 1, but the mesh lists 0 textures"},
        {"short colour line",
         "MSHX1\nGROUPS 1\n" + group +
             "MATERIALS 1\nm\nMATERIAL m\n"
             "1 1 1 1\n1 1 1\n",
         12, "ambient colour of material 1 needs 4 numbers"},
        {"material block missing", "MSHX1\nGROUPS 1\n" + group + "MATERIALS 1\nm\nTEXTURES 0\n", 10,
         "expected the block 'MATERIAL <name>' of material 1, found 'TEXTURES 0'"},
        {"junk after the mesh", "MSHX1\nGROUPS 1\n" + group + "TEXTURES 0\nextra\n", 9,
         "unexpected line 'extra' after the mesh data"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const auto file = dir.write("bad.msh", c.text);
        auto mesh = sim::readMesh(file);
        // A mesh accepted by mistake has no error to inspect, so the test stops at that case and
        // the later ones do not run.
        ASSERT_FALSE(mesh) << c.what << ": accepted";
        // The error names the file by the same path that was given to the reader.
        EXPECT_EQ(mesh.error().file, file.string()) << c.what;
        EXPECT_EQ(mesh.error().line, c.line) << c.what << ": " << mesh.error().text();
        EXPECT_NE(mesh.error().message.find(c.message), std::string::npos)
            << c.what << ": message '" << mesh.error().message << "' lacks '" << c.message << "'";
    }
}

TEST(MeshFile, MissingMeshIsOneClearError) {
    ScratchDir dir;
    auto mesh = sim::readMesh(dir.path() / "TXV" / "nothing.msh");
    ASSERT_FALSE(mesh);
    EXPECT_EQ(mesh.error().line, 0);
    EXPECT_NE(mesh.error().message.find("no such mesh file"), std::string::npos)
        << mesh.error().text();
}

TEST(MeshFile, ShippedMeshesHoldEveryGroupTheModulesAddress) {
    // The exterior's animations reach group 129, the cockpit's instruments
    // and displays group 192.
    const struct {
        const char* name;
        // The least number of groups, one more than the highest index in use because indices start
        // at 0: index 129 needs 130 groups, index 192 needs 193. A mesh may hold more.
        std::size_t groups;
    } shipped[] = {
        {"TXV\\T-Q9B-Vantor-v2", 130},        {"TXV\\T-Q9B-Vantor-v2-Cpit", 193},
        {"TXV\\T-Q9B-Vantor-v2-Cpit_n", 193}, {"P58\\P-Q9-Kessling1", 1},
        {"P58\\P-Q9-Kessling2", 1},
    };
    for (const auto& s : shipped) {
        auto mesh = sim::readMesh(sim::dataFile(test::hostRoot() / "Meshes", s.name, ".msh"));
        ASSERT_TRUE(mesh) << mesh.error().text();
        EXPECT_GE(mesh->groups.size(), s.groups) << s.name;
        // A GEOM line may give counts of 0, so a readable mesh can still hold an empty group. This
        // runs over all groups of the mesh, also those beyond the required number.
        for (std::size_t g = 0; g < mesh->groups.size(); ++g)
            EXPECT_FALSE(mesh->groups[g].triangles.empty()) << s.name << " group " << g;
    }
}

}  // namespace
