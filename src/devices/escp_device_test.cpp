/*
 * Drives an EscpDevice into fake printer ports and compares what comes out with what ESC/P asks
 * for. The table tests run each case on a fresh device, so no spacing, position or paper carries
 * over from one row to the next. One table looks at the bytes sent, one at the paper position the
 * device keeps beside them, and the last at how a paper changes the stream. The test between them
 * covers the choice of port and the time-out.
 */
#include "devices/escp_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/messages.h"
#include "platform/fake_console.h"
#include "platform/fake_printer_ports.h"

namespace vls {
namespace {

using Op = std::function<void(EscpDevice&)>;

// Runs the operations on a new device at LPT1 and returns everything it sent, in order. The device
// starts without a paper, so a test that wants one has to set it inside `op`, before anything is
// written.
std::string bytes_of(const Op& op) {
    FakePrinterPorts printer;
    FakeConsole console;
    const u16 port = 0;
    EscpDevice d{printer, console, port};
    op(d);
    return printer.text();
}

TEST(EscpDevice, EachOperationWritesItsCommand) {
    // Three different values, so that a shift shows which one is lost: with a shift of 1 the pass
    // sends 00 81 42 and drops 18h, while the column count stays 3.
    const u8 data[] = {0x81, 0x42, 0x18};
    struct Case {
        const char* what;
        Op op;
        // A std::string because arguments may be 00h; rows containing one give the length, since a
        // plain literal would end at the first zero. Literals are split after a hex escape where
        // the next character is a hex digit: "\x1bE" would be read as one escape.
        std::string bytes;
    } cases[] = {
        {"emphasis", [](EscpDevice& d) { d.emphasis(true), d.emphasis(false); },
         "\x1b"
         "E\x1b"
         "F"},
        {"underline", [](EscpDevice& d) { d.underline(true), d.underline(false); },
         std::string("\x1b-\x01\x1b-\x00", 6)},
        {"double width", [](EscpDevice& d) { d.double_width(true); }, "\x1bW\x01"},
        {"scripts", [](EscpDevice& d) { d.superscript(), d.subscript(), d.cancel_script(); },
         std::string("\x1bS\x00\x1bS\x01\x1bT", 8)},
        {"pitches", [](EscpDevice& d) { d.pitch_10(), d.pitch_12(), d.pitch_17(); },
         "\x12\x1bP\x12\x1bM\x0f"},
        {"proportional", [](EscpDevice& d) { d.proportional(true), d.proportional(false); },
         std::string("\x12\x1bp\x01\x1bp\x00", 7)},
        {"colour", [](EscpDevice& d) { d.colour(4); }, "\x1br\x04"},
        {"spacing", [](EscpDevice& d) { d.line_spacing(24), d.line_spacing_8lpi(); },
         "\x1b"
         "3\x18\x1b"
         "0"},
        {"text and raw bytes pass unchanged",
         [](EscpDevice& d) { d.text('a'), d.text(0x1b), d.raw(0x1b), d.raw('\n'), d.form_feed(); },
         "a\x1b\x1b\n\x0c"},
        {"a 240-dot pass behind two printer blanks",
         [&](EscpDevice& d) { d.graphics_pass(EscpDevice::Density::k240, 2, 0, data, 3); },
         std::string("\r  \x1bZ\x03\x00\x81\x42\x18", 10)},
        {"a pass one column to the right",
         [&](EscpDevice& d) { d.graphics_pass(EscpDevice::Density::k240, 0, 1, data, 3); },
         std::string("\r\x1bZ\x03\x00\x00\x81\x42", 8)},
        {"a 120-dot pass of 300 columns",
         [](EscpDevice& d) {
             // More than 255 columns, so the count needs its high byte: 300 is 12Ch, sent low byte
             // first as 2C 01.
             static const u8 wide[300] = {};
             d.graphics_pass(EscpDevice::Density::k120, 0, 0, wide, 300);
         },
         "\r\x1bY\x2c\x01" + std::string(300, '\0')},
        {"a feed in steps of 255", [](EscpDevice& d) { d.feed(300, 36); },
         "\x1b"
         "3\xff\n\x1b"
         "3\x2d\n\x1b"
         "3\x24"},
        {"a feed of nothing sets the spacing back", [](EscpDevice& d) { d.feed(0, 27); },
         "\x1b"
         "3\x1b"},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_of(c.op), c.bytes) << c.what;
}

TEST(EscpDevice, FollowsThePaperAtTheLineSpacingSet) {
    struct Case {
        const char* what;
        Op op;
        // The position within the form, which wraps at the form length, while `job` below keeps
        // the whole sum. A line and a form feed give 0 here but 2376 there: 36 for the line and
        // 2340 for the rest of the form.
        u32 form;
        std::uint64_t job;
    } cases[] = {
        {"nothing", [](EscpDevice&) {}, 0, 0},
        {"a line at 1/6 inch", [](EscpDevice& d) { d.text('a'), d.text('\n'); }, 36, 36},
        {"ESC 3 n then two lines",
         [](EscpDevice& d) { d.line_spacing(24), d.text('\n'), d.text('\n'); }, 48, 48},
        {"1/8 inch", [](EscpDevice& d) { d.line_spacing_8lpi(), d.text('\n'); }, 27, 27},
        {"an exact feed keeps its spacing", [](EscpDevice& d) { d.feed(300, 20), d.text('\n'); },
         320, 320},
        {"66 lines make a form",
         [](EscpDevice& d) {
             for (int i = 0; i < 66; ++i) d.text('\n');
         },
         0, 66 * 36},
        {"a form feed goes to the next form", [](EscpDevice& d) { d.text('\n'), d.form_feed(); }, 0,
         11 * 216},
        {"a form feed at the top feeds a whole form",
         [](EscpDevice& d) { d.form_feed(), d.form_feed(); }, 0, 2 * 11 * 216},
        {"a text form feed", [](EscpDevice& d) { d.feed(10, 36), d.text('\f'); }, 0, 11 * 216},
        {"passes, CR and raw bytes do not move the paper",
         [](EscpDevice& d) {
             // Line feed and form feed codes used as dot data: inside a pass they are columns to
             // print, so following them as feeds would wrongly move the position.
             const u8 lf[] = {'\n', '\f'};
             d.graphics_pass(EscpDevice::Density::k240, 0, 0, lf, 2);
             d.raw('\n'), d.raw('\f'), d.text('\r');
         },
         0, 0},
        {"a form of 6 inches",
         [](EscpDevice& d) {
             // 6 inches are 1296 units, or 36 lines of 36. The 37th line therefore stands 36 below
             // the top of the second form, and the job position is 1332.
             d.set_form_length(6 * 216);
             for (int i = 0; i < 37; ++i) d.text('\n');
         },
         36, 37 * 36},
    };
    for (const Case& c : cases) {
        FakePrinterPorts printer;
        FakeConsole console;
        const u16 port = 0;
        EscpDevice d{printer, console, port};
        c.op(d);
        EXPECT_EQ(d.form_position(), c.form) << c.what;
        // Being at the top has to agree with the position in every row, also where whole forms
        // were fed and the job position is not 0.
        EXPECT_EQ(d.at_top_of_form(), c.form == 0) << c.what;
        EXPECT_EQ(d.job_position(), c.job) << c.what;
    }
}

TEST(EscpDevice, WritesToItsPortAndStopsAtATimeOut) {
    FakePrinterPorts printer;
    FakeConsole console;
    // Not const, unlike in the other tests: the device holds a reference to this variable, and the
    // change below must reach it without a new device.
    u16 port = 2;
    EscpDevice d{printer, console, port};
    d.text('a');
    port = 1;  // chosen after the device was made
    d.text('b');
    EXPECT_EQ(printer.ports, (std::vector<u16>{2, 1}));

    FakePrinterPorts slow;
    EscpDevice e{slow, console, port};
    // Status by byte number, counted from 0 over all that the device sends. Byte 0 is the
    // character; the pass then sends CR, ESC and Z as bytes 1, 2 and 3, so the time-out falls
    // inside the command, before the column count.
    slow.status_at = {{0, 0x11}, {3, 0x01}};
    e.text('a');
    // Only a status of exactly 01h ends the run. Testing the low bit alone would already stop
    // here, as 11h has it set too.
    EXPECT_EQ(console.text, "") << "01h together with other bits is no time-out";
    const u8 data[] = {1, 2, 3, 4};
    EXPECT_THROW(e.graphics_pass(EscpDevice::Density::k240, 0, 0, data, 4), PrinterTimedOut);
    EXPECT_EQ(console.text, message(kMsgPrinterTimeOut));
    // The character, CR, ESC and Z: the byte that timed out is itself among the four, but no count
    // or data follows it.
    EXPECT_EQ(slow.bytes.size(), 4u) << "nothing is sent after the byte that timed out";
}

}  // namespace
}  // namespace vls

namespace vls {
namespace {

// What the paper adds to the stream: the length told where the printer can
// take it, exact feeds where not, the margins, the shift, and nothing of a
// form left out but what sets the printer's state.
TEST(EscpDevice, PaperPlacesTheBytesOnForms) {
    // Builds a paper from options written as text and returns the bytes sent with it. An empty
    // string leaves its option at the default, so each row shows the effect of one option alone.
    auto with = [](const char* length, const char* top, const char* shift, const char* pages,
                   bool direct, const Op& op) {
        PaperOptions paper;
        if (*length) parse_length(length, inches(1), inches(22), paper.form_length);
        PaperLength t{}, x{};
        if (*top) {
            parse_length(top, {0}, inches(22), t);
            paper.margins = true;
            // The margin is kept in 1/216 inch, the unit ESC J feeds in: 0.5in becomes 108, the
            // 6Ch expected below.
            paper.top = t.rounded();
        }
        if (*shift) {
            parse_length(shift, {0}, inches(2), x);
            paper.shift_x = x.fine * 240 / kFinePerInch;
        }
        // With "2" the first form's character and form feed are held back, yet ESC E goes out, or
        // the second form would print without emphasis.
        if (*pages) parse_page_list(pages, paper.pages);
        return bytes_of([&](EscpDevice& d) {
            // The paper must be set before the first byte. The device keeps a pointer to it, so
            // `paper` has to outlive the device, which ends inside bytes_of.
            d.set_paper(paper, direct);
            op(d);
        });
    };
    const Op line = [](EscpDevice& d) { d.text('a'), d.text('\n'); };
    // The character after the form feed matters: it starts a line on the second form and shows how
    // the paper got there. For 297mm that is 2526 units, nine feeds of 255 and one of 231 (E7h).
    const Op two_forms = [](EscpDevice& d) { d.text('a'), d.form_feed(), d.text('b'); };
    struct Case {
        const char* what;
        std::string got, bytes;
    } cases[] = {
        {"whole inches are told", with("12in", "", "", "", true, two_forms),
         std::string("\x1b"
                     "C\x00\x0c"
                     "a\x0c"
                     "b",
                     7)},
        {"whole sixths are told in lines", with("5.5in", "", "", "", true, two_forms),
         "\x1b"
         "2\x1b"
         "C\x21"
         "a\x0c"
         "b"},
        {"other lengths are fed exactly", with("297mm", "", "", "", true, two_forms),
         "a\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff\x1bJ\xff"
         "\x1bJ\xe7\rb"},
        {"the top margin first", with("", "0.5in", "", "", true, line),
         "\x1bJ\x6c"
         "a\n"},
        {"the shift by ESC \\ in direct mode", with("", "", "0.1in", "", true, line),
         std::string("\x1b\\\x0c\x00"
                     "a\n",
                     6)},
        {"the shift by blank columns in a pass",
         with("", "", "0.025in", "", false,
              [](EscpDevice& d) {
                  const u8 dot[] = {0x80};
                  // One column goes in and seven come out: 0.025in is 6 blank columns, so the
                  // count is 7, followed by six zeros and the dot.
                  d.graphics_pass(EscpDevice::Density::k240, 0, 0, dot, 1);
              }),
         std::string("\r\x1bZ\x07\x00\x00\x00\x00\x00\x00\x00\x80", 12)},
        {"a form left out keeps the printer's state",
         with("", "", "", "2", true,
              [](EscpDevice& d) { d.emphasis(true), d.text('a'), d.form_feed(), d.text('b'); }),
         "\x1b"
         "E\rb"},
    };
    // The operations already ran while the table was being built; only the comparison is left.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.bytes) << c.what;
}

}  // namespace
}  // namespace vls
