// The entry points the fuzzers drive. Each takes arbitrary bytes, runs one
// part of the program on them through the in-memory platform, and aborts
// when a run breaks one of the invariants every run must keep. The fuzzers
// (built with clang and libFuzzer) and the regression replay test (built
// with any compiler) call the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vls::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;  // also the folder name under fuzz/regressions/
    Entry entry;
};

// Whole program: the first byte picks the switches (direct mode, quality,
// /O, LPT2, file control blocks, a printer time-out) and whether the font
// files tell their identity (so decoded fonts are reused); the rest is the
// input text, printed with FONT1 and a second font.
void program_input(const std::uint8_t* data, std::size_t size);
// The formatter: ".EN" and a line end, then the bytes; in direct mode when
// the last byte is odd, else in graphics mode.
void formatter_input(const std::uint8_t* data, std::size_t size);
// The bytes as FONT1 (and FONT2); a fixed text in every pitch and style.
void font_file(const std::uint8_t* data, std::size_t size);
// The input conversion: the first byte picks a character set, the second
// the size of the chunks the rest is fed in; the result must not depend on
// the chunks.
void encoding_input(const std::uint8_t* data, std::size_t size);
// The virtual printer: the first byte picks the ideal head (bit 0) and
// rendering (bits 1-4 clear), the rest is the ESC/P stream (built when the printer is).
void printer_stream(const std::uint8_t* data, std::size_t size);
// The page writers: a few small pages (size, colour, PDF or PNG from the
// first bytes; pixels and text-layer characters from the rest) written and
// read back (PNG pixels; a PDF's cross-reference table).
void page_writers(const std::uint8_t* data, std::size_t size);
// The bytes as a BDF file for the font tool (built when the tool is).
void bdf_file(const std::uint8_t* data, std::size_t size);

// Every target built into this program; the name is matched exactly.
const Target* find_target(std::string_view name);
// All targets, for the replay test.
std::size_t target_count();
const Target& target(std::size_t i);

// Fails loudly (message on stderr, then abort) when cond is false.
void require(bool cond, const char* what);

}  // namespace vls::fuzz
