/*
 * Turns text lines into output lines, either whole (centred, unfilled or empty) or word by word
 * through fill_line. Each word goes from next_word to append_word, which prints the collected line
 * first if the word does not fit. Between calls fill_line is 1-based and ends with a blank at
 * fill_length, and fill_width counts that blank too. Whatever waits there must be flushed before
 * anything else is printed or the indent changes.
 */
#include "formatter/filling.h"

#include "base/messages.h"
#include "devices/devices.h"
#include "formatter/justify.h"
#include "formatter/pages.h"
#include "formatter/text_utils.h"
#include "formatter/words.h"

namespace vls {

namespace {

i16 line_room(const FormatterState& f) {
    return sub16(sub16(f.right_margin, f.indent), f.left_margin);
}

// The line moves right by half the room it leaves, never left of the margin.
void centre_line(FormatterRun& run, TextRef line) {
    FormatterState& f = run.formatter;
    i16 room = sub16(sub16(f.right_margin, f.left_margin), f.indent);
    i16 w = printed_width(run, line);
    // With margins 0 and 80, "Title" gets (80 - 5) / 2 = 37 cells of indent.
    f.indent = max_of(add16(f.indent, div16(sub16(room, w), 2)), 0);
}

}  // namespace

void fill_text_line(FormatterRun& run, TextRef line) {
    FormatterState& f = run.formatter;
    if (line[1] == ' ' || line[1] == '\n') take_leading_blanks(run, line);
    if (f.centre_count > 0) {
        centre_line(run, line);
        emit_line(run, line);
        f.centre_count = sub16(f.centre_count, 1);
        return;
    }
    if (line[1] == '\n' || f.no_wrap) {
        emit_line(run, line);
        return;
    }
    WordBuffer word{};
    i16 position = 1;
    do {
        position = next_word(run, line, position, word);
        if (position > 0) {
            append_word(run, word);
            // A piece ending in a hyphen may be continued by the next one, so double width may
            // stay on across it.
            if (f.wide_in_fill && !f.word_soft_hyphen && !f.word_hard_hyphen)
                write_console(run.console, message(kMsgDoubleWidthBeyondWord));
        }
    } while (position != 0);
    // The words wait in fill_line for the next text line.
}

void take_leading_blanks(FormatterRun& run, TextRef line) {
    // Must come before the indent changes, or the previous paragraph's last line would get the new
    // indent.
    flush_fill(run);
    FormatterState& f = run.formatter;
    i16 n = 0;
    while (line[n + 1] == ' ') n = add16(n, 1);
    // A line of blanks only becomes an empty line and leaves the indent alone.
    if (line[n + 1] != '\n') f.indent = add16(f.indent, n);
    if (n > 0) copy_text(line, add16(n, 1), line, 1);
}

void finish_document(FormatterRun& run) {
    if (!run.formatter.active) return;
    flush_fill(run);
    finish_page(run);
}

void flush_fill(FormatterRun& run) {
    FormatterState& f = run.formatter;
    if (f.fill_length > 0) {
        // The LF replaces the trailing blank.
        f.fill_line[f.fill_length] = '\n';
        f.fill_line[f.fill_length + 1] = 0;
        emit_line(run, f.fill_line);
    }
    f.fill_length = 0;
    f.fill_width = 0;
    f.fill_words = 0;
    // Hyphens join only within one line; a flag left set would place the next word before index 1.
    f.last_soft_hyphen = false;
    f.last_hard_hyphen = false;
}

void append_word(FormatterRun& run, TextRef word) {
    FormatterState& f = run.formatter;
    i16 w = printed_width(run, word);
    i16 n = text_length(word);
    i16 new_length = add16(add16(f.fill_length, n), 1);
    if (f.last_soft_hyphen) new_length = sub16(new_length, 2);
    if (f.last_hard_hyphen) new_length = sub16(new_length, 1);
    i16 room = line_room(f);

    if (f.fill_length > 0) {
        i16 taken = add16(f.fill_width, w);
        if (f.last_soft_hyphen) taken = sub16(taken, 2);
        if (f.last_hard_hyphen) taken = sub16(taken, 1);
        // Commands take characters but no cells, so the buffer can be full while the room is not.
        if (taken > room || new_length >= 255) {
            if (f.justify) {
                // The trailing blank is not printed, hence + 1: room 30 and width 20 leave 11
                // cells.
                i16 spare = add16(sub16(room, f.fill_width), 1);
                if (spare > 0 && f.fill_words >= 2) {
                    i16 growth = direct_growth(f.fill_length, spare);
                    i16 count = justify_line(run, f.fill_line, f.fill_length, spare, f.fill_words);
                    if (run.options.graphics_mode) growth = count;
                    // flush_fill puts the LF at fill_length, so it must follow the widened text.
                    f.fill_length = add16(f.fill_length, growth);
                }
            }
            flush_fill(run);
            new_length = add16(n, 1);
        }
    }

    if (f.last_soft_hyphen) {
        // Over the dash and the blank: the dash goes away with its cell(s).
        copy_text(word, 1, f.fill_line, sub16(f.fill_length, 1));
        // "co-" and its blank take 4 cells; "operation" makes it 4 + 9 - 1 = 12, again with one
        // blank.
        f.fill_width = sub16(add16(f.fill_width, w), 1);
        if (f.wide_before_word) f.fill_width = sub16(f.fill_width, 1);
    } else if (f.last_hard_hyphen) {
        copy_text(word, 1, f.fill_line, f.fill_length);
        f.fill_width = add16(f.fill_width, w);
    } else {
        copy_text(word, 1, f.fill_line, add16(f.fill_length, 1));
        f.fill_width = add16(add16(f.fill_width, w), 1);
        // Joined pieces are not counted, as they open no gap to widen.
        f.fill_words = add16(f.fill_words, 1);
    }
    // Overwrites the NUL from copy_text; until the flush, fill_length alone marks the end.
    f.fill_line[new_length] = ' ';
    f.fill_length = new_length;
    f.last_soft_hyphen = f.word_soft_hyphen;
    f.last_hard_hyphen = f.word_hard_hyphen;
}

void copy_text(TextRef source, i16 from, TextRef destination, i16 to) {
    // Copies upward, so text can be moved to a lower index within the same buffer.
    while (source[from] != 0) {
        destination[to] = source[from];
        from = add16(from, 1);
        to = add16(to, 1);
    }
    destination[to] = 0;
}

}  // namespace vls
