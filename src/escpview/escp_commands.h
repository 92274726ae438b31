// The ESC commands of the virtual printer, one table entry each: the code
// after ESC, the argument bytes that always follow, what may follow the
// arguments (more arguments, graphics columns, data to skip, a NUL-ended
// list), and the printer's handler. The parser reads the lengths from the
// same entry whose handler the printer runs, so a command's syntax and its
// meaning cannot drift apart. The table is in printer.cpp.
#pragma once

#include <cstdint>

namespace vls::escpview {

class VirtualPrinter;
struct EscCommand;

// What follows a command's fixed arguments, decided from them.
struct EscTail {
    enum Kind : std::uint8_t {
        kNone,      // nothing: the command is complete
        kMoreArgs,  // `count` further argument bytes
        kColumns,   // `count` graphics columns of one byte each
        kSkip,      // `count` data bytes this printer skips, reported with `why`
        kList,      // values up to a NUL, at most `count` of them
    };
    Kind kind = kNone;
    long count = 0;
    const char* why = nullptr;
};

// `a` holds the `n` argument bytes (for a list: the fixed ones, then the values).
using EscTailFn = EscTail (*)(const std::uint8_t* a, int n);
using EscRun = void (VirtualPrinter::*)(const EscCommand& cmd, const std::uint8_t* a, int n);

struct EscCommand {
    std::uint8_t code;
    std::uint8_t args;  // fixed argument bytes
    EscTailFn tail;     // nullptr: nothing follows
    EscRun run;         // runs once the arguments (and a list) are in
};

// The entry of ESC `code`; nullptr for a command this printer does not know.
const EscCommand* find_escape(std::uint8_t code);
// The entry of control code `code` (below 0x20), in the same form.
const EscCommand* find_control(std::uint8_t code);

}  // namespace vls::escpview
