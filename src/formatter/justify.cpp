#include "formatter/justify.h"

#include "formatter/text_utils.h"

namespace vls {

namespace {

bool sentence_mark(u8 c) {
    return c == '.' || c == ',' || c == '!' || c == '?';
}

// Cells that can still be inserted into a line whose trailing blank stands at
// length, so that its last character reaches kLastTextIndex at most.
i16 buffer_room(i16 length) {
    return max_of(sub16(add16(kLastTextIndex, 1), length), 0);
}

}  // namespace

// A line that holds many commands (characters without width) can lack the
// buffer room for all its spare cells. Then only as many blanks are inserted,
// sentence blanks first, as keep the text within index 253; in graphics mode
// the cells that got no sentence blank go to the pad dots as usual, in direct
// mode the rest of the spare is not given out. No character is moved out of
// the buffer, and the LF and NUL still fit behind the text.
i16 justify_line(FormatterRun& run, TextRef line, i16 length, i16 spare, i16 words) {
    FormatterState& f = run.formatter;
    f.pad_quotient = 0;
    f.pad_remainder = 0;
    i16 count = 0;
    if (spare <= 0 || words <= 1) return 0;
    f.justify_flip = sub16(1, f.justify_flip);
    i16 room = buffer_room(length);

    // Sentence blanks, from the end of the line toward its start.
    for (i16 i = sub16(length, 2); i >= 2; --i) {
        if (spare == 0) return count;
        if (room == 0) break;
        if (sentence_mark(line[i]) && line[i + 1] == ' ') {
            for (i16 k = sub16(length, 1); k >= i + 1; --k) line[k + 1] = line[k];
            line[i + 1] = ' ';
            length = add16(length, 1);
            count = add16(count, 1);
            spare = sub16(spare, 1);
            room = sub16(room, 1);
        }
    }

    i16 gaps = sub16(words, 1);
    if (run.options.graphics_mode) {
        if (spare > 0) {
            i16 dots = mul16(run.style.pitch_dots, spare);
            f.pad_quotient = div16(dots, gaps);
            f.pad_remainder = mod16(dots, gaps);
        }
        return count;
    }

    // Direct mode: move the text right from its end, and leave the spare
    // blanks in the gaps on the way.
    spare = min_of(spare, room);
    i16 src = sub16(length, 1);
    i16 dst = min_of(kLastTextIndex, add16(src, spare));
    while (src < dst && src >= 1) {
        line[dst] = line[src];
        if (line[src] == ' ') {
            while (line[src - 1] == ' ' && src > 1) {
                --src;
                --dst;
                line[dst] = line[src];
            }
            i16 k = spare;
            if (gaps > 1)
                k = f.justify_flip == 0 ? add16(div16(sub16(spare, 1), gaps), 1)
                                        : div16(spare, gaps);
            spare = sub16(spare, k);
            gaps = sub16(gaps, 1);
            for (i16 j = 0; j < k; ++j) {
                --dst;
                line[dst] = ' ';
            }
        }
        --src;
        --dst;
    }
    return count;
}

i16 direct_growth(i16 length, i16 spare) {
    return max_of(min_of(spare, buffer_room(length)), 0);
}

}  // namespace vls
