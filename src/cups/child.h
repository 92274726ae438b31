// A program of the job (vls80 or Ghostscript) run with bounds, its printer
// stream and its messages read through pipes as they come.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vls::cups {

struct ChildCommand {
    std::vector<std::string> argv;   // argv[0] is the program's path
    std::vector<std::string> env;    // "NAME=value"; empty: the filter's own
    std::uint64_t memory_bytes = 0;  // address space limit; 0: none
    std::uint64_t cpu_seconds = 0;   // processor time limit; 0: none
};

// How a run ended.
struct ChildEnd {
    enum class How {
        exited,         // status holds the exit status
        signalled,      // status holds the signal
        stopped_by_us,  // the filter stopped it: see the sink's reason
        not_started,    // error holds why
    };
    How how = How::not_started;
    int status = 0;
    std::string error;
};

// Where the child's output goes. Each returns false to stop the child.
struct ChildSink {
    std::function<bool(std::string_view)> data;      // its standard output
    std::function<bool(std::string_view)> messages;  // its standard error
};

// Set by the filter's SIGTERM, SIGINT and SIGHUP handler; a run in progress
// stops its child and returns How::stopped_by_us.
bool stop_requested();
int stop_signal();
// Installs that handler (without SA_RESTART, so a blocked read or write
// returns) and ignores SIGPIPE, so a printer that goes away is a write error.
void install_stop_handler();

// Runs the program with standard input from /dev/null, in a process group of
// its own that dies with the filter, and feeds its output to `sink` until it
// ends. A stopped child is killed with its whole group and waited for.
ChildEnd run_child(const ChildCommand& command, const ChildSink& sink);

// The path of `name` on PATH ("" when there is none); a name with a slash is
// taken as it is when it is executable.
std::string find_program(const std::string& name);

}  // namespace vls::cups
