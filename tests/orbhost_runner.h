// Running orbhost inside a test, as a user runs it, and reading what it wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbhost_app.h"

namespace test {

/// What a run of orbhost left: its exit status and what it printed.
struct Outcome {
    int status;
    std::string out, err;
};

/// orbhost with these arguments after the program name.
inline Outcome orbhostWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = orbhost::main(args, "orbhost", out, err);
    return {status, out.str(), err.str()};
}

/// orbhost's run of prepared options.
inline Outcome orbhostRun(const orbhost::RunOptions& options) {
    std::ostringstream out, err;
    const int status = orbhost::run(options, out, err);
    return {status, out.str(), err.str()};
}

/// A file's whole content; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace test
