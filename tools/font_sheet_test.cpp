// Specimens and the shipped set printed through the program itself.
#include "font_sheet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/host.h"
#include "runner/scratch_dir.h"

namespace vlsfont {
namespace {

namespace fs = std::filesystem;

using vls::test::read_file;

TEST(Specimen, TextEscapesTheBackslashAndShowsEveryStyle) {
    std::string t = specimen_text("FONT1", false);
    EXPECT_NE(t.find(" \\\\ ]"), std::string::npos);  // the chart's 5Ch, doubled
    for (const char* part : {"\\>10 cpi", "\\|12 cpi", "\\<17 cpi", "\\PProportional", "\\Bbold\\B",
                             "\\Iitalic\\I", "\\Wdouble width\\W", "\\Hhalf height\\H"})
        EXPECT_NE(t.find(part), std::string::npos) << part;
    EXPECT_EQ(t.find('\x1A'), std::string::npos);  // would end the input
    EXPECT_NE(specimen_text("FONT17", true).find("\n\n\n"), std::string::npos);
    // A face for pitch 14 shows its chart at that pitch.
    EXPECT_EQ(specimen_text("FONT13", false, "\\<").rfind("\\<\\BFONT13", 0), 0u);
}

TEST(Specimen, DrawsASheetThroughTheProgram) {
    fs::path out = fs::path(testing::TempDir()) / "specimen-font1.png";
    fs::remove(out);
    std::string error;
    const std::string font = std::string(VLS_SOURCE_DIR) + "/fonts/FONT1";
    SpecimenOptions o;
    o.dpi = 72;
    ASSERT_TRUE(write_specimen(font, out.string(), o, &error)) << error;
    std::string page = read_file(out);
    EXPECT_EQ(page.substr(1, 3), "PNG");
    // The sample line, cut to its ink, is a small strip of the page.
    o.sample = o.crop = true;
    ASSERT_TRUE(write_specimen(font, out.string(), o, &error)) << error;
    std::string strip = read_file(out);
    EXPECT_EQ(strip.substr(1, 3), "PNG");
    EXPECT_LT(strip.size(), page.size());
}

TEST(Specimen, NeverWritesThroughAFolderMadeBeforeItInTmp) {
    // Someone sharing /tmp makes the folder a predictable scratch name would
    // have, with links in it to a file of the user's.
    fs::path guess = fs::temp_directory_path() / ("vlsfont-specimen-" + std::to_string(getpid()));
    fs::path victim = fs::path(testing::TempDir()) / "specimen-victim";
    std::ofstream(victim) << "keep";
    fs::create_directories(guess);
    for (const char* name : {"FONT1", "specimen.txt", "specimen.prn"})
        fs::create_symlink(victim, guess / name);
    fs::path out = fs::path(testing::TempDir()) / "specimen-scratch.png";
    std::string error;
    SpecimenOptions o;
    o.dpi = 72;
    EXPECT_TRUE(
        write_specimen(std::string(VLS_SOURCE_DIR) + "/fonts/FONT1", out.string(), o, &error))
        << error;
    EXPECT_EQ(read_file(victim), "keep");
    fs::remove_all(guess);
    fs::remove(victim);
    fs::remove(out);
}

TEST(ShippedFonts, TheProgramPrintsALineInEachFont) {
    // One line per font selected with its digit command, the shipped fonts
    // found through --fonts from a folder that has none of its own.
    fs::path dir = fs::path(testing::TempDir()) / ("each-font-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string text;
    for (int n = 0; n < 32; ++n)
        text += "\\" + std::to_string(n) + "Font " + std::to_string(n) + ": Hamburgefonts\n";
    std::ofstream(dir / "each.txt", std::ios::binary) << text;
    fs::path here = fs::current_path();
    fs::current_path(dir);
    std::string fonts = "--fonts=" + std::string(VLS_SOURCE_DIR) + "/fonts";
    std::vector<std::string> args = {"vls80", "--batch", fonts, "--lpt1=each.prn", "each.txt"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    int status = vls::host_main(static_cast<int>(argv.size()), argv.data());
    std::string console = testing::internal::GetCapturedStdout();
    fs::current_path(here);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    std::string prn = read_file(dir / "each.prn");
    EXPECT_GT(prn.size(), 32u * 100);  // graphics passes for every line
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vlsfont
