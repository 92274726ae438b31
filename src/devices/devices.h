// The console routines, the key wait and the character translation table.
#pragma once

#include <cstddef>

#include "base/int16.h"
#include "devices/escp_device.h"
#include "platform/platform.h"

namespace vls {

// Thrown by wait_key when the key was Ctrl-C: the run ends with status 130.
struct CtrlCPressed {};

// Writes the printer time-out message.
void report_printer_time_out(Console& console);
// Flushes the printer, then waits for one key without echo; Ctrl-C throws
// CtrlCPressed.
void wait_key(EscpDevice& printer, Console& keys);
// Writes each byte before the NUL to the console.
void write_console(Console& console, const u8* text);
inline void write_console(Console& console, const char* text) {
    write_console(console, reinterpret_cast<const u8*>(text));
}
// Writes the text before the "$" to the console.
void write_console_dollar(Console& console, const u8* text);
inline void write_console_dollar(Console& console, const char* text) {
    write_console_dollar(console, reinterpret_cast<const u8*>(text));
}
// Writes text (without a "$" of its own, at most kConsoleTextMax bytes) as one
// "$" text.
inline constexpr std::size_t kConsoleTextMax = 255;
void write_console_text(Console& console, const char* text);
// The 256-byte translation applied to every input byte.
const u8* char_translation_table();

}  // namespace vls
