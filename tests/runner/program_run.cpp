/*
 * Starts a program in a forked child, gathers its output and turns its end into one status number.
 * start_program hands back a Child with the pipe ends the test keeps; wait_for and finish both
 * call pump, which appends what has arrived to out_seen and err_seen. A Child should go through
 * finish once, since that is where the process is reaped and the pipe ends are closed.
 */
#include "program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vls::test {

namespace {

void set_nonblocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

Child start_program(const ProgramCall& call) {
    std::vector<std::string> words;
    if (const char* w = std::getenv("VLS_RUN_WRAPPER")) {
        std::istringstream wrapper(w);
        for (std::string word; wrapper >> word;) words.push_back(word);
    }
    words.push_back(call.exe);
    words.insert(words.end(), call.args.begin(), call.args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "VLS80_", 6) != 0) env.emplace_back(*e);
    env.insert(env.end(), call.env.begin(), call.env.end());
    // The pointers lead into the strings of words and env, so neither vector may change from here
    // to the exec.
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Where the caller gives an output descriptor it takes the place of the pipe's writing end, so
    // the dup2 calls for 1 and 2 serve both cases.
    int in[2] = {-1, -1}, out[2] = {-1, call.stdout_fd}, err[2] = {-1, call.stderr_fd};
    if (call.stdin_fd < 0 && pipe(in) != 0) ADD_FAILURE() << "pipe";
    if (call.stdout_fd < 0 && pipe(out) != 0) ADD_FAILURE() << "pipe";
    if (call.stderr_fd < 0 && pipe(err) != 0) ADD_FAILURE() << "pipe";
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        if (chdir(call.dir.c_str()) != 0) _exit(126);
        // A session of its own: no terminal unless one is given, whatever
        // terminal the tests run on; a signal may go to its group.
        setsid();
        if (call.controlling_tty >= 0 && ioctl(call.controlling_tty, TIOCSCTTY, 0) != 0) _exit(125);
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (call.writer_in_group && fork() == 0) {
            // The writer keeps only in[1]; a copy of the output pipes left here would keep the
            // test from seeing their end.
            for (int fd = 0; fd < 64; ++fd)
                if (fd != in[1]) close(fd);
            for (;;) pause();
        }
        dup2(call.stdin_fd >= 0 ? call.stdin_fd : in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Among these is the child's own copy of in[1]: with it open, the program would never see
        // the end of its input.
        for (int fd = 3; fd < 64; ++fd) close(fd);
        if (call.file_limit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
            rlimit lim{call.file_limit, call.file_limit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (call.stdin_fd < 0) {
        close(in[0]);
        c.in = in[1];
        if (call.writer_in_group) {
            close(in[1]);
            c.in = -1;
        }
    }
    if (call.stdout_fd < 0) {
        close(out[1]);
        c.out = out[0];
        // pump reads until nothing is left, so a blocking descriptor would hang it while the child
        // is still running.
        set_nonblocking(c.out);
    }
    if (call.stderr_fd < 0) {
        close(err[1]);
        c.err = err[0];
        set_nonblocking(c.err);
    }
    return c;
}

void pump(Child& c, int ms) {
    pollfd p[2] = {{c.out, POLLIN, 0}, {c.err, POLLIN, 0}};
    // poll passes over a descriptor of -1, and the read below then fails at once, so a stream
    // without a pipe needs no case of its own.
    if (poll(p, 2, ms) <= 0) return;
    char buf[65536];
    for (int i = 0; i < 2; ++i) {
        ssize_t n;
        while ((n = ::read(p[i].fd, buf, sizeof buf)) > 0)
            (i == 0 ? c.out_seen : c.err_seen).append(buf, static_cast<std::size_t>(n));
    }
}

bool wait_for(Child& c, const std::string& text) {
    for (int i = 0; i < 2000; ++i) {
        if (c.out_seen.find(text) != std::string::npos ||
            c.err_seen.find(text) != std::string::npos)
            return true;
        pump(c, 10);
    }
    return false;
}

int finish(Child& c) {
    if (c.in >= 0) close(c.in);
    c.in = -1;
    int ws = 0;
    // By the clock: once the child has closed its output, pump returns at
    // once, and a count of calls would give it no time to exit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    bool killed = false;
    // Pumping while waiting keeps a child from blocking for good on a full pipe.
    while (waitpid(c.pid, &ws, WNOHANG) == 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the program does not end";
            kill(c.pid, SIGKILL);
            killed = true;
        }
        pump(c, 10);
        usleep(1000);
    }
    // Takes what was written between the last pump and the exit.
    pump(c, 0);
    if (c.out >= 0) close(c.out);
    if (c.err >= 0) close(c.err);
    // A SIGKILL, number 9, gives 137.
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

}  // namespace vls::test
