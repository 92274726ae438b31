#include "stream/interpreter.h"

#include <array>

#include "render/line_renderer.h"
#include "stream/commands.h"

namespace vls {

namespace {

constexpr u8 kBackslash = '\\';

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
    place_char(run.render, run.style, c);
    run.stream.line_wrapped = false;
}

// Raw mode: everything goes to the printer except a backslash directly
// followed by "]", which ends raw mode. n backslashes before "]" send n - 1.
void raw_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    if (s.pending_backslash) {
        s.pending_backslash = false;
        if (c == ']') {
            s.raw_mode = false;
        } else if (c == kBackslash) {
            s.pending_backslash = true;
            run.printer.raw(kBackslash);
        } else {
            run.printer.raw(kBackslash);
            run.printer.raw(c);
        }
    } else if (c == kBackslash) {
        s.pending_backslash = true;
    } else {
        run.printer.raw(c);
    }
}

// Completes a pending font digit command with c. Sets `ordinary` to false when
// c is the second digit. False when the font could not be loaded.
bool complete_font_number(StreamRun& run, u8 c, bool& ordinary) {
    StreamState& s = run.stream;
    s.font_digit_pending = false;
    const bool graphics = run.options.graphics_mode;
    if (is_digit(c)) ordinary = false;
    if (!graphics) return true;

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
    return select_font(run.render, number, s.font_digits);
}

void direct_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    const StyleState& st = run.style;
    if (c == kBackslash && !run.options.literal) {
        s.pending_backslash = true;
    } else if (c == '\n') {
        // Blanks that begin the next line are neither underlined nor widened.
        if (st.underline) run.printer.underline(false);
        if (st.double_width) run.printer.double_width(false);
        s.attributes_suspended = true;
        run.printer.text(c);
    } else {
        if (s.attributes_suspended && c != ' ' && c != '\t') {
            s.attributes_suspended = false;
            if (st.underline) run.printer.underline(true);
            if (st.double_width) run.printer.double_width(true);
        }
        run.printer.text(c);
    }
}

// TAB: blanks up to the next stop (the next multiple of 8), within the line.
void tab(StreamRun& run) {
    for (i16 stop : kTabStops) {
        if (stop < line_column(run.render)) continue;
        while (line_column(run.render) <= stop && !line_full(run.render)) place_and_count(run, ' ');
        return;
    }
}

bool graphics_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    switch (c) {
        case kBackslash:
            if (run.options.literal) {
                place_and_count(run, c);
                return true;
            }
            s.pending_backslash = true;
            return true;
        case '\n':
            if (s.line_wrapped) {
                s.line_wrapped = false;  // the full line was printed already
                return true;
            }
            return print_line(run.render, run.style, s.font_digits);
        case '\f':
            if (s.formatted) return true;
            if (!s.line_wrapped && !print_line(run.render, run.style, s.font_digits)) return false;
            form_feed(run.render);
            return true;
        case '\t':
            tab(run);
            return true;
        case 3:
        case 4:
        case 5:
        case 6:
        case 21:
            place_and_count(run, c);
            return true;
        default:
            if (c >= 32) place_and_count(run, c);
            return true;  // other control characters are dropped
    }
}

// Prints a full line, and feeds paper still owed; false on a font failure.
bool after_char(StreamRun& run) {
    if (line_full(run.render)) {
        run.stream.line_wrapped = true;
        if (!print_line(run.render, run.style, run.stream.font_digits)) return false;
    }
    pay_feed(run.render, run.style);
    return true;
}

bool printable(u8 c) {
    return c >= 32 && c != kBackslash;
}

}  // namespace

void begin_line(StreamRun& run) {
    run.stream.line_ok = true;
}

bool line_ok(const StreamRun& run) {
    return run.stream.line_ok;
}

void feed_char(StreamRun& run, u8 c) {
    if (run.stream.line_ok && !interpret_char(run, c)) run.stream.line_ok = false;
}

void feed_line(StreamRun& run, TextRef text) {
    const u8* const bytes = text.data();
    const std::size_t size = text.size();
    const StreamState& s = run.stream;
    std::size_t i = 1;
    while (i < size && bytes[i] != 0) {
        // With no command pending in graphics mode a run of printable
        // characters goes to the renderer at once, as interpret_char would
        // place them one by one.
        const bool simple = s.line_ok && !s.raw_mode && !s.pending_backslash &&
                            !s.font_digit_pending && run.options.graphics_mode;
        if (!simple || !printable(bytes[i])) {
            feed_char(run, bytes[i++]);
            continue;
        }
        std::size_t end = i + 1;
        while (end < size && printable(bytes[end])) ++end;
        i += place_text(run.render, run.style, bytes + i, end - i);
        run.stream.line_wrapped = false;
        if ((line_full(run.render) || feed_owed(run.render)) && !after_char(run))
            run.stream.line_ok = false;
    }
}

void feed_widened_line(StreamRun& run, TextRef text, i16 extra, i16 extra_left) {
    widen_blanks(run.render, extra, extra_left);
    feed_line(run, text);
    widen_blanks(run.render, 0, 0);
}

void start_formatting(StreamRun& run) {
    run.stream.formatted = true;
    run.style.double_width = false;
    start_formatted_lines(run.render);
}

bool interpret_char(StreamRun& run, u8 c) {
    StreamState& s = run.stream;
    if (s.raw_mode) {
        raw_char(run, c);
        return true;
    }
    const bool graphics = run.options.graphics_mode;
    if (s.pending_backslash) {
        s.pending_backslash = false;
        do_backslash_command(run, c);
    } else {
        bool ordinary = true;
        if (s.font_digit_pending && !complete_font_number(run, c, ordinary)) return false;
        if (ordinary) {
            if (!graphics) {
                direct_char(run, c);
            } else if (!graphics_char(run, c)) {
                return false;
            }
        }
    }
    return !graphics || after_char(run);
}

}  // namespace vls
