#include "devices/devices.h"

#include "job/job.h"

namespace vls {

namespace {

// The translation table in the program's stored form: the marker "CORVA"
// and directly behind it the 256 entries. It is writable data so that the
// compiler cannot fold the identity into the code: patching the 256 bytes
// behind the marker in a copy of the executable changes the translation.
struct StoredTable {
    u8 marker[5];
    u8 table[256];
};

constexpr StoredTable make_stored_table() {
    StoredTable t{{'C', 'O', 'R', 'V', 'A'}, {}};
    for (int i = 0; i < 256; ++i) t.table[i] = static_cast<u8>(i);
    return t;
}

[[gnu::used]] StoredTable stored_table = make_stored_table();

constexpr u8 kCtrlC = 3;

}  // namespace

const u8* char_translation_table() {
    // Read through a volatile pointer so the table is always taken from memory.
    const StoredTable* volatile p = &stored_table;
    return p->table;
}

void report_printer_time_out(Run& run) {
    write_console_dollar(run, "\r\nERROR - Time-out on sending to printer\r\nReturning to DOS$");
    run.job.exit_status = 1;
    run.job.printer_timed_out = 1;
}

void send_printer_byte(Run& run, u8 b) {
    // Only a status of exactly 01h is a time-out; other bits (paper out,
    // I/O error) are not looked at.
    if (run.platform.printer_output(run.options.printer_port, b) == kPrinterTimeOut) {
        report_printer_time_out(run);
        terminate_job(run);
    }
}

void send_printer_bytes(Run& run, const u8* data, std::size_t n) {
    // The platform stops at a byte that timed out; the run ends as after
    // send_printer_byte.
    std::size_t sent = 0;
    if (run.platform.printer_write(run.options.printer_port, data, n, sent) == kPrinterTimeOut) {
        report_printer_time_out(run);
        terminate_job(run);
    }
}

void wait_key(Run& run) {
    // Bytes held back for the printer go out before the program waits, so
    // that what was printed so far is on paper while the user decides.
    if (run.platform.printer_flush() == kPrinterTimeOut) {
        report_printer_time_out(run);
        terminate_job(run);
    }
    if (run.platform.console_input_no_echo() == kCtrlC) {
        run.job.exit_status = 130;
        terminate_job(run);
    }
}

void write_console(Run& run, const u8* text) {
    for (const u8* p = text; *p != 0; ++p) run.platform.console_output(*p);
}

void write_console_dollar(Run& run, const u8* text) {
    run.platform.console_string(text);
}

}  // namespace vls
