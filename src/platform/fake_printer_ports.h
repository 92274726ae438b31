// The printer ports in memory, for tests: the status a test sets for a
// byte, and every byte handed over with its port.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

class FakePrinterPorts : public PrinterPorts {
  public:
    // Set up by the test: the status for byte number n (0-based) of the
    // run, 0x90 (ready) for every byte not listed, and the status of
    // printer_flush() (kPrinterTimeOut to fail it).
    std::map<std::size_t, u8> status_at;
    u8 flush_status = 0x90;

    // Seen by the test.
    std::vector<u8> bytes;    // every byte handed over
    std::vector<u16> ports;   // the port of each
    std::size_t flushes = 0;  // printer_flush() calls

    u8 printer_output(u16 port, u8 byte) override {
        auto it = status_at.find(bytes.size());
        bytes.push_back(byte);
        ports.push_back(port);
        return it == status_at.end() ? 0x90 : it->second;
    }
    u8 printer_flush() override {
        ++flushes;
        return flush_status;
    }
    // The bytes as a string, for comparisons.
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

}  // namespace vls
