// Output files that a run can neither corrupt nor be tricked into writing
// elsewhere.
//
// A file written whole is written under a temporary name of its own beside
// it, "NAME.PID-N.tmp", created exclusively (an existing file or a link
// planted at that name is never opened), and renamed into place once
// complete. A rename within one folder replaces the old file in one step, so
// a reader (or the next run) finds the old file or the new one, never a part
// of either; a write that fails removes its temporary and leaves the old file
// as it was. A file written as the run goes (a log) is created exclusively
// under its own name, so that it never replaces a file that exists; when the
// run is asked to replace one, the new file is created as a temporary and
// renamed over the old one before the first line is written.
//
// A run holds its output folder's lock for as long as it writes there; the
// temporaries a killed run left behind are removed by the next run that takes
// the lock.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "error.h"

namespace sim {

/// The reason the system gave for the last failed call (errno), as a phrase.
std::string systemReason(int error);

/// The error of a file that cannot be written, with the system's reason.
Error unwritable(const std::filesystem::path& file, int error);

/// Whether a name is one of the temporaries this module makes.
bool isTemporaryName(const std::filesystem::path& file);

/// Writes a file whole through a temporary: `write` writes the open
/// temporary and says whether that worked; then the temporary replaces the
/// file. A failed write removes the temporary and leaves the file as it was;
/// the error names the file and the reason.
Status writeThroughTemporary(const std::filesystem::path& file,
                             const std::function<bool(std::FILE*)>& write);

/// A text file, whole, through its temporary.
Status writeTextFile(const std::filesystem::path& file, const std::string& text);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OutputStream = std::unique_ptr<std::FILE, FileCloser>;

/// A file written as the run goes, opened for writing under its own name:
/// created exclusively, or with `replace` put over the file that is there
/// through a rename. Without `replace` an existing file is an error that
/// says how to go on.
Result<OutputStream> openGrowingFile(const std::filesystem::path& file, bool replace);

/// Appends bytes to a file this run made itself (a temporary it created
/// exclusively), opening it only for the while: no link is followed, nothing
/// is allocated. False on failure, with the system's reason in `error`.
bool appendToOwnFile(const std::filesystem::path& file, std::string_view bytes, int& error);

/// Creates a temporary for `file` exclusively and returns its name and stream.
struct Temporary {
    std::filesystem::path path;
    OutputStream stream;
};
Result<Temporary> createTemporary(const std::filesystem::path& file);

/// Finishes a stream: flushes and closes it, true when all its writes went
/// through; `error` then holds the reason of the first failure.
bool finish(OutputStream stream, int& error);

/// Moves a complete temporary into the place of `file`.
Status moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& file);

/// The exclusive lock of an output folder, held while it lives.
class FolderLock {
public:
    /// Takes the lock of `folder` (its file orbhost.lock) at once, or says
    /// which run holds it. Then removes the temporaries a killed run left.
    static Result<std::unique_ptr<FolderLock>> take(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    static constexpr const char* fileName = "orbhost.lock";

private:
    FolderLock() = default;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace sim
