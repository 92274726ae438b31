#include "platform/text_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vls {
namespace {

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
