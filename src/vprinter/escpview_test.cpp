// escpview end to end: options, output naming, PDF pages, determinism and
// error reporting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vprinter/image_diff.h"
#include "vprinter/test_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell in a temporary folder, then looks at the exit status,
// the captured stderr and the files left there.
class Escpview : public testing::Test {
  protected:
    // A folder of the test's own: other checkouts on the machine may run
    // the same tests at the same time.
    void SetUp() override {
        dir_ = vls::printer::make_temp_dir("escpview_");
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path path(const std::string& name) const { return dir_ / name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the program reads it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs escpview with `args`; returns the exit status, stderr in err_.
    int run(const std::string& args) {
        // The cd lets args name files relative to the test folder, so ESCPVIEW_PATH has to work
        // from there too. err.txt is replaced on each run.
        const std::string cmd =
            "cd " + dir_.string() + " && " + ESCPVIEW_PATH + " " + args + " 2> err.txt";
        const int status = std::system(cmd.c_str());
        err_ = read(path("err.txt"));
        // std::system returns a wait status, not the exit code; -1 matches none of the codes main
        // returns.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<std::string> pngs() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
        // directory_iterator has no defined order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string err_;
};

const std::string kPage = "Hello\r\n";
// A form feed closes each page, and the last one must not add a third. The t of "two" is no hex
// digit, so the escape ends before it.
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
    // Fails if anything that differs between runs, such as a creation time, gets into the file.
    EXPECT_EQ(x, y);
    int pages = 0;
    // The search also hits the page tree's "/Type /Pages", which the comparison of 12 characters
    // leaves out of the count.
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
    // The literals are split because E and F are hex digits and would be read as part of the
    // escape. Commands stand on both sides of "yours", yet "yours truly" must come out as one
    // phrase.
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

TEST_F(Escpview, OptionsSetResolutionPaperAndStdin) {
    write("one.prn", kPage);
    struct Case {
        std::string args;
        int width, height;
    };
    // Sizes are inches times dpi: 8.5 * 360 = 3060 and 11 * 360 = 3960. A4 at 72 dpi is about
    // 595.3 by 841.9, rounded to whole pixels.
    const Case cases[] = {
        {"one.prn -o a.png", 3060, 3960},
        {"--dpi 100 one.prn -o a.png", 850, 1100},
        {"--dpi=72 --paper a4 one.prn -o a.png", 595, 842},
        {"- -o a.png < one.prn", 3060, 3960},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.args), 0) << c.args << ": " << err_;
        vls::printer::RgbImage img;
        std::string error;
        ASSERT_TRUE(vls::printer::load_png(path("a.png").string(), &img, &error)) << error;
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
    // The ESC bytes stand at offsets 1, 5 and 8, and the last command gets two of the three
    // argument bytes it wants. The literals are split so that B and C do not join the hex escape
    // before them.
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

TEST_F(Escpview, RefusesBadArguments) {
    write("one.prn", kPage);
    struct Case {
        std::string args;
        const char* message;
    };
    // The messages about the file ending and the absent folder come from Preview through its error
    // string; the others are main's own.
    const Case cases[] = {
        {"missing.prn -o a.png", "cannot open missing.prn"},
        {"one.prn -o a.tiff", "must end in .pdf or .png"},
        {"--dpi 5 one.prn -o a.png", "--dpi wants a number"},
        {"--dpi 300x one.prn -o a.png", "--dpi wants a number"},
        {"--paper legal one.prn -o a.png", "--paper wants letter or a4"},
        {"--frobnicate one.prn -o a.png", "unknown option --frobnicate"},
        {"one.prn -o no/such/dir/a.pdf", "cannot create"},
        {"one.prn -o no/such/dir/a.png", "cannot write"},
        {"one.prn", "usage"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(run(c.args), 0) << c.args;
        EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << ": " << err_;
    }
    // No refused run may leave an image behind.
    EXPECT_TRUE(pngs().empty());
    EXPECT_EQ(run("one.prn"), 2) << "the output not named";
}

// A stream kept under a name that the output would take is refused and
// stays as it was, also a page file of a several-page PNG output.
TEST_F(Escpview, NeverOverwritesItsInput) {
    for (const char* name : {"same.pdf", "same.png", "same-2.png", "sub/../same.png"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        // This also brings back dir_ itself; sub has to exist for sub/../same.png to resolve.
        fs::create_directories(dir_ / "sub");
        write(fs::path(name).filename().string(), kTwoPages);
        const std::string in = fs::path(name).filename().string();
        // The page file same-2.png is tried against the output same.png; the other names serve as
        // their own output.
        const std::string out =
            std::string(name).find("-2") != std::string::npos ? "same.png" : name;
        EXPECT_EQ(run(in + " -o " + out), 1);
        EXPECT_NE(err_.find("would overwrite the input"), std::string::npos) << err_;
        EXPECT_EQ(read(path(in)), kTwoPages);
    }
    // The counterpart: x is no page number, so the two pages go to same-1.png and same-2.png and
    // leave this file alone.
    write("same-x.png", kTwoPages);
    EXPECT_EQ(run("same-x.png -o same.png"), 0) << err_;
    EXPECT_EQ(read(path("same-x.png")), kTwoPages);
}

}  // namespace
