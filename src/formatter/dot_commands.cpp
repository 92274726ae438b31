/*
 * Carries out one dot command line: the two characters behind the dot are upper-cased and looked
 * up in a table, and the handler found there gets the line and an argument parsed beforehand. Most
 * handlers only change FormatterState, which filling and page code read later, so the order of
 * flush_fill and the change decides whether waiting words still get the old setting. Numeric
 * settings go through apply_argument, which holds the rules for signs, defaults and limits.
 * Unknown commands are reported on the console and change nothing.
 */
#include "formatter/dot_commands.h"

#include <array>

#include "base/messages.h"
#include "devices/devices.h"
#include "formatter/filling.h"
#include "formatter/pages.h"
#include "formatter/text_utils.h"
#include "stream/interpreter.h"

namespace vls {

namespace {

// What every handler gets: the line, the index i of the two command
// characters, and the argument read from i + 2 on.
struct DotCall {
    TextRef line;
    i16 i;
    Argument arg;
};

using DotHandler = void (*)(FormatterRun&, const DotCall&);

struct DotCommand {
    // Written in upper case, because the typed letters are raised before the comparison.
    const char* key;
    DotHandler run;
};

// More lines than any page holds: a skip of this many runs to the body end.
constexpr i16 kToBodyEnd = 8888;

i16 footer_lines(const FormatterRun& run, HfKind kind) {
    return run.formatter.hf_count[kind];
}

// Headers and footers of even and odd pages together; dot_pl uses the sum as its lower limit, so a
// page keeps at least one line beyond them.
i16 all_hf_lines(const FormatterRun& run) {
    i16 sum = 0;
    for (i16 n : run.formatter.hf_count) sum = add16(sum, n);
    return sum;
}

void room_message(FormatterRun& run) {
    write_console(run.console, message(kMsgHeaderFooterFull));
}

// The body end moves up only once the line is stored, so a refused footer takes no room. With a
// page length of 66, the first ".OF" leaves odd_body_end at 65 and even_body_end at 66.
void store(FormatterRun& run, const DotCall& c, HfKind kind) {
    if (!store_hf_line(run, c.line, add16(c.i, 2), kind)) {
        room_message(run);
        return;
    }
    if (kind == kEvenFooter) run.formatter.even_body_end = sub16(run.formatter.even_body_end, 1);
    if (kind == kOddFooter) run.formatter.odd_body_end = sub16(run.formatter.odd_body_end, 1);
}

void dot_comment(FormatterRun&, const DotCall&) {}

void dot_backslash(FormatterRun& run, const DotCall& c) {
    run_backslash_command(run, c.line, add16(c.i, 2));
}

// The flush comes first so that words already waiting are not counted as the line to centre.
void dot_ce(FormatterRun& run, const DotCall&) {
    flush_fill(run);
    run.formatter.centre_count = 1;
}

// Asks for arg.value lines together on this page. With page_line 60 and a body end of 66, 7 lines
// give 66 and stay, while 8 give 67 and move on. A sign is ignored.
void dot_cp(FormatterRun& run, const DotCall& c) {
    // Tested against page_line before the pending words are emitted.
    if (sub16(add16(run.formatter.page_line, c.arg.value), 1) > body_end(run)) {
        flush_fill(run);
        skip_lines(run, kToBodyEnd);
    }
}

void dot_ee(FormatterRun& run, const DotCall& c) {
    run.formatter.even_offset = apply_argument(run.formatter.even_offset, c.arg, 0, -40, 40);
}

void dot_ef(FormatterRun& run, const DotCall& c) {
    store(run, c, kEvenFooter);
}
void dot_eh(FormatterRun& run, const DotCall& c) {
    store(run, c, kEvenHeader);
}
void dot_fp(FormatterRun& run, const DotCall&) {
    flush_fill(run);
}

// The count is remembered, so a relative form builds on the previous ".LF": 3 followed by "+2"
// skips 5 lines. Flushing before the skip puts waiting words above the gap.
void dot_lf(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    f.last_line_feed = apply_argument(f.last_line_feed, c.arg, 1, 0, 300);
    flush_fill(run);
    skip_lines(run, f.last_line_feed);
}

// Only 6 and 8 have an effect; each is passed on as a two-character backslash command.
void dot_li(FormatterRun& run, const DotCall& c) {
    if (c.arg.value == 6) {
        feed_char(run.interpreter, '\\');
        feed_char(run.interpreter, 's');
    } else if (c.arg.value == 8) {
        feed_char(run.interpreter, '\\');
        feed_char(run.interpreter, 'e');
    }
}

// No flush here, so waiting words take the new margin. The upper limit keeps it left of the right
// margin: with that at 80, ".LM 90" gives 79.
void dot_lm(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    f.left_margin = apply_argument(f.left_margin, c.arg, 0, 0, sub16(f.right_margin, 1));
}

void dot_ls(FormatterRun& run, const DotCall& c) {
    run.formatter.line_spacing = apply_argument(run.formatter.line_spacing, c.arg, 1, 1, 20);
}

// Flushed first, so that waiting words still go out under the old mode. This handler, dot_rr and
// dot_ww each set both flags, so no mode depends on the one before it.
void dot_nw(FormatterRun& run, const DotCall&) {
    flush_fill(run);
    run.formatter.justify = false;
    run.formatter.no_wrap = true;
}

void dot_oe(FormatterRun& run, const DotCall& c) {
    run.formatter.odd_offset = apply_argument(run.formatter.odd_offset, c.arg, 0, -40, 40);
}

void dot_of(FormatterRun& run, const DotCall& c) {
    store(run, c, kOddFooter);
}
void dot_oh(FormatterRun& run, const DotCall& c) {
    store(run, c, kOddHeader);
}
void dot_pa(FormatterRun& run, const DotCall&) {
    flush_fill(run);
    skip_lines(run, kToBodyEnd);
}

void dot_pl(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    f.page_length = apply_argument(f.page_length, c.arg, 66, add16(all_hf_lines(run), 1), 300);
    f.even_body_end = sub16(f.page_length, footer_lines(run, kEvenFooter));
    f.odd_body_end = sub16(f.page_length, footer_lines(run, kOddFooter));
}

void dot_pn(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    // The open page is ended first: pending words may still start a page, and
    // the default and the relative forms count from the page they end up on.
    finish_document(run);
    i16 r = apply_argument(f.page_number, c.arg, add16(f.page_number, 1), 0, 8888);
    f.page_number = r;
    f.next_page_number = r;
}

void dot_pp(FormatterRun& run, const DotCall& c) {
    flush_fill(run);
    skip_lines(run, 1);
    FormatterState& f = run.formatter;
    f.indent = apply_argument(f.indent, c.arg, 0, -80, f.right_margin);
}

void dot_rm(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    // Leaves at least one column for text: left margin 10 and indent 5 make 16 the smallest right
    // margin.
    i16 min = add16(add16(f.left_margin, f.indent), 1);
    f.right_margin = apply_argument(f.right_margin, c.arg, 80, min, 80);
}

void dot_rr(FormatterRun& run, const DotCall&) {
    flush_fill(run);
    run.formatter.no_wrap = false;
    run.formatter.justify = false;
}

void dot_st(FormatterRun& run, const DotCall&) {
    run.formatter.stop_between_pages = true;
}

// hf_width is kept 2 below the number typed. Adding 2 first lets relative forms count in typed
// units: from 78, "-10" gives 80 - 10 = 70, stored as 68.
void dot_sw(FormatterRun& run, const DotCall& c) {
    FormatterState& f = run.formatter;
    f.hf_width = sub16(apply_argument(add16(f.hf_width, 2), c.arg, 80, 1, 80), 2);
}

void dot_ti(FormatterRun& run, const DotCall& c) {
    flush_fill(run);
    FormatterState& f = run.formatter;
    // Keeps the indented start inside the line: margins 10 and 80 allow an indent of at most 69.
    i16 max = sub16(sub16(f.right_margin, f.left_margin), 1);
    f.indent = apply_argument(f.indent, c.arg, 0, -80, max);
}

void dot_ww(FormatterRun& run, const DotCall&) {
    flush_fill(run);
    run.formatter.justify = true;
    run.formatter.no_wrap = false;
}

// Looked up in this order; the first key that matches is executed. The key
// "." has one character and so takes every command whose first character is
// a dot.
constexpr std::array<DotCommand, 26> kDotCommands{{
    {".", dot_comment}, {"!!", dot_backslash}, {"CE", dot_ce}, {"CP", dot_cp}, {"EE", dot_ee},
    {"EF", dot_ef},     {"EH", dot_eh},        {"FP", dot_fp}, {"LF", dot_lf}, {"LI", dot_li},
    {"LM", dot_lm},     {"LS", dot_ls},        {"NW", dot_nw}, {"OE", dot_oe}, {"OF", dot_of},
    {"OH", dot_oh},     {"PA", dot_pa},        {"PL", dot_pl}, {"PN", dot_pn}, {"PP", dot_pp},
    {"RM", dot_rm},     {"RR", dot_rr},        {"ST", dot_st}, {"SW", dot_sw}, {"TI", dot_ti},
    {"WW", dot_ww},
}};

}  // namespace

// sign takes the first nonblank character whatever it is: LF means no argument, and a digit marks
// an absolute number. "+12" gives sign '+' and value 12.
Argument parse_argument(TextRef line, i16 start) {
    i16 j = skip_blanks(line, start);
    Argument arg;
    arg.sign = line[j];
    if (arg.sign == '+' || arg.sign == '-') j = add16(j, 1);
    while (is_digit(line[j])) {
        arg.value = add16(mul16(arg.value, 10), static_cast<i16>(line[j] - '0'));
        j = add16(j, 1);
    }
    return arg;
}

i16 apply_argument(i16 current, Argument arg, i16 default_value, i16 min, i16 max) {
    i16 r;
    if (arg.sign == '\n')
        r = default_value;
    else if (arg.sign == '+')
        r = add16(current, arg.value);
    else if (arg.sign == '-')
        r = sub16(current, arg.value);
    else
        r = arg.value;
    // The lower limit is applied last, so it wins if the two limits cross.
    return max_of(min_of(r, max), min);
}

void do_dot_command(FormatterRun& run, TextRef line) {
    i16 i = skip_blanks(line, 2);
    // The leading 0 fills index 0, since texts count from 1; the closing 0 ends the piece.
    std::array<u8, 4> command{0, to_upper(line[i]), to_upper(line[i + 1]), 0};
    // Parsed for every command, even those that take text; store ignores it and reads the line
    // itself from i + 2.
    DotCall call{line, i, parse_argument(line, add16(i, 2))};
    for (const DotCommand& c : kDotCommands) {
        if (starts_with(c.key, command, 1)) {
            c.run(run, call);
            return;
        }
    }
    write_console(run.console, message(kMsgBadDotCommand));
    // As typed, not upper-cased; a NUL among them ends the piece.
    u8 piece[] = {'\'', line[i], line[i + 1], '\'', '\r', '\n', 0};
    write_console(run.console, piece);
}

void run_backslash_command(FormatterRun& run, TextRef text, i16 start) {
    i16 i = skip_blanks(text, start);
    if (text[i] != '\\') {
        write_console(run.console, message(kMsgBadAfterDotBang));
        // The two characters go in as they stand; a NUL among them ends the piece.
        u8 piece[] = {'\'', text[i], text[i + 1], '\'', '\r', '\n', 0};
        write_console(run.console, piece);
        return;
    }
    // Exactly the backslash and one character, and no LF: the command takes
    // effect without ending a print line.
    FormatterState& f = run.formatter;
    // Overwrites the start of the shared hf_line buffer, so nothing still needed may stand there
    // when this is called.
    f.hf_line[1] = '\\';
    f.hf_line[2] = text[i + 1];
    f.hf_line[3] = 0;
    feed_line(run.interpreter, f.hf_line);
}

}  // namespace vls
