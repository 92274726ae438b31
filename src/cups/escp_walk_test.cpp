/*
 * Checks that bytes inside ESC/P commands are not taken for form feeds or line feeds. One table of
 * streams serves two tests: the first counts text form feeds with EscpWalk alone, the second cuts
 * each stream in two and feeds the pieces to PageCounter and FormFeeds. The last two tests bring
 * their own streams, for input that stops inside a command and for line spacing.
 */
#include "cups/escp_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cups/form_feeds.h"
#include "cups/page_counter.h"

namespace vls::cups {
namespace {

using namespace std::string_literals;

// The form feeds of the stream that are text.
int text_form_feeds(const std::string& stream) {
    EscpWalk walk;
    int n = 0;
    // The walk must see every byte to keep its state, so step stands left of the &&, where it is
    // not skipped.
    for (char c : stream)
        if (walk.step(static_cast<unsigned char>(c)) == EscpByte::text && c == '\f') ++n;
    return n;
}

struct Case {
    const char* what;
    std::string stream;
    int pages;  // form feeds that are text
};

// Each stream ends with one form feed of its own, after the command.
const std::vector<Case>& cases() {
    // The s suffix keeps NUL bytes, at which a plain literal would end. Literals are split after
    // \x1b where the next character is a hex digit, or the escape would swallow it. In the 32-stop
    // case no NUL comes: the full list ends the command and the form feed is text.
    static const std::vector<Case> c = {
        {"ESC K data", "\x1bK\x03\x00\f\f\f\f"s, 1},
        {"ESC L data", "\x1bL\x02\x00\f\x1b\f"s, 1},
        {"ESC Y data", "\x1bY\x01\x00\f\f"s, 1},
        {"ESC Z data", "\x1bZ\x02\x00\x1b@\f"s, 1},
        {"ESC K with no columns", "\x1bK\x00\x00\f"s, 1},
        {"ESC K of 256 columns", "\x1bK\x00\x01"s + std::string(256, '\f') + "\f", 1},
        {"ESC * of one byte a column", "\x1b*\x04\x02\x00\f\f\f"s, 1},
        {"ESC * of three bytes a column", "\x1b*\x27\x01\x00\f\f\f\f"s, 1},
        {"ESC ^ of two bytes a column", "\x1b^\x01\x02\x00\f\f\f\f\f"s, 1},
        {"ESC ( with its length", "\x1b(\x0c\x02\x00\f\f\f"s, 1},
        {"ESC & characters", "\x1b&\x00\x41\x41"s + std::string(12, '\f') + "\f", 1},
        {"ESC J argument", "\x1bJ\f\f"s, 1},
        {"ESC 3 argument",
         "\x1b"
         "3\f\f"s,
         1},
        {"ESC $ arguments", "\x1b$\f\f\f"s, 1},
        {"ESC e arguments",
         "\x1b"
         "e\f\f\f"s,
         1},
        {"ESC C lines",
         "\x1b"
         "C\f\f"s,
         1},
        {"ESC C 0 inches",
         "\x1b"
         "C\x00\f\f"s,
         1},
        {"ESC D tab list",
         "\x1b"
         "D\f\x0c\x10\x00\f"s,
         1},
        {"ESC D beyond 32 stops",
         "\x1b"
         "D"s +
             std::string(32, '\x08') + "\f",
         1},
        {"ESC b channel list",
         "\x1b"
         "b\f\f\x00\f"s,
         1},
        {"unknown command", "\x1b\x7f\f"s, 1},
    };
    return c;
}

TEST(EscpWalk, FormFeedsInsideCommandsAreNoPages) {
    for (const Case& c : cases()) {
        EXPECT_EQ(text_form_feeds(c.stream), c.pages) << c.what;
        // The added form feeds show that the walk begins in text and is back in text after the
        // command.
        EXPECT_EQ(text_form_feeds("\f" + c.stream + "\f"), c.pages + 2) << c.what;
    }
}

TEST(EscpWalk, AStreamCutAnywhereReadsAsAWhole) {
    PaperLength inches11{};
    ASSERT_TRUE(parse_length("11in", kShortestForm, kLongestForm, inches11));
    for (const Case& c : cases()) {
        // The second copy is read in the state the first one leaves, so a cut can fall in either.
        const std::string stream = "\n" + c.stream + "\n" + c.stream;
        std::string whole;
        FormFeeds(inches11).feed(stream, whole);
        // Both pieces hold at least one byte.
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            const std::string_view a = std::string_view(stream).substr(0, cut);
            const std::string_view b = std::string_view(stream).substr(cut);
            PageCounter pages(100);
            pages.feed(a);
            pages.feed(b);
            ASSERT_EQ(pages.pages(), std::uint64_t(2 * c.pages)) << c.what << " cut at " << cut;
            FormFeeds forms(inches11);
            std::string out;
            forms.feed(a, out);
            forms.feed(b, out);
            ASSERT_EQ(out, whole) << c.what << " cut at " << cut;
        }
    }
}

TEST(EscpWalk, AStreamEndingInsideACommandCountsNoMorePages) {
    // Ghostscript stopped inside graphics data: what came did not end a page.
    PageCounter pages(100);
    // ESC K announces 16 columns (0x10 + 256 * 0) and only two come, so both form feeds are data
    // and only the leading one counts.
    pages.feed("\f\x1bK\x10\x00\f\f"s);
    EXPECT_EQ(pages.pages(), 1u);
    EXPECT_FALSE(pages.over());
}

TEST(FormFeeds, LineSpacingCommandsMoveTheLineFeeds) {
    PaperLength inches11{};
    ASSERT_TRUE(parse_length("11in", kShortestForm, kLongestForm, inches11));
    struct Spacing {
        std::string stream;
        // In 1/216 inch: a default line feed moves 36, so two give 72. In the last stream ESC J
        // moves 10, two line feeds are graphics data and the third moves 36: 46.
        std::int64_t position;
    } spacings[] = {
        {"\n\n"s, 72},
        {"\x1b"
         "0\n\n"s,
         54},
        {"\x1b"
         "1\n\n"s,
         42},
        {"\x1b"
         "3\x0a\n\n"s,
         20},
        {"\x1b"
         "A\x0c\n\n"s,
         72},
        {"\x1b"
         "0\x1b@\n"s,
         36},
        {"\x1bJ\x0a\x1bK\x02\x00\n\n\n"s, 46},  // LF as graphics data moves nothing
    };
    for (const Spacing& s : spacings) {
        FormFeeds forms(inches11);
        std::string out;
        forms.feed(s.stream, out);
        EXPECT_EQ(forms.position(), s.position) << testing::PrintToString(s.stream);
        // Spacing commands are followed, yet pass through unchanged.
        EXPECT_EQ(out, s.stream);
    }
}

}  // namespace
}  // namespace vls::cups
