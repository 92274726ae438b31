#include "stream/interpreter.h"

#include <array>

#include "devices/devices.h"
#include "fonts/font_loader.h"
#include "render/passes.h"
#include "render/placement.h"
#include "stream/commands.h"

namespace vls {

namespace {

constexpr u8 kBackslash = '\\';
constexpr i16 kLineDots = 1920;    // dot limit of a print line [1/240 in]
constexpr i16 kLineColumns = 132;  // column limit of a print line
constexpr i16 kDebtRest = -15;     // resting value of vertical_debt [1/216 in]

// TAB stops of graphics mode: the columns 7 + 8k, k = 0 to 18.
constexpr std::array<i16, 19> kTabStops = [] {
    std::array<i16, 19> stops{};
    for (int k = 0; k < 19; ++k) stops[k] = static_cast<i16>(7 + 8 * k);
    return stops;
}();

bool is_digit(u8 c) {
    return c >= '0' && c <= '9';
}

// Places one character on the print line and counts its column.
void place_and_count(StreamRun& run, u8 c) {
    place_glyph(run.render, c);
    run.stream.line_wrapped = 0;
    run.line.column = add16(run.line.column, 1);
}

// Raw mode: everything goes to the printer except a backslash directly
// followed by "]", which ends raw mode. n backslashes before "]" send n - 1.
void raw_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    if (s.pending_backslash != 0) {
        s.pending_backslash = 0;
        if (c == ']') {
            s.raw_mode = 0;
        } else if (c == kBackslash) {
            s.pending_backslash = 1;
            run.printer.raw(kBackslash);
        } else {
            run.printer.raw(kBackslash);
            run.printer.raw(c);
        }
    } else if (c == kBackslash) {
        s.pending_backslash = 1;
    } else {
        run.printer.raw(c);
    }
}

// Completes a pending font digit command with c. Sets `ordinary` to false when
// c is the second digit. 0, or -1 when the font could not be loaded.
i16 complete_font_number(StreamRun& run, u8 c, bool& ordinary) {
    StreamState& s = run.stream;
    s.font_digit_pending = 0;
    const bool graphics = run.options.graphics_mode != 0;
    if (is_digit(c)) ordinary = false;
    if (!graphics) return kOk;

    int number = 0;  // the number as typed, 0 to 99
    if (is_digit(c)) {
        if (s.font_digits[0] == '0') {  // a leading zero is dropped
            s.font_digits = {c, ' '};
            number = c - '0';
        } else {
            s.font_digits[1] = c;
            number = 10 * (s.font_digits[0] - '0') + (c - '0');
        }
    } else {
        s.font_digits[1] = ' ';
        number = s.font_digits[0] - '0';
    }
    // Placement records carry five font bits, so selected_font stays within
    // 0 to 31: a typed number of 32 to 99 keeps its digits in font_digits and
    // stores its remainder modulo 31 in selected_font (32 gives 1, 62 gives 0).
    // For such a number the typed number, not the remainder, is compared with
    // loaded_font, so its file FONT32 to FONT99 is always looked for and a
    // missing one ends the run with the font failure, as for any other number.
    // Glyphs are then measured in that file and drawn from the font that the
    // remainder names. Below 32 the typed number is selected_font itself.
    run.style.selected_font = low8(number <= 31 ? number : number % 31);
    if (number != run.font.loaded_font &&
        load_font(run.font, run.platform, s.font_digits[0], s.font_digits[1]) != kOk)
        return kFailed;
    return kOk;
}

void direct_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    const StyleState& st = run.style;
    if (c == kBackslash && run.options.literal == 0) {
        s.pending_backslash = 1;
    } else if (c == '\n') {
        // Blanks that begin the next line are neither underlined nor widened.
        if (st.underline != 0) run.printer.underline(false);
        if (st.double_width != 0) run.printer.double_width(false);
        s.attributes_suspended = 1;
        run.printer.text(c);
    } else {
        if (s.attributes_suspended != 0 && c != ' ' && c != '\t') {
            s.attributes_suspended = 0;
            if (st.underline != 0) run.printer.underline(true);
            if (st.double_width != 0) run.printer.double_width(true);
        }
        run.printer.text(c);
    }
}

// TAB: blanks up to the next stop (the next multiple of 8), within the line.
void tab(StreamRun& run) {
    LineState& line = run.line;
    for (i16 stop : kTabStops) {
        if (stop < line.column) continue;
        while (line.column <= stop && line.line_extent < kLineDots && line.column < kLineColumns)
            place_and_count(run, ' ');
        return;
    }
}

i16 graphics_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    switch (c) {
        case kBackslash:
            if (run.options.literal != 0) {
                place_and_count(run, c);
                return kOk;
            }
            s.pending_backslash = 1;
            return kOk;
        case '\n':
            if (s.line_wrapped != 0) {
                s.line_wrapped = 0;  // the full line was printed already
                return kOk;
            }
            return print_line(run.render);
        case '\f':
            if (run.formatter_active != 0) return kOk;
            if (s.line_wrapped == 0 && print_line(run.render) != kOk) return kFailed;
            run.printer.form_feed();
            run.band.vertical_debt = kDebtRest;
            return kOk;
        case '\t':
            tab(run);
            return kOk;
        case 3:
        case 4:
        case 5:
        case 6:
        case 21:
            place_and_count(run, c);
            return kOk;
        default:
            if (c >= 32) place_and_count(run, c);
            return kOk;  // other control characters are dropped
    }
}

// Prints a full line, and feeds paper still owed.
i16 after_char(StreamRun& run) {
    if (run.line.line_extent >= kLineDots || run.line.column >= kLineColumns) {
        run.stream.line_wrapped = 1;
        if (print_line(run.render) != kOk) return kFailed;
    }
    if (run.band.vertical_debt < kDebtRest) {
        feed_paper(run.render, sub16(kDebtRest, run.band.vertical_debt));
        run.band.vertical_debt = kDebtRest;
    }
    return kOk;
}

}  // namespace

void feed_char(StreamRun& run, u8 c) {
    if (run.line_ok != 0 && interpret_char(run, c) == kFailed) run.line_ok = 0;
}

void feed_line(StreamRun& run, TextRef text) {
    const u8* const bytes = text.data();
    const std::size_t size = text.size();
    const StreamState& s = run.stream;
    const LineState& line = run.line;
    // `simple`: no command pending in graphics mode, so that a printable
    // character is placed and counted straight away, as interpret_char
    // would; `plain`: also the style and line of place_plain_glyph. Both are
    // looked at again after anything that may change them.
    auto simple_feed = [&] {
        return run.line_ok != 0 && (s.raw_mode | s.pending_backslash | s.font_digit_pending) == 0 &&
               run.options.graphics_mode != 0;
    };
    bool simple = false;
    bool plain = false;
    PlainStyle style;
    auto look_again = [&] {
        simple = simple_feed();
        plain = simple && plain_placement(run.render);
        if (plain) style = plain_style(run.render);
    };
    look_again();
    for (std::size_t i = 1; i < size && bytes[i] != 0; ++i) {
        const u8 c = bytes[i];
        if (c < 32 || c == kBackslash || !simple) {
            feed_char(run, c);
            look_again();
            continue;
        }
        // place_glyph can end a plain line (a strip it must record), never
        // start one.
        if (!plain) {
            place_glyph(run.render, c);
        } else if (c == ' ') {
            place_plain_blank(run.render, style);
        } else if (!place_plain_glyph(run.line, style, c)) {
            place_glyph(run.render, c);
            look_again();
        }
        run.stream.line_wrapped = 0;
        run.line.column = add16(run.line.column, 1);
        if (line.line_extent >= kLineDots || line.column >= kLineColumns ||
            run.band.vertical_debt < kDebtRest) {
            if (after_char(run) == kFailed) run.line_ok = 0;
            look_again();
        }
    }
}

void feed_widened_line(StreamRun& run, TextRef text, i16 extra, i16 extra_left) {
    run.line.space_extra = extra;
    run.line.space_extra_left = extra_left;
    feed_line(run, text);
    run.line.space_extra = 0;
    run.line.space_extra_left = 0;
}

i16 interpret_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    if (s.raw_mode != 0) {
        raw_char(run, c);
        return kOk;
    }
    const bool graphics = run.options.graphics_mode != 0;
    if (s.pending_backslash != 0) {
        s.pending_backslash = 0;
        do_backslash_command(run, c);
    } else {
        bool ordinary = true;
        if (s.font_digit_pending != 0 && complete_font_number(run, c, ordinary) != kOk)
            return kFailed;
        if (ordinary) {
            if (!graphics) {
                direct_char(run, c);
            } else if (graphics_char(run, c) != kOk) {
                return kFailed;
            }
        }
    }
    return graphics ? after_char(run) : kOk;
}

}  // namespace vls
