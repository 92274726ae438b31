#include "stream/interpreter.h"

#include "devices/devices.h"

namespace vls {

// Placeholders until the interpreter lands: direct-mode pass-through only.
void feed_char(Run& run, u8 c) {
    if (run.line_ok != 0 && interpret_char(run, c) == kFailed) run.line_ok = 0;
}

void feed_line(Run& run, TextRef text) {
    for (int i = 1; text[i] != 0; ++i) feed_char(run, text[i]);
}

i16 interpret_char(Run& run, u8 c) {
    if (run.options.graphics_mode == 0) send_printer_byte(run, c);
    return kOk;
}

}  // namespace vls
