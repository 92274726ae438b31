#include "platform/input_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"

namespace vls {
namespace {

std::string form(char32_t c) {
    u8 out[kMaxCp437Form];
    return std::string(reinterpret_cast<char*>(out), unicode_to_cp437(c, out));
}

// Converts `in` fed in pieces of `piece` bytes (0: all at once).
std::string convert(const std::string& encoding, const std::string& in, std::size_t piece = 0) {
    InputDecoder d(encoding);
    std::vector<u8> out;
    const u8* p = reinterpret_cast<const u8*>(in.data());
    const std::size_t step = piece == 0 ? in.size() : piece;
    for (std::size_t at = 0; at < in.size(); at += step)
        d.feed(p + at, std::min(step, in.size() - at), out);
    d.finish(out);
    return std::string(out.begin(), out.end());
}

TEST(InputEncoding, EveryCodeOfTheSetIsItsOwnCharacter) {
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(form(cp437_to_unicode(static_cast<u8>(b))), std::string(1, char(b))) << b;
    for (int b = 0; b < 128; ++b)
        EXPECT_EQ(form(static_cast<char32_t>(b)), std::string(1, char(b))) << "ASCII " << b;
}

TEST(InputEncoding, LookAlikesForWhatTheSetLacks) {
    struct Case {
        char32_t c;
        const char* form;
    } cases[] = {
        {U'“', "\""},
        {U'”', "\""},
        {U'„', "\""},
        {U'‘', "'"},
        {U'’', "'"},
        {U'‚', "'"},
        {U'–', "-"},
        {U'—', "-"},
        {U'…', "..."},
        {U'•', "\xF9"},
        {U'€', "EUR"},
        {U'œ', "oe"},
        {U'Œ', "OE"},
        {U'ø', "o"},
        {U'Ø', "O"},
        {U'ł', "l"},
        {U'ā', "a"},
        {U'Č', "C"},
        {U'ő', "o"},
        {U'ẞ', "SS"},
        {U'ﬁ', "fi"},
        {U'¾', "3/4"},
        {U'™', "TM"},
        {U'©', "(C)"},
        {U'µ', "\xE6"},
        {U'β', "\xE1"},
        {U'Ω', "\xEA"},
        {U'ά', "\xE0"},
        {U'Ａ', "A"},
        {U'\u00A0', "\xFF"},
        {U'\u2009', " "},
        {U'\u200B', ""},
        {U'\uFEFF', ""},
        {U'\u0301', ""},
        {U'\u00AD', ""},
        {U'♥', "\x03"},
        {U'§', "\x15"},
        {U'⌂', "\x7F"},
        // Nothing fits; never a control code, though the screen shows
        // some of these for one (the arrow of ESC, the face of code 1).
        {U'←', "?"},
        {U'☺', "?"},
        {U'😀', "?"},
        {U'中', "?"},
        {U'\u0085', "?"},
        {U'﷽', "?"},  // decomposes into letters the set lacks
    };
    for (const Case& c : cases)
        EXPECT_EQ(form(c.c), c.form) << "U+" << std::hex << static_cast<unsigned>(c.c);
}

TEST(InputEncoding, Utf8AnyWayItIsCut) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain\r\n", "plain\r\n"},
        {"\xef\xbb\xbf"
         "bom",
         "bom"},
        {"\xc3\xa9\xe2\x94\x80\xc3\x9f", "\x82\xc4\xe1"},
        {"\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x82\xac", "\"quoted\" EUR"},
        {"\xf0\x9f\x98\x80!", "?!"},
        {"\xc3x", "?x"},     // broken off
        {"\xc0\xaf", "??"},  // overlong
        {"\xff\x80z", "??z"},
        {"end\xe2\x82", "end?"},  // cut short at the end
        // A letter and its combining accents print as the letter they make;
        // an accent that makes none adds nothing.
        {"e\xcc\x81t\xc3\xa9 a\xcc\x8a", "\x82t\x82 \x86"},
        {"x\xcc\x81 \xcc\x81", "x "},
        {"Cafe\xcc\x81", "Caf\x82"},
        {std::string("a\0\xc3\xa9\0", 5), std::string("a\0\x82\0", 4)},  // NUL is a character
    };
    for (const Case& c : cases)
        for (std::size_t piece : {0, 1, 2, 3})
            EXPECT_EQ(convert("UTF-8", c.in, piece), c.out) << c.in << " in pieces of " << piece;
}

TEST(InputEncoding, OtherCharacterSetsThroughIconv) {
    struct Case {
        const char* encoding;
        std::string in, out;
    } cases[] = {
        {"ISO-8859-1",
         "Gr\xfc\xdf"
         "e \xa9",
         "Gr\x81\xe1"
         "e (C)"},
        {"WINDOWS-1252", "\x93hi\x94 \x80 \x85 \x96", "\"hi\" EUR ... -"},
        {"windows-1252", "\x81", "?"},  // a byte the set leaves undefined
        {"CP850", "\x9b\xc4\x82", "o\xc4\x82"},
        {"UTF-16",
         std::string("\xff\xfe"
                     "A\0\xe9\0",
                     6),
         "A\x82"},
        {"CP437", "\xc9\xcd\xbb\x82\x1b", "\xc9\xcd\xbb\x82\x1b"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(encoding_known(c.encoding)) << c.encoding;
        EXPECT_EQ(convert(c.encoding, c.in), c.out) << c.encoding;
        EXPECT_EQ(convert(c.encoding, c.in, 1), c.out) << c.encoding << " byte by byte";
    }
    EXPECT_FALSE(encoding_known("NO-SUCH-SET"));
    EXPECT_FALSE(encoding_known(""));
    EXPECT_TRUE(encoding_known("auto"));
}

TEST(InputEncoding, AutoTakesUtf8OnlyWhenTheTextProvesIt) {
    const std::string ascii(100 * 1024, 'a');  // longer than the window
    const std::string box = "\xc9\xcd\xcd\xbb\r\n\xba\x82t\x82\xba\r\n\xc8\xcd\xcd\xbc\r\n";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"code page 437 box drawing", box, box},
        // Byte-order marks; UTF-32's little-endian one begins as UTF-16's.
        {"UTF-16LE", std::string("\377\376c\0\351\0\254 ", 8), "c\202EUR"},
        {"UTF-16BE", std::string("\376\377\0c\0\351", 6), "c\202"},
        {"UTF-32LE", std::string("\377\376\0\0c\0\0\0\0\366\1\0", 12), "c?"},
        {"UTF-32BE", std::string("\0\0\376\377\0\0\0c\0\0\0\351", 12), "c\202"},
        {"ASCII, then code page 437", ascii + box, ascii + box},
        {"UTF-8", "caf\xc3\xa9", "caf\x82"},
        {"UTF-8 after a long ASCII start", ascii + "\xc3\xa9", ascii + "\x82"},
        {"an accent on the first ASCII letters", "Mu\xcc\x88ller\n", "M\x81ller\n"},
        {"an accent on the only letter", "a\xcc\x88\n", "\x84\n"},
        {"an accent on a long ASCII start", ascii + "\xcc\x88", ascii.substr(1) + "\x84"},
        {"one Latin-1 letter", "caf\xe9 ok", "caf\x82 ok"},
        {"UTF-8 then a bad byte in the window", "\xc3\xa9 \x82", "\xc3\xa9 \x82"},
        {"UTF-8 cut off at the end", "\xc3\xa9\xe2\x82", "\x82?"},
        {"Latin-1 that looks cut UTF-8", "caf\xe9", "caf\x82"},
        // Past the window, a bad byte is one '?' in UTF-8 text.
        {"UTF-8, a bad byte past the window", "\xc3\xa9" + ascii + "\x82", "\x82" + ascii + "?"},
        // A character across the window's end is not taken for a bad one.
        {"UTF-8 across the window's end",
         std::string(kAutoWindow - 1, 'b').insert(0, "\xc3\xa9") + "\xc3\xa9",
         std::string(kAutoWindow - 1, 'b').insert(0, "\x82") + "\x82"},
    };
    // Pieces of 1 and 3 cut the byte-order marks.
    for (const Case& c : cases)
        for (std::size_t piece : {0, 1, 3, 1000, 4096})
            EXPECT_EQ(convert("auto", c.in, piece), c.out) << c.what << " in pieces of " << piece;
}

TEST(InputEncoding, ResetStartsAgain) {
    InputDecoder d("auto");
    std::vector<u8> out;
    const std::string box = "\xc4\xc4";
    d.feed(reinterpret_cast<const u8*>(box.data()), box.size(), out);
    d.finish(out);
    d.reset();
    const std::string utf8 = "\xc3\xa9";
    d.feed(reinterpret_cast<const u8*>(utf8.data()), utf8.size(), out);
    d.finish(out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "\xc4\xc4\x82");
}

}  // namespace
}  // namespace vls

namespace vls {
namespace {

// The bytes `utf8` becomes in code page `page`, as its characters.
std::u32string in_code_page(int page, const std::string& utf8) {
    const CodePage& p = *find_code_page(page);
    InputDecoder d("UTF-8", p);
    std::vector<u8> out;
    d.feed(reinterpret_cast<const u8*>(utf8.data()), utf8.size(), out);
    d.finish(out);
    std::u32string s;
    for (u8 b : out) s += code_page_to_unicode(p, b);
    return s;
}

TEST(InputEncoding, EachCodePageTakesItsOwnLettersAndItsOwnLookAlikes) {
    struct Case {
        int page;
        const char* in;
        const char32_t* want;
    } cases[] = {
        {852, "Zażółć gęślą jaźń", U"Zażółć gęślą jaźń"},
        {852, "Ș ș Ț ț", U"Ş ş Ţ ţ"},  // comma below: the cedilla of 852
        {437, "Ș ș Ț ț", U"S s T t"},  // 437 has neither
        {852, "€ œ • ğ", U"EUR oe * g"},
        {850, "€ œ • ı", U"€ oe · i"},
        {857, "İstanbul ığdır", U"İstanbul ığdır"},
        {866, "Съешь же ещё", U"Съешь же ещё"},
        // Serbian and Ukrainian letters 866 lacks: Latin look-alikes or
        // spellings, and ghe for ghe with upturn.
        {866, "Љубав, Њива, ђак, ћуп, џеп, Јеж, ґанок, і Ї",
         U"Ljубав, Njива, dак, cуп, dzеп, Jеж, ганок, i Ї"},
        {737, "Ξεσκεπάζω ΐ ς", U"Ξεσκεπάζω ϊ ς"},
        {737, "Zażółć", U"Zazolc"},
        // The soft hyphen prints nothing, also where the set has a glyph.
        {850, "Wort\u00ADtrennung", U"Worttrennung"},
        {866, "a\u2022b", U"a\u2219b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(in_code_page(c.page, c.in), c.want) << c.page << " " << c.in;
}

TEST(InputEncoding, TheTargetsOwnBytesGoInAsTheyAre) {
    const CodePage& p852 = *find_code_page(852);
    EXPECT_TRUE(is_code_page_encoding("CP852", p852));
    EXPECT_TRUE(is_code_page_encoding("ibm-852", p852));
    EXPECT_FALSE(is_code_page_encoding("CP437", p852));
    EXPECT_TRUE(is_code_page_encoding("CP858", *find_code_page(850)));
    // Code page 437 bytes turned into 852: a-umlaut stays, the frame's
    // double corner (not in 852's B0h-DFh at the same code) is its own.
    InputDecoder d("CP437", p852);
    std::vector<u8> out;
    const u8 in[] = {0x84, 0xC9, 0xA4};  // ä ╔ ñ
    d.feed(in, sizeof in, out);
    d.finish(out);
    EXPECT_EQ(out, (std::vector<u8>{0x84, 0xC9, 'n'}));
    // The section sign of 850 is its own code F5h, not control code 15h.
    InputDecoder w("UTF-8", *find_code_page(850));
    out.clear();
    w.feed(reinterpret_cast<const u8*>("\u00A7"), 2, out);
    w.finish(out);
    EXPECT_EQ(out, std::vector<u8>{0xF5});
}

}  // namespace
}  // namespace vls
