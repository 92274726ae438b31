/*
 * Runs one child program, passes its output and messages to the caller's sinks, and finally kills
 * its process group. The parent makes the pipes, forks, learns from a status pipe whether exec
 * failed, then polls both output pipes until they close, a sink declines or a stop is requested,
 * and reaps the child. Stop requests arrive through a flag that the signal handler sets, so
 * install_stop_handler has to run first. A separate search finds programs along PATH.
 */
#include "cups/child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace vls::cups {
namespace {

// 0 means no stop. Nothing here resets it, so a later run_child stops its program as well.
volatile sig_atomic_t g_stop_signal = 0;

void on_stop(int sig) {
    g_stop_signal = sig;
}

// The result points into `strings`, which must outlive it unchanged. The closing null ends the
// list for execve.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// The child's side of the fork: only calls that are safe after fork.
[[noreturn]] void exec_child(char* const* argv, char* const* envp, const ChildCommand& command,
                             int in_fd, int out_fd, int err_fd, int status_fd, pid_t parent) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; the changed parent
    // id shows it.
    if (::getppid() != parent) ::_exit(127);
    if (command.memory_bytes > 0) {
        rlimit limit{command.memory_bytes, command.memory_bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }
    if (command.cpu_seconds > 0) {
        // SIGXCPU at the soft limit; the hard one kills a program that
        // ignores it.
        rlimit limit{command.cpu_seconds, command.cpu_seconds + 5};
        ::setrlimit(RLIMIT_CPU, &limit);
    }
    // Ignored signals stay ignored across exec, and install_stop_handler ignores SIGPIPE; the
    // program should start with the defaults.
    for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The copies dup2 makes carry no close-on-exec flag, so they stay open in the new program.
    if (::dup2(in_fd, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(127);
    // Nothing else of the filter's: CUPS's back and side channels stay its own.
    if (status_fd != 3 && ::dup2(status_fd, 3) < 0) ::_exit(127);
    ::fcntl(3, F_SETFD, FD_CLOEXEC);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);
    ::execve(argv[0], argv, envp);
    // Reached only when execve failed. On success descriptor 3 closes by its flag, and the parent
    // reads end of file instead of an errno.
    int e = errno;
    [[maybe_unused]] ssize_t n = ::write(3, &e, sizeof e);
    ::_exit(127);
}

// Resetting to -1 makes a second call harmless, even if the number has been reused.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

bool stop_requested() {
    return g_stop_signal != 0;
}
int stop_signal() {
    return g_stop_signal;
}

void install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns EINTR
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

std::string find_program(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // `<=` lets a trailing empty entry count: "/bin:" gives "/bin", then at start 5 an empty name,
    // tried as the current directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

ChildEnd run_child(const ChildCommand& command, const ChildSink& sink) {
    ChildEnd end;
    std::vector<char*> argv = pointers(command.argv);
    // An empty command.env means the parent's own environment, not an empty one.
    std::vector<char*> envp = command.env.empty() ? std::vector<char*>() : pointers(command.env);
    char* const* env = command.env.empty() ? environ : envp.data();

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int status[2] = {-1, -1};
    int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(status, O_CLOEXEC) != 0) {
        // Taken before the closes below, which may change errno.
        end.error = std::strerror(errno);
        for (int fd : {null_fd, out[0], out[1], err[0], err[1], status[0], status[1]})
            if (fd >= 0) ::close(fd);
        return end;
    }
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) exec_child(argv.data(), env, command, null_fd, out[1], err[1], status[1], parent);
    int saved = errno;
    close_fd(null_fd);
    // While the parent held a write end, its reads would never see end of file.
    close_fd(out[1]);
    close_fd(err[1]);
    close_fd(status[1]);
    if (pid < 0) {
        end.error = std::strerror(saved);
        close_fd(out[0]);
        close_fd(err[0]);
        close_fd(status[0]);
        return end;
    }
    ::setpgid(pid, pid);  // also here, so the group exists before any kill

    // The exec's errno, or nothing when it ran the program.
    int exec_errno = 0;
    ssize_t got;
    // Waits until the child has run exec or exited. A failed exec gives a whole int; 0 bytes mean
    // success, or an early exit that shows up later as status 127.
    do {
        got = ::read(status[0], &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);
    close_fd(status[0]);

    bool stopped = false;
    if (got == static_cast<ssize_t>(sizeof exec_errno)) {
        end.error = std::strerror(exec_errno);
    } else {
        // Shared by all calls, and overwritten by the next read: a sink must copy what it wants to
        // keep.
        static char buffer[65536];
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        while ((fds[0].fd >= 0 || fds[1].fd >= 0) && !stopped) {
            if (stop_requested()) {
                stopped = true;
                break;
            }
            int n = ::poll(fds, 2, -1);
            if (n < 0) {
                // Back to the top of the loop, where a stop signal is noticed.
                if (errno == EINTR) continue;
                stopped = true;
                break;
            }
            for (int i = 0; i < 2 && !stopped; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) continue;
                ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) {
                    ::close(fds[i].fd);
                    // poll skips negative descriptors, and two of them end the loop.
                    fds[i].fd = -1;
                    continue;
                }
                std::string_view bytes(buffer, static_cast<std::size_t>(r));
                const auto& to = i == 0 ? sink.data : sink.messages;
                if (!to(bytes)) stopped = true;
            }
        }
        for (pollfd& p : fds)
            if (p.fd >= 0) ::close(p.fd);
        // Already closed through fds; this keeps close_fd from closing the numbers again.
        out[0] = err[0] = -1;
    }
    close_fd(out[0]);
    close_fd(err[0]);
    if (stopped) ::kill(-pid, SIGKILL);
    int wstatus = 0;
    // The program may run on after closing its outputs, so a stop signal must still be able to end
    // this wait.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        if (stop_requested()) ::kill(-pid, SIGKILL);
    }
    // Whatever the program left running in its group goes with it.
    ::kill(-pid, SIGKILL);
    // The order matters: a failed exec also exits with 127, and a program killed here also counts
    // as signalled, so those causes are tested before the wait status.
    if (!end.error.empty()) {
        end.how = ChildEnd::How::not_started;
    } else if (stopped) {
        end.how = ChildEnd::How::stopped_by_us;
    } else if (WIFSIGNALED(wstatus)) {
        end.how = ChildEnd::How::signalled;
        end.status = WTERMSIG(wstatus);
    } else {
        end.how = ChildEnd::How::exited;
        end.status = WEXITSTATUS(wstatus);
    }
    return end;
}

}  // namespace vls::cups
