// Each shipped font printed at quality by the program and struck by the
// virtual printer, with and without the real head's rule that a pin cannot
// fire on two neighbouring columns: the page comes out as it was designed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "escpview/printer.h"
#include "host/host.h"

namespace vlsfont {
namespace {

namespace fs = std::filesystem;

struct DotCount : vls::escpview::PageSink {
    long dots = 0;
    void page(const vls::escpview::DotPage& p, int, int) override {
        for (int ink = 0; ink < vls::escpview::kInkCount; ++ink)
            for (int y = p.first_row(); !p.empty() && y <= p.last_row(); ++y)
                if (const std::uint64_t* row = p.row(static_cast<vls::escpview::Ink>(ink), y))
                    for (int w = 0; w < p.words_per_row(); ++w) dots += std::popcount(row[w]);
    }
};

long struck(const std::string& stream, bool ideal) {
    DotCount count;
    vls::escpview::PrinterOptions o;
    o.ideal = ideal;
    vls::escpview::VirtualPrinter printer(count, o);
    printer.feed(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    printer.finish();
    return count.dots;
}

// The program's printer bytes for `text` at /Q with `font` as FONT1.
std::string print(const fs::path& font, const std::string& text) {
    // A folder of its own: ctest runs the fonts side by side.
    fs::path dir = fs::path(testing::TempDir()) /
                   ("printed_dots_" + font.filename().string() + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(font, dir / "FONT1");
    std::ofstream(dir / "page.txt", std::ios::binary) << text;
    fs::path here = fs::current_path();
    fs::current_path(dir);
    std::string lpt = "--lpt1=" + (dir / "page.prn").string();
    std::string words[] = {"vls80", "--batch", lpt, "page.txt", "/Q"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                    words[4].data()};
    std::fflush(stdout);  // the start-up panel is not wanted here
    int saved = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    int status = vls::host_main(5, argv);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved), close(null);
    fs::current_path(here);
    EXPECT_EQ(status, 0);
    std::ifstream in(dir / "page.prn", std::ios::binary);
    std::string stream(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);
    return stream;
}

class PrintedFont : public testing::TestWithParam<int> {};

TEST_P(PrintedFont, LosesUnderOnePercentOfItsDotsOnARealHead) {
    const int n = GetParam();
    const std::string line =
        "The quick brown fox jumps over the lazy dog. 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Each face at the pitch it is made for, then bold, proportional, double
    // width and italic, and a line of the upper half of code page 437.
    std::string pitch = n == 13 || n == 31 ? "\\<" : n == 18 ? "\\|" : "";
    std::string text = pitch;
    for (int i = 0; i < 6; ++i) text += line + "\n";
    text += "\\B" + line + "\\B\n\\P" + line + "\n\\B" + line + "\\B" +
            (pitch.empty() ? "\\>" : pitch) + "\n\\WDouble width\\W \\Iitalic text\\I\n";
    text += "\x84\x94\x81\xE1 \x8E\x99\x9A \x82\x8A\x85 \xC9\xCD\xBB \xE0\xE1\xE3\xE4\n";
    std::string stream =
        print(fs::path(VLS_SOURCE_DIR) / "fonts" / ("FONT" + std::to_string(n)), text);
    long ideal = struck(stream, true), real = struck(stream, false);
    ASSERT_GT(ideal, 10000);
    EXPECT_LT(static_cast<double>(ideal - real) / static_cast<double>(ideal), 0.01)
        << ideal << " dots asked for, " << real << " struck";
}

INSTANTIATE_TEST_SUITE_P(Shipped, PrintedFont, testing::Range(0, 32));

TEST(PrintedBold, CarriesAThirdMoreDotsThanRegularText) {
    // The same lines in FONT1, in its bold style and in the bold face FONT12,
    // struck by a real head: bold must show on paper.
    const fs::path fonts = fs::path(VLS_SOURCE_DIR) / "fonts";
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += "Hartwell & Crane Ltd., 14 Mill Lane: the paper feeds cleanly and tears neatly.\n";
    const double regular = static_cast<double>(struck(print(fonts / "FONT1", text), false));
    const double style = static_cast<double>(struck(print(fonts / "FONT1", "\\B" + text), false));
    const double face = static_cast<double>(struck(print(fonts / "FONT12", text), false));
    EXPECT_GE(style / regular, 1.3) << style << " / " << regular;
    EXPECT_GE(face / regular, 1.3) << face << " / " << regular;
}

}  // namespace
}  // namespace vlsfont
