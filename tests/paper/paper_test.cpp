// The built vls80 on forms: its printer stream followed by the tests' own
// paper tracker, and the places of the passes and characters checked
// against the forms (no drift, margins, page ranges, shift).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fonts/font_builder.h"
#include "paper/paper_tracker.h"
#include "runner/program_run.h"
#include "runner/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using vls::test::Mark;
using vls::test::PaperTracker;

// The top of form k of a length of `inches` inches, rounded from its exact place.
std::int64_t top(double inches, std::int64_t k) {
    return std::llround(static_cast<double>(k) * inches * 216);
}
constexpr double kA4 = 297 / 25.4;

class Paper : public ::testing::Test {
  protected:
    vls::test::ScratchDir scratch{"vls80-paper-"};

    void SetUp() override {
        ASSERT_FALSE(scratch.path().empty());
        std::vector<unsigned char> font = vls::make_test_font();
        std::ofstream(scratch.path() / "FONT1", std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()),
                   static_cast<std::streamsize>(font.size()));
    }

    // The printer bytes of `text` printed with `args`; `console` gets what
    // the program wrote.
    std::string print(const std::string& text, std::vector<std::string> args,
                      std::string* console = nullptr) {
        const fs::path dir = scratch.path();
        std::ofstream(dir / "in.txt", std::ios::binary) << text;
        fs::remove(dir / "out.prn");
        vls::test::ProgramCall call;
        call.dir = dir;
        call.exe = VLS80_PATH;
        args.insert(args.begin(), {"--batch", "--lpt1=out.prn"});
        if (std::find(args.begin(), args.end(), "--alignment-page") == args.end())
            args.push_back("in.txt");
        call.args = args;
        call.stdin_fd = open("/dev/null", O_RDONLY);
        vls::test::Child c = vls::test::start_program(call);
        close(call.stdin_fd);
        EXPECT_EQ(vls::test::finish(c), 0) << c.out_seen << c.err_seen;
        if (console != nullptr) *console = c.out_seen;
        return vls::test::read_file(dir / "out.prn");
    }

    static std::vector<Mark> marks(const std::string& stream) {
        PaperTracker t;
        t.follow(stream);
        return t.marks;
    }
};

std::string lines(int n, const std::string& prefix = "Line ") {
    std::string s;
    for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\n";
    return s;
}

// The marks by form (from 0) of `inches`, each y taken from its form's top.
std::map<std::int64_t, std::vector<Mark>> by_form(const std::vector<Mark>& marks, double inches) {
    std::map<std::int64_t, std::vector<Mark>> forms;
    for (Mark m : marks) {
        std::int64_t k = static_cast<std::int64_t>(static_cast<double>(m.y) / (inches * 216));
        while (top(inches, k + 1) <= m.y) ++k;
        while (k > 0 && top(inches, k) > m.y) --k;
        m.y -= top(inches, k);
        forms[k].push_back(m);
    }
    return forms;
}

// 1,000 forms of 297 mm, ended by form feeds in graphics mode and filled
// with lines in direct mode: each form's first mark lies as far below its
// top of form as on the first form, the top rounded from k x 297 mm.
TEST_F(Paper, AThousandFormsOf297mmDoNotDrift) {
    std::string fed = "x\n";
    for (int k = 1; k < 1000; ++k) fed += "\fx\n";
    const std::string filled = lines(70 * 1000);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        double inches;
    } cases[] = {
        {"form feeds, graphics", fed, {"--form-length=297mm", "/F"}, kA4},
        {"lines, direct", filled, {"--form-length=297mm", "/D"}, kA4},
        {"lines, direct, in points", filled, {"--form-length=841.89pt", "/D"}, 841.89 / 72}};
    for (const Case& c : cases) {
        const auto forms = by_form(marks(print(c.text, c.args)), c.inches);
        ASSERT_EQ(forms.size(), 1000u) << c.what;
        const std::int64_t first = forms.at(0).front().y;
        for (const auto& [k, m] : forms) ASSERT_EQ(m.front().y, first) << c.what << ": form " << k;
        EXPECT_EQ(top(kA4, 1000), 2525669) << "297 m in 1/216 in";
    }
}

// Lines at 6 and 8 lines per inch, blank lines among them: every line on a
// 6-inch form lies between the margins, and each form starts on its first
// line below the top margin.
TEST_F(Paper, LinesKeepTheMarginsAtAnySpacing) {
    std::string text;
    for (int i = 1; i <= 90; ++i) {
        text += (i % 7 == 0   ? "\\E"
                 : i % 5 == 0 ? "\\S"
                              : "") +
                std::string("L") + std::to_string(i) + "\n";
        if (i % 11 == 0) text += "\n";
    }
    for (const char* mode : {"/Q", "/D"}) {
        const std::string stream = print(text, {"--form-length=6in", "--margins=0.5in,1in", mode});
        const auto forms = by_form(marks(stream), 6);
        ASSERT_GE(forms.size(), 4u) << mode;
        std::int64_t first = -1;
        for (const auto& [k, m] : forms) {
            for (const Mark& mark : m) {
                EXPECT_GE(mark.y, 108) << mode << " form " << k;
                EXPECT_LE(mark.y, 6 * 216 - 216) << mode << " form " << k;
            }
            if (first < 0) first = m.front().y;
            // (or on the next, when a blank line came first)
            EXPECT_LE(m.front().y, first + 36)
                << mode << ": form " << k << " starts on its first line";
        }
        std::string all;
        for (const Mark& m : marks(stream)) all += m.what.size() == 1 ? m.what : "";
        if (std::string(mode) == "/D") {
            EXPECT_NE(all.find("L89L90"), std::string::npos) << "every line printed, in order";
        }
    }
}

// Only the forms asked for reach the printer, each exactly as on the full
// run, the first at the top of form.
TEST_F(Paper, PageRangesPrintTheFullRunsForms) {
    std::string formatted = ".EN\n.PL 33\n.OH Head &&\n.OF ...Foot &&\n";
    for (int i = 1; i <= 250; ++i)
        formatted += "Word" + std::to_string(i) + " is filled with more words, into lines.\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        double inches;
    } cases[] = {
        {"plain text, graphics", lines(300), {"/Q"}, 11},
        {"plain text, direct", lines(300), {"/D"}, 11},
        {"plain text on 297 mm, direct", lines(300), {"--form-length=297mm", "/D"}, kA4},
        {"formatted on 6 in, graphics", formatted, {"--form-length=6in", "/F"}, 6},
        {"formatted, direct", formatted, {"/D"}, 33.0 / 6},
    };
    for (const Case& c : cases) {
        const auto full = by_form(marks(print(c.text, c.args)), c.inches);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--pages=2-3,5");
        const auto part = by_form(marks(print(c.text, args)), c.inches);
        ASSERT_GE(full.size(), 5u) << c.what;
        ASSERT_EQ(part.size(), 3u) << c.what;
        EXPECT_EQ(part.at(0), full.at(1)) << c.what;
        EXPECT_EQ(part.at(1), full.at(2)) << c.what;
        EXPECT_EQ(part.at(2), full.at(4)) << c.what;
    }
}

// The shift moves every mark right and down by the same amount on every form.
TEST_F(Paper, TheShiftMovesEverythingOnEveryForm) {
    const std::string formatted = ".EN\n.PL 30\n.OH Head\n" + lines(100, "Text ");
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        std::int64_t dx;  // [1/240 in]
    } cases[] = {
        {"quality", lines(150), {"/Q"}, 60},
        {"fast", lines(150), {"/F"}, 60},
        {"letter, margin skip", "            " + lines(150), {"/L", "/O"}, 60},
        {"direct", lines(150), {"/D"}, 60},
        {"formatted on 5.5 in", formatted, {"--form-length=5.5in", "/Q"}, 60},
    };
    for (const Case& c : cases) {
        std::vector<Mark> plain = marks(print(c.text, c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--shift=0.25in,0.5in");
        const std::vector<Mark> shifted = marks(print(c.text, args));
        for (Mark& m : plain) {
            m.x += c.dx;
            m.y += 108;
        }
        EXPECT_EQ(shifted, plain) << c.what;
    }
}

// --eject ends on the next top of form of the form length in force, and a
// page longer than its form is stated once and printed on.
TEST_F(Paper, EjectAndPagesEndOnTheFormLength) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> args;
        std::int64_t end;  // [1/216 in] where the paper stands at the end
        bool told;         // the page-length message
    } cases[] = {
        {"a full page of 2 in", ".EN\n.PL 12\nOne line\n", {"--form-length=2in", "/D"}, 432, false},
        {"a short page of 2 in", ".EN\n.PL 6\nOne line\n", {"--form-length=2in", "/D"}, 432, false},
        {"one line, 297 mm", "One line\n", {"--form-length=297mm", "/D"}, 2526, false},
        {"two lines, 11 in", "One\nTwo\n", {"/D"}, 2376, false},
        {"nothing printed", "", {"--form-length=6in", "/D"}, 0, false},
        {"a page too long",
         ".EN\n.PL 40\nOne\n.PA\nTwo\n",
         {"--form-length=6in", "/Q"},
         4 * 1296,
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--eject");
        std::string console;
        PaperTracker t;
        t.follow(print(c.text, args, &console));
        EXPECT_EQ(t.y, c.end) << c.what;
        EXPECT_EQ(
            console.find("ERROR - Page length (.PL) longer than the form") != std::string::npos,
            c.told)
            << c.what << ": " << console;
    }
}

// The alignment page: ticks at the top of form, then the ruler and the
// numbered lines between the margins, all moved by the shift.
TEST_F(Paper, TheAlignmentPageShowsTheFormAsPrinted) {
    const std::string plain = print("", {"--alignment-page", "--form-length=6in", "/Q"});
    const std::string moved = print("", {"--alignment-page", "--form-length=6in",
                                         "--margins=0.5in,0.5in", "--shift=0.1in,0.1in", "/Q"});
    const auto forms = by_form(marks(moved), 6);
    ASSERT_EQ(forms.size(), 1u) << "one form";
    const std::vector<Mark>& m = forms.at(0);
    ASSERT_GE(m.size(), 30u);
    EXPECT_EQ(m.front().y, 0) << "the top of form's ticks";
    EXPECT_EQ(m.front().x, 24) << "shifted by 1/10 inch";
    EXPECT_EQ(m.front().what.substr(0, 25), std::string("\xff") + std::string(23, '\0') + "\xf0")
        << "ticks every 1/10 inch";
    for (std::size_t i = 1; i < m.size(); ++i) {
        EXPECT_GE(m[i].y, 108 + 22) << i;
        EXPECT_LE(m[i].y, 1296 - 108 + 22) << i;
    }
    EXPECT_LT(by_form(marks(plain), 6).at(0)[1].y, m[1].y)
        << "the margin and the shift move it down";
}

}  // namespace
