// One in-memory fake of each role, for a test that runs the program or a
// layer that takes several roles.
#pragma once

#include "platform/fake_console.h"
#include "platform/fake_files.h"
#include "platform/fake_printer_ports.h"
#include "platform/fake_screen.h"
#include "platform/fake_system.h"
#include "platform/platform.h"

namespace vls {

struct FakeServices {
    FakeSystem system;
    FakeFiles files;
    FakeConsole console;
    FakeScreen screen;
    FakePrinterPorts printer;

    Services services() { return {system, files, files, console, screen, printer}; }
};

}  // namespace vls
