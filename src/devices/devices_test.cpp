/*
 * Runs the console routines and the key wait against fakes that record text and supply keys, so no
 * terminal or printer is needed. The translation table is tested for its place in memory as well
 * as its contents, because its stored form is meant to be found by the marker.
 */
#include "devices/devices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/messages.h"
#include "platform/fake_console.h"
#include "platform/fake_printer_ports.h"

namespace vls {
namespace {

TEST(Devices, TranslationTableIsTheIdentityBehindItsMarker) {
    const u8* t = char_translation_table();
    // The 5 bytes of the marker must lie directly in front of the table, with no gap.
    EXPECT_EQ(std::memcmp(t - 5, "CORVA", 5), 0);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
}

TEST(Devices, ConsoleTextsEndAtTheirTerminator) {
    struct Case {
        const char* text;
        bool dollar;
        std::string shown;
    } cases[] = {{"", false, ""},
                 {"\r\n\aA$B", false, "\r\n\aA$B"},
                 {"$", true, ""},
                 {"ab$cd$", true, "ab"},
                 {"x\0y$", true, std::string("x\0y", 3)}};
    for (const Case& c : cases) {
        FakeConsole console;
        if (c.dollar) {
            // A "$" text may hold a NUL; it is written like any other byte.
            write_console_dollar(console, c.text);
        } else {
            write_console(console, c.text);
        }
        EXPECT_EQ(console.text, c.shown) << c.text;
    }
}

TEST(Devices, CtrlCEndsTheRun) {
    FakePrinterPorts ports;
    FakeConsole keys;
    const u16 port = 0;
    EscpDevice printer{ports, keys, port};
    keys.keys = {'a', 3};
    // 'a' lets the first wait return; the next key, 3, is Ctrl-C and throws.
    wait_key(printer, keys);
    EXPECT_THROW(wait_key(printer, keys), CtrlCPressed);
    EXPECT_EQ(keys.text, "");
}

}  // namespace
}  // namespace vls
