/*
 * These tests call the word, option and version parsers directly with literal arguments and
 * compare what comes back; host_main is not run. Each one builds its own HostOptions or
 * CommandLine, so no state passes between tests. Some compare an error message in full, so
 * rewording that message means changing the test too.
 */
#include "host/host.h"

#include <gtest/gtest.h>

namespace vls {
namespace {

// Keeps the blank padding, so an empty field reads as eight blanks, a dot and three blanks.
std::string field(const FileNameField& f) {
    return std::string(f.name.begin(), f.name.end()) + "." +
           std::string(f.ext.begin(), f.ext.end());
}

TEST(Host, SwitchWords) {
    // "/D/" passes as "/D" followed by a bare "/", and "//" as two bare slashes.
    for (const char* w : {"/", "/D", "/d/o", "/D/", "//", "/q/l/f"})
        EXPECT_TRUE(is_switch_word(w)) << w;
    // One group with two characters spoils the whole word, as in "/dx/o"; this is what keeps an
    // absolute path from being taken for switches.
    for (const char* w : {"", "D", "/DO", "/home/user/a.txt", "/dx/o", "lpt1"})
        EXPECT_FALSE(is_switch_word(w)) << w;
}

TEST(Host, WordsBecomeTheCommandTailAndFields) {
    struct Case {
        std::vector<std::string> words;
        std::string tail, first, second, input;
    } cases[] = {
        {{}, "", "        .   ", "        .   ", ""},
        {{"letter.txt"}, " letter.txt", "LETTER  .TXT", "        .   ", "letter.txt"},
        {{"letter.txt", "lpt2:", "/D/O"},
         " letter.txt lpt2: /D/O",
         "LETTER  .TXT",
         "LPT2    .   ",
         "letter.txt"},
        {{"/q", "/home/u/a b.txt"},
         " \\home\\u\\a b.txt /q",
         "        .   ",
         "        .   ",
         "/home/u/a b.txt"},
        {{"/D"}, " /D", "        .   ", "        .   ", ""},
        {{"a.txt", "LPT12", "extra"},
         " a.txt LPT12 extra",
         "A       .TXT",
         "LPT12   .   ",
         "a.txt"},
    };
    // The "/q" row shows the reordering: the switch comes first but ends the tail, and only the
    // path's slashes are turned. "extra" reaches the tail but no field.
    for (const Case& c : cases) {
        CommandLine cmd;
        std::string input;
        build_command_line(c.words, cmd, input);
        // Only the first tail_length characters of the buffer belong to the tail.
        EXPECT_EQ(std::string(cmd.tail.begin(), cmd.tail.begin() + cmd.tail_length), c.tail);
        EXPECT_EQ(field(cmd.first), c.first) << c.tail;
        EXPECT_EQ(field(cmd.second), c.second) << c.tail;
        EXPECT_EQ(input, c.input);
    }
}

TEST(Host, LongFileNameGivesWayToTheSwitchesInTheTail) {
    CommandLine cmd;
    std::string input;
    std::string name(300, 'n');
    build_command_line({name, "LPT3", "/L"}, cmd, input);
    std::string tail(cmd.tail.begin(), cmd.tail.begin() + cmd.tail_length);
    EXPECT_EQ(tail.size(), 127u);
    // The ending takes 8 of the 127 bytes, which leaves 119 for the leading blank and the cut
    // name.
    EXPECT_EQ(tail.substr(tail.size() - 8), " LPT3 /L");
    // The input name keeps all 300 characters, since it has to name the real file.
    EXPECT_EQ(input, name);
}

TEST(Host, Options) {
    const char* argv[] = {"vls80",     "--lpt2=/dev/usb/lp0",
                          "--fonts=f", "--batch",
                          "--utf8",    "in.txt",
                          "-",         "--",
                          "--lpt1=x",  "/D"};
    HostOptions o;
    std::string error;
    // The cast drops const from string literals, so the parser must not write through argv.
    ASSERT_TRUE(parse_host_options(10, const_cast<char**>(argv), o, error)) << error;
    EXPECT_EQ(o.lpt[1], "/dev/usb/lp0");
    // "--lpt1=x" comes after "--", which ends the options, so it is kept as a word and port 1
    // stays unset.
    EXPECT_FALSE(o.lpt[0]);
    EXPECT_EQ(o.fonts_dir, "f");
    EXPECT_TRUE(o.batch);
    EXPECT_EQ(o.encoding, "UTF-8");
    EXPECT_EQ(o.words, (std::vector<std::string>{"in.txt", "-", "--lpt1=x", "/D"}))
        << "'-' alone is a word (standard input)";

    // Ports stop at 3, an empty value is refused, and a plain flag such as --batch takes no value.
    for (const char* bad : {"--lpt4=x", "--lpt1=", "--fonts=", "--nope", "--lpt1",
                            "--preview=", "-x", "-o", "--batch=yes"}) {
        const char* args[] = {"vls80", bad};
        HostOptions p;
        EXPECT_FALSE(parse_host_options(2, const_cast<char**>(args), p, error)) << bad;
    }

    // An option that takes a value, given without '=', says how to give it.
    struct Missing {
        const char* arg;
        const char* message;
    };
    for (const Missing& m :
         {Missing{"--lpt2", "--lpt2 takes its value after '=': --lpt2=DEST"},
          Missing{"--fonts", "--fonts takes its value after '=': --fonts=DIR"},
          Missing{"--preview", "--preview takes its value after '=': --preview=OUT.pdf"},
          Missing{"--lpt4", "unknown option '--lpt4'"}, Missing{"-o", "unknown option '-o'"}}) {
        const char* args[] = {"vls80", m.arg, "x"};
        HostOptions p;
        // Cleared so that the message compared below can only come from this call.
        error.clear();
        EXPECT_FALSE(parse_host_options(3, const_cast<char**>(args), p, error)) << m.arg;
        EXPECT_EQ(error, m.message);
    }
}

// The paper options become plain values: lengths rounded to 1/216 inch
// (across, to 1/240), the form length kept exact.
TEST(Host, PaperOptions) {
    const char* argv[] = {
        "vls80", "--form-length=297mm", "--margins=0.5in,36pt", "--shift=0.1in,3mm", "--pages=7-,2",
        "in.txt"};
    HostOptions o;
    std::string error;
    ASSERT_TRUE(parse_host_options(6, const_cast<char**>(argv), o, error)) << error;
    EXPECT_EQ(o.paper.form_length.fine, 297 * kFinePerMm);
    // Half an inch is 108/216, and so is 36pt at 72 points to the inch.
    EXPECT_EQ(o.paper.top, 108);
    EXPECT_EQ(o.paper.bottom, 108);
    EXPECT_EQ(o.paper.shift_x, 24);
    EXPECT_EQ(o.paper.shift_y, 26);  // 25.5 rounded up
    // "7-,2" is an open range plus a single page, in no particular order; page 3 lies in neither.
    EXPECT_TRUE(o.paper.pages.contains(2));
    EXPECT_FALSE(o.paper.pages.contains(3));
    EXPECT_TRUE(o.paper.given());
    EXPECT_FALSE(HostOptions{}.paper.given());

    for (const char* bad :
         {"--form-length=0.4in", "--form-length=23in", "--form-length=12", "--margins=1in",
          "--margins=1in,1in,1in", "--margins=6in,5in", "--shift=3in,0", "--shift=-1in,0",
          "--pages=0", "--pages=5-2", "--pages="}) {
        const char* args[] = {"vls80", bad};
        HostOptions p;
        EXPECT_FALSE(parse_host_options(2, const_cast<char**>(args), p, error)) << bad;
    }
    // The margins take 1.9in of the 2in form; the 0.1in left is less than a line even at 8 lines
    // per inch (0.125in).
    const char* tight[] = {"vls80", "--form-length=2in", "--margins=1in,0.9in"};
    HostOptions p;
    EXPECT_FALSE(parse_host_options(3, const_cast<char**>(tight), p, error));
    EXPECT_EQ(error, "--margins leave no room for a line on a form of 2.00in");
}

TEST(Host, DosVersion) {
    struct Case {
        const char* text;
        bool ok;
        u8 major, minor;
    } cases[] = {{"1.25", true, 1, 25}, {"5", true, 5, 0},   {"3.3", true, 3, 3},
                 {"x", false, 0, 0},    {"1.", false, 0, 0}, {"256.0", false, 0, 0}};
    for (const Case& c : cases) {
        u8 major = 0, minor = 0;
        EXPECT_EQ(parse_dos_version(c.text, major, minor), c.ok) << c.text;
        if (c.ok) {
            // The minor number is below 256, so one sum compares both parts without collisions:
            // 1.25 gives 1025 and 3.3 gives 3003.
            EXPECT_EQ(major * 1000 + minor, c.major * 1000 + c.minor) << c.text;
        }
    }
}

}  // namespace
}  // namespace vls
