#include "platform/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vls {

namespace {

constexpr u8 kCtrlC = 3;

// Signal state. A signal handler can reach only globals, so these few are
// kept here: the pending interrupt, the first signal that asked the run to
// end, and the terminal settings to put back.
volatile std::sig_atomic_t g_interrupt = 0;
volatile std::sig_atomic_t g_end_signal = 0;
int g_tty_fd = -1;
termios g_saved_tty;
termios g_raw_tty;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Signals whose default action ends the process (with a core dump for
// most): the terminal is put back before it happens.
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
                                 SIGILL,  SIGTRAP, SIGSYS,  SIGXCPU};
constexpr int kMaxSignal = 65;
struct sigaction g_previous[kMaxSignal];  // the actions replaced by on_fatal

void restore_tty() {
    if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_saved_tty);
}

// SIGINT is Ctrl-C, and SIGTERM and SIGHUP end the run the same way: the run
// sees a Ctrl-C at its next key wait or poll, so what was printed is flushed
// and the terminal restored; the exit status names the signal. A second one
// before that ends the process at once (a write to a printer that hangs
// would otherwise never reach a poll).
void on_interrupt(int sig) {
    if (g_interrupt != 0) {
        restore_tty();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_interrupt = 1;
    if (g_end_signal == 0) g_end_signal = sig;
}

// Puts the terminal back, then hands the signal to the action it had before
// (the default, or a sanitizer's report). A fault raised by an instruction
// happens again when the handler returns and reaches that action; one sent
// by kill() or abort() is raised again.
void on_fatal(int sig, siginfo_t* info, void*) {
    restore_tty();
    sigaction(sig, &g_previous[sig], nullptr);
    if (info == nullptr || info->si_code <= 0) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(sig);
    }
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped,
// and raw keys again when it goes on.
void on_stop(int) {
    restore_tty();
    std::signal(SIGTSTP, SIG_DFL);
    // The handler's own signal is blocked while it runs: unblock it so that
    // the stop happens here and now.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);  // stops here until continued
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_raw_tty);
}

}  // namespace

void install_signal_handlers(int tty_fd) {
    g_interrupt = 0;
    g_end_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;  // no SA_RESTART: a blocking read returns
    sigemptyset(&sa.sa_mask);
    for (int sig : kEndSignals) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write
    // One terminal at a time: a second platform leaves the first one's
    // saved settings and handlers in place.
    if (tty_fd < 0 || g_tty_fd >= 0 || tcgetattr(tty_fd, &g_saved_tty) != 0) return;
    g_tty_fd = tty_fd;
    struct sigaction fatal {};
    fatal.sa_sigaction = on_fatal;
    fatal.sa_flags = SA_SIGINFO;
    sigemptyset(&fatal.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &fatal, &g_previous[sig]);
    sa.sa_handler = on_stop;
    sigaction(SIGTSTP, &sa, nullptr);
    g_raw_tty = g_saved_tty;
    g_raw_tty.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    g_raw_tty.c_cc[VMIN] = 1;
    g_raw_tty.c_cc[VTIME] = 0;
    tcsetattr(tty_fd, TCSANOW, &g_raw_tty);
}

void remove_signal_handlers() {
    if (g_tty_fd >= 0) {
        restore_tty();
        g_tty_fd = -1;
        for (int sig : kFatalSignals) sigaction(sig, &g_previous[sig], nullptr);
        std::signal(SIGTSTP, SIG_DFL);
    }
    for (int sig : kEndSignals) std::signal(sig, SIG_DFL);
}

int end_signal() {
    return g_end_signal;
}

bool interrupt_pending() {
    return g_interrupt != 0;
}

bool take_interrupt() {
    if (g_interrupt == 0) return false;
    g_interrupt = 0;
    return true;
}

namespace {

// Blocks the end signals; returns the mask to put back.
sigset_t block_end_signals() {
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : kEndSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old);
    return old;
}

// Waits up to `ms` milliseconds for an end signal; true (and taken) when
// one came.
bool wait_for_signal(int ms) {
    const sigset_t old = block_end_signals();
    if (g_interrupt == 0) {
        timespec t{0, static_cast<long>(ms) * 1000000L};
        ppoll(nullptr, 0, &t, &old);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return take_interrupt();
}

}  // namespace

// The end signals are blocked from the look at g_interrupt until ppoll lets
// them in again, so one that comes in between breaks off the wait instead of
// leaving a read blocked until the next input arrives. One that is pending
// when ppoll finds input is let in when the mask is put back, and is looked
// at after that.
bool wait_for_input(int fd) {
    const sigset_t old = block_end_signals();
    while (g_interrupt == 0) {
        pollfd p{fd, POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &old) >= 0 || errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return g_interrupt == 0;
}

Keyboard::Keyboard(int fd, bool own) : fd_(fd), own_(own), tty_(fd >= 0 && isatty(fd) != 0) {}

Keyboard::~Keyboard() {
    if (own_ && fd_ >= 0) ::close(fd_);
}

Keyboard Keyboard::choose(int in_fd, bool batch, bool input_is_stdin) {
    if (batch) return Keyboard(-1, false);
    if (!input_is_stdin) return Keyboard(in_fd, false);
    // The text comes through standard input: keys come from the terminal
    // the run was started from, if it has one. When the text is typed on
    // that terminal, a key would be taken out of it: no keys then, and the
    // terminal keeps its line editing, so that Ctrl-D ends the text.
    if (isatty(in_fd) != 0) return Keyboard(-1, false);
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return Keyboard(tty, tty >= 0);
}

u8 Keyboard::wait_key() {
    for (;;) {
        if (take_interrupt()) return kCtrlC;
        if (fd_ < 0) return ' ';
        if (!wait_for_input(fd_)) continue;
        u8 c;
        ssize_t n = ::read(fd_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // A signal that came with the input (a pipeline ended by Ctrl-C
        // closes the pipe as the signal comes) is the Ctrl-C, not a key.
        if (take_interrupt()) return kCtrlC;
        if (n != 1) {
            // The end of the key input (or an error) counts as a key press.
            // The first time, the signal that may have ended the writer is
            // given a moment to arrive: the pipe can close before the same
            // Ctrl-C reaches this process.
            if (!end_seen_) {
                end_seen_ = true;
                if (wait_for_signal(kSignalGraceMs)) return kCtrlC;
            }
            return ' ';
        }
        // A key that sends several bytes (an arrow key) is one key.
        pollfd p{fd_, POLLIN, 0};
        u8 rest[32];
        while (tty_ && poll(&p, 1, 0) > 0 && ::read(fd_, rest, sizeof rest) > 0) {
        }
        return c;
    }
}

// A terminal is looked at every 1024th call, so keys typed while printing
// are taken (and dropped by the reading loop).
bool Keyboard::key_waiting() {
    if (g_interrupt != 0) return true;
    if (!tty_ || (++poll_count_ & 1023u) != 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

u8 Keyboard::read_key() {
    if (take_interrupt()) return kCtrlC;
    u8 c = ' ';
    if (tty_ && ::read(fd_, &c, 1) != 1) c = ' ';
    return c;
}

}  // namespace vls
