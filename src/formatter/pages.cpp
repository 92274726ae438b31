#include "formatter/pages.h"

namespace vls {

// Placeholders until the page layer lands.
void emit_line(Run&, TextRef) {}
void skip_lines(Run&, i16) {}
void finish_document(Run&) {}
i16 body_end(const Run&) { return 0; }
void start_page(Run&) {}
void end_page(Run&) {}
i16 store_hf_line(Run&, TextRef, i16, HfKind) { return kFailed; }
void print_hf_kind(Run&, HfKind) {}
void send_line_feeds(Run&, i16) {}

}  // namespace vls
