/*
 * Launches another program as an orphan in its own session by forking twice. The middle child
 * calls setsid, forks the real child and exits at once, so the parent reaps only the middle one.
 * The child resets signals, puts /dev/null on descriptors 0 to 2, closes the rest except the error
 * pipe, and execs. The close-on-exec pipe reports back: end-of-file means the exec happened, and
 * an errno value means it failed.
 */
#include "app/detached_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

extern char** environ;

namespace lv {

namespace {

// Everything the child needs is made before fork: after it, only
// async-signal-safe calls.
void closeDescriptorsFrom(int first, int keep, long openMax) {
    // When no descriptor has to stay open, one close_range call covers everything from first up.
    if (keep < first) {
        if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
    } else if ((keep == first || close_range(static_cast<unsigned>(first), static_cast<unsigned>(keep - 1), 0) == 0) &&
               close_range(static_cast<unsigned>(keep + 1), ~0U, 0) == 0) {
        return;
    }
    // When close_range fails, each number below openMax is closed one by one instead.
    for (long fd = first; fd < openMax; ++fd)
        if (fd != keep) close(static_cast<int>(fd));
}

[[noreturn]] void runChild(const char* path, char* const* argv, int devNull, int errorFd, long openMax) {
    setsid();
    const pid_t pid = fork();
    if (pid != 0) _exit(pid < 0 ? 1 : 0);  // the middle process ends at once
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // exec keeps the signal mask and ignored dispositions, so both are reset for the new program.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    // dup2 clears close-on-exec on the copies, so 0, 1 and 2 stay open across execve even though
    // devNull itself closes.
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    closeDescriptorsFrom(3, errorFd, openMax);
    execve(path, argv, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t n = write(errorFd, &error, sizeof error);
    _exit(127);
}

}  // namespace

std::string findProgram(const std::string& name, const std::string& pathValue) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    size_t start = 0;
    // The <= lets the entry after a trailing ':' be read and then skipped as empty. "/bin::x"
    // tries only /bin, since empty and relative entries are skipped.
    while (start <= pathValue.size()) {
        size_t end = pathValue.find(':', start);
        if (end == std::string::npos) end = pathValue.size();
        std::string dir = pathValue.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        if (dir.back() != '/') dir += '/';
        const std::string candidate = dir + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string findProgramOnPath(const std::string& name) {
    if (const char* path = std::getenv("PATH")) return findProgram(name, path);
    char fallback[256] = {};
    const size_t n = confstr(_CS_PATH, fallback, sizeof fallback);
    // confstr returns the size needed, including the null. A result of 0 or one larger than the
    // buffer means there is no usable value, so "/usr/bin:/bin" is used.
    return findProgram(name, n > 0 && n <= sizeof fallback ? fallback : "/usr/bin:/bin");
}

bool startDetached(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> strings;
    strings.push_back(path);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv is built before fork, so the child allocates nothing.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    long openMax = sysconf(_SC_OPEN_MAX);
    if (openMax < 0 || openMax > 65536) openMax = 65536;

    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) return false;
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        close(devNull);
        return false;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        close(errorPipe[0]);
        runChild(path.c_str(), argv.data(), devNull, errorPipe[1], openMax);
    }
    // The parent closes its write end, or the read below would never see end-of-file.
    close(errorPipe[1]);
    close(devNull);
    bool started = false;
    if (middle > 0) {
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        // The pipe closes on a successful exec; a failed one sends errno.
        int error = 0;
        ssize_t n;
        while ((n = read(errorPipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        started = n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    close(errorPipe[0]);
    return started;
}

}  // namespace lv
