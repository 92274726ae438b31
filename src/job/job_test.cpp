/*
 * Runs the whole program through run_job against fake services and checks what comes out: console
 * text, printer bytes, screen cells, file opens and closes, and the exit status. A test builds a
 * Machine from a command tail and an input text, changes the fakes where its case needs it, then
 * calls go(), because the driver reads them while it runs. Afterwards the test looks at the fakes
 * and at the Run record, which keep the state the run ended in. The tests follow the order of a
 * run, from start-up panel and command line through reading input to printer and font failures,
 * and end with the page and input listeners.
 */
#include "job/job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "fonts/font_builder.h"
#include "job/run_fixture.h"
#include "platform/fake_services.h"
#include "render/render_fixture.h"

namespace vls {
namespace {

// The prompt is written at the start of every run tested here, so messages() checks it once and
// cuts it off.
const std::string kPrompt = message(kMsgPressAnyKey);
// Compared in full, so the line break and the eight spaces of the second line count. No line end
// follows it, unlike the default printer message.
const std::string kUsage =
    "ERROR - Bad syntax. Should be:\r\n        VLS80  inputfile [LPTx:] (x = 1,2,3)";

// The test run with FONT1 in place (not loaded: the run loads it), the input
// file IN.TXT and a command tail, run by the job driver from its start.
struct Machine : RunFixture {
    // Not a status that run_job returns (0, 1 or 130), so a test that forgets go() cannot pass a
    // status check by accident.
    int status = -1;

    // Fills the fakes without starting anything. A test may still replace a file, the DOS version
    // or the keys before go(). The tail is given as typed after the program name, so a non-empty
    // one begins with a space.
    explicit Machine(const std::string& tail, const std::string& input = "") {
        fake.files.content["FONT1"] = test_font_file();
        fake.files.content["IN.TXT"] = input;
        fake.system.set_command_tail(tail);
    }
    // Returns the machine for chaining. Nothing is reset first, so a test that needs a second run
    // builds a second Machine.
    Machine& go() {
        status = run_job(run);
        return *this;
    }
    // Console text after the start-up prompt.
    std::string messages() const {
        // A failed EXPECT does not stop the function, so the cut below must also cope with console
        // text shorter than the prompt. The std::min keeps substr from throwing std::out_of_range
        // in that case and gives an empty string.
        EXPECT_EQ(fake.console.text.substr(0, kPrompt.size()), kPrompt);
        return fake.console.text.substr(std::min(kPrompt.size(), fake.console.text.size()));
    }
};

// A text row is 80 cells of two bytes, the character at the even offset and its attribute at the
// odd one, so row r, column c lies at r * 160 + c * 2. The panel covers rows 0 to 23 and columns 0
// to 77.
TEST(JobStartUp, DrawsThePanelThenWaitsForAKeyAtRow24) {
    Machine m(" IN.TXT /D", "x\n");
    m.go();
    const auto& s = m.fake.screen.cells;
    EXPECT_EQ(m.fake.screen.segment, 0xB800);
    for (int c = 0; c < 78; ++c) {
        EXPECT_EQ(s[c * 2], 0xDC);
        EXPECT_EQ(s[c * 2 + 1], 0x07);
        // The bottom edge is row 23, which starts at offset 23 * 160 = 3680.
        EXPECT_EQ(s[23 * 160 + c * 2], 0xDF);
    }
    // Only the side edges are checked here: column 77 lies at offset 154 of the row, and column 78
    // at 156 has to be untouched.
    for (int r = 1; r <= 22; ++r) {
        EXPECT_EQ(s[r * 160], 0xDD) << r;
        EXPECT_EQ(s[r * 160 + 77 * 2], 0xDE) << r;
        EXPECT_EQ(s[r * 160 + 78 * 2], 0) << "nothing beyond column 77";
    }
    std::string title;
    for (int c = 0; c < 78; ++c) title.push_back(static_cast<char>(s[2 * 160 + c * 2]));
    // The parts add up to the panel's width: 1 edge, 19 spaces, 35 characters of title, 22 spaces
    // and 1 edge make 78.
    EXPECT_EQ(title, "\xDD" + std::string(19, ' ') + "Velloset -  80  COLUMN Version 1.40" +
                         std::string(22, ' ') + "\xDE");
    EXPECT_EQ(m.fake.screen.cursor_row, 24);
    EXPECT_EQ(m.fake.screen.cursor_column, 50);
    EXPECT_EQ(m.fake.console.key_waits, 1u);
    // The mode is set once before the panel is drawn and once more after the key, which clears the
    // panel away. The Ctrl-C test below sees just the first.
    EXPECT_EQ(m.fake.screen.modes_set, (std::vector<u8>{3, 3}));
    EXPECT_EQ(m.messages(), "Default to LPT1:\r\n");
    EXPECT_EQ(m.status, 0);
}

// Modes 2 and 3 select the text memory at B800h. The other values tried, 7 and 0, select B000h, so
// 0 shows that an unlisted mode falls to the B000h side.
TEST(JobStartUp, ChoosesTextMemoryByTheVideoModeByte) {
    struct Case {
        u8 mode_byte;
        u16 segment;
        u8 mode_set;
    } cases[] = {{2, 0xB800, 3}, {3, 0xB800, 3}, {7, 0xB000, 2}, {0, 0xB000, 2}};
    for (const Case& c : cases) {
        Machine m(" IN.TXT /D");
        m.fake.screen.mode_byte = c.mode_byte;
        m.go();
        EXPECT_EQ(m.fake.screen.segment, c.segment) << int{c.mode_byte};
        // The mode chosen at the start is used again for the clearing after the key, hence the
        // same value twice.
        EXPECT_EQ(m.fake.screen.modes_set, (std::vector<u8>{c.mode_set, c.mode_set}));
    }
}

// Tries a missing file, one of 5 bytes and one of 200 bytes with meaningless content. Direct mode
// does not draw with the font, yet the run still refuses to go on without it.
TEST(JobStartUp, Font1FailureIsReportedAfterTheKeyEvenInDirectMode) {
    for (std::string font : {std::string(), std::string("short"), std::string(200, 'x')}) {
        Machine m(" IN.TXT /D", "text\n");
        if (font.empty())
            m.fake.files.content.erase("FONT1");
        else
            m.fake.files.content["FONT1"] = font;
        m.go();
        // No "Default to LPT1:" stands in front, which shows that the font is checked before the
        // printer parameter is settled.
        EXPECT_EQ(m.messages(), "ERROR - Default font file (FONT1) not found or invalid");
        EXPECT_EQ(m.fake.console.key_waits, 1u);
        EXPECT_TRUE(m.fake.printer.bytes.empty());
        EXPECT_EQ(m.status, 1);
        EXPECT_EQ(m.fake.system.exit_code, 0) << "the program's own return code stays 0";
    }
}

TEST(JobStartUp, CtrlCAtThePromptEndsTheRunWithThePanelShown) {
    Machine m(" IN.TXT /D", "text\n");
    // Key code 3 is Ctrl-C. The run ends at the key wait, so neither the default printer message
    // nor an error follows the prompt.
    m.fake.console.keys = {3};
    m.go();
    EXPECT_EQ(m.fake.console.text, kPrompt);
    EXPECT_EQ(m.fake.screen.modes_set.size(), 1u) << "the screen is not cleared";
    // 130 is the usual shell status for an interrupted program, 128 plus signal number 2.
    EXPECT_EQ(m.status, 130);
}

// The default printer message comes first because the printer parameter is settled before the
// missing file name is reported. A tail of spaces behaves differently: NameTakenFromTheTail shows
// it leading to an open with an empty name.
TEST(JobCommandLine, EmptyTailGivesDefaultPrinterThenTheUsageLine) {
    Machine m("");
    m.go();
    EXPECT_EQ(m.messages(), "Default to LPT1:\r\n" + kUsage);
    EXPECT_EQ(m.status, 1);
}

// The word matches in either letter case, with or without a colon, and needs exactly one digit
// from 1 to 3. The port is the digit less one, so "LpT3:" gives 2, while "LPT12" is rejected
// rather than read as LPT1.
TEST(JobCommandLine, PrinterParameter) {
    struct Case {
        const char* word;
        int port;  // -1: rejected
    } cases[] = {{"LPT1", 0},  {"lpt2", 1}, {"LpT3:", 2}, {"LPT4", -1}, {"LPT12", -1},
                 {"LPT0", -1}, {"PRN", -1}, {"LTP1", -1}, {"LPT", -1}};
    for (const Case& c : cases) {
        Machine m(std::string(" IN.TXT ") + c.word + " /D", "ab\n");
        m.go();
        if (c.port < 0) {
            EXPECT_EQ(m.messages(), "ERROR - Invalid 2nd parameter - printer") << c.word;
            EXPECT_EQ(m.status, 1);
            // The bad word stops the run before the input file is opened.
            EXPECT_TRUE(m.fake.files.opened.size() == 1) << "only FONT1 was opened";
        } else {
            EXPECT_EQ(m.messages(), "") << c.word;
            // The fake records a port for each byte sent, and "ab\n" is three bytes, so three
            // equal entries are expected.
            EXPECT_EQ(m.fake.printer.ports, std::vector<u16>(3, static_cast<u16>(c.port)));
            EXPECT_EQ(m.status, 0);
        }
    }
}

// Without switches the values are graphics 1, skip 0 and quality 2. /D clears graphics, /O sets
// skip, and /F, /Q and /L set quality to 1, 2 and 3. The later quality switch wins, so "/q /l"
// ends at 3. Unknown letters and a bare slash change nothing.
TEST(JobCommandLine, Switches) {
    struct Case {
        const char* tail;
        u8 graphics, skip, quality;
    } cases[] = {
        {" IN.TXT", 1, 0, 2},    {" IN.TXT /d", 0, 0, 2},   {" IN.TXT /o", 1, 1, 2},
        {" IN.TXT /F", 1, 0, 1}, {" IN.TXT /F/Q", 1, 0, 2}, {" IN.TXT /q /l", 1, 0, 3},
        {" IN.TXT/L", 1, 0, 3},  {" IN.TXT /X /", 1, 0, 2}, {" IN.TXT LPT2 /D/O/F", 0, 1, 1},
    };
    for (const Case& c : cases) {
        Machine m(c.tail);
        // In " IN.TXT/L" the slash does not end the file name, so this longer name is what gets
        // opened, while /L still counts as a switch. The file has to exist for that case to run to
        // its end.
        m.fake.files.content["IN.TXT/L"] = "";
        m.go();
        EXPECT_EQ(m.run.options.graphics_mode, c.graphics) << c.tail;
        EXPECT_EQ(m.run.options.skip_margin, c.skip) << c.tail;
        EXPECT_EQ(m.run.options.quality, c.quality) << c.tail;
    }
}

// Leading spaces and bytes from 80h up are skipped, and the name then runs to the next space,
// colon or such byte. A slash is part of it.
TEST(JobInput, NameTakenFromTheTail) {
    struct Case {
        const char* tail;
        const char* opened;
    } cases[] = {{" IN.TXT", "IN.TXT"},
                 {"   in.txt: lpt1", "in.txt"},
                 {" \xff\x80IN.TXT\xe9rest", "IN.TXT"},
                 {" IN.TXT/D", "IN.TXT/D"},
                 {"  ", ""}};
    for (const Case& c : cases) {
        Machine m(c.tail);
        m.fake.files.content["in.txt"] = "";
        m.go();
        // The fake logs attempts to open, failed ones included, so names without a file can be
        // checked too. FONT1 is entry 0 and the input entry 1. ASSERT leaves the test before entry
        // 1 is indexed when it is not there.
        ASSERT_EQ(m.fake.files.opened.size(), 2u) << c.tail;
        EXPECT_EQ(m.fake.files.opened[1], c.opened);
    }
}

TEST(JobInput, HostGivenNameIsOpenedWhole) {
    // The tail holds a shortened form; the host's word is opened, its
    // trailing colon dropped.
    Machine m(" \\dir\\my /D");
    std::string name = "dir/my file.txt:";
    // The command record takes a bare pointer, so the string must stay alive and unchanged until
    // go() returns.
    m.fake.system.cmd.input_name = reinterpret_cast<const u8*>(name.c_str());
    m.fake.files.content["dir/my file.txt"] = "hi\n";
    m.go();
    EXPECT_EQ(m.fake.files.opened.back(), "dir/my file.txt");
    EXPECT_EQ(m.printed(), "hi\n");
}

// Version 5 reads by handle and version 1 by file control block. Both must give the same message,
// and io_mode is already chosen when the open fails.
TEST(JobInput, MissingInputFile) {
    for (u8 major : {u8{5}, u8{1}}) {
        Machine m(" NONE.TXT /D");
        m.fake.system.major = major;
        m.go();
        EXPECT_EQ(m.messages(), "Default to LPT1:\r\nERROR - Input file not found");
        EXPECT_EQ(m.run.options.io_mode, major >= 2 ? 2 : 1);
        EXPECT_EQ(m.status, 1);
    }
}

// In direct mode plain text reaches the printer as the lines were assembled.
TEST(JobInput, LinesAsAssembled) {
    using namespace std::string_literals;
    // The lengths sit around the limit of 249 characters. 248 fit with their LF. 249 are handed
    // over at the last character, so the LF after them makes an empty line of its own. 300 split
    // into 249 and 51.
    std::string l300(300, 'a'), l249(249, 'c'), l248(248, 'b');
    struct Case {
        // The input with a NUL uses the s suffix, since a plain literal would be cut off at the
        // NUL when converted to std::string.
        std::string input, printed;
    } cases[] = {
        {"one\r\ntwo\n", "one\ntwo\n"},
        {"a\rb\0c\n"s, "abc\n"},
        {"before\x1a"
         "after\n",
         "before\n"},
        {"unterminated", "unterminated\n"},
        {"x\n\x1a", "x\n"},
        {"", ""},
        {l300 + "\n", l300.substr(0, 249) + "\n" + l300.substr(249) + "\n"},
        {l249 + "\n", l249 + "\n\n"},
        {l248 + "\n" + "z\n", l248 + "\nz\n"},
        {"\xb0\xff\x7f\n", "\xb0\xff\x7f\n"},
        // More than one read ahead of input, lines split across reads.
        {l248 + "\r\n" + l248 + "\r\n" + l248 + "\r\n", l248 + "\n" + l248 + "\n" + l248 + "\n"},
        {l300 + l300 + "\n" + l249 + "\x1a" + "after",
         l300.substr(0, 249) + "\n" + l300.substr(0, 249) + "\n" + l300.substr(0, 102) + "\n" +
             l249 + "\n"},
    };
    for (const Case& c : cases) {
        Machine m(" IN.TXT /D", c.input);
        m.go();
        EXPECT_EQ(m.printed(), c.printed) << c.input.substr(0, 20);
        EXPECT_EQ(m.status, 0);
        EXPECT_FALSE(m.fake.files.handles[0].open) << "input closed";
    }
}

// The record services get the name in upper case, so "in.txt" opens IN.TXT. The input has no 1Ah
// and no last line end: the end of the file ends it, and "two" is still printed as a line.
TEST(JobInput, RecordServicesReadTheFirstFieldByteByByte) {
    Machine m(" in.txt /D", "one\r\ntwo");
    m.fake.system.major = 1;
    m.go();
    EXPECT_EQ(m.run.options.io_mode, 1);
    EXPECT_EQ(m.fake.files.opened.back(), "IN.TXT");
    EXPECT_EQ(m.printed(), "one\ntwo\n");
    EXPECT_TRUE(m.run.job.input_fcb.input_file);
    EXPECT_EQ(m.fake.system.exits, 0) << "no exit call before version 2";
    EXPECT_EQ(m.status, 0);
}

TEST(JobInput, KeysWhileReading) {
    // Ctrl-C ends the input after the byte it follows; the file is still
    // closed. Other keys are taken and dropped.
    Machine stop(" IN.TXT /D", "ab\ncd\n");
    // The key is found after the first byte, 'a', which is then dropped. Nothing was assembled, so
    // nothing is printed.
    stop.fake.console.poll_keys = {3};
    stop.go();
    EXPECT_EQ(stop.printed(), "") << "the byte read before the key is dropped";
    EXPECT_FALSE(stop.fake.files.handles[0].open);
    EXPECT_EQ(stop.status, 130);

    Machine other(" IN.TXT /D", "ab\n");
    other.fake.console.poll_keys = {'x', 'y'};
    other.go();
    EXPECT_EQ(other.printed(), "ab\n");
    // Keys are polled while bytes are read, and the three input bytes give enough polls to take
    // both keys.
    EXPECT_TRUE(other.fake.console.poll_keys.empty());
    EXPECT_EQ(other.status, 0);
}

TEST(JobInput, CloseFailureIsReported) {
    for (u8 major : {u8{5}, u8{1}}) {
        Machine m(" IN.TXT /D", "ab\n");
        m.fake.system.major = major;
        // Both failures are set in both rounds. Which one takes effect depends on whether the
        // version closes by handle or by file control block.
        m.fake.files.fail_handle_close = true;
        m.fake.files.fail_fcb_close_of = {"IN.TXT"};
        m.go();
        // The close comes after the text has been printed, so the output is complete although the
        // run ends with status 1.
        EXPECT_EQ(m.printed(), "ab\n");
        EXPECT_EQ(m.messages(), "Default to LPT1:\r\nERROR - Input file fault");
        EXPECT_EQ(m.status, 1);
    }
}

TEST(JobPrinter, TimeOutEndsTheRunOnlyOnStatus01) {
    Machine out(" IN.TXT /D", "abcdef\n");
    // Statuses are keyed by byte index from 0, so index 2 is the 'c'. The fake still records that
    // byte, which is why "abc" and not "ab" is printed.
    out.fake.printer.status_at = {{2, 0x01}};
    out.go();
    EXPECT_EQ(out.printed(), "abc");
    EXPECT_EQ(out.messages(),
              std::string(message(kMsgDefaultPrinter)) + message(kMsgPrinterTimeOut));
    EXPECT_TRUE(out.fake.files.handles[0].open) << "input not closed";
    EXPECT_EQ(out.status, 1);

    Machine other(" IN.TXT /D", "abcdef\n");
    // 11h contains the bit of 01h and still does not end the run: the status is compared as a
    // whole, not by its lowest bit.
    other.fake.printer.status_at = {{2, 0x11}, {3, 0x08}, {4, 0x00}};
    other.go();
    EXPECT_EQ(other.printed(), "abcdef\n");
    EXPECT_EQ(other.status, 0);
}

TEST(JobPrinter, HeldBackBytesAreWrittenAtKeyWaitsAndAtTheEnd) {
    Machine m(" IN.TXT /D", "ab\n");
    m.go();
    EXPECT_EQ(m.fake.printer.flushes, 2u);  // the start-up key wait and the end

    Machine failing(" IN.TXT /D", "ab\n");
    // The first flush happens at the start-up key wait, so the time-out message follows the prompt
    // directly and no input is read.
    failing.fake.printer.flush_status = kPrinterTimeOut;
    failing.go();
    EXPECT_EQ(failing.fake.console.text, kPrompt + message(kMsgPrinterTimeOut));
    EXPECT_EQ(failing.fake.printer.flushes, 1u) << "no second message at the end";
    EXPECT_EQ(failing.status, 1);
}

// The message shows the font's file name padded with spaces to 11 characters. "\\05" names FONT5,
// its leading zero dropped. The last case has no line end, so its failure comes up while the rest
// of the input is handed over at the end.
TEST(JobInput, FontFailureInALineEndsTheRunWithTheNameField) {
    struct Case {
        const char* input;
        const char* field;
    } cases[] = {{"ok\n\\5x\nmore\n", "FONT5      "},
                 {"\\12\n", "FONT12     "},
                 {"\\05 last line without end", "FONT5      "}};
    for (const Case& c : cases) {
        Machine m(" IN.TXT", c.input);
        m.go();
        EXPECT_EQ(
            m.messages(),
            std::string("Default to LPT1:\r\nERROR - Font file not found or invalid: ") + c.field)
            << c.input;
        EXPECT_TRUE(m.fake.files.handles[0].open) << "input not closed";
        EXPECT_EQ(m.status, 1);
    }
}

TEST(JobInput, FontFailureWhileFinishingTheDocumentIsReported) {
    // The filled paragraph is still held when the input ends; its font
    // command fails only when finish_document prints it.
    Machine m(" IN.TXT", ".EN\nsome words \\7in font seven\n");
    m.go();
    EXPECT_EQ(m.messages(),
              "Default to LPT1:\r\nERROR - Font file not found or invalid: FONT7      ");
    // The number stays recorded although the load failed, so loaded_font alone does not prove that
    // a font is in memory.
    EXPECT_EQ(m.run.font.loaded_font, 7);
    EXPECT_TRUE(m.fake.files.handles[0].open) << "input not closed";
    EXPECT_EQ(m.status, 1);
}

TEST(JobPages, TheListenerIsToldEachNewPageNumberOfTheFormatter) {
    // Four lines a page; the first page is started by the first text line.
    // Text before ".EN" is not the formatter's: no page is told for it.
    Machine m(" IN.TXT /D", "before\n.EN\n.PL 4\n.NW\n1\n2\n3\n4\n5\n.PN 9\n6\n7\n8\n9\n");
    std::vector<int> told;
    // The listener is a plain function pointer, so the lambda can capture nothing and reaches the
    // vector through the context.
    m.run.page_listener = {
        [](void* context, i16 n) { static_cast<std::vector<int>*>(context)->push_back(n); }, &told};
    m.go();
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 9}));
}

// The input listener sees the bytes as read, untranslated and whole, the
// CRs and what follows an end-of-file byte in the same read included; the
// record services deliver them one at a time.
TEST(JobInput, TheListenerSeesTheBytesAsRead) {
    // The literal is split after \x1A because 'c' is a hexadecimal digit and would otherwise be
    // taken into the escape.
    const std::string input =
        "a\r\nb\x1A"
        "c\n";
    for (u8 major : {u8{5}, u8{1}}) {
        SCOPED_TRACE(major);
        Machine m(" IN.TXT /D", input);
        m.fake.system.major = major;
        struct Seen {
            std::string bytes;
            int reads = 0;
        } seen;
        m.run.input_listener = {[](void* context, const u8* bytes, std::size_t n) {
                                    auto* s = static_cast<Seen*>(context);
                                    s->bytes.append(bytes, bytes + n);
                                    ++s->reads;
                                },
                                &seen};
        m.go();
        EXPECT_EQ(m.status, 0);
        // By handle, all seven bytes arrive in one read. By record, the five bytes up to and
        // including the 1Ah arrive in five reads.
        if (major == 5) {
            EXPECT_EQ(seen.bytes, input);
            EXPECT_EQ(seen.reads, 1);
        } else {
            EXPECT_EQ(seen.bytes, "a\r\nb\x1A") << "nothing read after the 1Ah";
            EXPECT_EQ(seen.reads, 5);
        }
    }
}

}  // namespace
}  // namespace vls
