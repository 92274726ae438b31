/*
 * Runs texts through TextStart and compares the whole output with the text plus its commands, "@@"
 * marking where they landed. The table cases go through started(), which feeds a fresh TextStart
 * piece by piece and then calls finish(), so that bytes still held back come out too. Every piece
 * size must give the same result, since the matching state has to carry over from one feed() to
 * the next.
 */
#include "platform/text_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vls {
namespace {

// A piece of 0 feeds the text in one call. An empty text then makes the step 0 as well, but the
// loop never starts, so only finish() runs.
std::string started(const std::string& commands, const std::string& text, std::size_t piece) {
    TextStart t(commands);
    std::vector<u8> out;
    const u8* p = reinterpret_cast<const u8*>(text.data());
    const std::size_t step = piece == 0 ? text.size() : piece;
    for (std::size_t at = 0; at < text.size(); at += step)
        t.feed(p + at, std::min(step, text.size() - at), out);
    t.finish(out);
    return std::string(out.begin(), out.end());
}

// The last case gives explicit lengths, 14 and 16, because a NUL would otherwise end the string
// early; the two extra bytes are the "@@".
TEST(TextStart, CommandsGoWhereTheyActBeforeAnythingPrints) {
    struct Case {
        std::string text, out;
    } cases[] = {
        {"Dear Sir\r\n", "@@Dear Sir\r\n"},
        {"  indented\r\n", "@@  indented\r\n"},        // plain text: the very first byte
        {".LM 5\r\ntext\r\n", "@@.LM 5\r\ntext\r\n"},  // dot lines mean nothing yet
        {".E\r\n", "@@.E\r\n"},
        {"", ""},
        {".EN\r\n.LM 5\r\n\r\n  First line\r\n", ".EN\r\n.LM 5\r\n\r\n  @@First line\r\n"},
        {". en fill\nText\n", ". en fill\n@@Text\n"},
        {".\tEn\r\n\t \r\n.HE title\r\n\tText", ".\tEn\r\n\t \r\n.HE title\r\n\t@@Text"},
        {".EN\r\n .not a command\r\n", ".EN\r\n @@.not a command\r\n"},
        {".EN\r\n.LM 5\r\n", ".EN\r\n.LM 5\r\n"},  // no text line: nothing to go before
        {".EN", ".EN"},
        {std::string(".\0EN\r\n\0.LM 5\nx", 14), std::string(".\0EN\r\n\0.LM 5\n@@x", 16)},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {0, 1, 2})
            EXPECT_EQ(started("@@", c.text, piece), c.out) << c.text << " in pieces of " << piece;
    EXPECT_EQ(started("", ".EN\r\nx", 1), ".EN\r\nx") << "no commands";
}

// Lines as the job driver makes them: split at their 249th character, the
// text ended by 1Ah; the commands go in front of the first of those lines
// that is not a dot command, and a text with none gets no commands.
TEST(TextStart, LinesCountAsTheDriverCountsThem) {
    // Each run fills a line to exactly 249 behind its prefix: "." and 248, ".PL 3" and 244, ".EN"
    // and 246. The character after it opens a new driver line.
    const std::string b248(248, ' '), b244(244, ' '), x246(246, 'x');
    struct Case {
        const char* what;
        std::string text, out;
    } cases[] = {
        {".EN split from its text", ".EN" + x246 + "yz\n", ".EN" + x246 + "@@yz\n"},
        {"no .EN within the first line", "." + b248 + "EN\nText\n", "@@." + b248 + "EN\nText\n"},
        {"a dot command split", ".EN\n.PL 3" + b244 + "xy\nText\n",
         ".EN\n.PL 3" + b244 + "@@xy\nText\n"},
        {"only dot commands before 1Ah",
         ".EN\n.PL 2\n\x1a"
         "text\n",
         ".EN\n.PL 2\n\x1a"
         "text\n"},
        {"blanks before 1Ah",
         ".EN\n  \x1a"
         "text\n",
         ".EN\n  \x1a"
         "text\n"},
        {"a line cut by 1Ah",
         "ab\x1a"
         "cd",
         "@@ab\x1a"
         "cd"},
        {"1Ah first",
         "\x1a"
         "cd",
         "\x1a"
         "cd"},
        {"dropped bytes are no line", std::string("\r\0", 2), std::string("\r\0", 2)},
        {"CR does not count", ".EN" + std::string(246, '\r') + "ab\nyz\n",
         ".EN" + std::string(246, '\r') + "ab\n@@yz\n"},
        {"a line of blanks split", ".EN\n" + std::string(249, ' ') + "z\n",
         ".EN\n" + std::string(249, ' ') + "@@z\n"},
        {"no room behind the blanks", ".EN\n" + std::string(247, ' ') + "z\n",
         ".EN\n@@" + std::string(247, ' ') + "z\n"},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {0, 1, 7})
            EXPECT_EQ(started("@@", c.text, piece), c.out) << c.what << " in pieces of " << piece;
}

// The output is not cleared in between, so it holds both results in turn. The "x" leaves the state
// at done; reset() makes "y" count as a first line again, with its own "@".
TEST(TextStart, ResetStartsAgain) {
    TextStart t("@");
    std::vector<u8> out;
    const std::string a = ".EN\nx", b = "y";
    t.feed(reinterpret_cast<const u8*>(a.data()), a.size(), out);
    t.reset();
    t.feed(reinterpret_cast<const u8*>(b.data()), b.size(), out);
    t.finish(out);
    EXPECT_EQ(std::string(out.begin(), out.end()), ".EN\n@x@y");
}

}  // namespace
}  // namespace vls
