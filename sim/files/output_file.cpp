/*
 * Writes output files so that a name shows complete content or none, and carries the system's
 * error number along until it becomes a message. A whole file passes through createTemporary, the
 * caller's write function, finish and moveIntoPlace; a log opened with `replace` shares the first
 * and last of these steps. FolderLock::take deletes whatever temporaries it finds in the folder,
 * whichever process made them, so the lock has to be taken before a run creates its own. On POSIX
 * the lock is a flock on an open descriptor, on Windows the sharing mode of an open handle, so
 * closing either releases it.
 */
#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "platform.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace sim {

namespace {

long processId() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

/// Opens a file that must not exist yet, for writing: never an existing
/// file, never through a link standing at the name.
std::FILE* createExclusively(const std::filesystem::path& file) {
#if defined(_WIN32)
    const int fd = _wopen(file.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    // A successful _fdopen hands the descriptor to the stream, whose fclose then closes it; after
    // a failure it still belongs to this function.
    if (!f) _close(fd);
#else
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
#endif
    return f;
}

/// What a run writes into the lock file: which run holds the folder.
std::string holderLine() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char when[32] = "";
    // gmtime gives null for a time it cannot represent; `when` then stays empty and the line ends
    // after "started ".
    if (const std::tm* utc = std::gmtime(&now))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", utc);
    return "orbhost process " + std::to_string(processId()) + ", started " + when;
}

// `holder` is the raw start of the lock file, so its line end is cut off before it goes into the
// sentence. It is empty when the other run has the lock but has not written its line, or when
// reading it failed.
Error folderInUse(const std::filesystem::path& lock, std::string holder) {
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r'))
        holder.pop_back();
    return Error{lock.string(), 0,
                 "the output folder is in use by another run (" +
                     (holder.empty() ? std::string("one that has not yet named itself") : holder) +
                     "); wait for it to end or choose another --out"};
}

// The names do not tell a dead run's temporaries from a live one's, so the caller must hold the
// folder's lock. Subfolders are not searched, and a file that cannot be removed is passed over
// without failing the run.
void removeStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ignored;
        if (isTemporaryName(it->path()) && !it->is_directory(ignored))
            std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

Error unwritable(const std::filesystem::path& file, int error) {
    std::string hint = "check the folder and its permissions";
    if (error == ENOSPC || error == EFBIG) hint = "free some space or choose another --out";
    if (error == EMFILE || error == ENFILE) hint = "raise the limit of open files";
    if (error == ENAMETOOLONG) hint = "choose a shorter name";
    return Error{file.string(), 0, "cannot be written: " + systemReason(error) + "; " + hint};
}

// For "run.log.4711-3.tmp" the stem is "run.log.4711-3" and the part after its last dot "4711-3":
// digits, one dash, digits, so true. "notes.tmp" has no second dot and "a.1-2-3.tmp" has a second
// dash, so both are false and survive the clean-up. The pattern must match the names
// createTemporary builds.
bool isTemporaryName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (!name.ends_with(".tmp")) return false;
    const std::string stem = name.substr(0, name.size() - 4);
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string tag = stem.substr(dot + 1);
    const std::size_t dash = tag.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (i != dash && (tag[i] < '0' || tag[i] > '9')) return false;
    return true;
}

Result<Temporary> createTemporary(const std::filesystem::path& file) {
    // Shared by all calls in the process and atomic, so two threads writing the same file get
    // different numbers; the process id keeps separate processes apart.
    static std::atomic<long> counter{0};
    constexpr int attempts = 100;
    // Starting with EEXIST lets the loop begin. A taken name leads to the next number, up to 100
    // tries, while another error ends the loop at once.
    int error = EEXIST;
    for (int i = 0; i < attempts && error == EEXIST; ++i) {
        std::filesystem::path temp = file;
        // += extends the file name itself, where /= would add a folder level; the temporary thus
        // lies in the target's folder and the rename stays within one file system.
        temp += "." + std::to_string(processId()) + "-" + std::to_string(++counter) + ".tmp";
        errno = 0;
        if (std::FILE* f = createExclusively(temp))
            return Temporary{std::move(temp), OutputStream(f)};
        error = errno ? errno : EIO;
    }
    return unwritable(file, error);
}

bool finish(OutputStream stream, int& error) {
    // Taking the stream out of its owner makes the fclose below the single close, with its result
    // checked; the deleter would discard that result.
    std::FILE* f = stream.release();
    if (!f) return true;
    errno = 0;
    // fflush reports bytes still in the buffer that cannot be written, ferror a write that failed
    // earlier.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (!ok) error = errno ? errno : EIO;
    errno = 0;
    // The stream is closed even after a failed flush, but a close error is recorded just when
    // nothing failed before it.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno ? errno : EIO;
    }
    return ok;
}

Status moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (!ec) return Ok{};
    // A separate code for the removal keeps the rename's reason in `ec` for the message.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Error{file.string(), 0,
                 "cannot be written: " + ec.message() +
                     "; check that it is not a folder and that the folder is writable"};
}

Status writeThroughTemporary(const std::filesystem::path& file,
                             const std::function<bool(std::FILE*)>& write) {
    Result<Temporary> temp = createTemporary(file);
    if (!temp) return temp.error();
    // Cleared so that a write function that returns false without a failing system call is
    // reported as EIO, not with a stale reason.
    errno = 0;
    int error = 0;
    bool written = write(temp->stream.get());
    if (!written) error = errno ? errno : EIO;
    // Runs after a failed write too: the stream must be closed before the removal or the rename,
    // since Windows refuses both for a file open this way.
    if (!finish(std::move(temp->stream), error)) written = false;
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temp->path, ignored);
        return unwritable(file, error);
    }
    return moveIntoPlace(temp->path, file);
}

Status writeTextFile(const std::filesystem::path& file, const std::string& text) {
    return writeThroughTemporary(file, [&](std::FILE* out) {
        return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    });
}

Result<OutputStream> openGrowingFile(const std::filesystem::path& file, bool replace) {
    if (replace) {
        // Only a file is replaced: a device, a pipe or a folder at the name
        // stays what it is.
        std::error_code ec;
        // symlink_status looks at a link itself, not at its target. A link passes the check, and
        // the later rename replaces the link and leaves its target alone.
        const std::filesystem::file_status there = std::filesystem::symlink_status(file, ec);
        if (!ec && std::filesystem::exists(there) && !std::filesystem::is_regular_file(there) &&
            !std::filesystem::is_symlink(there))
            return Error{file.string(), 0,
                         "is not a file but a folder, a device or a pipe, which a run never "
                         "replaces; choose the name of a file"};
        Result<Temporary> temp = createTemporary(file);
        if (!temp) return temp.error();
#if defined(_WIN32)
        // Windows renames no open file: the new file is moved into place
        // empty and opened again.
        int error = 0;
        if (!finish(std::move(temp->stream), error)) return unwritable(file, error);
        if (Status s = moveIntoPlace(temp->path, file); !s) return s.error();
        const int fd = _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
        std::FILE* f = fd < 0 ? nullptr : _fdopen(fd, "ab");
        if (fd >= 0 && !f) _close(fd);
        if (!f) return unwritable(file, errno ? errno : EIO);
        return OutputStream(f);
#else
        if (Status s = moveIntoPlace(temp->path, file); !s) return s.error();
        // The open descriptor follows the file through the rename, so the stream now writes under
        // the final name.
        return std::move(temp->stream);
#endif
    }
    errno = 0;
    // Creation doubles as the test for an existing file, which leaves no gap between checking and
    // creating for another process to use.
    if (std::FILE* f = createExclusively(file)) return OutputStream(f);
    const int error = errno ? errno : EIO;
    if (error == EEXIST)
        return Error{file.string(), 0,
                     "exists already, and a run never replaces it unasked; remove it, choose "
                     "another name or folder, or give --replace"};
    return unwritable(file, error);
}

bool appendToOwnFile(const std::filesystem::path& file, std::string_view bytes, int& error) {
#if defined(_WIN32)
    // c_str() lends the path's own characters, where wstring() would allocate a copy. Without
    // _O_CREAT a missing file is an error.
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
    const auto put = [fd](const char* data, std::size_t n) {
        return static_cast<long>(_write(fd, data, static_cast<unsigned>(n)));
    };
    const auto done = [fd] { return _close(fd); };
#else
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    const auto put = [fd](const char* data, std::size_t n) {
        return static_cast<long>(write(fd, data, n));
    };
    const auto done = [fd] { return close(fd); };
#endif
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = true;
    // One call may take fewer bytes than offered: if 6 of 10 are written, the prefix is dropped
    // and the next call offers the remaining 4. A result of 0 counts as a full disk, as the loop
    // could otherwise spin forever.
    while (ok && !bytes.empty()) {
        const long n = put(bytes.data(), bytes.size());
        ok = n > 0;
        if (ok)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else
            error = n < 0 ? errno : ENOSPC;
    }
    if (done() != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok;
}

#if defined(_WIN32)

Result<std::unique_ptr<FolderLock>> FolderLock::take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / fileName;
    // Others may read who holds it, but none may open it for writing.
    const HANDLE h =
        CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The holder's handle does not share writing, so a second open that asks for write access ends
    // in a sharing violation, which is how a held lock shows.
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION)
            return Error{file.string(), 0,
                         "cannot be created (Windows error " + std::to_string(error) +
                             "); check the output folder"};
        std::string holder;
        // This open must itself share writing, because the holder already has write access;
        // without that flag it would fail as well.
        const HANDLE r = CreateFileW(file.wstring().c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (r != INVALID_HANDLE_VALUE) {
            char text[200];
            DWORD got = 0;
            if (ReadFile(r, text, sizeof text, &got, nullptr)) holder.assign(text, got);
            CloseHandle(r);
        }
        return folderInUse(file, holder);
    }
    std::unique_ptr<FolderLock> lock(new FolderLock);
    lock->handle_ = h;
    const std::string line = holderLine() + "\n";
    DWORD put = 0;
    // OPEN_ALWAYS keeps old content, and the file position is still 0, so this cuts off the
    // previous run's line before the new one is written.
    SetEndOfFile(h);
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &put, nullptr);
    removeStaleTemporaries(folder);
    return lock;
}

FolderLock::~FolderLock() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
}

#else

Result<std::unique_ptr<FolderLock>> FolderLock::take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / fileName;
    // The file is opened before the lock is known to be free, so it is not truncated here: that
    // would erase the holder's line. O_CLOEXEC keeps a program started by this run from inheriting
    // the descriptor and holding the lock on after it.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return unwritable(file, errno);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since pread and close may change errno.
        const int error = errno;
        std::string holder;
        if (error == EWOULDBLOCK) {
            char text[200];
            const ssize_t got = pread(fd, text, sizeof text, 0);
            if (got > 0) holder.assign(text, static_cast<std::size_t>(got));
        }
        close(fd);
        if (error != EWOULDBLOCK)
            return Error{file.string(), 0, "cannot be locked: " + systemReason(error)};
        return folderInUse(file, holder);
    }
    std::unique_ptr<FolderLock> lock(new FolderLock);
    // From here the object owns the descriptor, so the error return below also releases the lock.
    lock->fd_ = fd;
    const std::string line = holderLine() + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, line.data(), line.size(), 0) < 0)
        return unwritable(file, errno);
    removeStaleTemporaries(folder);
    return lock;
}

FolderLock::~FolderLock() {
    // The lock file stays behind on purpose of the scheme: the flock, not the file's existence,
    // marks the folder as taken, so a leftover file does not block the next run.
    if (fd_ >= 0) close(fd_);
}

#endif

}  // namespace sim
