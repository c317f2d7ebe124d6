// What the fuzz targets share: how one reports a failing input, and the
// build's host folder tree they load the modules from.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sim.h"

namespace fuzz {

/// Ends the run on a failing input, the fuzzer keeping the input.
[[noreturn]] inline void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::abort();
}

/// The host folder ORBHOST_ROOT names; a target cannot run without one.
inline std::filesystem::path hostRoot(const char* target) {
    const std::optional<std::filesystem::path> root = sim::rootFromEnvironment();
    if (!root) fail(target, "set ORBHOST_ROOT to the build's host folder (build/<preset>/root)");
    return *root;
}

}  // namespace fuzz
