// The byte channel to the printer, the console routines and the character
// translation table.
#pragma once

#include "base/int16.h"
#include "job/run.h"

namespace vls {

// Hands b to the printer; on a time-out writes the message and ends the run.
void send_printer_byte(Run& run, u8 b);
// send_printer_byte for n bytes in one call to the platform.
void send_printer_bytes(Run& run, const u8* data, std::size_t n);
// Writes the printer time-out message and marks the run as failed (the
// caller ends the run).
void report_printer_time_out(Run& run);
// Waits for one key without echo; Ctrl-C ends the run.
void wait_key(Run& run);
// Writes each byte before the NUL to the console.
void write_console(Run& run, const u8* text);
inline void write_console(Run& run, const char* text) {
    write_console(run, reinterpret_cast<const u8*>(text));
}
// Writes the text before the "$" to the console.
void write_console_dollar(Run& run, const u8* text);
inline void write_console_dollar(Run& run, const char* text) {
    write_console_dollar(run, reinterpret_cast<const u8*>(text));
}
// The 256-byte translation applied to every input byte.
const u8* char_translation_table();

}  // namespace vls
