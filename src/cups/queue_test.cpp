/*
 * Checks the queue helpers against the real libraries: CUPS parses the options and the project's
 * own PPD, and iconv answers for the charsets. The scheduler is not asked, as
 * charset_from_scheduler is not called here. The results depend on the PPD in the source tree and
 * on the charsets the system's iconv provides, so a change to either can fail a test while the
 * code stays the same.
 */
#include "cups/queue.h"

#include <gtest/gtest.h>

namespace vls::cups {
namespace {

TEST(Queue, CharsetOfTheDocumentFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"text/plain;charset=iso-8859-1", "iso-8859-1"},
        {"text/plain; charset=\"UTF-8\"", "UTF-8"},
        {"text/plain;charset=windows-1252;x=y", "windows-1252"},
        {"text/plain;charset=utf-16 ", "utf-16"},
        {"text/plain", ""},
        {"", ""},
    };
    for (auto [format, want] : cases) EXPECT_EQ(charset_of_format(format), want) << format;
}

// A charset is known when a converter opens: UTF-16 and UTF-32 have no
// one-byte text to try them with.
TEST(Queue, EveryCharsetTheConverterKnows) {
    for (const char* name :
         {"utf-16", "UTF-16LE", "UTF-16BE", "UCS-2", "UTF-32", "cp850", "iso-8859-1", "UTF-8"}) {
        std::string note;
        EXPECT_EQ(usable_charset(name, &note), name);
        EXPECT_EQ(note, "");
    }
    // The first name passes the character check and fails in iconv_open; the others hold a '$', a
    // backquote or a blank and are refused before it.
    const std::pair<const char*, const char*> refused[] = {
        {"no-such-charset", "unknown charset no-such-charset: the program chooses"},
        {"$(reboot)", "charset ignored: not a name"},
        {"`reboot`", "charset ignored: not a name"},
        {"a b", "charset ignored: not a name"},
    };
    for (auto [name, why] : refused) {
        std::string note;
        EXPECT_EQ(usable_charset(name, &note), "auto") << name;
        EXPECT_EQ(note, why);
    }
}

TEST(Queue, JobOptionsAsCupsParsesThem) {
    // CUPS reads a bare name as "true" and a name with "no" in front as "false". cpi is given
    // twice, and the later value, 17.0, counts.
    JobOptions options(
        "job-uuid=urn:uuid:1 'VlsQuality=Fast' noVlsDirect VlsMarginSkip cpi=10 "
        "cpi=17.0 title=\"a b\"");
    EXPECT_EQ(options.get("VlsQuality").value_or("-"), "Fast");
    EXPECT_EQ(options.get("VlsDirect").value_or("-"), "false");
    EXPECT_EQ(options.get("VlsMarginSkip").value_or("-"), "true");
    EXPECT_EQ(options.get("cpi").value_or("-"), "17.0");
    EXPECT_EQ(options.get("title").value_or("-"), "a b");
    EXPECT_FALSE(options.get("lpi"));
}

TEST(Queue, ThePpdsDefaultsAndPageSizes) {
    QueuePpd ppd;
    ASSERT_TRUE(ppd.open(VLS_SOURCE_DIR "/packaging/vls80.ppd"));
    EXPECT_EQ(ppd.default_choice("VlsQuality").value_or("-"), "Quality");
    EXPECT_EQ(ppd.default_choice("VlsFont").value_or("-"), "Font1");
    EXPECT_FALSE(ppd.default_choice("cpi"));
    // page_size ignores case, so the lower-case name finds the size too.
    auto letter = ppd.page_size("letter");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->width, 612);
    EXPECT_EQ(letter->height, 792);
    EXPECT_EQ(letter->left, 18);
    EXPECT_FALSE(ppd.page_size("Tabloid"));
    QueuePpd none;
    EXPECT_FALSE(none.open("/nonexistent.ppd"));
    // After a failed open the object stays empty, and lookups give nothing instead of using a null
    // PPD.
    EXPECT_FALSE(none.default_choice("VlsQuality"));
    // The continuous sizes, and the exact form lengths of those whose height
    // is not the program's own 11 inches.
    EXPECT_EQ(ppd.attribute("VlsFormLength", "A4").value_or("-"), "297mm");
    EXPECT_EQ(ppd.attribute("VlsFormLength", "Invoice6").value_or("-"), "6in");
    // 15/16 inch is 0.9375 inch.
    EXPECT_EQ(ppd.attribute("VlsFormLength", "Label3.5x15_16").value_or("-"), "0.9375in");
    EXPECT_FALSE(ppd.attribute("VlsFormLength", "Letter"));
    ASSERT_TRUE(ppd.page_size("Fanfold12"));
    // 12 inches of 72 points each.
    EXPECT_EQ(ppd.page_size("Fanfold12")->height, 864);
    EXPECT_EQ(ppd.default_choice("VlsOffsetX").value_or("-"), "0mm");
}

}  // namespace
}  // namespace vls::cups
