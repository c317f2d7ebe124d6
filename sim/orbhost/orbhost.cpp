#include <iostream>
#include <string>
#include <vector>

#include "orbhost_app.h"

#if !defined(_WIN32)
#include <csignal>
#endif

int main(int argc, char** argv) {
#if !defined(_WIN32)
    // A file grown past the size limit is a write that fails, which orbhost
    // reports with its reason, not a signal that kills the run unreported.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orbhost::main(args, argc > 0 ? argv[0] : "orbhost", std::cout, std::cerr);
}
