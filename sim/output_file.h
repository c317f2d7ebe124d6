// Output files written so that an interrupted run never leaves half a file
// where a good one stood: each is written under a temporary name beside it
// and renamed into place once complete. A rename within one folder replaces
// the old file in one step, so a reader (or the next run) finds the old file
// or the new one, never a part of either. A run killed while writing leaves
// only its temporary behind, which the next run's write of the file replaces.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "error.h"

namespace sim {

/// The temporary name a file is written under: "NAME.tmp" beside it.
std::filesystem::path temporaryPath(const std::filesystem::path& file);

/// Moves a file's complete temporary into its place, replacing the file.
Status replaceWithTemporary(const std::filesystem::path& file);

/// Writes a file through its temporary: `write` writes the temporary it is
/// given and says whether that worked; then the temporary replaces the file.
/// A failed write removes the temporary and leaves the file as it was.
Status writeThroughTemporary(const std::filesystem::path& file,
                             const std::function<Status(const std::filesystem::path&)>& write);

/// A text file, whole, through its temporary.
Status writeTextFile(const std::filesystem::path& file, const std::string& text);

}  // namespace sim
