// What a FILEHANDLE names: a class config, a vessel's scenario block being
// read, or one being written.
#pragma once

#include <string>
#include <vector>

#include "files.h"

namespace sim {

/// What a FILEHANDLE the host hands out points to.
struct HostFile {
    virtual ~HostFile() = default;
};

struct ConfigFile : HostFile {
    const ClassConfig* config = nullptr;
};

/// A vessel's block, handed out line by line. The current line is a copy the
/// module may modify.
struct BlockReader : HostFile {
    const std::vector<std::string>* lines = nullptr;
    std::size_t next = 0;
    std::string current;
};

/// A vessel's block being written. As the simulator's scenario stream, the
/// writer keeps the number of decimals last set from line to line and from
/// one vessel's block to the next; the camera's section, written before the
/// vessels, leaves 2.
struct BlockWriter : HostFile {
    std::string text;
    int decimals = 2;
};

}  // namespace sim
