// The page layer: body lines with margins, offsets and line spacing; page
// starts and ends with their headers and footers; skips and page breaks.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_state.h"
#include "formatter/headers.h"
#include "job/run.h"

namespace vls {

// Prints one finished line (LF before the NUL) on the current page.
void emit_line(Run& run, TextRef line);
// Skips n body lines; a skip past the body end ends the page.
void skip_lines(Run& run, i16 n);
// Ends the open page: the rest of the body as empty lines, then the footer.
void finish_document(Run& run);
// Last body line of the current page, by the footer kind it gets.
i16 body_end(const Run& run);
void start_page(Run& run);
void end_page(Run& run);
// n LF characters; none when n is 0 or less.
void send_line_feeds(Run& run, i16 n);
// 1 when the current page is even (page 0 counts as even).
bool even_page(const Run& run);

}  // namespace vls
