// Pages, headers and footers.
#pragma once

#include "base/int16.h"
#include "base/text.h"
#include "formatter/formatter_state.h"
#include "job/run.h"

namespace vls {

void emit_line(Run& run, TextRef line);
void skip_lines(Run& run, i16 n);
void finish_document(Run& run);
i16 body_end(const Run& run);
void start_page(Run& run);
void end_page(Run& run);
i16 store_hf_line(Run& run, TextRef line, i16 start, HfKind kind);
void print_hf_kind(Run& run, HfKind kind);
void send_line_feeds(Run& run, i16 n);

}  // namespace vls
