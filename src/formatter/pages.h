// The page layer: body lines with margins, offsets and line spacing; page
// starts and ends with their headers and footers; skips and page breaks.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_run.h"
#include "formatter/formatter_state.h"
#include "formatter/headers.h"

namespace vls {

// Prints one finished line (LF before the NUL) on the current page.
void emit_line(FormatterRun& run, TextRef line);
// Skips n body lines; a skip past the body end ends the page. The fill is
// flushed first by the caller.
void skip_lines(FormatterRun& run, i16 n);
// Ends the open page: the rest of the body as empty lines, then the footer.
void finish_page(FormatterRun& run);
// Last body line of the current page, by the footer kind it gets.
i16 body_end(const FormatterRun& run);
void start_page(FormatterRun& run);
void end_page(FormatterRun& run);
// n LF characters; none when n is 0 or less.
void send_line_feeds(FormatterRun& run, i16 n);
// 1 when the current page is even (page 0 counts as even).
bool even_page(const FormatterRun& run);
// The number of the page being laid out while the formatter runs (0 before
// its first page); false while it is dormant.
bool formatter_page(const FormatterRun& run, i16& page);

}  // namespace vls
