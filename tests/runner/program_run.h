// Runs a built program the way the end-to-end and fault tests need it: in a
// folder of the test's, with its standard streams on pipes (or a given
// input), in a session of its own, and with the words of VLS_RUN_WRAPPER
// (for example a memory checker) in front of it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vls::test {

struct ProgramCall {
    std::filesystem::path dir;      // the working folder
    std::string exe;                // the program
    std::vector<std::string> args;  // its words after the program name
    // Added to the environment, from which every VLS80_ variable is left out.
    std::vector<std::string> env;
    int stdin_fd = -1;  // its standard input; -1: a pipe the test writes to
    // Its standard output and error; -1: pipes the test reads.
    int stdout_fd = -1, stderr_fd = -1;
    rlim_t file_limit = RLIM_INFINITY;  // writes beyond fail with EFBIG
    int controlling_tty = -1;           // the terminal it gets (-1: none)
    // A process in its group holds its standard input open, as the program
    // before it in a pipeline would, and is ended by the same signals.
    bool writer_in_group = false;
};

// A started program with the ends of its standard streams that the test keeps.
struct Child {
    pid_t pid = -1;
    int in = -1;   // writing end of its standard input (-1: not a pipe)
    int out = -1;  // reading end of its standard output (-1: not a pipe)
    int err = -1;  // reading end of its standard error (-1: not a pipe)
    std::string out_seen, err_seen;
};

Child start_program(const ProgramCall& call);
// Reads what the child wrote so far; waits up to `ms` for more.
void pump(Child& c, int ms);
// Waits (up to 20 s) until `text` has appeared on the child's standard
// output or error.
bool wait_for(Child& c, const std::string& text);
// Closes its input, reads everything it writes and returns its status
// (128 + the signal when one ended it). A program that does not end within
// two minutes fails the test and is killed.
int finish(Child& c);

}  // namespace vls::test
