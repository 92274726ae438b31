#include "job/alignment.h"

#include <array>
#include <cstdint>

#include "render/line_renderer.h"

namespace vls {

namespace {

constexpr int kRulerColumns = 1920;  // the print line [1/240 in]
constexpr i16 kTickAdvance = 36;     // what the row of ticks takes, a line of 1/6 inch

// The row of ticks: from the top pin down, four pins every 1/10 inch and
// all eight every inch; from the bottom pin up, three every 5 mm and four
// every centimetre.
std::array<u8, kRulerColumns> tick_row() {
    std::array<u8, kRulerColumns> row{};
    for (int c = 0; c < kRulerColumns; c += 24)
        row[static_cast<std::size_t>(c)] = c % 240 == 0 ? 0xFF : 0xF0;
    for (int k = 0;; ++k) {
        // k x 5 mm in 1/240 inch, rounded: k x 1200 / 25.4.
        const std::int64_t c = (static_cast<std::int64_t>(k) * 12000 + 127) / 254;
        if (c >= kRulerColumns) break;
        row[static_cast<std::size_t>(c)] |= static_cast<unsigned char>(k % 2 == 0 ? 0x0F : 0x07);
    }
    return row;
}

}  // namespace

bool print_ruler_line(Run& run) {
    const std::array<u8, 252>& line = run.job.input_line;
    int marks = 0;
    while (line[static_cast<std::size_t>(marks + 1)] == kRulerMark) ++marks;
    if (marks == 0 || marks > 2 || line[static_cast<std::size_t>(marks + 1)] != '\n') return false;
    // The top of form's row at the head's first position; the others placed
    // as a line is, the head at the line's rest.
    if (marks == 1) announce_line(run.render, kTickAdvance);
    static const std::array<u8, kRulerColumns> row = tick_row();
    run.printer.graphics_pass(EscpDevice::Density::k240, 0, 0, row.data(), kRulerColumns);
    // A row as a line leaves an empty line, which advances the paper below
    // it; the top of form's row leaves none.
    run.job.input_line[1] = '\n';
    run.job.input_pos = marks == 1 ? 2 : 1;
    return true;
}

}  // namespace vls
