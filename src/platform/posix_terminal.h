// Signals and the terminal on Linux: the signals that end a run, the ones
// that kill it, Ctrl-Z, a terminal in raw mode that is always put back, and
// the keyboard read from a terminal, a pipe or a file.
#pragma once

#include <string>

#include "base/int16.h"

namespace vls {

// SIGINT (Ctrl-C), SIGTERM and SIGHUP end the run as a Ctrl-C at the next
// key wait or poll; a second one ends the process at once. Fatal signals
// (SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, ...) and Ctrl-Z put
// the terminal back first. `tty_fd` (-1: none) is the terminal that keys
// come from: it is put into raw mode until remove_signal_handlers().
void install_signal_handlers(int tty_fd);
void remove_signal_handlers();

// The signal (SIGINT, SIGTERM or SIGHUP) that asked the run to end, or 0.
int end_signal();
bool interrupt_pending();
// Clears a pending interrupt; true when there was one.
bool take_interrupt();

// Waits until fd has input; false when a signal asked the run to end.
bool wait_for_input(int fd);

// Where the keys of the key waits come from: a terminal (raw mode), a pipe
// or file (one byte a key), or nothing (every wait returns at once).
class Keyboard {
  public:
    // fd -1: no keys. `own` closes fd at the end.
    Keyboard(int fd, bool own);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The key source when the program's standard input is `in_fd`: none in
    // batch mode; the controlling terminal when the text itself is read
    // from standard input (none without one, or when standard input is a
    // terminal); else standard input.
    static Keyboard choose(int in_fd, bool batch, bool input_is_stdin);

    bool waits() const { return fd_ >= 0; }
    bool is_terminal() const { return tty_; }
    int fd() const { return fd_; }

    // Waits for a key; 3 (Ctrl-C) when a signal asked the run to end. The
    // end of a pipe or file counts as a key.
    u8 wait_key();
    // Polled once per input byte: cheap unless a signal came.
    bool key_waiting();
    u8 read_key();

  private:
    int fd_;
    bool own_;
    bool tty_;
    unsigned poll_count_ = 0;
    bool end_seen_ = false;  // the key input has ended once
    // How long the first end of the key input waits for a signal in flight.
    static constexpr int kSignalGraceMs = 50;
};

}  // namespace vls
