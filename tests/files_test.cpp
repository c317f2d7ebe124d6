// Scenario files and class configs: what the host reads from them, what it
// writes back, and the one-line errors for files it cannot read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"
#include "host_fixture.h"

namespace {

using namespace std::string_literals;
using test::ScratchDir;

// A scenario as the simulator writes one, with Windows line ends on some
// lines, comments, blocks the host does not interpret and a class-less ship.
const std::string realisticScenario =
    "; saved by hand\r\n"
    "BEGIN_DESC\r\n"
    "Two ships; one parked, one flying.\r\n"
    "\r\n"
    "Second paragraph.\r\n"
    "END_DESC\r\n"
    "\n"
    "BEGIN_ENVIRONMENT\n"
    "  System Sol\n"
    "  Date MJD 51982.6543210987   ; a Friday\n"
    "  Context Demo\n"
    "END_ENVIRONMENT\n"
    "\n"
    "BEGIN_FOCUS\n"
    "  Ship Vantor\n"
    "END_FOCUS\n"
    "\n"
    "BEGIN_CAMERA\n"
    "  TARGET Vantor\n"
    "  MODE Cockpit   ; kept as it stands\n"
    "END_CAMERA\n"
    "\n"
    "begin_hud\n"
    "  type surface\n"
    "END_HUD\n"
    "\n"
    "BEGIN_MFD Left\n"
    "  TYPE Orbit\n"
    "END_MFD\n"
    "\n"
    "BEGIN_SHIPS\n"
    "Vantor:T-Q9B-Vantor-v2-Droptanker\n"
    "  STATUS Landed Earth\n"
    "  POS -80.6825000 28.5970000\n"
    "\n"
    "  HEADING 330.00   ; runway 33\n"
    "  GEAR 1 0.3\n"
    "END\n"
    "Probe\n"
    "  STATUS Orbiting Earth\n"
    "  RPOS 6371010.000 0.000 0.000\n"
    "END\n"
    "END_SHIPS\n";

// The text is parsed from memory, so the file name passed along serves only as the label of an
// error. The blocks mix upper and lower case, both line ends and comments, so each expectation
// below also pins down one normalising rule of the parser.
TEST(ScenarioFile, ReadsEverySectionOfARealisticScenario) {
    auto s = sim::parseScenario(realisticScenario, "demo.scn");
    // An assertion rather than an expectation, because a failed result holds no scenario and the
    // dereferences below would have nothing to read.
    ASSERT_TRUE(s) << s.error().text();
    // The carriage returns are gone, the blank line between the paragraphs stays, and the last
    // line carries no newline.
    EXPECT_EQ(s->description, "Two ships; one parked, one flying.\n\nSecond paragraph.");
    EXPECT_EQ(s->system, "Sol");
    // The value ends where the trailing comment starts: "51982.6543210987   ; a Friday" must still
    // read as a plain number.
    EXPECT_DOUBLE_EQ(s->mjd, 51982.6543210987);
    EXPECT_EQ(s->focus, "Vantor");
    // Block names, keys and values match without regard to case: "begin_hud" closes with
    // "END_HUD", and "surface" comes back in the one spelling "Surface".
    EXPECT_EQ(s->hudType, "Surface");
    // Blocks the host does not interpret are kept line by line in file order, with their BEGIN and
    // END lines, indentation and even comments. Interpreted blocks such as the HUD must not appear
    // here, or they would be held twice.
    const std::vector<std::vector<std::string>> kept{
        {"BEGIN_CAMERA", "  TARGET Vantor", "  MODE Cockpit   ; kept as it stands", "END_CAMERA"},
        {"BEGIN_MFD Left", "  TYPE Orbit", "END_MFD"}};
    EXPECT_EQ(s->otherBlocks, kept);
    ASSERT_EQ(s->ships.size(), 2u);
    EXPECT_EQ(s->ships[0].name, "Vantor");
    EXPECT_EQ(s->ships[0].className, "T-Q9B-Vantor-v2-Droptanker");
    // Unlike the kept blocks, ship lines are cleaned: indentation and comments are cut and the
    // blank line is dropped, so the five lines between the name and END become four.
    EXPECT_EQ(s->ships[0].lines,
              (std::vector<std::string>{"STATUS Landed Earth", "POS -80.6825000 28.5970000",
                                        "HEADING 330.00", "GEAR 1 0.3"}));
    EXPECT_EQ(s->ships[0].firstLine, 33) << "the line after the ship's name:class line";
    EXPECT_EQ(s->ships[1].name, "Probe");
    EXPECT_EQ(s->ships[1].className, "Probe")
        << "a ship without a class is of the class of its name";
}

// Goes from text to scenario to text to scenario, then compares field by field so that a failure
// names the field that was lost. The firstLine numbers are left out, since they belong to the text
// a scenario was read from.
TEST(ScenarioFile, FormattedScenarioReadsBackTheSame) {
    auto first = sim::parseScenario(realisticScenario, "demo.scn");
    ASSERT_TRUE(first) << first.error().text();
    const std::string written = sim::formatScenario(*first);
    auto second = sim::parseScenario(written, "saved.scn");
    ASSERT_TRUE(second) << second.error().text() << "\nin:\n" << written;
    EXPECT_EQ(second->description, first->description);
    EXPECT_EQ(second->system, first->system);
    // Exact equality, not a tolerance: the writer must print enough digits for the double to read
    // back unchanged, which can take 17 significant ones.
    EXPECT_EQ(second->mjd, first->mjd) << "the date must survive to the last bit";
    EXPECT_EQ(second->focus, first->focus);
    EXPECT_EQ(second->hudType, first->hudType);
    EXPECT_EQ(second->otherBlocks, first->otherBlocks);
    ASSERT_EQ(second->ships.size(), first->ships.size());
    for (std::size_t i = 0; i < first->ships.size(); ++i) {
        EXPECT_EQ(second->ships[i].name, first->ships[i].name);
        EXPECT_EQ(second->ships[i].className, first->ships[i].className);
        EXPECT_EQ(second->ships[i].lines, first->ships[i].lines);
    }
    // Writing is stable after the first pass. The first written text already differs from the
    // handmade one, whose comments on ship lines are dropped in parsing, but from then on a save
    // must reproduce itself byte for byte.
    EXPECT_EQ(sim::formatScenario(*second), written);
    // Parsing strips the indentation, so the two blanks found here can only come from the writer.
    EXPECT_NE(written.find("Vantor:T-Q9B-Vantor-v2-Droptanker\n  STATUS Landed Earth\n"),
              std::string::npos)
        << "ship lines are written indented by two blanks:\n"
        << written;
}

// One malformed text and the error it must give. The text is a std::string rather than a C string
// so that it can hold a NUL byte, and the line counts from 1.
struct BadScenario {
    const char* what;
    std::string text;
    int line;
    const char* message;  // a fragment of the message
};

const std::string env = "BEGIN_ENVIRONMENT\n  System Sol\nEND_ENVIRONMENT\n";

// Checks two rules about where an error points. A block or ship that never ends is reported on the
// line that opens it, not where the parser notices; a line that is wrong in itself is reported on
// its own number.
TEST(ScenarioFile, MalformedScenariosNameTheLineAndTheFix) {
    const BadScenario cases[] = {
        {"ship without END before END_SHIPS",
         env + "BEGIN_SHIPS\nA:Cls\nEND\nX:Cls\n  POS 0 0\nEND_SHIPS\n", 7,
         "ship 'X' has no END line; add END after its last line"},
        {"ship without END at the end of the file", "BEGIN_SHIPS\nA:Cls\n  STATUS Landed Earth\n",
         2, "ship 'A' has no END line"},
        {"ships section without END_SHIPS", "BEGIN_SHIPS\nA:Cls\nEND\n", 1,
         "BEGIN_SHIPS has no END_SHIPS line; add END_SHIPS"},
        {"environment running into the next block",
         "BEGIN_ENVIRONMENT\n  System Sol\nBEGIN_FOCUS\n  Ship A\nEND_FOCUS\n", 1,
         "BEGIN_ENVIRONMENT has no END_ENVIRONMENT line"},
        {"description without its end", "BEGIN_DESC\nA flight.\n", 1,
         "BEGIN_DESC has no END_DESC line"},
        {"kept block without its end", env + "BEGIN_CAMERA\n  MODE Extern\n", 4,
         "BEGIN_CAMERA has no END_CAMERA line"},
        {"ship line without a name", "BEGIN_SHIPS\n:DeltaGlider\nEND\nEND_SHIPS\n", 2,
         "ship line ':DeltaGlider' has no name; write 'name:class'"},
        {"ship block without its name line", "BEGIN_SHIPS\n  STATUS Landed Earth\nEND\nEND_SHIPS\n",
         2, "is not 'name:class' (a ship name has no blanks)"},
        {"ship with an empty class", "BEGIN_SHIPS\nGL-01:\nEND\nEND_SHIPS\n", 2,
         "ship 'GL-01' names no class after ':'"},
        {"date that is not a number", "BEGIN_ENVIRONMENT\n  Date MJD 5154x.5\nEND_ENVIRONMENT\n", 2,
         "Date MJD '5154x.5' is not a number"},
        {"date without MJD", "BEGIN_ENVIRONMENT\n  Date 51544.5\nEND_ENVIRONMENT\n", 2,
         "write the date as 'Date MJD <days>'"},
        {"date that is not finite", "BEGIN_ENVIRONMENT\n  Date MJD inf\nEND_ENVIRONMENT\n", 2,
         "is not a number"},
        {"duplicate ship names", "BEGIN_SHIPS\nA:Cls\nEND\nB:Cls\nEND\na:Other\nEND\nEND_SHIPS\n",
         6, "ship name 'a' is used twice (first on line 2)"},
        {"binary junk", env + "BEGIN_SHIPS\nA:Cls\n  ST\x01\x02US\nEND\nEND_SHIPS\n", 6,
         "binary data (byte 0x01 in column 5); this is not a text file"},
        {"a NUL byte", "BEGIN_DESC\nab\0cd\nEND_DESC\n"s, 2, "byte 0x00"},
        {"old Mac line ends", "BEGIN_SHIPS\rA:Cls\rEND\rEND_SHIPS\r", 1,
         "carriage return inside a line"},
        {"line outside any block", env + "System Sol\n", 4,
         "line 'System Sol' is outside any block"},
        {"END outside a ship", "BEGIN_SHIPS\nEND\nEND_SHIPS\n", 2, "END without a ship"},
        {"focus on a ship that is not there",
         "BEGIN_FOCUS\n  Ship Ghost\nEND_FOCUS\nBEGIN_SHIPS\nA:Cls\nEND\nEND_SHIPS\n", 2,
         "the focus ship 'Ghost' is not in the ships section"},
        {"unknown HUD type", "BEGIN_HUD\n  TYPE Map\nEND_HUD\n", 2,
         "HUD TYPE 'Map' is unknown; use Orbit, Surface or Docking"},
    };
    for (const BadScenario& c : cases) {
        auto s = sim::parseScenario(c.text, "bad.scn");
        // Reading the error needs a failed result, so a text that is wrongly accepted ends the
        // test here, with the name of the case.
        ASSERT_FALSE(s) << c.what << ": accepted";
        EXPECT_EQ(s.error().file, "bad.scn") << c.what;
        EXPECT_EQ(s.error().line, c.line) << c.what << ": " << s.error().text();
        // Only a fragment is compared, so the wording around it may change without touching the
        // table.
        EXPECT_NE(s.error().message.find(c.message), std::string::npos)
            << c.what << ": message '" << s.error().message << "' lacks '" << c.message << "'";
    }
}

TEST(ScenarioFile, LinesOfAnyLengthAreReadWholeAndQuotedShort) {
    // 1,048,576 digits, to show that no fixed line buffer cuts or splits a line.
    const std::string longValue(1 << 20, '7');
    auto s = sim::parseScenario("BEGIN_SHIPS\nA:Cls\n  NOTE " + longValue + "\nEND\nEND_SHIPS\n",
                                "long.scn");
    // The failure output is cut to 200 characters, since an error here might quote the giant line.
    ASSERT_TRUE(s) << s.error().text().substr(0, 200);
    ASSERT_EQ(s->ships.at(0).lines.size(), 1u);
    EXPECT_EQ(s->ships[0].lines[0], "NOTE " + longValue);

    // A line of 200,000 characters outside any block is an error in itself, and the whole error
    // text, file name included, must still stay below 200 characters.
    auto bad = sim::parseScenario(std::string(200000, 'x') + "\n", "long.scn");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().line, 1);
    EXPECT_LT(bad.error().text().size(), 200u) << "the message quotes a shortened line";
}

// Covers the three outcomes of reading from disk: no such path, a path that is a folder, and a
// readable file.
TEST(ScenarioFile, MissingOrUnreadableFileIsOneClearError) {
    ScratchDir dir;
    auto missing = sim::readScenario(dir.path() / "nope.scn");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().file, (dir.path() / "nope.scn").string());
    EXPECT_EQ(missing.error().line, 0);
    EXPECT_NE(missing.error().message.find("no such scenario file"), std::string::npos)
        << missing.error().text();

    auto folder = sim::readScenario(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().message.find("is a folder"), std::string::npos)
        << folder.error().text();

    const auto file = dir.write("Scenarios/ok.scn", "BEGIN_SHIPS\nA:Cls\nEND\nEND_SHIPS\n");
    auto ok = sim::readScenario(file);
    ASSERT_TRUE(ok) << ok.error().text();
    EXPECT_EQ(ok->ships.at(0).name, "A");
}

// Guards the scenario file that ships with the host: it must parse, hold exactly one ship, and put
// the focus on it.
TEST(ScenarioFile, ShippedDemoLandsTheAircraftOnARunway) {
    auto s = sim::readScenario(test::hostRoot() / "Scenarios" / "Demo.scn");
    ASSERT_TRUE(s) << s.error().text();
    ASSERT_EQ(s->ships.size(), 1u);
    EXPECT_EQ(s->focus, s->ships[0].name);
    EXPECT_EQ(s->ships[0].className, test::droptankerClass);
    // Makes the three indexed reads below valid before they happen.
    ASSERT_GE(s->ships[0].lines.size(), 3u);
    EXPECT_EQ(s->ships[0].lines[0], "STATUS Landed Earth");
    // With a start position of 0, rfind can match only at the front, so a result of 0 means
    // "starts with"; the coordinates after the key stay free to change.
    EXPECT_EQ(s->ships[0].lines[1].rfind("POS ", 0), 0u);
    EXPECT_EQ(s->ships[0].lines[2].rfind("HEADING ", 0), 0u);
}

// The first read finds only the file directly under Config. Once a second file of the same name
// exists under Config/Vessels, that one wins.
TEST(ClassConfig, LooksInVesselsFolderFirstThenConfig) {
    ScratchDir root;
    root.write("Config/Probe.cfg", "Module = FromConfig\n");
    auto fallback = sim::readClassConfig(root.path(), "Probe");
    ASSERT_TRUE(fallback) << fallback.error().text();
    EXPECT_EQ(fallback->get("Module"), "FromConfig");
    // The result records which candidate was read, so later errors can name the right file.
    EXPECT_EQ(fallback->file, root.path() / "Config" / "Probe.cfg");

    root.write("Config/Vessels/Probe.cfg", "Module = FromVessels\n");
    // The same class is read again from the same root and gives the new file's value, so the
    // lookup must go to disk on each call and not remember the first answer.
    auto preferred = sim::readClassConfig(root.path(), "Probe");
    ASSERT_TRUE(preferred) << preferred.error().text();
    EXPECT_EQ(preferred->get("Module"), "FromVessels");
}

TEST(ClassConfig, KeysIgnoreCaseAndTheFirstLineOfAKeyCounts) {
    ScratchDir root;
    root.write("Config/TXV/T-Q9-Kessling1.cfg",
               "; missile\r\n"
               "ClassName = TXV\\T-Q9-Kessling1\r\n"
               "BEGIN_DOCKLIST\r\n"
               "0 0 1  0 0 1  0 1 0\r\n"
               "END_DOCKLIST\r\n"
               "\r\n"
               "MODULE = Kess1   ; the missile's module\r\n"
               "Mass=5000\r\n"
               "module = Other\r\n"
               "Size = big\r\n");
    // A backslash in the class name stands for a folder, on every platform.
    auto c = sim::readClassConfig(root.path(), "TXV\\T-Q9-Kessling1");
    ASSERT_TRUE(c) << c.error().text();
    EXPECT_EQ(c->file, root.path() / "Config" / "TXV" / "T-Q9-Kessling1.cfg");
    EXPECT_EQ(c->get("module"), "Kess1");
    EXPECT_EQ(c->get("Module"), "Kess1");
    EXPECT_EQ(c->line("Module"), 7);
    EXPECT_EQ(c->get("CLASSNAME"), "TXV\\T-Q9-Kessling1");
    EXPECT_EQ(c->getNumber("mass"), 5000.0);
    // A key that is present but not numeric gives the same empty result from getNumber as a
    // missing key gives from get, so a caller that must tell them apart has to ask get as well.
    EXPECT_EQ(c->getNumber("Size"), std::nullopt) << "not a number";
    EXPECT_EQ(c->get("MeshName"), std::nullopt);
}

TEST(ClassConfig, MissingOrMalformedConfigIsOneClearError) {
    ScratchDir root;
    auto missing = sim::readClassConfig(root.path(), "TXV\\Ghost");
    ASSERT_FALSE(missing);
    const std::string text = missing.error().text();
    // Both places that were searched must be named, because a file in either one would have
    // satisfied the lookup.
    EXPECT_NE(text.find((root.path() / "Config" / "Vessels" / "TXV" / "Ghost.cfg").string()),
              std::string::npos)
        << text;
    EXPECT_NE(text.find((root.path() / "Config" / "TXV" / "Ghost.cfg").string()), std::string::npos)
        << text;

    // As with scenarios, a block without its end is reported on its opening line and other faults
    // on their own line.
    const struct {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"Mass = 1\nModule Kess1\n", 2, "line 'Module Kess1' has no '='; write 'key = value'"},
        {"= 5\n", 1, "has no key before '='"},
        {"BEGIN_DOCKLIST\n0 0 1\n", 1, "'BEGIN_DOCKLIST' has no END_ line"},
        {"Mass = 1\nSize\x7f = 2\n", 2, "binary data (byte 0x7f"},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same file, so each one depends on the config being read
        // afresh.
        root.write("Config/Bad.cfg", c.text);
        auto bad = sim::readClassConfig(root.path(), "Bad");
        ASSERT_FALSE(bad) << c.text;
        EXPECT_EQ(bad.error().file, (root.path() / "Config" / "Bad.cfg").string());
        EXPECT_EQ(bad.error().line, c.line) << bad.error().text();
        EXPECT_NE(bad.error().message.find(c.message), std::string::npos) << bad.error().text();
    }
}

// Reads both sources of touchdown points into vessels, then checks that a fault in either one is
// reported with its file and line.
TEST(ClassConfig, TouchdownPointsComeFromACollisionHullFileOrTheTouchdownPointsKey) {
    ScratchDir root;
    // Each value a line leaves out is the simulator's default: 1e6 N/m,
    // 1e5 N s/m and the vessel's friction.
    root.write("Config/Hulls/Crate.dat",
               "4\n"
               "0 -1 2 5000 500 0.7 0.2\n"
               "-1 -1 -1 6000\n"
               "1 -1 -1\n"
               "0 1 0\n");
    // The hull is named without its ending and relative to Config: "Hulls\Crate" is
    // Config/Hulls/Crate.dat.
    root.write("Config/Hull.cfg", "Mass = 300\nCollisionHull = Hulls\\Crate\n");
    root.write("Config/Three.cfg", "TouchdownPoints = 0 -2 1  -1 -2 -1  1 -2 -1\n");
    test::addPlanet(root.path());
    sim::Sim sim{sim::SimOptions(root.path())};
    const sim::Vessel& hull = *sim.createVessel("H", "Hull").value();
    EXPECT_EQ(hull.touchdown.front.z, 2.0);
    EXPECT_EQ(hull.touchdown.right.x, 1.0);
    // Row two gives only a stiffness of 6000, so its damping and both frictions fall back to
    // defaults; row three gives no spring values and takes all four.
    const sim::TouchdownSpring expected[3] = {
        {5000.0, 500.0, 0.7, 0.2}, {6000.0, 1e5, 0.5, 0.1}, {1e6, 1e5, 0.5, 0.1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hull.springs[i].stiffness, expected[i].stiffness) << "point " << i;
        EXPECT_EQ(hull.springs[i].damping, expected[i].damping) << "point " << i;
        EXPECT_EQ(hull.springs[i].mu, expected[i].mu) << "point " << i;
        EXPECT_EQ(hull.springs[i].muLng, expected[i].muLng) << "point " << i;
    }
    const sim::Vessel& three = *sim.createVessel("T", "Three").value();
    EXPECT_EQ(three.touchdown.front.y, -2.0);
    EXPECT_EQ(three.springs[2].stiffness, 1e6);
    EXPECT_TRUE(sim.problems().empty());

    const struct {
        const char* hull;
        const char* config;
        std::string file;
        int line;
        const char* message;
    } cases[] = {
        {"2\n0 0 0\n1 0 0\n", "", "Config/Hulls/Bad.dat", 1, "the number of points, 3 or more"},
        {"3\n0 0 0\n1 0 0\n", "", "Config/Hulls/Bad.dat", 3, "ends before its 3 points"},
        {"3\n0 0 0\n1 0 x\n0 1 0\n", "", "Config/Hulls/Bad.dat", 3, "a point is \"x y z"},
        {"", "TouchdownPoints = 0 -2 1  -1 -2 -1\n", "Config/Bad.cfg", 2, "nine numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (*c.hull) root.write("Config/Hulls/Bad.dat", c.hull);
        root.write("Config/Bad.cfg", std::string("Mass = 1\n") +
                                         (*c.hull ? "CollisionHull = Hulls\\Bad\n" : c.config));
        // A new simulation for each case starts with an empty problem list, so the count of one
        // below belongs to this case alone.
        sim::Sim bad{sim::SimOptions(root.path())};
        // Bad touchdown data does not prevent the vessel from being created; the fault is recorded
        // as a problem instead.
        ASSERT_TRUE(bad.createVessel("B", "Bad"));
        ASSERT_EQ(bad.problems().size(), 1u);
        // Compared as paths rather than strings, so that the kind of separator makes no
        // difference.
        EXPECT_EQ(std::filesystem::path(bad.problems()[0].file), root.path() / c.file);
        EXPECT_EQ(bad.problems()[0].line, c.line) << bad.problems()[0].text();
        EXPECT_NE(bad.problems()[0].message.find(c.message), std::string::npos)
            << bad.problems()[0].text();
    }
}

TEST(ClassConfig, ShippedAircraftConfigNamesItsModule) {
    auto c = sim::readClassConfig(test::hostRoot(), test::droptankerClass);
    ASSERT_TRUE(c) << c.error().text();
    EXPECT_EQ(c->get("Module"), test::droptankerClass);
    EXPECT_EQ(c->get("ClassName"), test::droptankerClass);
}

// None of these files is created, so the results follow from the names alone. Single and doubled
// backslashes both become one folder step, and the suffix is appended; it is empty for a sound
// name that already carries its ending.
TEST(HostPaths, SimulatorNamesMapToFoldersAndPlatformSuffixes) {
    const std::filesystem::path root = "host";
    EXPECT_EQ(sim::dataFile(root / "Meshes", "TXV\\T-Q9B-Vantor-v2", ".msh"),
              root / "Meshes" / "TXV" / "T-Q9B-Vantor-v2.msh");
    EXPECT_EQ(sim::dataFile(root / "Sound", "TXV-Q9B-Vantor-v2\\\\gear.wav", ""),
              root / "Sound" / "TXV-Q9B-Vantor-v2" / "gear.wav");
    EXPECT_EQ(sim::dataFile(root, "Plain", ".msh"), root / "Plain.msh");
#if defined(_WIN32)
    EXPECT_EQ(sim::moduleLibraryPath(root, "Kess1"), root / "Modules" / "Kess1.dll");
#else
    EXPECT_EQ(sim::moduleLibraryPath(root, "Kess1"), root / "Modules" / "Kess1.so");
#endif
}

}  // namespace
