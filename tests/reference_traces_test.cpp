// The shipped scenarios flown by their scripts, trace for trace against the
// reference traces checked in beside the tests (data/references/<scenario>/),
// every column within the tolerance that data/references/tolerances states.
// A change that moves a flight fails here until the references are renewed
// on purpose: `make references` flies the scenarios again and writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "orbhost_runner.h"

namespace {

const std::filesystem::path references = std::filesystem::path(ORBHOST_TEST_DATA) / "references";

/// A trace as text cells: its header and its rows.
struct TraceText {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        cells.push_back(cell);
    return cells;
}

TraceText readTrace(const std::filesystem::path& file) {
    TraceText t;
    std::istringstream in(test::readFile(file));
    std::string line;
    if (std::getline(in, line)) t.header = cellsOf(line);
    while (std::getline(in, line))
        t.rows.push_back(cellsOf(line));
    return t;
}

/// The tolerances by column: "column tolerance" lines, '#' starting a comment.
std::map<std::string, double> readTolerances() {
    std::map<std::string, double> out;
    std::istringstream in(test::readFile(references / "tolerances"));
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string column;
        double tolerance = 0.0;
        if (words >> column >> tolerance) out[column] = tolerance;
    }
    return out;
}

std::optional<double> number(const std::string& cell) {
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    if (cell.empty() || *end != '\0') return std::nullopt;
    return v;
}

/// How far two values of a column lie apart; headings around the circle.
double distance(const std::string& column, double a, double b) {
    const double d = std::abs(a - b);
    return column == "heading_deg" ? std::min(d, 360.0 - d) : d;
}

/// The first difference of a run's trace from its reference beyond the
/// tolerances, as a message; empty when there is none.
std::string firstDifference(const std::string& file, const TraceText& reference,
                            const TraceText& run, const std::map<std::string, double>& tolerances) {
    if (run.header != reference.header) return file + ": the columns differ from the reference's";
    for (const std::string& column : reference.header)
        if (!tolerances.contains(column))
            return file + ": the tolerances state none for the column " + column;
    const std::size_t rows = std::min(reference.rows.size(), run.rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
        const auto& want = reference.rows[r];
        const auto& got = run.rows[r];
        // Row 1 is the first after the header, line 2 of the file.
        const std::string where = file + " line " + std::to_string(r + 2) + " (time_s " +
                                  (want.empty() ? "?" : want[0]) + ")";
        if (want.size() != reference.header.size() || got.size() != want.size())
            return where + ": the row has another number of cells";
        for (std::size_t c = 0; c < want.size(); ++c) {
            const std::string& column = reference.header[c];
            const auto a = number(want[c]), b = number(got[c]);
            const double tolerance = tolerances.at(column);
            if (!a || !b || !(distance(column, *a, *b) <= tolerance))
                return where + ", column " + column + ": the reference has " + want[c] +
                       ", the run " + got[c] + " (tolerance " + std::to_string(tolerance) + ")";
        }
    }
    if (run.rows.size() != reference.rows.size())
        return file + ": the reference has " + std::to_string(reference.rows.size()) +
               " rows, the run " + std::to_string(run.rows.size());
    return {};
}

std::vector<std::string> tracesIn(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".csv") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

/// The shipped scenarios that come with a script, by name.
std::vector<std::string> scriptedScenarios() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::hostRoot() / "Scenarios"))
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReferenceTrace : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Scenarios, ReferenceTrace, ::testing::ValuesIn(scriptedScenarios()),
                         [](const auto& info) { return info.param; });

TEST(ReferenceTraces, OneFolderForEachScriptedScenario) {
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(references))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, scriptedScenarios()) << "renew the references: make references";
    EXPECT_EQ(folders.size(), 3u);
}

TEST_P(ReferenceTrace, RunKeepsWithinTheTolerancesOfEveryColumn) {
    const std::string name = GetParam();
    const std::filesystem::path scenarios = test::hostRoot() / "Scenarios";
    const test::ScratchDir out;
    const test::Outcome run =
        test::orbhostWith({"run", (scenarios / (name + ".scn")).string(), "--script",
                           (scenarios / (name + ".script")).string(), "--root",
                           test::hostRoot().string(), "--out", out.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::map<std::string, double> tolerances = readTolerances();
    ASSERT_FALSE(tolerances.empty()) << "no tolerances in " << (references / "tolerances");
    const std::filesystem::path folder = references / name;
    const std::vector<std::string> files = tracesIn(folder);
    ASSERT_FALSE(files.empty()) << "no reference traces in " << folder;
    EXPECT_EQ(tracesIn(out.path()), files) << "the run wrote other traces than the references";
    for (const std::string& file : files) {
        const std::string difference = firstDifference(file, readTrace(folder / file),
                                                       readTrace(out.path() / file), tolerances);
        EXPECT_TRUE(difference.empty())
            << name << ": " << difference
            << "\nIf the flight is meant to change, renew the references: make references";
    }
}

}  // namespace
