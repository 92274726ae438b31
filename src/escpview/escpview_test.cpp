// escpview end to end: options, output naming, PDF pages, determinism and
// error reporting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "escpview/image_diff.h"
#include "escpview/png_file.h"
#include "escpview/test_support.h"

namespace {

namespace fs = std::filesystem;

class Escpview : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = scratch_.path();
        ASSERT_FALSE(dir_.empty());
    }
    fs::path path(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const fs::path& p) const { return vls::test::read_file(p); }
    // Runs escpview with `args`; returns the exit status, stderr in err_.
    int run(const std::string& args) {
        const std::string cmd =
            "cd " + dir_.string() + " && " + ESCPVIEW_PATH + " " + args + " 2> err.txt";
        const int status = std::system(cmd.c_str());
        err_ = read(path("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> entries() const {  // every name in the folder, hidden ones too
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> pngs() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    vls::test::ScratchDir scratch_{"escpview_"};
    fs::path dir_;
    std::string err_;
};

const std::string kPage = "Hello\r\n";
const std::string kTwoPages = "one\r\n\x0ctwo\r\n\x0c";

TEST_F(Escpview, NamesPngFilesByPageCount) {
    write("one.prn", kPage);
    write("two.prn", kTwoPages);
    ASSERT_EQ(run("one.prn -o a.png"), 0) << err_;
    ASSERT_EQ(run("two.prn -o b.png"), 0) << err_;
    EXPECT_EQ(pngs(), (std::vector<std::string>{"a.png", "b-1.png", "b-2.png"}));
}

TEST_F(Escpview, WritesOnePdfWithAPageEachAndTheSameBytesEveryTime) {
    write("two.prn", kTwoPages);
    ASSERT_EQ(run("two.prn -o x.pdf"), 0) << err_;
    ASSERT_EQ(run("two.prn -o y.pdf"), 0) << err_;
    const std::string x = read(path("x.pdf")), y = read(path("y.pdf"));
    EXPECT_EQ(x, y);
    int pages = 0;
    for (std::size_t at = 0; (at = x.find("/Type /Page", at)) != std::string::npos; ++at)
        pages += x.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 2);
    ASSERT_EQ(run("two.prn -o p.png"), 0) << err_;
    ASSERT_EQ(run("two.prn -o q.png"), 0) << err_;
    EXPECT_EQ(read(path("p-2.png")), read(path("q-2.png")));
}

TEST_F(Escpview, PdfTextCanBeFoundAndCopied) {
    if (std::system("pdftotext -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    write("t.prn",
          "Dear Sir,\r\n\x1b"
          "Eyours\x1b"
          "F truly\r\n");
    ASSERT_EQ(run("t.prn -o t.pdf"), 0) << err_;
    ASSERT_EQ(
        std::system(("pdftotext " + path("t.pdf").string() + " " + path("t.txt").string()).c_str()),
        0);
    const std::string got = read(path("t.txt"));
    EXPECT_NE(got.find("Dear Sir,"), std::string::npos) << got;
    EXPECT_NE(got.find("yours truly"), std::string::npos) << got;
}

// The letters of an international set read as that country's letters in
// the text layer, whatever code page the printer's upper half is set to.
TEST_F(Escpview, NationalLettersReadTheSameInEveryCodePage) {
    if (std::system("pdftotext -v > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    // France: @ { } | ~ print a e-acute e-grave u-grave and a diaeresis;
    // then the upper-half code 85h, and Germany's [ and ].
    write("t.prn", "\x1bR\x01@{}|~\x85\x1bR\x02[]\r\n");
    for (const char* page : {"437", "852", "850"}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(run("--code-page " + std::string(page) + " t.prn -o t.pdf"), 0) << err_;
        ASSERT_EQ(
            std::system(
                ("pdftotext " + path("t.pdf").string() + " " + path("t.txt").string()).c_str()),
            0);
        const std::string upper = std::string(page) == "852" ? "\u016F" : "\u00E0";
        EXPECT_NE(
            read(path("t.txt")).find("\u00E0\u00E9\u00E8\u00F9\u00A8" + upper + "\u00C4\u00DC"),
            std::string::npos)
            << read(path("t.txt"));
    }
}

TEST_F(Escpview, OptionsSetResolutionPaperAndStdin) {
    write("one.prn", kPage);
    struct Case {
        std::string args;
        int width, height;
    };
    const Case cases[] = {
        {"one.prn -o a.png", 3060, 3960},
        {"--dpi 100 one.prn -o a.png", 850, 1100},
        {"--dpi=72 --paper a4 one.prn -o a.png", 595, 842},
        {"- -o a.png < one.prn", 3060, 3960},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.args), 0) << c.args << ": " << err_;
        vls::escpview::RgbImage img;
        std::string error;
        ASSERT_TRUE(vls::escpview::load_png(path("a.png").string(), &img, &error)) << error;
        EXPECT_EQ(img.width, c.width) << c.args;
        EXPECT_EQ(img.height, c.height) << c.args;
    }
}

TEST_F(Escpview, EmptyInputGivesOneBlankPage) {
    write("empty.prn", "");
    ASSERT_EQ(run("empty.prn -o e.png"), 0) << err_;
    EXPECT_EQ(pngs(), std::vector<std::string>{"e.png"});
}

TEST_F(Escpview, ReportsSkippedCommands) {
    write("odd.prn",
          "A\x1bj\x05"
          "B\x1b\x7f"
          "C\x1b(U\x01");  // ends inside ESC (
    ASSERT_EQ(run("odd.prn -o o.png"), 0);
    EXPECT_NE(err_.find("3 commands skipped"), std::string::npos) << err_;
    EXPECT_NE(err_.find("  ESC j 05 at byte 1: not supported, ignored\n"), std::string::npos)
        << err_;
    EXPECT_NE(err_.find("  unknown command ESC 7F at byte 5\n"), std::string::npos) << err_;
    EXPECT_NE(err_.find("  ESC ( at byte 8: cut short by the end of the input\n"),
              std::string::npos)
        << err_;
}

// --help and --version answer on standard output and end at once.
TEST_F(Escpview, HelpAndVersion) {
    ASSERT_EQ(run("--version > out.txt"), 0) << err_;
    const std::string version = read(path("out.txt"));
    EXPECT_TRUE(std::regex_match(version, std::regex("escpview [0-9]+\\.[0-9]+\n"))) << version;
    ASSERT_EQ(run("--help > out.txt"), 0) << err_;
    EXPECT_EQ(read(path("out.txt")).rfind("usage: escpview", 0), 0u);
}

TEST_F(Escpview, RefusesBadArguments) {
    write("one.prn", kPage);
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"missing.prn -o a.png", 1, "cannot open missing.prn"},
        {"one.prn -o a.tiff", 2, "the output must end in .pdf or .png: a.tiff"},
        {"--dpi 5 one.prn -o a.png", 2, "--dpi wants a whole number from 36 to 1200, not '5'"},
        {"--dpi 300x one.prn -o a.png", 2, "--dpi wants a whole number"},
        {"--dpi= one.prn -o a.png", 2, "--dpi wants a whole number"},
        {"--paper legal one.prn -o a.png", 2, "--paper wants letter or a4"},
        {"--top 1x one.prn -o a.png", 2, "--top wants a distance"},
        {"--top 23in one.prn -o a.png", 2, "--top wants a distance"},
        {"--top=-4753 one.prn -o a.png", 2, "--top wants a distance"},
        {"--jobs 0 one.prn -o a.png", 2, "--jobs wants a whole number from 1 to 64"},
        {"--max-pages 0 one.prn -o a.png", 2, "--max-pages wants a whole number"},
        {"--max-pages 99999999999999999999 one.prn -o a.png", 2, "--max-pages wants"},
        {"--frobnicate one.prn -o a.png", 2, "unknown option '--frobnicate'"},
        {"one.prn two.prn -o a.png", 2, "one input file only"},
        {"one.prn -o no/such/dir/a.pdf", 1, "cannot write no/such/dir/a.pdf"},
        {"one.prn -o no/such/dir/a.png", 1, "cannot write no/such/dir/a.png"},
        // What is missing or too much is said, not only the summary.
        {"one.prn", 2, "no output: give -o OUT.pdf or -o OUT.png"},
        {"-o a.png", 2, "no input file"},
        {"one.prn -o a.png --output-dir=.", 2, "--output-dir goes with --listen"},
        {"--listen=9100", 2, "--listen wants --output-dir=DIR"},
        {"--listen=9100 --output-dir=. one.prn", 2, "--listen takes no input file"},
        {"--listen=9100 --output-dir=. -o a.pdf", 2, "--listen writes each job into"},
        {"--listen=99999 --output-dir=.", 2, "--listen wants PORT or HOST:PORT, not '99999'"},
        {"--listen=host: --output-dir=.", 2, "--listen wants PORT or HOST:PORT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.args;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << ": " << err_;
    }
    EXPECT_TRUE(pngs().empty());
}

TEST_F(Escpview, TopMovesTheSheetEdge) {
    // A dot 10/216 inch below the first position, then one after a form feed.
    write("dots.prn", std::string("\x1bJ\x0a\x1bK\x01\x00\x80\x0c\x1bK\x01\x00\x80", 14));
    ASSERT_EQ(run("--dot-grid --top 0 dots.prn -o a.png"), 0) << err_;
    EXPECT_EQ(pngs(), (std::vector<std::string>{"a-1.png", "a-2.png"}));
    // With the sheet 6/216 lower, the printer's second top of form lies on the
    // first sheet; the same in inches.
    for (const char* top : {"6", "0.02778in", "0.7056mm"}) {
        fs::remove(path("a-1.png"));
        fs::remove(path("a-2.png"));
        ASSERT_EQ(run(std::string("--dot-grid --top ") + top + " dots.prn -o a.png"), 0) << err_;
        EXPECT_EQ(pngs(), std::vector<std::string>{"a.png"}) << top;
        vls::escpview::RgbImage img;
        std::string error;
        ASSERT_TRUE(vls::escpview::load_png(path("a.png").string(), &img, &error)) << error;
        std::vector<int> rows;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if ((img.pixels[std::size_t(y) * img.width + x] & 0xFF) < 128) {
                    rows.push_back(y);
                    break;
                }
        EXPECT_EQ(rows, (std::vector<int>{4, 2370})) << top;
    }
}

// The scan given with --underlay is drawn under every page, after the
// command line is read: the drawing threads read it while the pages are made.
TEST_F(Escpview, UnderlayLiesUnderEveryPage) {
    vls::escpview::PageImage scan;
    scan.width = scan.height = scan.stride = 8;
    scan.data.assign(64, 255);
    scan.data[0] = 0;  // one black corner pixel, scaled to the page
    std::string error;
    ASSERT_TRUE(vls::escpview::write_png_file(scan, path("scan.png").string(), &error)) << error;
    write("two.prn", kTwoPages);
    ASSERT_EQ(run("--jobs 2 --dpi 72 --underlay scan.png two.prn -o u.png"), 0) << err_;
    ASSERT_EQ(pngs(), (std::vector<std::string>{"scan.png", "u-1.png", "u-2.png"}));
    for (const char* page : {"u-1.png", "u-2.png"}) {
        vls::escpview::RgbImage img;
        ASSERT_TRUE(vls::escpview::load_png(path(page).string(), &img, &error)) << error;
        EXPECT_LT(img.pixels[0] & 0xFF, 128u) << page;
    }
}

TEST_F(Escpview, RefusesPagesTooLargeAndTooMany) {
    // A 22-inch form at 1200 dpi: 10,200 by 26,400 pixels.
    write("long.prn", std::string("\x1b"
                                  "C\x00\x16"
                                  "A\x0c",
                                  6));
    EXPECT_EQ(run("--dpi 1200 long.prn -o l.png"), 1);
    EXPECT_NE(err_.find("page 1 would be 269280000 pixels (8.50 by 22.00 inches at 1200 dpi), "
                        "more than the 160000000 a page may have"),
              std::string::npos)
        << err_;
    EXPECT_TRUE(pngs().empty());
    EXPECT_EQ(run("--dpi 1200 long.prn -o l.pdf"), 1);

    std::string many = "x";
    for (int i = 0; i < 2000; ++i) many += "\x0c";
    write("many.prn", many + "y");
    EXPECT_EQ(run("--dpi 36 --max-pages 3 many.prn -o m.png"), 1);
    EXPECT_NE(err_.find("more than 3 pages; the first 3 were written"), std::string::npos) << err_;
    EXPECT_EQ(pngs(), (std::vector<std::string>{"m-1.png", "m-2.png", "m-3.png"}));
}

// A page that cannot be had in memory ends the run with a message, not with
// an uncaught exception or a crash in a library: a colour letter page at
// 1200 dpi wants 538 MB, more than the run may have here.
TEST_F(Escpview, RunningOutOfMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
#endif
    write("colour.prn",
          "\x1br\x01"
          "colour\r\n\x0c");
    for (const char* out : {"c.png", "c.pdf"}) {
        const std::string cmd = "cd " + dir_.string() + " && ulimit -v 400000 && " + ESCPVIEW_PATH +
                                " --dpi 1200 --jobs 1 colour.prn -o " + out + " 2> err.txt";
        const int status = std::system(cmd.c_str());
        err_ = read(path("err.txt"));
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << out << ": " << err_;
        EXPECT_EQ(err_, "escpview: out of memory\n") << out;
        // Nothing is left of the output, not even its temporary file.
        EXPECT_EQ(entries(), (std::vector<std::string>{"colour.prn", "err.txt"})) << out;
    }
}

// An output appears whole or not at all: when one of the outputs fails, or
// the run is ended by a signal, no file stands under any name asked for and
// no temporary file stays behind.
TEST_F(Escpview, OutputsAppearWholeOrNotAtAll) {
    write("two.prn", kTwoPages);
    fs::create_symlink("/dev/full", path("full.pdf"));
    EXPECT_EQ(run("two.prn -o a.pdf -o b.png -o full.pdf"), 1);
    // The output that failed is named; the input is not blamed for it.
    EXPECT_EQ(err_.rfind("escpview: cannot write full.pdf: No space left on device", 0), 0u)
        << err_;
    EXPECT_EQ(err_.find("cut short"), std::string::npos) << err_;
    EXPECT_EQ(entries(), (std::vector<std::string>{"err.txt", "full.pdf", "two.prn"}));
    fs::remove(path("full.pdf"));

    // A long run, ended while it writes its pages.
    std::string many;
    for (int i = 0; i < 3000; ++i) many += "page of a long stream\r\n\x0c";
    write("many.prn", many);
    for (const char* sig : {"TERM", "INT", "HUP"}) {
        for (const char* out : {"m.pdf", "m.png"}) {
            const std::string cmd =
                "cd " + dir_.string() + " && { " + ESCPVIEW_PATH +
                " --jobs 2 --dpi 200 many.prn -o " + out +
                " 2> err.txt & pid=$!; i=0; while [ $i -lt 200 ] && ! ls -d .vls-output-* " +
                "> /dev/null 2>&1; do sleep 0.05; i=$((i + 1)); done; sleep 0.2; kill -" + sig +
                " $pid; wait $pid; echo $? > status.txt; }";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            EXPECT_GT(std::stoi(read(path("status.txt"))), 128) << sig << " " << out;
            EXPECT_EQ(entries(),
                      (std::vector<std::string>{"err.txt", "many.prn", "status.txt", "two.prn"}))
                << sig << " " << out;
        }
    }
}

TEST_F(Escpview, SeveralOutputsGetEveryPage) {
    write("two.prn", kTwoPages);
    ASSERT_EQ(run("two.prn -o alone.pdf"), 0) << err_;
    ASSERT_EQ(run("two.prn -o both.pdf -o both.png"), 0) << err_;
    EXPECT_EQ(read(path("both.pdf")), read(path("alone.pdf")));
    EXPECT_EQ(pngs(), (std::vector<std::string>{"both-1.png", "both-2.png"}));
    // One file named twice is refused before anything is made.
    EXPECT_EQ(run("two.prn -o twice.pdf -o ./twice.pdf"), 2);
    EXPECT_NE(err_.find("the output ./twice.pdf is the output twice.pdf"), std::string::npos)
        << err_;
    EXPECT_EQ(run("two.prn -o first.pdf -o second.tiff"), 2);
    EXPECT_FALSE(fs::exists(path("twice.pdf")));
    EXPECT_FALSE(fs::exists(path("first.pdf")));
}

// Pages in flight reuse their slots: the dots of a page lie in other rows
// and colours than those of the page the slot held before.
TEST_F(Escpview, JobsGiveTheSameFiles) {
    const std::string colour_line = std::string("\r\n\x1br\x01colour\x1br") + '\0';
    std::string pages;
    for (int i = 0; i < 9; ++i)
        pages += std::string(std::size_t(i) * 2, '\n') + "page " + std::to_string(i) +
                 (i % 3 ? colour_line : "") + "\x0c";
    write("nine.prn", pages);
    ASSERT_EQ(run("--dpi 72 --jobs 1 nine.prn -o one.pdf"), 0) << err_;
    ASSERT_EQ(run("--dpi 72 --jobs 4 nine.prn -o four.pdf"), 0) << err_;
    EXPECT_EQ(read(path("one.pdf")), read(path("four.pdf")));
    ASSERT_EQ(run("--dpi 72 --jobs 1 nine.prn -o one.png"), 0) << err_;
    for (const char* jobs : {"3", "4"}) {
        ASSERT_EQ(run("--dpi 72 --jobs " + std::string(jobs) + " nine.prn -o n.png"), 0) << err_;
        for (int i = 1; i <= 9; ++i)
            EXPECT_EQ(read(path("one-" + std::to_string(i) + ".png")),
                      read(path("n-" + std::to_string(i) + ".png")))
                << jobs << " jobs, page " << i;
    }
}

// Other readers of PDF read the files; Ghostscript draws the very pixels of
// the PNG pages: of a grey page, black where the ink covers half a pixel or
// more (or with --grey-pdf every shade), and a colour page as it is.
TEST_F(Escpview, PdfReadersSeeThePagesOfThePngs) {
    write("t.prn",
          "grey page (x) \\\r\n\x0c\x1br\x01"
          "colour\r\n\x0c");
    ASSERT_EQ(run("--dpi 100 t.prn -o t.pdf"), 0) << err_;
    ASSERT_EQ(run("--dpi 100 --grey-pdf t.prn -o s.pdf"), 0) << err_;
    ASSERT_EQ(run("--dpi 100 t.prn -o t.png"), 0) << err_;
    ASSERT_EQ(run("--dot-grid t.prn -o g.pdf"), 0) << err_;
    ASSERT_EQ(run("--dot-grid t.prn -o g.png"), 0) << err_;
    const std::string d = dir_.string();
    if (std::system("pdfinfo -v > /dev/null 2>&1") == 0) {
        ASSERT_EQ(std::system(("pdfinfo " + d + "/t.pdf > " + d + "/info.txt").c_str()), 0);
        const std::string info = read(path("info.txt"));
        EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
        EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
    }
    if (std::system("pdftoppm -v > /dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pdftoppm -r 20 " + d + "/t.pdf " + d + "/pp").c_str()), 0);
    }
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    const std::string gs = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m ";
    for (const char* pdf : {"t", "s"})
        ASSERT_EQ(std::system((gs + "-r100 -sOutputFile=" + d + "/gs" + pdf + "-%d.png " + d + "/" +
                               pdf + ".pdf")
                                  .c_str()),
                  0);
    ASSERT_EQ(
        std::system((gs + "-r240x216 -sOutputFile=" + d + "/gg-%d.png " + d + "/g.pdf").c_str()),
        0);
    std::string error;
    auto differing = [&](const std::string& a, const std::string& b) {
        return vls::escpview::compare_png(path(a).string(), path(b).string(), "", &error);
    };
    for (const std::string page : {"1", "2"}) {
        EXPECT_EQ(differing("t-" + page + ".png", "gss-" + page + ".png"), 0) << page << error;
        EXPECT_EQ(differing("g-" + page + ".png", "gg-" + page + ".png"), 0) << page << error;
    }
    EXPECT_EQ(differing("t-2.png", "gst-2.png"), 0) << error;
    vls::escpview::RgbImage png, drawn;
    ASSERT_TRUE(vls::escpview::load_png(path("t-1.png").string(), &png, &error)) << error;
    ASSERT_TRUE(vls::escpview::load_png(path("gst-1.png").string(), &drawn, &error)) << error;
    ASSERT_EQ(png.pixels.size(), drawn.pixels.size());
    long wrong = 0, grey = 0;
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        const std::uint32_t g = png.pixels[i] & 0xFF;
        grey += g != 0 && g != 255;
        wrong += drawn.pixels[i] != (g >= 128 ? 0xFFFFFFu : 0u);
    }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(wrong, 0);
}

// Lines of text, every other one emphasised: shapes that repeat.
std::string pangrams(int lines) {
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += "\x1b" + std::string(line % 2 ? "E" : "F") +
                "Pack my box with five dozen liquor jugs (" + std::to_string(line) + ").\r\n";
    return text;
}

// A black-and-white page goes as symbols (glyphs of shapes that repeat),
// with what is too large to repeat as an image mask, or as one image where
// symbols would cost more (noise). Drawn back by Ghostscript (and mutool,
// where installed) at the page's resolution, each is the PNG's ink pixel
// for pixel.
TEST_F(Escpview, PdfSymbolsDrawThePngsInk) {
    if (std::system("gs --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no Ghostscript";
    std::string noise = "\x1b@\x1b\x33\x18";  // lines 24/216 in apart: the dots touch
    std::uint32_t seed = 1;
    for (int line = 0; line < 30; ++line) {
        noise += "\x1bL\x80\x07";  // 1920 columns
        for (int c = 0; c < 1920; ++c) {
            seed = seed * 1103515245u + 12345u;
            noise += char(seed >> 24);
        }
        noise += "\r\n";
    }
    const std::string rule = "\x1bK\x20\x03" + std::string(800, '\xff');  // 800 columns
    const std::string text = pangrams(20);
    struct Case {
        const char* name;
        std::string stream;
        bool glyphs, mask, image;  // what the PDF holds
    };
    const std::string source = std::string(VLS_SOURCE_DIR) + "/tests/escpview/";
    const Case cases[] = {
        {"text", text, true, false, false},
        {"graphics", read(source + "graphics_densities.prn"), true, true, false},
        {"mixed", pangrams(20) + rule + "\r\n" + pangrams(20), true, true, false},
        {"noise", noise, false, false, true},
    };
    const std::string gs = "gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pnggray -r180 ";
    const bool have_mutool = std::system("mutool -v > /dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        const std::string name = c.name;
        write(name + ".prn", c.stream);
        ASSERT_EQ(run("--dpi 180 " + name + ".prn -o " + name + ".pdf -o " + name + ".png"), 0)
            << err_;
        const std::string pdf = read(path(name + ".pdf"));
        EXPECT_EQ(pdf.find(" /S0 ") != std::string::npos, c.glyphs) << name;  // a font of glyphs
        EXPECT_EQ(pdf.find("/ImageMask true") != std::string::npos, c.mask) << name;
        EXPECT_EQ(pdf.find("/DeviceGray") != std::string::npos, c.image) << name;
        std::vector<std::pair<std::string, std::string>> readers = {
            {"gs", gs + "-sOutputFile=" + path(name + "-gs.png").string() + " " +
                       path(name + ".pdf").string()}};
        if (have_mutool)
            readers.push_back({"mutool", "mutool draw -q -r 180 -c gray -o " +
                                             path(name + "-mutool.png").string() + " " +
                                             path(name + ".pdf").string() + " 2> /dev/null"});
        for (const auto& [reader, command] : readers) {
            ASSERT_EQ(std::system(command.c_str()), 0) << reader;
            vls::escpview::RgbImage png, drawn;
            std::string error;
            ASSERT_TRUE(vls::escpview::load_png(path(name + ".png").string(), &png, &error))
                << error;
            ASSERT_TRUE(vls::escpview::load_png(path(name + "-" + reader + ".png").string(), &drawn,
                                                &error))
                << error;
            ASSERT_EQ(png.pixels.size(), drawn.pixels.size()) << name;
            long wrong = 0, ink = 0;
            for (std::size_t i = 0; i < png.pixels.size(); ++i) {
                const bool black = (png.pixels[i] & 0xFF) < 128;
                ink += black;
                wrong += ((drawn.pixels[i] & 0xFF) < 128) != black;
            }
            EXPECT_GT(ink, 1000) << name;
            EXPECT_EQ(wrong, 0) << name << " drawn by " << reader;
        }
    }
}

// The pages of a document share the glyphs: a page printed again adds its
// page, its content and the content showing the glyphs, and no glyph. The
// same stream gives the same bytes with any number of jobs.
TEST_F(Escpview, PdfPagesShareTheirGlyphs) {
    const std::string page = pangrams(40);
    write("one.prn", page + "\x0c");
    write("three.prn", page + "\x0c" + page + "\x0c" + page + "\x0c");
    ASSERT_EQ(run("one.prn -o one.pdf"), 0) << err_;
    ASSERT_EQ(run("--jobs 1 three.prn -o three.pdf"), 0) << err_;
    ASSERT_EQ(run("--jobs 3 three.prn -o again.pdf"), 0) << err_;
    auto objects = [&](const std::string& name) {
        const std::string pdf = read(path(name));
        long n = 0;
        for (std::size_t at = pdf.find(" 0 obj\n"); at != std::string::npos;
             at = pdf.find(" 0 obj\n", at + 1))
            ++n;
        return n;
    };
    EXPECT_GT(objects("one.pdf"), 40);  // the page's glyphs
    // A page, its contents, its glyphs' contents and the one glyph of its
    // rare shapes.
    EXPECT_EQ(objects("three.pdf"), objects("one.pdf") + 2 * 4);
    EXPECT_EQ(read(path("three.pdf")), read(path("again.pdf")));
}

// A stream kept under a name that an output would take is refused and stays
// as it was, whatever name reaches it: a page file of a several-page PNG
// output, a path through "..", a link, standard input. Nothing is written.
TEST_F(Escpview, NeverOverwritesItsInputOrAnotherOutput) {
    struct Case {
        const char* name;
        const char* setup;  // shell commands run in the folder first
        const char* args;
        const char* input;  // the file that must stay
    };
    const Case cases[] = {
        {"the output itself", "cp in.prn same.pdf", "same.pdf -o same.pdf", "same.pdf"},
        {"a png page file", "cp in.prn same-2.png", "same-2.png -o same.png", "same-2.png"},
        {"through ..", "mkdir sub; cp in.prn same.png", "same.png -o sub/../same.png", "same.png"},
        {"a symbolic link", "ln -s in.prn link.pdf", "in.prn -o link.pdf", "in.prn"},
        {"a hard link to a page file", "ln in.prn out-7.png", "in.prn -o out.png", "in.prn"},
        {"standard input", "cp in.prn std.pdf", "- -o std.pdf < std.pdf", "std.pdf"},
        {"two page files one file", "echo keep > p-1.png; ln p-1.png p-2.png", "in.prn -o p.png",
         "p-1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write("in.prn", kTwoPages);
        if (*c.setup) {
            ASSERT_EQ(std::system(("cd " + dir_.string() + " && " + c.setup).c_str()), 0);
        }
        const std::string before = read(path(c.input));
        EXPECT_EQ(run(c.args), 2);
        EXPECT_NE(err_.find("which it would overwrite; nothing was written"), std::string::npos)
            << err_;
        EXPECT_EQ(read(path(c.input)), before);
    }
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("same-x.png", kTwoPages);
    EXPECT_EQ(run("same-x.png -o same.png"), 0) << err_;
    EXPECT_EQ(read(path("same-x.png")), kTwoPages);
}

}  // namespace

namespace {

// escpview --listen: a client that sends two jobs gets two PDFs, each the
// PDF escpview makes of that stream; a job over the byte limit gives none.
// The listener runs in the background until the test stops it.
class Listener : public Escpview {
  protected:
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Starts escpview --listen on a free loopback port; false when it did not.
    bool start(const std::string& args) {
        fs::create_directory(path("out"));
        pid_ = fork();
        if (pid_ == 0) {
            const std::string cmd = "exec " + std::string(ESCPVIEW_PATH) +
                                    " --listen=127.0.0.1:0 --output-dir=" + path("out").string() +
                                    " " + args + " 2> " + path("log.txt").string();
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            const std::string log = read(path("log.txt"));
            const std::size_t at = log.find(" port ");
            if (at != std::string::npos) return (port_ = std::atoi(log.c_str() + at + 6)) > 0;
            usleep(20000);
        }
        return false;
    }
    // Sends `bytes` as one job and closes the connection.
    bool send(const std::string& bytes) const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        for (std::size_t at = 0; ok && at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            ok = n > 0;
            at += ok ? std::size_t(n) : 0;
        }
        close(fd);
        return ok;
    }
    // Waits until the log reports `jobs` jobs.
    bool wait_for_jobs(int jobs) const {
        for (int i = 0; i < 500; ++i) {
            const std::string log = read(path("log.txt"));
            int n = 0;
            for (std::size_t at = 0; (at = log.find("escpview: job ", at)) != std::string::npos;
                 ++at)
                ++n;
            if (n >= jobs) return true;
            usleep(20000);
        }
        return false;
    }
    pid_t pid_ = -1;
    int port_ = 0;
};

TEST_F(Listener, EachConnectionIsOnePdf) {
    ASSERT_TRUE(start("--max-job-bytes 4000")) << read(path("log.txt"));
    ASSERT_TRUE(send(kPage));
    ASSERT_TRUE(send(kTwoPages));
    ASSERT_TRUE(send(std::string(5000, 'x')));  // over the limit
    ASSERT_TRUE(wait_for_jobs(3)) << read(path("log.txt"));
    const std::string log = read(path("log.txt"));
    write("one.prn", kPage);
    write("two.prn", kTwoPages);
    ASSERT_EQ(run("one.prn -o one.pdf"), 0) << err_;
    ASSERT_EQ(run("two.prn -o two.pdf"), 0) << err_;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path("out")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"job-1.pdf", "job-2.pdf"})) << log;
    EXPECT_EQ(read(path("out/job-1.pdf")), read(path("one.pdf")));
    EXPECT_EQ(read(path("out/job-2.pdf")), read(path("two.pdf")));
    EXPECT_NE(log.find("job 3 from 127.0.0.1: the job is longer than 4000 bytes"),
              std::string::npos)
        << log;
}

}  // namespace
