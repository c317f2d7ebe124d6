/*
 * Passes the command line and the standard streams on to orbhost::main.
 */
#include <iostream>
#include <string>
#include <vector>

#include "orbhost_app.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orbhost::main(args, argc > 0 ? argv[0] : "orbhost", std::cout, std::cerr);
}
