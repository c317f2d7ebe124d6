// orbhost as a child process, as a user starts it, for the tests that need a
// second process: runs killed outright, runs at the same time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "platform.h"  // windows.h, as the host interface has it
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace test {

/// orbhost as a child process, its output to the null device; killed if the
/// test leaves it running.
class Child {
public:
    explicit Child(const std::vector<std::string>& args);
    ~Child() { kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const;
    bool running();
    /// Ends it at once, as a crash would, with no chance to finish a write;
    /// true when it was still running until then.
    bool kill();

private:
#if defined(_WIN32)
    // The status TerminateProcess gives it, none of orbhost's own.
    static constexpr UINT killedStatus = 137;
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
#endif
};

/// orbhost itself. The cross build names it without a drive; under wine the
/// current drive is the one that holds the Unix tree, as for every path the
/// tests are given.
inline std::filesystem::path orbhostProgram() {
    return std::filesystem::absolute(ORBHOST_PROGRAM);
}

#if defined(_WIN32)

/// An argument as the C runtime's command-line parser reads it back.
inline std::wstring quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        if (c == L'"') backslashes = 2 * backslashes + 1;
        out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

inline Child::Child(const std::vector<std::string>& args) {
    const std::wstring program = orbhostProgram().wstring();
    std::wstring commandLine = quoted(program);
    for (const std::string& a : args)
        commandLine += L" " + quoted(std::filesystem::path(a).wstring());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) return;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = null;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
    CloseHandle(null);
}

inline bool Child::started() const {
    return process_ != nullptr;
}

inline bool Child::running() {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

inline bool Child::kill() {
    if (!process_) return false;
    TerminateProcess(process_, killedStatus);
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    CloseHandle(process_);
    process_ = nullptr;
    return status == killedStatus;
}

#else

inline Child::Child(const std::vector<std::string>& args) {
    std::string program = orbhostProgram().string();
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
}

inline bool Child::started() const {
    return pid_ > 0;
}

inline bool Child::running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;  // reaped: the id may belong to another process now
    return false;
}

inline bool Child::kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

#endif

}  // namespace test
