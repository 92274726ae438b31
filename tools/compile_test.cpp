#include "compile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/cp437.h"
#include "font_file.h"

namespace vlsfont {
namespace {

// Debian's font directory; the source packages are installed by `make fonts`.
const std::string kFonts = "/usr/share/fonts/truetype/";

FaceOptions face(const std::string& path, double size = 8.75) {
    FaceOptions f;
    f.path = kFonts + path;
    f.size = size;
    return f;
}

bool have(const std::string& path) {
    return std::filesystem::exists(kFonts + path);
}

// 256 different glyphs, 32 columns wide, with ink from row 0 to 45: six
// strips of 33 bytes each.
std::array<CellGlyph, 256> too_big() {
    std::array<CellGlyph, 256> glyphs;
    for (int c = 0; c < 256; ++c) {
        glyphs[c].width = 32;
        for (int y = 0; y < kLineDots; ++y) glyphs[c].rows[y] = 0x80000001u | (c << 8);
    }
    return glyphs;
}

// Code lists are read whole: trailing text, signs, codes above FF and empty
// items are refused, not read as a prefix.
TEST(Compile, ParsesCodeListsStrictly) {
    std::array<bool, 256> codes{};
    ASSERT_TRUE(parse_codes("20-7E,C4,b3-B4", codes));
    EXPECT_TRUE(codes[0x20] && codes[0x7E] && codes[0xC4] && codes[0xB3] && codes[0xB4]);
    EXPECT_FALSE(codes[0x7F] || codes[0x1F] || codes[0xC5]);
    for (const char* bad : {"20-7Ezz", "20x", "-5", "20-", "100", "7E-20", "20,,30", "", "+20"})
        EXPECT_FALSE(parse_codes(bad, codes)) << bad;
}

TEST(Pack, RefusesAFontThatDoesNotFitAndSaysWhatDoesNot) {
    std::string error;
    EXPECT_TRUE(pack(too_big(), &error).empty());
    EXPECT_NE(error.find("more than the 14037 a font file may have"), std::string::npos) << error;
    EXPECT_NE(error.find("codes that do not fit:"), std::string::npos) << error;
    EXPECT_NE(error.find(" FFh"), std::string::npos) << error;  // the last record is beyond
    EXPECT_NE(error.find("largest glyphs: 00h (199 bytes)"), std::string::npos) << error;
}

TEST(Pack, SharesOneRecordAmongEqualGlyphs) {
    std::array<CellGlyph, 256> glyphs;
    for (auto& g : glyphs) g = blank_glyph();
    std::string error;
    std::vector<vls::u8> file = pack(glyphs, &error);
    ASSERT_FALSE(file.empty()) << error;
    FontFile f = read_font_file(file);
    EXPECT_TRUE(f.problems.empty());
    for (int c = 1; c < 256; ++c) EXPECT_EQ(f.offsets[c], f.offsets[0]);
}

TEST(Compile, TakesMissingCodesFromTheFallbackSource) {
    const std::string courier = "../opentype/courier-prime/Courier Prime.otf";
    if (!have(courier) || !have("liberation2/LiberationMono-Regular.ttf"))
        GTEST_SKIP() << "source fonts not installed";
    BuildOptions o;
    o.codes = all_codes();
    o.sources = {face(courier, 9.25)};
    Compiled alone;
    ASSERT_TRUE(compile(o, alone, nullptr));
    ASSERT_FALSE(alone.missing.empty());  // this face lacks some code page 437 characters
    o.sources.push_back(face("liberation2/LiberationMono-Regular.ttf", 8.25));
    Compiled with;
    ASSERT_TRUE(compile(o, with, nullptr));
    EXPECT_TRUE(with.missing.empty());
    for (int c : alone.missing) {
        EXPECT_TRUE(with.glyphs[c].has_ink()) << hex_code(c);
        EXPECT_NE(with.glyphs[c], with.glyphs['?']) << hex_code(c);
    }
    // Without a fallback the codes print as the question mark.
    for (int c : alone.missing) EXPECT_EQ(alone.glyphs[c], alone.glyphs['?']) << hex_code(c);
}

TEST(Compile, SqueezesGlyphsWiderThanTheCellAndDrawsBoxes) {
    if (!have("liberation2/LiberationSerif-Regular.ttf"))
        GTEST_SKIP() << "source font not installed";
    BuildOptions o;
    o.codes = all_codes();
    o.sources = {face("liberation2/LiberationSerif-Regular.ttf", 12)};
    Compiled c;
    ASSERT_TRUE(compile(o, c, nullptr));
    for (int code : {'M', 'W', '@'}) {
        EXPECT_LE(c.glyphs[code].width, 24) << code;
        EXPECT_TRUE(c.glyphs[code].has_ink());
    }
    EXPECT_EQ(c.glyphs[0xC5].width, 24);  // drawn at the box width, not the face's
    EXPECT_FALSE(c.notes.empty());
}

// A source limited to some codes (--for) draws those codes ahead of the
// first source, with its own face options, and nothing else.
TEST(Compile, TakesTheCodesOfALimitedSourceFromItAlone) {
    const std::string mono = "liberation2/LiberationMono-Regular.ttf",
                      serif = "liberation2/LiberationSerif-Regular.ttf";
    if (!have(mono) || !have(serif)) GTEST_SKIP() << "source fonts not installed";
    auto glyphs = [](std::vector<FaceOptions> sources) {
        BuildOptions o;
        o.codes = all_codes();
        o.sources = std::move(sources);
        Compiled c;
        EXPECT_TRUE(compile(o, c, nullptr));
        return c.glyphs;
    };
    FaceOptions one = face(serif, 12);
    one.limited = true;
    one.only['1'] = one.only['m'] = true;
    auto mixed = glyphs({face(mono), one});  // listed after the source, tried first
    auto plain_mono = glyphs({face(mono)}), plain_serif = glyphs({face(serif, 12)});
    for (int c : {'1', 'm'}) {
        EXPECT_EQ(mixed[c], plain_serif[c]) << c;
        EXPECT_NE(mixed[c], plain_mono[c]) << c;
    }
    for (int c : {int{'2'}, int{'n'}, int{'M'}, 0x81})  // 81h is u with diaeresis: no 1 or m in it
        EXPECT_EQ(mixed[c], plain_mono[c]) << c;
    // The list names code page 437's characters in every code page: its 9Bh
    // is the cent sign, which code page 850 has at BDh (its 9Bh is o slash).
    one.only = {};
    one.only[0x9B] = true;
    BuildOptions o;
    o.codes = all_codes();
    o.code_page = vls::find_code_page(850);
    o.sources = {face(mono), one};
    Compiled c850;
    ASSERT_TRUE(compile(o, c850, nullptr));
    o.sources = {face(serif, 12)};
    Compiled serif850;
    ASSERT_TRUE(compile(o, serif850, nullptr));
    EXPECT_EQ(c850.glyphs[0xBD], serif850.glyphs[0xBD]);
    EXPECT_NE(c850.glyphs[0x9B], serif850.glyphs[0x9B]);
}

// --max-ink squeezes a glyph whose ink is wider than the limit, although its
// advance fits --max-width; --trim with --cell gives glyphs at least the cell
// wide, their ink centred, with the gap of proportional spacing.
TEST(Compile, SqueezesTheInkAndPadsTrimmedGlyphsToTheCell) {
    const std::string mono = "liberation2/LiberationMono-Regular.ttf";
    if (!have(mono)) GTEST_SKIP() << "source font not installed";
    FaceOptions f = face(mono, 8.5);
    f.hscale = 1.5;
    f.max_width = 32;
    f.trim = true;
    auto build = [](const FaceOptions& source) {
        BuildOptions o;
        o.codes = all_codes();
        o.sources = {source};
        Compiled c;
        EXPECT_TRUE(compile(o, c, nullptr));
        return c.glyphs;
    };
    auto wide = build(f);
    ASSERT_GT(wide['M'].width, 17);
    f.max_ink = 17;
    f.cell = 14;
    auto g = build(f);
    for (int c : {'M', 'W', 'H', 'm', 'i', '.', '1'}) {
        SCOPED_TRACE(c);
        EXPECT_LE(g[c].width, std::max(14, 17));
        EXPECT_GE(g[c].width, 14);
        EXPECT_TRUE(g[c].gap);
        std::uint32_t all = 0;
        for (auto r : g[c].rows) all |= r;
        int left = std::countr_zero(all), right = g[c].width - (32 - std::countl_zero(all));
        EXPECT_LE(std::abs(left - right), 1);
    }
    EXPECT_EQ(g['.'].width, 14);
}

TEST(Compile, FailsOnASourceFreeTypeCannotOpen) {
    BuildOptions o;
    o.codes = all_codes();
    o.sources = {face("no/such/font.ttf")};
    Compiled c;
    std::string error;
    EXPECT_FALSE(compile(o, c, &error));
    EXPECT_NE(error.find("no/such/font.ttf"), std::string::npos);
}

TEST(Vlsfont, RefusesToWriteAFontThatDoesNotFit) {
    if (!have("liberation2/LiberationSerif-Regular.ttf"))
        GTEST_SKIP() << "source font not installed";
    std::string out = testing::TempDir() + "vlsfont_too_big_" + std::to_string(getpid());
    std::string log = out + ".log";
    std::remove(out.c_str());
    std::string cmd = std::string(VLSFONT_PATH) + " build --size 16 " + kFonts +
                      "liberation2/LiberationSerif-Regular.ttf -o " + out + " 2>" + log;
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ifstream in(log);
    std::string message((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(message.find("more than the 14037 a font file may have"), std::string::npos)
        << message;
    // The size it suggests builds.
    std::size_t at = message.find("try --size ");
    ASSERT_NE(at, std::string::npos) << message;
    std::string size = message.substr(at + 11);
    size = size.substr(0, size.find_first_of("\n "));
    EXPECT_GE(std::stod(size), 8.0);  // about 9 pt fits this face
    EXPECT_LT(std::stod(size), 16.0);
    cmd = std::string(VLSFONT_PATH) + " build --size " + size + " " + kFonts +
          "liberation2/LiberationSerif-Regular.ttf -o " + out + " >/dev/null 2>" + log;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(out));
}

// check gives each font's proportions as printed at the pitch asked for.
TEST(Vlsfont, CheckReportsTheProportionsAtThePitchAskedFor) {
    const std::string out = testing::TempDir() + "vlsfont_check_" + std::to_string(getpid());
    const std::string fonts = std::string(VLS_SOURCE_DIR) + "/fonts/";
    for (const char* cpi : {"10", "12", "17"}) {
        SCOPED_TRACE(cpi);
        std::string cmd = std::string(VLSFONT_PATH) + " check --cpi " + cpi + " " + fonts +
                          "FONT1 " + fonts + "FONT18 >" + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::size_t at = 0, lines = 0;
        while ((at = text.find("cap height ", at)) != std::string::npos) ++lines, ++at;
        EXPECT_EQ(lines, 2u) << text;
        EXPECT_NE(text.find(std::string("at ") + cpi + " cpi"), std::string::npos) << text;
        EXPECT_NE(text.find("of the cap"), std::string::npos) << text;
        EXPECT_NE(text.find("bold style"), std::string::npos) << text;
    }
    std::remove(out.c_str());
}

// --help is what a user tries first, also after a command: the usage on
// standard output and status 0; a wrong command still gets the usage on
// standard error.
TEST(Vlsfont, HelpGoesToStandardOutputAndSucceeds) {
    struct Case {
        const char* args;
        int status;
        bool usage_on_stdout;
    };
    for (const Case& c : {Case{"--help", 0, true}, Case{"-h", 0, true},
                          Case{"show --help", 0, true}, Case{"build -h", 0, true},
                          Case{"check FONT1 --help", 0, true}, Case{"frobnicate", 2, false}}) {
        SCOPED_TRACE(c.args);
        std::string out = testing::TempDir() + "vlsfont_help_" + std::to_string(getpid());
        std::string cmd = std::string(VLSFONT_PATH) + " " + c.args + " >" + out + " 2>/dev/null";
        int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("usage: vlsfont build") != std::string::npos, c.usage_on_stdout)
            << text;
    }
}

// Every command that writes refuses to write over the file it reads (status
// 2); a directory, a missing file or an endless device given as a font is
// refused with the reason (status 1); numbers out of range are refused.
TEST(Vlsfont, NeverOverwritesItsInputAndRefusesDirectories) {
    namespace fs = std::filesystem;
    // Of this process alone: other test runs may share the temporary folder.
    const fs::path dir =
        fs::path(testing::TempDir()) / ("vlsfont_inputs_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    fs::copy_file(fs::path(VLS_SOURCE_DIR) / "fonts" / "FONT1", dir / "FONT1");
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string run = "cd " + dir.string() + " && " + VLSFONT_PATH + " ";
    ASSERT_EQ(std::system((run + "export FONT1 -o f.bdf >/dev/null 2>&1").c_str()), 0);
    const std::string font = bytes(dir / "FONT1"), bdf = bytes(dir / "f.bdf");
    {
        std::ofstream big(dir / "big.bdf");  // sparse: costs no disk
    }
    fs::resize_file(dir / "big.bdf", 5000000);
    struct Case {
        const char* args;
        const char* message;
        int status;
    };
    for (const Case& c :
         {Case{"export FONT1 -o FONT1", "would overwrite the input", 2},
          Case{"export FONT1 -o sub/../FONT1", "would overwrite the input", 2},
          Case{"build f.bdf -o f.bdf", "would overwrite the input", 2},
          Case{"build f.bdf --fallback FONT1 -o FONT1", "would overwrite the input", 2},
          Case{"specimen FONT1 sub/../FONT1 -o s.png", "is the sheet of both", 2},
          Case{"check sub", "vlsfont: sub: Is a directory", 1},
          Case{"show sub", "vlsfont: sub: Is a directory", 1},
          Case{"export sub -o x.bdf", "vlsfont: sub: Is a directory", 1},
          Case{"check nosuch", "vlsfont: nosuch: No such file or directory", 1},
          Case{"check /dev/zero", "/dev/zero: more than the 14080 bytes read", 1},
          Case{"check big.bdf", "big.bdf: 5000000 bytes, more than the 14080 read", 1},
          Case{"build big.bdf -o g", "big.bdf: 5000000 bytes, more than the 4194304 read", 1},
          Case{"build /dev/zero -o g", "/dev/zero: not a regular file", 1},
          Case{"build --shift 2147483647 f.bdf -o g", "--shift wants a whole number from", 2},
          Case{"build --repeat 0 f.bdf -o g", "--repeat wants a whole number from", 2},
          Case{"build --size 8x f.bdf -o g", "--size wants a number from 1 to 72", 2},
          Case{"build --hinting light f.bdf -o g", "--hinting wants native, auto or none", 2},
          Case{"build --embolden 3 f.bdf -o g", "--embolden wants a number from -2 to 2", 2},
          Case{"build --accent-gap 9 f.bdf -o g", "--accent-gap wants a whole number from", 2},
          Case{"check --cpi 15 FONT1", "--cpi wants 10, 12 or 17, not '15'", 2},
          Case{"build --for 31 f.bdf -o g", "--for wants a --fallback after it", 2},
          Case{"build --for 31x --fallback f.bdf f.bdf -o g", "--for wants hexadecimal codes", 2},
          Case{"build --max-ink 33 f.bdf -o g", "--max-ink wants a whole number from", 2}}) {
        SCOPED_TRACE(c.args);
        const std::string log = (dir / "log").string();
        const int raw = std::system((run + c.args + " >" + log + " 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << "killed by a signal";
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        EXPECT_NE(bytes(log).find(c.message), std::string::npos) << bytes(log);
        EXPECT_EQ(bytes(dir / "FONT1"), font);
        EXPECT_EQ(bytes(dir / "f.bdf"), bdf);
    }
    // Under a file size limit the export fails and leaves no part of the
    // BDF, nor the new file it was written into.
    const std::string limited = "cd " + dir.string() + " && trap '' XFSZ && ulimit -f 8 && " +
                                VLSFONT_PATH + " export FONT1 -o cut.bdf >" +
                                (dir / "log").string() + " 2>&1";
    const int raw = std::system(limited.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(bytes(dir / "log").find("cut.bdf: cannot write"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().rfind("cut.bdf", 0), std::string::npos) << e.path();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vlsfont
