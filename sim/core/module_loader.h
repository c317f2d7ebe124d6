// Loading module libraries: privately, so that two builds of one source can
// live in one process without binding to each other's symbols.
#pragma once

#include <filesystem>
#include <string>

namespace sim::loader {

/// The library's handle, or null with the loader's reason in `error`.
void* open(const std::filesystem::path& file, std::string& error);
void* symbol(void* handle, const char* name);
void close(void* handle);

}  // namespace sim::loader
