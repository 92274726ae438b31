// What the fuzz targets share: the fonts a run prints with, the fakes of a
// run (the printer bytes only counted), and one run of the whole program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fonts/font_state.h"
#include "fuzz/entries.h"
#include "platform/fake_services.h"
#include "platform/name_field.h"

namespace vls::fuzz {

// The bytes of a file; empty when it cannot be read.
std::string file_or_empty(const std::string& path);
std::string as_string(const std::vector<u8>& v);

// The fonts a run prints with: the repository's FONT1 and FONT2 when they
// are there, else fonts made by the font builder (a wide one with the gap
// flag and a narrow one without, so proportional spacing differs).
struct Fonts {
    std::string first, second;
};
const Fonts& fonts();

// Printer ports that only count the bytes: keeping the megabytes of dot
// graphics that a run sends would cost most of its time.
class CountingPorts : public PrinterPorts {
  public:
    std::size_t printed = 0;
    std::size_t timeout_at = SIZE_MAX;  // index of the byte that times out

    u8 printer_output(u16, u8) override { return printed++ == timeout_at ? kPrinterTimeOut : 0x90; }
    u8 printer_write(u16, const u8*, std::size_t n, std::size_t& sent) override {
        if (timeout_at >= printed && timeout_at - printed < n) {
            sent = timeout_at - printed + 1;
            printed += sent;
            return kPrinterTimeOut;
        }
        sent = n;
        printed += n;
        return 0x90;
    }
};

// The fake files, telling an identity of each file when `stamps` is set,
// so that the font loader may reuse what it decoded.
class StampingFiles : public FakeFiles {
  public:
    bool stamps = false;

    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return stamp_of(fcb, stamp);
    }
    bool fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return stamp_of(fcb, stamp);
    }

  private:
    bool stamp_of(const Fcb& fcb, std::uint64_t& stamp) {
        if (!stamps) return false;
        char buf[13];
        const auto it = content.find(std::string(field_file_name(fcb.field, buf)));
        if (it == content.end()) return false;
        stamp = std::hash<std::string>{}(it->first + '\0' + it->second);
        return true;
    }
};

// The fakes of a fuzz run.
struct FuzzPlatform {
    FakeSystem system;
    StampingFiles files;
    FakeConsole console;
    FakeScreen screen;
    CountingPorts printer;

    Services services() { return {system, files, files, console, screen, printer}; }
};

struct Outcome {
    int status;
    std::size_t printer_bytes;
};

// One run of the whole program on the fake platform.
Outcome run_program(FuzzPlatform& fake, const std::string& tail);
// FONT1 and FONT2 of fonts() as files of fake.
void put_fonts(FuzzPlatform& fake);
// FONT1 and FONT2 decoded once a process, by a fixed run that loads both.
using FontCache = std::array<CachedFont, kFontCacheSlots>;
const FontCache& decoded_fonts();
// The text the font target prints.
std::string font_test_text();

}  // namespace vls::fuzz
