#include "devices/devices.h"

#include <array>

#include "base/messages.h"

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

void report_printer_time_out(Console& console) {
    write_console_text(console, message(kMsgPrinterTimeOut));
}

void wait_key(EscpDevice& printer, Console& keys) {
    // Bytes held back for the printer go out before the program waits, so
    // that what was printed so far is on paper while the user decides.
    printer.flush();
    if (keys.console_input_no_echo() == kCtrlC) throw CtrlCPressed{};
}

void write_console(Console& console, const u8* text) {
    for (const u8* p = text; *p != 0; ++p) console.console_output(*p);
}

void write_console_dollar(Console& console, const u8* text) {
    console.console_string(text);
}

void write_console_text(Console& console, const char* text) {
    std::array<u8, kConsoleTextMax + 1> dollar{};
    std::size_t n = 0;
    for (; text[n] != 0 && n < kConsoleTextMax; ++n) dollar[n] = static_cast<u8>(text[n]);
    dollar[n] = '$';
    console.console_string(dollar.data());
}

}  // namespace vls
