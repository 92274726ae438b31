#include "formatter/dispatch.h"

#include "base/messages.h"
#include "devices/devices.h"
#include "formatter/dot_commands.h"
#include "formatter/filling.h"
#include "formatter/text_utils.h"
#include "stream/interpreter.h"

namespace vls {

bool dispatch_line(FormatterRun& run, TextRef line) {
    // Activation: a dot as the very first character, blanks, then "EN" in
    // either case; whatever follows the two letters is not looked at.
    // Literal text is never formatted.
    if (!run.formatter.active && line[1] == '.' && !run.options.literal) {
        i16 i = skip_blanks(line, 2);
        if (to_upper(line[i]) == 'E' && to_upper(line[i + 1]) == 'N') {
            run.formatter.active = true;
            start_formatting(run.interpreter);
            reset_formatter(run);
            return true;
        }
    }
    begin_line(run.interpreter);
    if (!run.formatter.active)
        feed_line(run.interpreter, line);
    else if (line[1] == '.')
        do_dot_command(run, line);
    else
        fill_text_line(run, line);
    return line_ok(run.interpreter);
}

void reset_formatter(FormatterRun& run) {
    FormatterState& f = run.formatter;
    // The buffers keep their bytes: they hold nothing valid until written.
    f.justify = true;
    f.pad_quotient = 0;
    f.pad_remainder = 0;
    f.stop_between_pages = false;
    f.wide_in_fill = false;
    f.wide_before_word = false;
    f.page_number = 0;
    f.next_page_number = 1;
    f.page_line = 0;
    f.page_length = 66;
    f.even_body_end = 66;
    f.odd_body_end = 66;
    f.word_soft_hyphen = false;
    f.last_soft_hyphen = false;
    f.word_hard_hyphen = false;
    f.last_hard_hyphen = false;
    f.line_spacing = 1;
    f.last_line_feed = 0;
    f.left_margin = 0;
    f.right_margin = 80;
    f.indent = 0;
    f.centre_count = 0;
    f.even_offset = 0;
    f.odd_offset = 0;
    f.hf_count.fill(0);
    f.hf_width = 78;
    f.hf_head.fill(kHfNone);
    f.hf_free = 0;
    f.no_wrap = false;
    f.fill_length = 0;
    f.fill_width = 0;
    f.fill_words = 0;
    f.justify_flip = 0;
}

}  // namespace vls
