#include "render/passes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "devices/devices.h"
#include "fonts/font_loader.h"
#include "render/band.h"
#include "render/placement.h"

namespace vls {

namespace {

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

// Columns 0 to n-1 of a band of kBandColumns merged in pairs into out:
// column j = column 2j OR column 2j+1, the last one alone when n is odd.
// Returns (n + 1) / 2.
int merge_pairs(const u8* band, int n, u8* out) {
    const int m = (n + 1) / 2;
    int j = 0;
#if defined(__SSE2__)
    // Whole blocks of 16 merged columns, the last one reaching past m
    // while it stays inside the band; only the first m are sent.
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (; j < m && 2 * j + 32 <= kBandColumns; j += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(band + 2 * j));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(band + 2 * j + 16));
        a = _mm_and_si128(_mm_or_si128(a, _mm_srli_epi16(a, 8)), low);
        b = _mm_and_si128(_mm_or_si128(b, _mm_srli_epi16(b, 8)), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(a, b));
    }
    // Column n lies past the pass: the last merged column of an odd n is
    // column n - 1 alone.
    if (j >= m) {
        if (n % 2 != 0) out[m - 1] = band[n - 1];
        return m;
    }
#endif
    for (; j < m; ++j) {
        u8 right = 2 * j + 1 < n ? band[2 * j + 1] : 0;
        out[j] = band[2 * j] | right;
    }
    return m;
}

// Sends the band's columns 0 to n-1 as one 120-dot pass: neighbouring
// columns merged in pairs, the last one alone when n is odd.
void send_fast_pass(RenderRun& run, const u8* band, int n) {
    std::array<u8, kBandColumns / 2> merged;
    const int m = merge_pairs(band, n, merged.data());
    run.printer.graphics_pass(EscpDevice::Density::k120, 0, 0, merged.data(), m);
}

// Sends the band's columns 0 to n-1 as one 240-dot pass, and under letter
// quality a second pass one column further right. Under the margin skip the
// pass begins with printer blanks of 24 columns each, leaving 12 to 35 blank
// columns before the first dot.
void send_full_pass(RenderRun& run, const u8* band, int n, int first_ink) {
    int s = 0;
    if (run.options.skip_margin && first_ink > 35) s = (first_ink - 35 + 23) / 24;
    int start = 24 * s;
    n -= start;

    run.printer.graphics_pass(EscpDevice::Density::k240, s, 0, band + start, n);
    if (run.options.quality == 3)
        run.printer.graphics_pass(EscpDevice::Density::k240, s, 1, band + start, n);
}

}  // namespace

i16 feed_paper(RenderRun& run, i16 n, i16 line_advance) {
    run.printer.feed(n, low8(line_advance));
    return n;
}

i16 render_line(RenderRun& run, i16 debt, i16 line_advance) {
    i16 pending_rows = sub16(-12, debt);
    i16 total_feed = 0;
    for (i16 r = 0; r < kRows; ++r) {
        if (run.line.row_lists[r] == kNoRecord && (run.line.dirty_rows >> r & 1) == 0) {
            pending_rows = add16(pending_rows, 1);
            continue;
        }
        // A row no record adds to is sent from the line itself; render_row
        // would copy it into band_buffer unchanged.
        const u8* band = run.line.line_bitmap[static_cast<std::size_t>(r)].data();
        if (run.line.row_lists[r] == kNoRecord) {
            run.band.band_end = static_cast<i16>(std::min(run.line.row_end[r], kBandColumns - 1));
        } else {
            if (!render_row(run, r)) return kLineFailed;
            band = run.band.band_buffer.data();
        }
        const int n = run.band.band_end + 1;
        int first_ink = 0;
        while (first_ink < n && band[first_ink] == 0) ++first_ink;
        if (first_ink == n) {
            pending_rows = add16(pending_rows, 1);
            continue;
        }

        if (pending_rows > 3) {
            total_feed = add16(total_feed, feed_paper(run, sub16(pending_rows, 3), line_advance));
            pending_rows = 3;
        }
        for (; pending_rows > 0; --pending_rows) {
            if (run.options.pause_steps) idle_wait();
            total_feed = add16(total_feed, feed_paper(run, 1, line_advance));
        }
        pending_rows = 1;

        if (run.options.quality == 1) {
            send_fast_pass(run, band, n);
        } else {
            send_full_pass(run, band, n, first_ink);
        }
    }
    return total_feed;
}

}  // namespace vls
