#include "devices/devices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/messages.h"
#include "platform/fake_platform.h"

namespace vls {
namespace {

TEST(Devices, TranslationTableIsTheIdentityBehindItsMarker) {
    const u8* t = char_translation_table();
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
        FakePlatform fake;
        if (c.dollar) {
            // A "$" text may hold a NUL; it is written like any other byte.
            write_console_dollar(fake, c.text);
        } else {
            write_console(fake, c.text);
        }
        EXPECT_EQ(fake.console, c.shown) << c.text;
    }
}

TEST(Devices, PrinterBytesGoToTheSelectedPort) {
    FakePlatform fake;
    const u16 port = 2;
    PrinterChannel printer{fake, port};
    for (u8 b : {u8{0x1B}, u8{0x5A}, u8{0x00}, u8{0xFF}}) send_printer_byte(printer, b);
    EXPECT_EQ(fake.printer, (std::vector<u8>{0x1B, 0x5A, 0x00, 0xFF}));
    EXPECT_EQ(fake.printer_ports, std::vector<u16>(4, 2));
}

TEST(Devices, TimeOutAndCtrlCEndTheRun) {
    FakePlatform fake;
    const u16 port = 0;
    PrinterChannel printer{fake, port};
    fake.printer_status_at = {{0, 0x11}, {1, 0x01}};
    send_printer_byte(printer, 'a');
    EXPECT_EQ(fake.console, "") << "01h together with other bits is no time-out";
    EXPECT_THROW(send_printer_byte(printer, 'b'), PrinterTimedOut);
    EXPECT_EQ(fake.console, message(kMsgPrinterTimeOut));

    FakePlatform keys;
    PrinterChannel keyboard{keys, port};
    keys.keys = {'a', 3};
    wait_key(keyboard);
    EXPECT_THROW(wait_key(keyboard), CtrlCPressed);
    EXPECT_EQ(keys.console, "");
}

}  // namespace
}  // namespace vls
