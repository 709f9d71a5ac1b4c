#pragma once
// Child processes of a benchmark, each timed and measured on its own.
//
// Linux hands a program started by exec the larger of its own peak resident memory and the peak
// of the address space it replaced: a child spawned from a benchmark that has grown to 500 MiB
// reports at least 500 MiB in ru_maxrss, whatever it used itself. So every child is started by a
// small helper process, forked at the top of main() while the benchmark is still small; a child's
// figure is then its own peak, or the helper's few MiB when that is larger (`helperPeakMiB`).
//
//   int main(int argc, char** argv) {
//       bench_support::startSpawner();   // first, before anything grows
//       ...
//       ChildRun r = bench_support::runChild({"/usr/bin/convert", ...});
//
// Header-only; Linux only (posix_spawn, wait4, pidfd where the kernel has it).

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench_support {

struct ChildRun {
    double seconds = 0;        // from spawn to exit, program start included
    double peakMiB = 0;        // the child's peak resident memory
    bool ok = false;           // exited with status 0
    bool timedOut = false;     // killed after the time limit
    double helperPeakMiB = 0;  // the spawning helper's own peak: no child reads below it
};

namespace detail {

inline int& toSpawner() {
    static int fd = -1;
    return fd;
}
inline int& fromSpawner() {
    static int fd = -1;
    return fd;
}

inline bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

inline bool readAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

inline bool readString(int fd, std::string& out) {
    uint32_t size = 0;
    if (!readAll(fd, &size, sizeof size)) return false;
    out.assign(size, '\0');
    return size == 0 || readAll(fd, out.data(), size);
}

inline bool writeString(int fd, const std::string& s) {
    const uint32_t size = uint32_t(s.size());
    return writeAll(fd, &size, sizeof size) && writeAll(fd, s.data(), s.size());
}

inline double selfPeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

// Starts one child and waits for it, in the helper process.
inline ChildRun spawnAndWait(const std::vector<std::string>& args, const std::string& outputPath, double timeout) {
    ChildRun run;
    run.helperPeakMiB = selfPeakMiB();
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = outputPath.empty() ? "/dev/null" : outputPath.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (timeout > 0) {
        // Wait on a pidfd where the kernel has one, else look every millisecond.
        const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
        bool reaped = false;
        for (;;) {
            const pid_t r = wait4(pid, &status, WNOHANG, &usage);
            if (r == pid) {
                reaped = true;
                break;
            }
            const double left =
                timeout - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (left <= 0) break;
            if (pidfd >= 0) {
                pollfd p{pidfd, POLLIN, 0};
                ::poll(&p, 1, int(left * 1000) + 1);
            } else {
                ::usleep(1000);
            }
        }
        if (pidfd >= 0) ::close(pidfd);
        if (!reaped) {
            ::kill(pid, SIGKILL);
            run.timedOut = true;
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
        }
    } else {
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.ok = !run.timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

[[noreturn]] inline void serve(int in, int out) {
    for (;;) {
        uint32_t count = 0;
        if (!readAll(in, &count, sizeof count)) _exit(0);  // the benchmark has ended
        std::vector<std::string> args(count);
        for (auto& a : args)
            if (!readString(in, a)) _exit(0);
        std::string outputPath;
        double timeout = 0;
        if (!readString(in, outputPath) || !readAll(in, &timeout, sizeof timeout)) _exit(0);
        const ChildRun run = spawnAndWait(args, outputPath, timeout);
        if (!writeAll(out, &run, sizeof run)) _exit(0);
    }
}

}  // namespace detail

// Forks the helper that starts every child. Call it first in main(); without it runChild
// starts children itself (and their memory figures include this process's peak).
inline void startSpawner() {
    if (detail::toSpawner() >= 0) return;
    int request[2], reply[2];
    if (::pipe2(request, O_CLOEXEC) != 0) return;
    if (::pipe2(reply, O_CLOEXEC) != 0) {
        ::close(request[0]);
        ::close(request[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(request[1]);
        ::close(reply[0]);
        detail::serve(request[0], reply[1]);
    }
    ::close(request[0]);
    ::close(reply[1]);
    if (pid < 0) {
        ::close(request[1]);
        ::close(reply[0]);
        return;
    }
    detail::toSpawner() = request[1];
    detail::fromSpawner() = reply[0];
}

// Runs `args` (args[0] a path) to its end, or kills it after `timeoutSeconds` (0: no limit).
// Its standard output goes to `outputPath` (empty: discarded), its error output is discarded.
inline ChildRun runChild(const std::vector<std::string>& args, double timeoutSeconds = 0,
                         const std::string& outputPath = {}) {
    if (detail::toSpawner() < 0) {
        std::fprintf(stderr, "runChild: no spawning helper; the child's peak memory includes this process's\n");
        return detail::spawnAndWait(args, outputPath, timeoutSeconds);
    }
    const uint32_t count = uint32_t(args.size());
    bool sent = detail::writeAll(detail::toSpawner(), &count, sizeof count);
    for (const auto& a : args) sent = sent && detail::writeString(detail::toSpawner(), a);
    sent = sent && detail::writeString(detail::toSpawner(), outputPath) &&
           detail::writeAll(detail::toSpawner(), &timeoutSeconds, sizeof timeoutSeconds);
    ChildRun run;
    if (!sent || !detail::readAll(detail::fromSpawner(), &run, sizeof run)) return {};
    return run;
}

// This process's own peak resident memory in MiB (for a child that reports itself).
inline double ownPeakMiB() { return detail::selfPeakMiB(); }

}  // namespace bench_support
