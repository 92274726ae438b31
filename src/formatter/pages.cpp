#include "formatter/pages.h"

#include "base/messages.h"
#include "devices/devices.h"
#include "formatter/text_utils.h"
#include "stream/interpreter.h"

namespace vls {

namespace {

void send_blanks(FormatterRun& run, i16 n) {
    for (i16 k = 0; k < n; ++k) feed_char(run.interpreter, ' ');
}

// The kind a page gets: its own parity's when that holds a line, else the other.
HfKind pick_kind(const FormatterRun& run, HfKind even, HfKind odd) {
    const FormatterState& f = run.formatter;
    if (even_page(run)) return f.hf_count[even] > 0 ? even : odd;
    return f.hf_count[odd] > 0 ? odd : even;
}

}  // namespace

bool even_page(const FormatterRun& run) {
    return mod16(run.formatter.page_number, 2) == 0;
}

bool formatter_page(const FormatterRun& run, i16& page) {
    page = run.formatter.page_number;
    return run.formatter.active;
}

void send_line_feeds(FormatterRun& run, i16 n) {
    for (i16 k = 0; k < n; ++k) feed_char(run.interpreter, '\n');
}

i16 body_end(const FormatterRun& run) {
    const FormatterState& f = run.formatter;
    return pick_kind(run, kEvenFooter, kOddFooter) == kEvenFooter ? f.even_body_end
                                                                  : f.odd_body_end;
}

// With a form length, a page whose lines at the spacing in force run past
// the form is stated, once; it is printed all the same, across the
// perforation.
void check_page_length(FormatterRun& run) {
    const PaperOptions& paper = run.options.paper;
    FormatterState& f = run.formatter;
    if (paper.form_length.fine == 0 || f.page_longer_than_form) return;
    const std::int64_t room = paper.form_length.rounded() - paper.top - paper.bottom;
    if (static_cast<std::int64_t>(f.page_length) * run.style.line_advance <= room) return;
    f.page_longer_than_form = true;
    write_console(run.console, message(kMsgPageBeyondForm));
}

void start_page(FormatterRun& run) {
    FormatterState& f = run.formatter;
    check_page_length(run);
    run.printer.page_starts();
    f.page_number = f.next_page_number;
    f.next_page_number = add16(f.next_page_number, 1);
    HfKind header = pick_kind(run, kEvenHeader, kOddHeader);
    print_hf_kind(run, header);
    f.page_line = add16(f.hf_count[header], 1);
}

void end_page(FormatterRun& run) {
    FormatterState& f = run.formatter;
    HfKind footer = pick_kind(run, kEvenFooter, kOddFooter);
    if (f.hf_count[footer] > 0) print_hf_kind(run, footer);
    // On forms of a given length the rest of the form is fed: the next page
    // begins at the top of the next.
    if (run.options.paper.form_length.fine != 0) run.printer.next_form(true);
    if (f.stop_between_pages) {
        // Without keys to wait for (batch mode) the prompt is left out.
        write_console(run.console, "\r\n");
        if (run.console.has_keys()) write_console(run.console, message(kMsgNextPage));
        wait_key(run.printer, run.console);
        write_console(run.console, message(kMsgPrintingPage));
    }
    // page_line stays beyond the body end until the next page is started.
}

void emit_line(FormatterRun& run, TextRef line) {
    FormatterState& f = run.formatter;
    if (f.page_line <= 0 || f.page_line > body_end(run)) start_page(run);
    i16 offset = even_page(run) ? f.even_offset : f.odd_offset;
    // A negative indent takes blanks away from the margin.
    send_blanks(run, add16(add16(f.left_margin, f.indent), offset));
    f.indent = 0;
    // Blanks are widened only under justification.
    const bool widen = f.justify;
    feed_widened_line(run.interpreter, line, widen ? f.pad_quotient : i16{0},
                      widen ? f.pad_remainder : i16{0});
    f.pad_quotient = 0;
    f.pad_remainder = 0;
    // The spacing lines never run into the footer.
    send_line_feeds(run, min_of(sub16(f.line_spacing, 1), sub16(body_end(run), f.page_line)));
    f.page_line = add16(f.page_line, f.line_spacing);
    if (f.page_line > body_end(run)) end_page(run);
}

void skip_lines(FormatterRun& run, i16 n) {
    FormatterState& f = run.formatter;
    // Just after a page has ended the skip is dropped; no page is started for it.
    if (body_end(run) < f.page_line) return;
    if (f.page_line <= 0) start_page(run);
    send_line_feeds(run, min_of(n, sub16(add16(body_end(run), 1), f.page_line)));
    f.page_line = add16(f.page_line, n);
    if (f.page_line > body_end(run)) end_page(run);
}

void finish_page(FormatterRun& run) {
    FormatterState& f = run.formatter;
    if (f.page_line > 0 && f.page_line <= body_end(run)) {
        send_line_feeds(run, sub16(add16(body_end(run), 1), f.page_line));
        end_page(run);
    }
    f.page_line = 0;
}

}  // namespace vls
