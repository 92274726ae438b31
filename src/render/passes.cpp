#include "render/passes.h"

#include <array>

#include "devices/devices.h"
#include "fonts/font_loader.h"
#include "render/band.h"
#include "render/placement.h"

namespace vls {

namespace {

constexpr u8 kEsc = 0x1B;
constexpr u8 kCr = 0x0D;
constexpr u8 kLf = 0x0A;

// The short pause before each 1/216-inch step that directly precedes a pass:
// 1000 idle rounds, not tied to a clock. Each round is an empty statement
// the compiler may not remove; they run eight to a loop step, so the pause
// lasts some 125 loop steps. The printer's input is buffered on this system,
// so the pause holds nothing back; it is kept short.
void idle_wait() {
    for (int round = 0; round < 1000; round += 8) {
        asm volatile("");
        asm volatile("");
        asm volatile("");
        asm volatile("");
        asm volatile("");
        asm volatile("");
        asm volatile("");
        asm volatile("");
    }
}

void send_count(RenderRun& run, int n) {
    send_printer_byte(run.printer, low8(n));
    send_printer_byte(run.printer, low8(n >> 8));
}

// Sends `blanks` printer blanks after the CR that starts a pass.
void start_pass(RenderRun& run, int blanks) {
    send_printer_byte(run.printer, kCr);
    for (int i = 0; i < blanks; ++i) send_printer_byte(run.printer, ' ');
}

// Sends the band's columns 0 to n-1 as one 120-dot pass: neighbouring
// columns merged in pairs, the last one alone when n is odd.
void send_fast_pass(RenderRun& run, int n) {
    const auto& band = run.band.band_buffer;
    std::array<u8, (kBandColumns + 1) / 2> merged;
    int m = (n + 1) / 2;
    for (int j = 0; j < m; ++j) {
        u8 right = 2 * j + 1 < n ? band[2 * j + 1] : 0;
        merged[j] = band[2 * j] | right;
    }
    start_pass(run, 0);
    send_printer_byte(run.printer, kEsc);
    send_printer_byte(run.printer, 'Y');
    send_count(run, m);
    send_printer_bytes(run.printer, merged.data(), static_cast<std::size_t>(m));
}

// Sends the band's columns 0 to n-1 as one 240-dot pass, and under letter
// quality a second pass one column further right. Under the margin skip the
// pass begins with printer blanks of 24 columns each, leaving 12 to 35 blank
// columns before the first dot.
void send_full_pass(RenderRun& run, int n, int first_ink) {
    const u8* band = run.band.band_buffer.data();
    int s = 0;
    if (run.options.skip_margin && first_ink > 35) s = (first_ink - 35 + 23) / 24;
    int start = 24 * s;
    n -= start;

    start_pass(run, s);
    send_printer_byte(run.printer, kEsc);
    send_printer_byte(run.printer, 'Z');
    send_count(run, n);
    send_printer_bytes(run.printer, band + start, static_cast<std::size_t>(n));

    if (run.options.quality == 3) {
        start_pass(run, s);
        send_printer_byte(run.printer, kEsc);
        send_printer_byte(run.printer, 'Z');
        send_count(run, n);
        send_printer_byte(run.printer, 0);
        send_printer_bytes(run.printer, band + start, static_cast<std::size_t>(n - 1));
    }
}

}  // namespace

i16 feed_paper(RenderRun& run, i16 n) {
    for (int q = n / 255; q > 0; --q) {
        send_printer_byte(run.printer, kEsc);
        send_printer_byte(run.printer, '3');
        send_printer_byte(run.printer, 0xFF);
        send_printer_byte(run.printer, kLf);
    }
    if (int r = n % 255; r != 0) {
        send_printer_byte(run.printer, kEsc);
        send_printer_byte(run.printer, '3');
        send_printer_byte(run.printer, low8(r));
        send_printer_byte(run.printer, kLf);
    }
    send_printer_byte(run.printer, kEsc);
    send_printer_byte(run.printer, '3');
    send_printer_byte(run.printer, low8(run.style.line_advance));
    return n;
}

i16 render_line(RenderRun& run, i16 debt) {
    i16 pending_rows = sub16(-12, debt);
    i16 total_feed = 0;
    for (i16 r = 0; r < kRows; ++r) {
        if (run.line.row_lists[r] == kNoRecord) {
            pending_rows = add16(pending_rows, 1);
            continue;
        }
        if (render_row(run, r) == kFailed) return kFailed;
        const auto& band = run.band.band_buffer;
        const int n = run.band.band_end + 1;
        int first_ink = 0;
        while (first_ink < n && band[first_ink] == 0) ++first_ink;
        if (first_ink == n) {
            pending_rows = add16(pending_rows, 1);
            continue;
        }

        if (pending_rows > 3) {
            total_feed = add16(total_feed, feed_paper(run, sub16(pending_rows, 3)));
            pending_rows = 3;
        }
        for (; pending_rows > 0; --pending_rows) {
            idle_wait();
            total_feed = add16(total_feed, feed_paper(run, 1));
        }
        pending_rows = 1;

        if (run.options.quality == 1) {
            send_fast_pass(run, n);
        } else {
            send_full_pass(run, n, first_ink);
        }
    }
    return total_feed;
}

i16 print_line(RenderRun& run) {
    i16 t = render_line(run, run.band.vertical_debt);
    if (t == kFailed) return kFailed;
    if (run.line.glyph_observer != nullptr)
        run.line.glyph_observer->line_printed(sub16(sub16(-12, run.band.vertical_debt), t));
    run.line.column = 0;
    run.band.vertical_debt = sub16(add16(run.band.vertical_debt, t), run.style.line_advance);
    reset_line(run);
    ++run.font.line;  // fonts used from here on are checked again
    // Until a font digit command has run, the selected font is the loaded one
    // and font_digits are not needed.
    if (run.font.loaded_font != run.style.selected_font &&
        load_font(run.font, run.files, run.font_digits[0], run.font_digits[1]) != kOk)
        return kFailed;
    return kOk;
}

}  // namespace vls
