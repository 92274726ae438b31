#include "formatter/words.h"

#include "formatter/text_utils.h"

namespace vls {

namespace {

bool word_stop(TextRef line, i16 p) {
    u8 c = line[p];
    return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '-' || starts_with("\\-", line, p);
}

}  // namespace

i16 next_word(FormatterRun& run, TextRef line, i16 position, TextRef word) {
    FormatterState& f = run.formatter;
    i16 p = position;
    while (line[p] == ' ' || line[p] == '\t' || line[p] == '\n') p = add16(p, 1);
    i16 n = 0;
    while (!word_stop(line, p)) {
        n = add16(n, 1);
        word[n] = line[p];
        p = add16(p, 1);
    }
    f.word_soft_hyphen = false;
    f.word_hard_hyphen = false;
    if (starts_with("\\-", line, p)) {
        n = add16(n, 1);
        word[n] = '-';
        p = add16(p, 2);
        f.word_soft_hyphen = true;
    } else if (line[p] == '-') {
        n = add16(n, 1);
        word[n] = '-';
        p = add16(p, 1);
        f.word_hard_hyphen = true;
    }
    word[n + 1] = 0;
    // A word that runs into the NUL of a line without LF is still returned;
    // the next call finds the NUL and ends the line.
    if (line[p] == 0 && n == 0) return 0;
    return p;
}

i16 printed_width(FormatterRun& run, TextRef text) {
    FormatterState& f = run.formatter;
    f.wide_before_word = f.wide_in_fill;
    bool wide = f.wide_in_fill;
    i16 sum = 0;
    bool digit_skip = false;
    i16 i = 1;
    while (text[i] != 0) {
        if (digit_skip) {
            digit_skip = false;
            if (is_digit(text[i])) {
                i = add16(i, 1);
                continue;
            }
        }
        if (text[i] == '\\' && text[i + 1] == '\\') {
            i = add16(i, 1);  // the second backslash is counted below
        } else if (text[i] == '\\') {
            u8 c = text[i + 1];
            // A lone backslash at the end of a word counts no cell (the
            // interpreter takes the blank behind it as its command character)
            // and the measure ends at the NUL instead of stepping over it.
            if (c == 0) break;
            if (is_digit(c))
                digit_skip = true;
            else if (to_upper(c) == 'W')
                wide = !wide;
            else if (to_upper(c) == 'C')
                wide = false;
            i = add16(i, 2);
            continue;
        }
        if (text[i] != '\n') sum = add16(sum, wide ? 2 : 1);
        i = add16(i, 1);
    }
    f.wide_in_fill = wide;
    return sum;
}

}  // namespace vls
