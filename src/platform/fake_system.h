// The system in memory, for tests: the version and the command line a test
// sets, and the exits the program asked for.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vls {

class FakeSystem : public System {
  public:
    // Set up by the test.
    u8 major = 5, minor = 0;
    CommandLine cmd;
    // Sets the command tail and parses the two fields the way the system does.
    void set_command_tail(const std::string& tail);

    // Seen by the test.
    int exits = 0;
    u8 exit_code = 0xFF;

    u8 dos_major_version() override { return major; }
    u8 dos_minor_version() override { return minor; }
    const CommandLine& command_line() override { return cmd; }
    void exit_program(u8 return_code) override {
        ++exits;
        exit_code = return_code;
    }
};

}  // namespace vls
