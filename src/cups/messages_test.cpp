/*
 * Feeds sample program output through a LineSplitter into a MessageLog and compares what reaches
 * standard error, character for character. The helper lines_of captures standard error, feeds the
 * text in small pieces and then calls finish, so the result must not depend on where a read breaks
 * off. The tests of the limit and of the error flags build the log and splitter themselves, since
 * they ask them questions afterwards.
 */
#include "cups/messages.h"

#include <gtest/gtest.h>

namespace vls::cups {
namespace {

std::string lines_of(LineSplitter::Kind kind, std::string_view bytes, std::size_t max = 100,
                     std::size_t piece = 3) {
    testing::internal::CaptureStderr();
    MessageLog log(max);
    LineSplitter split(kind, log);
    // In small pieces: a line may arrive in any number of reads.
    for (std::size_t i = 0; i < bytes.size(); i += piece) split.feed(bytes.substr(i, piece));
    split.finish();
    return testing::internal::GetCapturedStderr();
}

TEST(Messages, Vls80ConsoleBecomesCupsLines) {
    // CR LF ends one line and a lone CR does too, as after "Printing page 2". "ERROR - " in the
    // middle of a line starts a second message: "note" goes out as INFO, "late error" as ERROR
    // without its trailing blanks.
    std::string got = lines_of(LineSplitter::Kind::vls80_console,
                               "  Press any key to continue\r\n\aERROR - Invalid backslash "
                               "command: '\\#'\r\nsome note\r\nERROR - Input file not found"
                               "\r\nPrinting page 2\rvls80: cannot open x\r\nDefault to LPT1: y"
                               "\r\nnote ERROR - late error   \n"
                               "vls80: reading /tmp/j/d00007-001 as WINDOWS-1252 (--encoding to "
                               "change)\n");
    EXPECT_EQ(got,
              "DEBUG: Press any key to continue\n"
              "ERROR: Invalid backslash command: '\\#'\n"
              "INFO: some note\n"
              "ERROR: Input file not found\n"
              "DEBUG: Printing page 2\n"
              "ERROR: vls80: cannot open x\n"
              "DEBUG: Default to LPT1: y\n"
              "INFO: note\n"
              "ERROR: late error\n"
              "INFO: text read as WINDOWS-1252 (-o 'document-format=text/plain;charset=NAME' to "
              "change)\n");
}

TEST(Messages, LinesAreCutAndMadePrintable) {
    std::string long_line(5000, 'x');
    // In pieces of 700 bytes the limit of 1024 is passed inside the second piece; the other 3976
    // bytes of the line are dropped up to its newline.
    std::string got = lines_of(LineSplitter::Kind::ghostscript,
                               long_line + "\nab\x1b[2Jc\n\n   \nINFO: fake\n", 100, 700);
    // The empty and the blank line give no message, and a prefix in the program's own text gets
    // INFO: in front like other text.
    EXPECT_EQ(got, "INFO: " + std::string(LineSplitter::kMaxLine, 'x') +
                       "\nINFO: ab?[2Jc\nINFO: INFO: fake\n");
}

TEST(Messages, ALogWithoutEndIsCutWithOneLine) {
    std::string flood;
    for (int i = 0; i < 50; ++i) flood += "AAAA\n";
    testing::internal::CaptureStderr();
    MessageLog log(3);
    LineSplitter split(LineSplitter::Kind::ghostscript, log);
    split.feed(flood);
    log.own_line("ERROR", "the end");
    std::string got = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got,
              "INFO: AAAA\nINFO: AAAA\nINFO: AAAA\n"
              "INFO: more than 3 messages: the rest of this job's messages are left out\n"
              "ERROR: the end\n");
    // The count goes on past the limit: 50 lines seen, 3 of them written.
    EXPECT_EQ(log.program_lines(), 50u);
}

TEST(Messages, GhostscriptFailuresAreSeen) {
    testing::internal::CaptureStderr();
    MessageLog log(10);
    LineSplitter drawing(LineSplitter::Kind::ghostscript, log);
    drawing.feed("   **** Error: Page drawing error occurred.\n");
    // A second splitter, because the flags belong to the splitter and not to the shared log.
    LineSplitter memory(LineSplitter::Kind::ghostscript, log);
    memory.feed("Error: /VMerror in --array--\n");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(drawing.page_error());
    EXPECT_FALSE(drawing.memory_error());
    EXPECT_TRUE(memory.memory_error());
}

}  // namespace
}  // namespace vls::cups
