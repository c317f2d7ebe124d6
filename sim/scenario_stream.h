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

struct BlockWriter : HostFile {
    std::string text;
};

}  // namespace sim
