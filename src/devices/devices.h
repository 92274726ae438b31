// The byte channel to the printer, the console routines and the character
// translation table.
#pragma once

#include <cstddef>

#include "base/int16.h"
#include "devices/form_tracker.h"
#include "platform/platform.h"

namespace vls {

// Thrown by the channel once it has written the time-out message: the run
// ends with status 1.
struct PrinterTimedOut {};
// Thrown by wait_key when the key was Ctrl-C: the run ends with status 130.
struct CtrlCPressed {};

// The printer as the layers above see it: the platform's port `port`.
struct PrinterChannel {
    Platform& platform;
    const u16& port;              // 0, 1, 2 for LPT1, LPT2, LPT3
    FormTracker* form = nullptr;  // follows the bytes sent, when there is one
};

// Hands b to the printer; on a time-out writes the message and throws
// PrinterTimedOut.
void send_printer_byte(PrinterChannel& printer, u8 b);
// send_printer_byte for a byte the text passes raw: the form tracker does
// not see it.
void send_raw_printer_byte(PrinterChannel& printer, u8 b);
// send_printer_byte for n bytes in one call to the platform.
void send_printer_bytes(PrinterChannel& printer, const u8* data, std::size_t n);
// Writes the bytes the platform holds back; a time-out as in send_printer_byte.
void flush_printer(PrinterChannel& printer);
// Writes the printer time-out message.
void report_printer_time_out(Platform& platform);
// Flushes the printer, then waits for one key without echo; Ctrl-C throws
// CtrlCPressed.
void wait_key(PrinterChannel& printer);
// Writes each byte before the NUL to the console.
void write_console(Platform& platform, const u8* text);
inline void write_console(Platform& platform, const char* text) {
    write_console(platform, reinterpret_cast<const u8*>(text));
}
// Writes the text before the "$" to the console.
void write_console_dollar(Platform& platform, const u8* text);
inline void write_console_dollar(Platform& platform, const char* text) {
    write_console_dollar(platform, reinterpret_cast<const u8*>(text));
}
// Writes text (without a "$" of its own, at most kConsoleTextMax bytes) as one
// "$" text.
inline constexpr std::size_t kConsoleTextMax = 255;
void write_console_text(Platform& platform, const char* text);
// The 256-byte translation applied to every input byte.
const u8* char_translation_table();

}  // namespace vls
