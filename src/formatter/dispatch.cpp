#include "formatter/dispatch.h"

#include "stream/interpreter.h"

namespace vls {

// Placeholders until the formatter lands: every line goes to the interpreter.
i16 dispatch_line(Run& run, TextRef line) {
    run.line_ok = 1;
    feed_line(run, line);
    return run.line_ok != 0 ? kOk : kFailed;
}
void reset_formatter(Run&) {}
void run_backslash_command(Run&, TextRef, i16) {}

}  // namespace vls
