// What most tests share: a simulation on the build's host folder tree, a
// scratch folder, and a check that no test leaves a misuse unnoticed.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "sim.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace test {

inline constexpr const char* droptankerClass = "T-Q9B-Vantor-v2-Droptanker";
inline constexpr const char* noDropTankClass = "T-Q9B-Vantor-ND-v2";

/// One of the aircraft's two builds: its class, whose config names the
/// build's module, and what sets the build apart.
struct AircraftBuild {
    const char* name;  // in the names of the tests run against it
    const char* className;
    bool hasDropTanks;
};
inline constexpr AircraftBuild withDropTanks{"WithDropTanks", droptankerClass, true};
inline constexpr AircraftBuild withoutDropTanks{"WithoutDropTanks", noDropTankClass, false};
inline constexpr AircraftBuild aircraftBuilds[] = {withDropTanks, withoutDropTanks};

inline void PrintTo(const AircraftBuild& build, std::ostream* os) {
    *os << build.name;
}

/// What differs between the builds, one value for each, looked up by the
/// build under test.
template <class T>
struct ByBuild {
    T withDropTanks;
    T withoutDropTanks;

    const T& operator[](const AircraftBuild& build) const {
        return build.hasDropTanks ? withDropTanks : withoutDropTanks;
    }
};

/// The build's host folder tree (Config/, Meshes/, Modules/, ...): the one
/// ORBHOST_ROOT names, else the build's own.
inline std::filesystem::path hostRoot() {
    return sim::rootFromEnvironment().value_or(ORBHOST_TEST_ROOT);
}

inline long processId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

/// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        static int counter = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "orbhost-test-";
        if (info) name += std::string(info->test_suite_name()) + "-" + info->name();
        // The process id keeps runs from different build folders apart.
        name += "-" + std::to_string(processId()) + "-" + std::to_string(++counter);
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// Writes a file below the folder, creating its folders.
    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::filesystem::path path_;
};

/// Gives a host folder of a test's own the planet the host flies about: the
/// build's Config/Earth.cfg.
inline void addPlanet(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "Config");
    std::filesystem::copy_file(hostRoot() / "Config" / "Earth.cfg", root / "Config" / "Earth.cfg",
                               std::filesystem::copy_options::overwrite_existing);
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "\n  " + l;
    return out;
}

inline std::string joined(const std::vector<sim::Misuse>& misuses) {
    std::string out;
    for (const auto& m : misuses)
        out += "\n  " + m.text();
    return out;
}

/// A simulation on the build's host folder; the test fails if the modules
/// misused the host.
class HostTest : public ::testing::Test {
protected:
    explicit HostTest(std::filesystem::path root = hostRoot())
        : sim(sim::SimOptions(std::move(root))) {}

    void TearDown() override {
        EXPECT_TRUE(sim.misuses().empty()) << "host misuse reports:" << joined(sim.misuses());
    }

    sim::Vessel& create(const std::string& name, const std::string& className) {
        sim::Result<sim::Vessel*> v = sim.createVessel(name, className);
        if (!v) ADD_FAILURE() << "creating " << name << ": " << v.error().text();
        return *v.value();
    }

    sim::Sim sim;
};

}  // namespace test
