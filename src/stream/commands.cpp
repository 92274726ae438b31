/*
 * Carries out one backslash command by looking its character up in a table built at compile time
 * and calling the handler found there. Handlers change the style, the options or the stream state
 * of the run they are given. With graphics_mode off (direct mode) many also send the printer a
 * matching code; with it on, the style is left for glyph placement to read. Pitch and line spacing
 * go to one side only: the printer in direct mode, the style in graphics mode.
 */
#include "stream/commands.h"

#include <array>

#include "base/messages.h"
#include "devices/devices.h"
#include "render/line_renderer.h"

namespace vls {

namespace {

bool direct(const StreamRun& run) {
    return !run.options.graphics_mode;
}

bool toggled(bool flag) {
    return !flag;
}

// Every handler takes the command character.
using Handler = void (*)(StreamRun&, u8);

void invalid(StreamRun& run, u8 c) {
    // Two NUL-terminated pieces; the second has a slot for the character,
    // written unchanged (a NUL there ends the piece at the backslash).
    write_console(run.console, message(kMsgBadBackslash));
    // For '#' the console gets '\#' in quotes and a line end after the message.
    std::array<u8, 7> second = {'\'', '\\', c, '\'', '\r', '\n', 0};
    write_console(run.console, second.data());
}

void bold(StreamRun& run, u8) {
    run.style.bold = toggled(run.style.bold);
    // The flag is flipped first, so the printer is sent the new state, not the old one.
    if (direct(run)) run.printer.emphasis(run.style.bold);
}

void underline(StreamRun& run, u8) {
    run.style.underline = toggled(run.style.underline);
    if (direct(run)) run.printer.underline(run.style.underline);
}

void double_width(StreamRun& run, u8) {
    run.style.double_width = toggled(run.style.double_width);
    if (direct(run)) run.printer.double_width(run.style.double_width);
}

void italic(StreamRun& run, u8) {
    run.style.italic = toggled(run.style.italic);
}
void half_height(StreamRun& run, u8) {
    run.style.half_height = toggled(run.style.half_height);
}

// Switches off rather than toggles, so in direct mode all four cancel codes go out even when
// nothing was on. Pitch, proportional spacing, line advance and font keep their values.
void clear_attributes(StreamRun& run, u8) {
    StyleState& st = run.style;
    st.bold = st.underline = st.double_width = st.italic = st.half_height = false;
    st.vertical_shift = 0;
    if (direct(run)) {
        run.printer.emphasis(false);
        run.printer.underline(false);
        run.printer.double_width(false);
        run.printer.cancel_script();
    }
}

void normal_height(StreamRun& run, u8) {
    run.style.vertical_shift = 0;
    if (direct(run)) run.printer.cancel_script();
}

void subscript(StreamRun& run, u8) {
    // Set, not added, so a repeated command shifts no further. In plain_style the base row becomes
    // 12 + 10 = 22.
    run.style.vertical_shift = 10;
    if (direct(run)) run.printer.subscript();
}

void superscript(StreamRun& run, u8) {
    // Base row 12 - 12 = 0, the top row of the line.
    run.style.vertical_shift = -12;
    if (direct(run)) run.printer.superscript();
}

// The three pitches. In direct mode they switch the printer's pitch and leave
// StyleState alone; proportional spacing is switched off in the printer first.
void set_pitch(StreamRun& run, i16 dots) {
    if (!direct(run)) {
        run.style.pitch_dots = dots;
        // Has to be cleared along with the new pitch: while it is set, placement advances by glyph
        // width and ignores pitch_dots.
        run.style.proportional = false;
        return;
    }
    // The flag stays set in direct mode, so after one \P each later pitch command sends the off
    // code again.
    if (run.style.proportional) run.printer.proportional(false);
    if (dots == 24) {
        run.printer.pitch_10();
    } else if (dots == 20) {
        run.printer.pitch_12();
    } else {
        run.printer.pitch_17();
    }
}
void pitch_10(StreamRun& run, u8) {
    set_pitch(run, 24);
}
void pitch_12(StreamRun& run, u8) {
    set_pitch(run, 20);
}
void pitch_17(StreamRun& run, u8) {
    set_pitch(run, 14);
}

void proportional(StreamRun& run, u8) {
    run.style.proportional = true;
    if (direct(run)) run.printer.proportional(true);
}

// Line spacing: in direct mode only the printer's spacing changes.
void spacing_6(StreamRun& run, u8) {
    if (direct(run))
        run.printer.line_spacing(36);
    else
        run.style.line_advance = 36;
}
void spacing_8(StreamRun& run, u8) {
    if (direct(run))
        run.printer.line_spacing_8lpi();
    else
        run.style.line_advance = 27;
}

// The three quality commands only store a number; nothing is sent in either mode, and the last one
// given wins.
void fast(StreamRun& run, u8) {
    run.options.quality = 1;
}
void quality(StreamRun& run, u8) {
    run.options.quality = 2;
}
void letter(StreamRun& run, u8) {
    run.options.quality = 3;
}

// Print colour, in both modes.
template <u8 N>
void colour(StreamRun& run, u8) {
    // Sent at once, so in graphics mode it reaches the printer ahead of characters already placed
    // on the unfinished line.
    run.printer.colour(N);
}

void font_digit(StreamRun& run, u8 c) {
    // Keeps the character itself, not its value: '5' is stored as 35h. No font is loaded here.
    run.stream.font_digits[0] = c;
    run.stream.font_digit_pending = true;
}

void raw(StreamRun& run, u8) {
    run.stream.raw_mode = true;
}
void nothing(StreamRun&, u8) {}

void backslash(StreamRun& run, u8 c) {
    if (direct(run)) {
        run.printer.text(c);
        return;
    }
    place_char(run.render, run.style, c);
    // Should this character fill the line, the flag is set again after the handler returns, so
    // clearing it here does not hide the wrap.
    run.stream.line_wrapped = false;
}

// The command characters "!" (21h) to "|" (7Ch); letters in both cases.
constexpr u8 kFirst = 0x21;
constexpr u8 kLast = 0x7C;

constexpr std::array<Handler, kLast - kFirst + 1> kCommands = [] {
    std::array<Handler, kLast - kFirst + 1> t{};
    // Fills every slot first, since do_backslash_command calls what it finds without a null check.
    for (Handler& h : t) h = invalid;
    auto set = [&t](u8 c, Handler h) {
        // 'B' (42h) goes to slot 33 and, by the next line, 'b' (62h) to slot 65.
        t[c - kFirst] = h;
        if (c >= 'A' && c <= 'Z') t[c + ('a' - 'A') - kFirst] = h;
    };
    set('B', bold);
    set('U', underline);
    set('W', double_width);
    set('I', italic);
    set('H', half_height);
    set('C', clear_attributes);
    set('N', normal_height);
    set('V', subscript);
    set('^', superscript);
    set('>', pitch_10);
    set('|', pitch_12);
    set('<', pitch_17);
    set('P', proportional);
    set('S', spacing_6);
    set('E', spacing_8);
    set('F', fast);
    set('Q', quality);
    set('L', letter);
    set('!', colour<0>);
    set('@', colour<1>);
    set('$', colour<2>);
    set('%', colour<3>);
    set('&', colour<4>);
    set('*', colour<5>);
    set('=', colour<6>);
    for (u8 d = '0'; d <= '9'; ++d) set(d, font_digit);
    set('[', raw);
    set(']', nothing);
    set('-', nothing);
    set('\\', backslash);
    return t;
}();

}  // namespace

void do_backslash_command(StreamRun& run, u8 c) {
    // The range test has to come before the lookup: a space (20h) would give index -1, and '}'
    // (7Dh) lies one past the end.
    Handler h = (c >= kFirst && c <= kLast) ? kCommands[c - kFirst] : invalid;
    h(run, c);
}

}  // namespace vls
