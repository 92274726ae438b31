// Runs the built vls80 in a fresh folder on small files and checks the
// exact console bytes, printer bytes and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "fonts/font_builder.h"
#include "runner/program_run.h"
#include "runner/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vls::test::Child;

// The prompt on a console that is not a terminal: ended by a line end
// after the wait, so the next message starts its own line.
const std::string kPrompt = vls::message(vls::kMsgPressAnyKey) + std::string("\r\n");
const std::string kDefault = vls::message(vls::kMsgDefaultPrinter);
const std::string kTimeOut = vls::message(vls::kMsgPrinterTimeOut);

struct Result {
    std::string out, err;
    int status = -1;
};

class Vls80 : public ::testing::Test {
  protected:
    vls::test::ScratchDir scratch{"vls80-e2e-"};
    fs::path dir;

    void SetUp() override {
        dir = scratch.path();
        ASSERT_FALSE(dir.empty());
        std::vector<unsigned char> font = vls::make_test_font();
        write("FONT1", std::string(font.begin(), font.end()));
    }

    void write(const fs::path& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    std::string read(const fs::path& name) { return vls::test::read_file(dir / name); }
    bool exists(const fs::path& name) { return fs::exists(dir / name); }

    // Runs the program in dir with the arguments, standard input from
    // `input`, and the VLS80_ variables given (none inherited).
    Result run(const std::vector<std::string>& args, const std::string& input = "",
               const std::vector<std::string>& env = {}, const std::string& exe = VLS80_PATH) {
        Child c = start(args, input, env, exe);
        return wait(c);
    }

    Child start(const std::vector<std::string>& args, const std::string& input = "",
                const std::vector<std::string>& env = {}, const std::string& exe = VLS80_PATH) {
        write(".in", input);
        vls::test::ProgramCall call;
        call.dir = dir;
        call.exe = exe;
        call.args = args;
        call.env = env;
        // The outputs go to files, so that the program never waits for the
        // test to read them.
        call.stdin_fd = open((dir / ".in").c_str(), O_RDONLY);
        call.stdout_fd = open((dir / ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        call.stderr_fd = open((dir / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Child c = vls::test::start_program(call);
        close(call.stdin_fd);
        close(call.stdout_fd);
        close(call.stderr_fd);
        return c;
    }

    Result wait(Child& c) {
        Result r;
        r.status = vls::test::finish(c);
        r.out = read(".out");
        r.err = read(".err");
        fs::remove(dir / ".in");
        fs::remove(dir / ".out");
        fs::remove(dir / ".err");
        return r;
    }

    // Runs the program on a pipe and sends it `sig` once the pipe is open.
    // The program opens the input after setting up its signal handling, so the
    // signal is caught. Either it comes before the program's first read, and
    // ends the input after the first byte read, or it breaks off the read that
    // waits for the pipe, and the program ends and closes the pipe, possibly
    // before the write below: that write may then fail with EPIPE, which must
    // not kill this test with SIGPIPE. Both ways nothing is printed.
    Result signal_while_reading(int sig) {
        Result r;
        if (mkfifo((dir / "pipe").c_str(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo";
            return r;
        }
        Child c = start({"pipe", "/D"});
        int w = open((dir / "pipe").c_str(), O_WRONLY);
        EXPECT_GE(w, 0);
        kill(c.pid, sig);
        struct sigaction ignore {};
        struct sigaction old {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &old);
        ssize_t n = ::write(w, "ab\ncd\n", 6);
        int write_errno = errno;
        close(w);
        sigaction(SIGPIPE, &old, nullptr);
        EXPECT_TRUE(n == 6 || (n < 0 && write_errno == EPIPE)) << n << " " << write_errno;
        r = wait(c);
        fs::remove(dir / "pipe");
        return r;
    }
};

TEST_F(Vls80, NoWordsGivesTheUsageLine) {
    Result r = run({});
    EXPECT_EQ(r.out, kPrompt + kDefault +
                         "ERROR - Bad syntax. Should be:\r\n"
                         "        VLS80  inputfile [LPTx:] (x = 1,2,3)");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Vls80, ErrorsOfTheCommandLineAndTheInput) {
    fs::create_directory(dir / "folder");
    // Beside the console message, the system's reason on standard error.
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
    } cases[] = {
        {{"in.txt", "LPT4"}, kPrompt + "ERROR - Invalid 2nd parameter - printer", ""},
        {{"in.txt", "printer"}, kPrompt + "ERROR - Invalid 2nd parameter - printer", ""},
        {{"missing.txt"},
         kPrompt + kDefault + "ERROR - Input file not found",
         "vls80: missing.txt: No such file or directory\n"},
        {{"folder", "/D"},
         kPrompt + kDefault + "ERROR - Input file not found",
         "vls80: folder: Is a directory\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_FALSE(exists("lpt1.prn")) << "a run that sends nothing creates nothing";
}

TEST_F(Vls80, DirectModePrintsTheTextToLpt1) {
    write("in.txt",
          "Dear Sir,\r\nplain text\x1a"
          "after");
    Result r = run({"in.txt", "/D"});
    EXPECT_EQ(r.out, kPrompt + kDefault);
    EXPECT_EQ(read("lpt1.prn"), "Dear Sir,\nplain text\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Vls80, WordsMapOntoTheDosCommandLine) {
    fs::create_directory(dir / "letters");
    write("letters/my letter.txt", "abc\n");
    std::string path = (dir / "letters/my letter.txt").string();
    Result r = run({path, "lpt2:", "/d/o"});
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(read("lpt2.prn"), "abc\n");
    EXPECT_FALSE(exists("lpt1.prn"));
    EXPECT_EQ(r.status, 0);

    // A switch glued to the file name names a path here.
    Result glued = run({"in.txt/D"});
    EXPECT_EQ(glued.out, kPrompt + kDefault + "ERROR - Input file not found");
}

TEST_F(Vls80, KeyWaitsTakeOneByteOfStandardInput) {
    write("in.txt", "x\n");
    Result ctrl_c = run({"in.txt", "/D"}, "\x03");
    EXPECT_EQ(ctrl_c.out, kPrompt);
    EXPECT_FALSE(exists("lpt1.prn"));
    EXPECT_EQ(ctrl_c.status, 130);

    Result batch = run({"--batch", "in.txt", "/D"}, "\x03");
    EXPECT_EQ(batch.out, kDefault) << "no prompt for a wait that does not wait";
    EXPECT_EQ(read("lpt1.prn"), "x\n");
    EXPECT_EQ(batch.status, 0);
}

TEST_F(Vls80, Font1IsFoundInTheFirstPlaceThatHoldsIt) {
    // A copy of the program laid out as installed, so that the fonts it
    // ships are the ones in share/vls80 beside it.
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "share/vls80");
    fs::copy_file(VLS80_PATH, dir / "bin/vls80");
    const std::string exe = (dir / "bin/vls80").string();
    std::string font = read("FONT1");
    fs::remove(dir / "FONT1");
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    write("in.txt", "x\n");
    const std::string missing = kPrompt + "ERROR - Default font file (FONT1) not found or invalid";

    Result none = run({"in.txt", "/D"}, "k", {}, exe);
    EXPECT_EQ(none.out, missing);
    EXPECT_EQ(none.status, 1);

    write("share/vls80/FONT1", font);
    EXPECT_EQ(run({"in.txt", "/D"}, "", {}, exe).status, 0) << "the shipped font";
    write("b/FONT1", "not a font");
    EXPECT_EQ(run({"in.txt", "/D"}, "", {"VLS80_FONTS=b"}, exe).out, missing)
        << "an invalid file does not fall through";
    write("b/FONT1", font);
    EXPECT_EQ(run({"in.txt", "/D"}, "", {"VLS80_FONTS=b"}, exe).status, 0);
    write("a/FONT1", "not a font");
    EXPECT_EQ(run({"--fonts=a", "in.txt", "/D"}, "", {"VLS80_FONTS=b"}, exe).out, missing)
        << "--fonts comes before VLS80_FONTS";
    write("font1", font);
    EXPECT_EQ(run({"--fonts=a", "in.txt", "/D"}, "", {}, exe).status, 0)
        << "current directory first, any letter case";
}

TEST_F(Vls80, InputEncodings) {
    const std::string utf8 = "caf\xc3\xa9 \xe2\x82\xac \xe2\x95\x94\n";
    write("in.txt", utf8);
    for (const char* how : {"--encoding=auto", "--utf8", "--encoding=utf-8"}) {
        EXPECT_EQ(run({how, "in.txt", "/D"}).status, 0) << how;
        EXPECT_EQ(read("lpt1.prn"), "caf\x82 EUR \xc9\n") << how;
    }
    EXPECT_EQ(run({"in.txt", "/D"}).status, 0);
    EXPECT_EQ(read("lpt1.prn"), "caf\x82 EUR \xc9\n") << "auto is the default";
    // auto tells the sets apart, and says so when it is not UTF-8.
    write("notes.txt",
          "Gr\xfc\xdf"
          "e aus K\xf6ln\n");
    Result latin = run({"--batch", "notes.txt", "/D"});
    EXPECT_EQ(latin.status, 0);
    EXPECT_EQ(read("lpt1.prn"),
              "Gr\x81\xe1"
              "e aus K\x94ln\n");
    EXPECT_EQ(latin.err, "vls80: reading notes.txt as ISO-8859-1 (--encoding to change)\n");
    EXPECT_EQ(latin.out, kDefault);
    write("win.txt",
          "\x93Gr\xfc\xdf"
          "e\x94 \x96 5 \x80\n");
    EXPECT_EQ(run({"--batch", "-"}, read("win.txt")).err,
              "vls80: reading standard input as WINDOWS-1252 (--encoding to change)\n");
    EXPECT_EQ(run({"--batch", "--encoding=latin1", "notes.txt", "/D"}).err, "") << "asked for";
    EXPECT_EQ(run({"--batch", "in.txt", "/D"}).err, "") << "UTF-8 goes without saying";
    write("accent.txt", "a\xcc\x88\n");
    EXPECT_EQ(run({"accent.txt", "/D"}).status, 0);
    EXPECT_EQ(read("lpt1.prn"), "\x84\n") << "a combining accent on the first letter";
    EXPECT_EQ(run({"--encoding=CP437", "in.txt", "/D"}).status, 0);
    EXPECT_EQ(read("lpt1.prn"), utf8) << "bytes as they stand";
    write("latin1.txt",
          "Gr\xfc\xdf"
          "e, \xab\x61\xbb\n");
    EXPECT_EQ(run({"--encoding=ISO-8859-1", "latin1.txt", "/D"}).status, 0);
    EXPECT_EQ(read("latin1.txt").size(), 11u);
    EXPECT_EQ(read("lpt1.prn"),
              "Gr\x81\xe1"
              "e, \xae\x61\xaf\n");

    fs::remove(dir / "lpt1.prn");
    Result bad = run({"--encoding=NO-SUCH-SET", "in.txt", "/D"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err,
              "vls80: --encoding 'NO-SUCH-SET' is no character set this system's iconv knows (see "
              "iconv -l); see 'vls80 --help'\n");
    EXPECT_FALSE(exists("lpt1.prn")) << "nothing runs";
}

// Real texts: a UTF-8 page of French, German, Spanish and typographic
// punctuation prints as its code page 437 form (written out by hand beside
// it) does; a code page 437 file full of frames and accents, which is no
// UTF-8, prints exactly as its bytes stand. Both modes, as the printer gets
// them.
TEST_F(Vls80, RealTextsInEitherCharacterSet) {
    for (const char* name : {"sample.utf8.txt", "sample.cp437.txt", "frame.cp437.txt"})
        fs::copy_file(fs::path(VLS_SOURCE_DIR) / "tests/encoding" / name, dir / name);
    auto printed = [&](std::vector<std::string> args) {
        fs::remove(dir / "lpt1.prn");
        EXPECT_EQ(run(args).status, 0) << args[0];
        return read("lpt1.prn");
    };
    for (const char* mode : {"/D", "/Q"}) {
        const std::string expected = printed({"--encoding=CP437", "sample.cp437.txt", mode});
        EXPECT_GT(expected.size(), 500u);
        EXPECT_EQ(printed({"sample.utf8.txt", mode}), expected) << mode;
        EXPECT_EQ(printed({"frame.cp437.txt", mode}),
                  printed({"--encoding=CP437", "frame.cp437.txt", mode}))
            << mode;
    }
    std::string frame = read("frame.cp437.txt");
    EXPECT_NE(printed({"frame.cp437.txt", "/D"}).find(frame.substr(0, 40)), std::string::npos)
        << "the top of the frame, byte for byte";
}

// The choice is made at the first non-ASCII byte, however late it comes,
// also on a pipe, where the program sees the text a piece at a time.
TEST_F(Vls80, LateUtf8OnAPipe) {
    ASSERT_EQ(mkfifo((dir / "late").c_str(), 0600), 0);
    const std::string ascii(200 * 1024, 'a');
    for (const std::string& tail :
         {std::string("\xc3\xa9\xe2\x80\x94\n"), std::string("\xc9\xcd\n")}) {
        Child c = start({"late", "/D"});
        int w = open((dir / "late").c_str(), O_WRONLY);
        ASSERT_GE(w, 0);
        const std::string text = ascii + "\n" + tail;
        for (std::size_t at = 0; at < text.size();) {
            ssize_t n = ::write(w, text.data() + at, std::min<std::size_t>(3000, text.size() - at));
            ASSERT_GT(n, 0);
            at += static_cast<std::size_t>(n);
        }
        close(w);
        EXPECT_EQ(wait(c).status, 0);
        const std::string got = read("lpt1.prn");
        EXPECT_EQ(got.substr(got.size() - 4), tail[0] == '\xc3' ? "\n\x82-\n" : "\n\xc9\xcd\n");
    }
}

// Each job option prints as its backslash command written at the top of the
// text does: in front of the first byte, or behind a starting ".EN" and its
// dot commands. The text itself is read as it stands.
TEST_F(Vls80, JobOptionsActAsTheirBackslashCommands) {
    write("FONT2", read("FONT1"));
    struct Case {
        std::vector<std::string> options;
        std::string text, same_as;
    } cases[] = {
        {{"--font=2"}, "3 apples\r\n", "\\023 apples\r\n"},
        // --cpi=12 and --cpi=17 without --font: the face made for the pitch.
        {{"--cpi=12", "--lpi=8"}, "abc\r\n", "\\18\\|\\Eabc\r\n"},
        {{"--cpi=17", "--proportional", "--lpi=6"}, "abc\r\n", "\\13\\<\\P\\Sabc\r\n"},
        {{"--font=1", "--cpi=12"}, "abc\r\n", "\\01\\|abc\r\n"},
        {{"--proportional", "--cpi=10"}, "abc\r\n", "\\>\\Pabc\r\n"},  // in their own order
        {{"--font=02", "--cpi=12"},
         ".EN\r\n.LM 5\r\n\r\n  Text here.\r\n",
         ".EN\r\n.LM 5\r\n\r\n  \\02\\|Text here.\r\n"},
        // Lines as the job driver makes them: split at 249 characters, the
        // text ended by 1Ah; only dot commands before it: no commands.
        {{"--cpi=12"},
         ".EN" + std::string(246, 'x') + "yz\n",
         ".EN" + std::string(246, 'x') + "\\18\\|yz\n"},
        {{"--cpi=12"},
         "." + std::string(248, ' ') + "EN\nText\n",
         "\\18\\|." + std::string(248, ' ') + "EN\nText\n"},
        {{"--cpi=12"},
         ".EN\n.PL 3" + std::string(244, ' ') + "xy\nText\n",
         ".EN\n.PL 3" + std::string(244, ' ') + "\\18\\|xy\nText\n"},
        {{"--lpi=8"}, ".EN\n.PL 2\n\x1a", ".EN\n.PL 2\n"},
    };
    for (const Case& c : cases) {
        write("job.txt", c.text);
        write("same.txt", c.same_as);
        for (const char* mode : {"/D", "/Q"}) {
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {"--lpt1=opt.prn", "job.txt", mode});
            ASSERT_EQ(run(args).status, 0) << c.options[0];
            ASSERT_EQ(run({"--lpt1=same.prn", "same.txt", mode}).status, 0);
            EXPECT_EQ(read("opt.prn"), read("same.prn")) << c.options[0] << " " << mode;
        }
    }
    write("job.txt", "abc\r\n");
    for (const char* bad : {"--font=32", "--font=-1", "--font=2x", "--cpi=11", "--cpi=", "--lpi=7",
                            "--proportional=1", "--font"}) {
        Result r = run({bad, "job.txt", "/D"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("see 'vls80 --help'"), std::string::npos) << bad << ": " << r.err;
    }
}

// --literal: every character prints as itself, backslashes and leading
// dots included; the job options still act, in front of the first line.
TEST_F(Vls80, LiteralPrintsEveryCharacterAsItself) {
    write("FONT2", read("FONT1"));
    const std::string text =
        "C:\\Users\\Bob\\Documents\\report.txt\r\nprintf(\"...\\n\");\r\n\\section\r\n"
        ".EN\r\n.LM 5\r\n\\B\\[\r\nend\\";
    // The same text written for the commands: "\\" prints a backslash, and
    // "\-" (nothing) keeps ".EN" from switching the formatter on.
    const std::string escaped =
        "\\02\\|C:\\\\Users\\\\Bob\\\\Documents\\\\report.txt\r\nprintf(\"...\\\\n\");\r\n"
        "\\\\section\r\n.\\-EN\r\n.\\-LM 5\r\n\\\\B\\\\[\r\nend\\\\";
    write("job.txt", text);
    write("same.txt", escaped);
    Result direct = run({"--batch", "--literal", "--cpi=12", "job.txt", "/D"});
    EXPECT_EQ(direct.status, 0);
    EXPECT_EQ(direct.out, kDefault) << "no command is reported invalid";
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    EXPECT_EQ(read("lpt1.prn"), "\x12\x1bM" + plain + "\n");
    for (const char* mode : {"/F", "/Q", "/L"}) {
        ASSERT_EQ(
            run({"--literal", "--font=2", "--cpi=12", "--lpt1=lit.prn", "job.txt", mode}).status,
            0);
        ASSERT_EQ(run({"--lpt1=same.prn", "same.txt", mode}).status, 0);
        EXPECT_EQ(read("lit.prn"), read("same.prn")) << mode;
    }
    write("empty.txt", "");
    fs::remove(dir / "lpt1.prn");
    EXPECT_EQ(run({"--literal", "--lpi=8", "empty.txt", "/D"}).status, 0);
    EXPECT_FALSE(exists("lpt1.prn") && !read("lpt1.prn").empty()) << "no line, no commands";
}

// --progress counts the forms of plain text, of the form length given, and
// its last line stays.
TEST_F(Vls80, ProgressCountsFormsOfPlainText) {
    std::string text;
    for (int i = 0; i < 140; ++i) text += "line\n";
    write("in.txt", text);
    struct Case {
        std::vector<std::string> options;
        const char* last;
    } cases[] = {
        {{}, "vls80: 140 lines, page 3, "},                      // 66 lines a form
        {{"--form-length=6in"}, "vls80: 140 lines, page 4, "},   // 36 lines a form
        {{"--form-length=12in"}, "vls80: 140 lines, page 2, "},  // 72
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--batch", "--progress"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"in.txt", "/D"});
        Result r = run(args);
        EXPECT_EQ(r.status, 0);
        const std::size_t last = r.err.rfind("\r\x1b[K");
        ASSERT_NE(last, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(last + 4, std::string(c.last).size()), c.last) << r.err;
        EXPECT_EQ(r.err.back(), '\n') << "the last line stays";
    }
}

// --eject: the next job starts on a new sheet. A form feed ends the run
// unless the paper already stands at the top of a form (11 inches), as a
// formatted page of 66 lines leaves it; bytes passed raw are not counted.
TEST_F(Vls80, EjectEndsOnTheTopOfAForm) {
    std::string page = ".EN\r\n.NJ\r\n";
    for (int i = 1; i <= 66; ++i) page += "line " + std::to_string(i) + "\r\n";
    std::string lines66;
    for (int i = 1; i <= 66; ++i) lines66 += "x\r\n";
    struct Case {
        const char* what;
        std::string text;
        bool fed;  // whether --eject adds a form feed
    } cases[] = {
        {"a short text", "abc\r\n", true},
        {"a formatted page of 66 lines", page, false},
        {"a short formatted text, filled out to its page", ".EN\r\nshort\r\n", false},
        {"66 plain lines", lines66, false},
        {"67 plain lines", lines66 + "y\r\n", true},
        {"a text ending in a form feed", "abc\r\n\f", true},  // and the line end after it
        {"raw bytes feed nothing here", "\\[\f\\]abc\r\n", true},
    };
    for (const Case& c : cases) {
        write("in.txt", c.text);
        for (const char* mode : {"/D", "/F", "/Q", "/L"}) {
            ASSERT_EQ(run({"--lpt1=plain.prn", "in.txt", mode}).status, 0);
            ASSERT_EQ(run({"--eject", "--lpt1=eject.prn", "in.txt", mode}).status, 0);
            EXPECT_EQ(read("eject.prn"), read("plain.prn") + (c.fed ? "\f" : ""))
                << c.what << " " << mode;
        }
    }
}

TEST_F(Vls80, PrinterDestinations) {
    write("in.txt", "abc\n");
    Result to_stdout = run({"--lpt1=-", "in.txt", "/D"});
    EXPECT_EQ(to_stdout.out, "abc\n");
    EXPECT_EQ(to_stdout.err, kPrompt + kDefault) << "the console moves to standard error";

    Result env = run({"in.txt", "LPT3", "/D"}, "", {"VLS80_LPT3=three.out"});
    EXPECT_EQ(read("three.out"), "abc\n");
    Result option_wins = run({"--lpt3=opt.out", "in.txt", "LPT3", "/D"}, "", {"VLS80_LPT3=x"});
    EXPECT_EQ(read("opt.out"), "abc\n");
    EXPECT_FALSE(exists("x"));

    struct Failing {
        const char* dest;
        const char* reason;
    };
    for (const Failing& f : {Failing{"/dev/full", "No space left on device"},
                             Failing{"no/such/folder/file", "No such file or directory"}}) {
        Result r = run({std::string("--lpt1=") + f.dest, "in.txt", "/D"});
        EXPECT_EQ(r.out, kPrompt + kDefault + kTimeOut) << f.dest;
        EXPECT_EQ(r.err, std::string("vls80: ") + f.dest + ": " + f.reason + "\n");
        EXPECT_EQ(r.status, 1);
    }
}

// No output replaces the input or another output, under any of its names;
// nothing is written and the input stays as it was. A port the run does
// not print to, and a device, are no conflict.
TEST_F(Vls80, OutputsNeverReplaceTheInput) {
    const std::string text = "Hello\n";
    fs::create_symlink("v.txt", dir / "link.txt");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string err;  // empty: the run goes ahead
    } cases[] = {
        {{"--lpt1=v.txt", "v.txt"}, {}, "vls80: lpt1 destination v.txt is the input file\n"},
        {{"--lpt1=./link.txt", "v.txt:"},
         {},
         "vls80: lpt1 destination ./link.txt is the input file\n"},
        {{"v.txt", "LPT2"},
         {"VLS80_LPT2=v.txt"},
         "vls80: lpt2 destination v.txt is the input file\n"},
        {{"lpt1.prn"}, {}, "vls80: lpt1 destination lpt1.prn is the input file\n"},
        {{"--lpt1=-", ".out"}, {}, "vls80: lpt1 destination - is the input file\n"},
        {{"--preview=v.txt", "v.txt"}, {}, "vls80: preview destination v.txt is the input file\n"},
        {{"--preview=v.png", "v-2.png"},
         {},
         "vls80: preview destination v.png is the input file\n"},
        {{"--preview=o.pdf", "--lpt1=./o.pdf", "v.txt"},
         {},
         "vls80: preview destination o.pdf is also the lpt1 destination\n"},
        {{"--lpt3=v.txt", "v.txt", "/D"}, {}, ""},
        {{"--lpt1=/dev/null", "/dev/null"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        for (const char* name : {"v.txt", "lpt1.prn", "v-2.png"}) write(name, text);
        fs::remove(dir / "o.pdf");
        std::vector<std::string> args{"--batch"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args, "", c.env);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 2);
        if (!c.err.empty()) {
            EXPECT_EQ(r.out, "") << "refused before the run";
            EXPECT_FALSE(exists("o.pdf"));
        }
        EXPECT_EQ(read("v.txt"), text);
        if (!c.err.empty()) {
            for (const char* name : {"lpt1.prn", "v-2.png"}) EXPECT_EQ(read(name), text) << name;
        }
    }
}

TEST_F(Vls80, PreviewThroughTheVirtualPrinter) {
    write("in.txt", "abc\n");
    Result r = run({"--lpt1=out.prn", "--preview=p.png", "in.txt", "/D"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read("out.prn"), "abc\n") << "the destination still gets the bytes";
    EXPECT_TRUE(exists("p.png"));
    EXPECT_NE(r.err.find("preview of 1 page: p.png"), std::string::npos) << r.err;

    // A PDF preview, while /dev/null drops the printer bytes; two pages.
    write("two.txt", "one\n\x0ctwo\n");
    Result pdf = run({"--lpt1=/dev/null", "--preview=p.pdf", "two.txt", "/D"});
    EXPECT_EQ(pdf.status, 0);
    EXPECT_EQ(read("p.pdf").substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.err.find("preview of 2 pages: p.pdf"), std::string::npos) << pdf.err;

    Result bad = run({"--preview=p.tiff", "in.txt", "/D"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("must end in .pdf or .png"), std::string::npos) << bad.err;
    EXPECT_FALSE(exists("lpt1.prn")) << "nothing runs";

    // A preview that cannot be written is a failed run, not a wrong command.
    Result unwritable = run({"--preview=no/p.pdf", "in.txt", "/D"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err,
              "vls80: --preview: cannot write no/p.pdf: No such file or directory\n");
}

// A failed run leaves no preview: a blank or partial page on disk would
// read as what the printer printed.
TEST_F(Vls80, PreviewOfAFailedRunIsNotWritten) {
    write("in.txt", "abc\n\\05def\n");  // FONT5 of the folder is invalid
    fs::create_directory(dir / "f");
    fs::copy_file(fs::path(VLS_SOURCE_DIR) / "fonts" / "FONT1", dir / "f" / "FONT1");
    write("f/FONT5", "not a font");
    struct Case {
        std::vector<std::string> args;
    };
    for (const Case& c :
         {Case{{"--batch", "--lpt1=/dev/null", "--preview=p.pdf", "none.txt"}},
          Case{{"--batch", "--fonts=f", "--lpt1=/dev/null", "--preview=p.png", "in.txt"}},
          Case{{"--batch", "--lpt1=no/o.prn", "--preview=p.pdf", "in.txt", "/D"}}}) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args.back() << r.err;
        EXPECT_NE(r.err.find("vls80: --preview: no preview written: the run failed\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("preview of"), std::string::npos) << r.err;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename();
            EXPECT_TRUE(name.rfind("p.", 0) != 0 && name.rfind("p-", 0) != 0 &&
                        name.rfind(".vls-output", 0) != 0)
                << name;
        }
    }
}

// A run ended by a signal leaves no preview, not even a temporary file.
TEST_F(Vls80, PreviewOfARunEndedBySignalIsRemoved) {
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    Child c = start({"--lpt1=/dev/null", "--preview=p.pdf", "pipe", "/D"});
    const int w = open((dir / "pipe").c_str(), O_WRONLY);  // the preview is open by now
    ASSERT_GE(w, 0);
    ASSERT_EQ(::write(w, "one\n\x0ctwo\n", 9), 9);
    kill(c.pid, SIGTERM);
    Result r = wait(c);
    close(w);
    EXPECT_NE(r.status, 0);
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        EXPECT_TRUE(name.rfind("p.", 0) != 0 && name.rfind(".vls-output", 0) != 0) << name;
    }
}

// --preview-grey: a PDF preview's pages as 8-bit grey images, the dots'
// soft edges kept; without it they are black and white.
TEST_F(Vls80, PreviewGreyKeepsTheShades) {
    write("in.txt", "abc\n");
    Result ink = run({"--lpt1=/dev/null", "--preview=ink.pdf", "in.txt", "/D"});
    Result grey = run({"--lpt1=/dev/null", "--preview-grey", "--preview=grey.pdf", "in.txt", "/D"});
    ASSERT_EQ(ink.status, 0) << ink.err;
    ASSERT_EQ(grey.status, 0) << grey.err;
    EXPECT_EQ(read("ink.pdf").find("/BitsPerComponent 8"), std::string::npos);
    EXPECT_NE(read("grey.pdf").find("/DeviceGray /BitsPerComponent 8"), std::string::npos);

    Result alone = run({"--preview-grey", "in.txt", "/D"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--preview-grey goes with --preview=OUT.pdf"), std::string::npos)
        << alone.err;
    EXPECT_FALSE(exists("lpt1.prn")) << "nothing runs";
}

TEST_F(Vls80, PreviewPutsEachOfOurPagesOnOneSheet) {
    // Two full pages in the shipped FONT1, whose descenders on line 66 reach
    // past 11 inches from the head's first position.
    std::string text;
    for (int i = 0; i < 132; ++i) text += "Jumping gjpqy " + std::to_string(i) + "\n";
    write("in.txt", text);
    const std::string fonts = std::string("--fonts=") + VLS_SOURCE_DIR + "/fonts";
    Result r = run({fonts, "--batch", "--lpt1=/dev/null", "--preview=p.pdf", "in.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("preview of 2 pages: p.pdf"), std::string::npos) << r.err;
}

TEST_F(Vls80, RecordServicesUnderAnOldSystemVersion) {
    write("in.txt", "old\n");
    const std::vector<std::string> old{"VLS80_DOS_VERSION=1.25"};
    Result r = run({"IN.TXT", "/D"}, "", old);
    EXPECT_EQ(read("lpt1.prn"), "old\n");
    EXPECT_EQ(r.status, 0);
    Result path = run({(dir / "in.txt").string(), "/D"}, "", old);
    EXPECT_EQ(path.out, kPrompt + kDefault + "ERROR - Input file not found")
        << "a name field holds no folder";
}

TEST_F(Vls80, PatchedTranslationTableInACopyOfTheProgram) {
    std::ifstream f(VLS80_PATH, std::ios::binary);
    std::string exe((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t at = exe.find("CORVA");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(exe.find("CORVA", at + 1), std::string::npos) << "one table";
    std::size_t table = at + 5;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(static_cast<unsigned char>(exe[table + i]), i);
    exe[table + 'a'] = 'b';
    exe[table + '#'] = '\n';
    exe[table + '~'] = '\x1a';
    write("patched", exe);
    fs::permissions(dir / "patched", fs::perms::owner_all);

    write("in.txt", "a#a~after\n");
    Result r = run({"in.txt", "/D"}, "", {}, (dir / "patched").string());
    EXPECT_EQ(read("lpt1.prn"), "b\nb\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Vls80, OwnOptions) {
    for (const char* ask : {"--help", "-h"}) {
        Result help = run({ask, "f.txt"});
        EXPECT_NE(help.out.find("Usage: vls80"), std::string::npos) << ask;
        EXPECT_EQ(help.status, 0) << ask;
    }
    Result version = run({"--version"});
    EXPECT_NE(version.out.find("80  COLUMN Version 1.40"), std::string::npos);
    // A word beginning with "-" is one of the options or a mistake, never
    // the input file; nothing runs.
    write("f.txt", "x\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--colour", "f.txt"}, {"-x"}, {"-o", "out.prn", "f.txt"}}) {
        Result bad = run(args);
        EXPECT_EQ(bad.status, 2) << args[0];
        EXPECT_EQ(bad.err, "vls80: unknown option '" + args[0] + "'; see 'vls80 --help'\n");
        EXPECT_EQ(bad.out, "") << args[0];
        EXPECT_FALSE(exists("lpt1.prn")) << args[0];
    }
    // A font folder that is not there is a mistake, not a silent fall-back
    // to the shipped fonts.
    for (const char* fonts : {"--fonts=nowhere", "--fonts=f.txt"}) {
        Result bad = run({fonts, "f.txt"});
        EXPECT_EQ(bad.status, 2) << fonts;
        EXPECT_EQ(bad.err, std::string("vls80: --fonts: ") + (fonts + 8) + " is not a folder\n");
        EXPECT_FALSE(exists("lpt1.prn")) << fonts;
    }
    write("--batch", "dash\n");
    EXPECT_EQ(run({"--", "--batch", "/D"}).status, 0) << "-- ends the options";
    EXPECT_EQ(read("lpt1.prn"), "dash\n");
}

TEST_F(Vls80, InterruptWhileReadingEndsTheInput) {
    Result r = signal_while_reading(SIGINT);
    EXPECT_EQ(r.out, kPrompt + kDefault);
    EXPECT_FALSE(exists("lpt1.prn"));
    EXPECT_EQ(r.status, 130);
}

// Reads from fd until `what` has been seen (false at the end of output).
bool read_until(int fd, std::string& seen, const std::string& what) {
    while (seen.find(what) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

TEST_F(Vls80, OnATerminalCtrlZHandsTheShellACookedTerminal) {
    write("in.txt", "abc\n");
    int master = -1;
    pid_t shell = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        // A small job-control shell: the program runs as its foreground job;
        // when it stops the shell reports the terminal mode and continues it.
        if (chdir(dir.c_str()) != 0) _exit(126);
        signal(SIGTTOU, SIG_IGN);
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            tcsetpgrp(0, getpgrp());
            signal(SIGTTOU, SIG_DFL);
            execl(VLS80_PATH, "vls80", "in.txt", "/D", static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(job, job);
        for (;;) {
            int ws = 0;
            if (waitpid(job, &ws, WUNTRACED) < 0) _exit(125);
            if (!WIFSTOPPED(ws)) _exit(WIFEXITED(ws) ? WEXITSTATUS(ws) : 124);
            tcsetpgrp(0, getpgrp());
            termios t;
            tcgetattr(0, &t);
            const char* report = (t.c_lflag & ICANON) != 0 ? "{cooked}" : "{raw}";
            if (::write(1, report, std::strlen(report)) < 0) _exit(123);
            tcsetpgrp(0, job);
            kill(job, SIGCONT);
        }
    }
    std::string seen;
    ASSERT_TRUE(read_until(master, seen, "Press any key to continue"));
    ASSERT_EQ(::write(master, "\x1a", 1), 1);
    ASSERT_TRUE(read_until(master, seen, "}"));
    EXPECT_NE(seen.find("{cooked}"), std::string::npos);
    // Once continued the program takes keys raw again: one key, no Enter.
    termios t;
    for (int i = 0; i < 1000; ++i) {
        tcgetattr(master, &t);
        if ((t.c_lflag & ICANON) == 0) break;
        usleep(10000);
    }
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_EQ(::write(master, "k", 1), 1);
    read_until(master, seen, "\x01");  // to the end of the output
    int ws = 0;
    waitpid(shell, &ws, 0);
    EXPECT_TRUE(WIFEXITED(ws) && WEXITSTATUS(ws) == 0) << seen;
    EXPECT_EQ(read("lpt1.prn"), "abc\n");
    tcgetattr(master, &t);
    EXPECT_NE(t.c_lflag & ICANON, 0u) << "terminal restored at the end";
    close(master);
}

}  // namespace
