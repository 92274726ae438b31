// Faults from outside, on the built vls80: a printer destination that fails
// at a chosen byte or whose reader goes away, signals at the key waits, while
// reading and while printing to a slow reader, font files changed between
// two uses in one run, and what a terminal is shown. A read error on the
// input is injected into the job driver through a platform that fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "fonts/font_builder.h"
#include "job/job.h"
#include "platform/fake_services.h"
#include "platform/posix_ports.h"
#include "runner/program_run.h"
#include "runner/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kPrompt = vls::message(vls::kMsgPressAnyKey);
const std::string kPagePrompt = "Press a key to print next page ";
const std::string kTimeOut = vls::message(vls::kMsgPrinterTimeOut);

using vls::test::read_file;

using vls::test::Child;
using vls::test::finish;
using vls::test::pump;
using vls::test::wait_for;

class Faults : public ::testing::Test {
  protected:
    vls::test::ScratchDir scratch{"vls80-faults-"};
    fs::path dir;
    std::vector<unsigned char> font1 = vls::make_test_font();
    std::vector<unsigned char> font2 = vls::make_test_font(7, false, 0xA5);

    void SetUp() override {
        dir = scratch.path();
        ASSERT_FALSE(dir.empty());
        write("FONT1", std::string(font1.begin(), font1.end()));
        write("FONT2", std::string(font2.begin(), font2.end()));
    }

    void write(const fs::path& name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
    }
    std::string read(const fs::path& name) { return read_file(dir / name); }

    // Set for the next start(): the terminal that becomes the program's
    // controlling terminal (-1: none).
    int controlling_tty = -1;
    // A process in the program's group holds its standard input open.
    bool writer_in_group = false;

    // Starts vls80 in dir. Standard input is `stdin_fd` when given, else a
    // pipe; standard output and error are pipes. `file_limit` limits the
    // size of files it writes (writes beyond fail with EFBIG).
    Child start(const std::vector<std::string>& args, int stdin_fd = -1,
                rlim_t file_limit = RLIM_INFINITY, const std::string& exe = VLS80_PATH) {
        vls::test::ProgramCall call;
        call.dir = dir;
        call.exe = exe;
        call.args = args;
        call.stdin_fd = stdin_fd;
        call.file_limit = file_limit;
        call.controlling_tty = controlling_tty;
        call.writer_in_group = writer_in_group;
        return vls::test::start_program(call);
    }

    std::string run_to_end(const std::vector<std::string>& args) {
        Child c = start(args);
        EXPECT_EQ(finish(c), 0);
        return c.out_seen;
    }
};

// A text whose printer stream in graphics mode is well over what the
// program holds back per port when `lines` is.
std::string long_text(int lines) {
    std::string t;
    for (int i = 0; i < lines; ++i)
        t += "Line " + std::to_string(i) + " \\Bbold\\B and plain text\n";
    return t;
}

// Whether a memory checker runs in front of the program (VLS_RUN_WRAPPER).
// It delivers signals in its own way (a blocking read is not interrupted),
// so the signal tests need the program to run on its own.
bool wrapped() {
    return std::getenv("VLS_RUN_WRAPPER") != nullptr;
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(Faults, DestinationFailingAtAnyByteKeepsTheBytesBefore) {
    if (wrapped()) GTEST_SKIP() << "the file size limit would hold for the memory checker too";
    write("in.txt", long_text(1000));
    run_to_end({"--batch", "--lpt1=whole.prn", "in.txt"});
    const std::string whole = read("whole.prn");
    constexpr std::size_t kBuffer = vls::PosixPorts::kBufferSize;
    ASSERT_GT(whole.size(), 4 * kBuffer);
    // In the first buffer, at the end of one and the start of the next, and
    // in later ones.
    for (rlim_t limit : {rlim_t{1}, rlim_t{4095}, rlim_t{kBuffer}, rlim_t{kBuffer + 1},
                         rlim_t{2 * kBuffer + 18465}, rlim_t{3 * kBuffer + 1}}) {
        SCOPED_TRACE(limit);
        fs::remove(dir / "cut.prn");
        Child c = start({"--batch", "--lpt1=cut.prn", "in.txt"}, -1, limit);
        EXPECT_EQ(finish(c), 1);
        EXPECT_EQ(c.out_seen, "Default to LPT1:\r\n" + kTimeOut);
        EXPECT_EQ(c.err_seen, "vls80: cut.prn: File too large\n");
        EXPECT_EQ(read("cut.prn"), whole.substr(0, limit));
    }
}

TEST_F(Faults, PipeClosedByItsReader) {
    if (wrapped())
        GTEST_SKIP() << "under the memory checker this run does not end (not looked into)";
    // More than a pipe widened to 1 MiB holds, so the run is still writing
    // when the reader goes.
    write("in.txt", long_text(4000));
    const std::string whole = run_to_end({"--batch", "--lpt1=-", "in.txt"});
    ASSERT_GT(whole.size(), 2u << 20);
    Child c = start({"--batch", "--lpt1=-", "in.txt"});
    std::string got;
    while (got.size() < 5000) {
        pollfd p{c.out, POLLIN, 0};
        poll(&p, 1, 1000);
        char buf[1000];
        ssize_t n = ::read(c.out, buf, sizeof buf);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    close(c.out);
    c.out = -1;  // poll() passes over it: finish() waits for the end
    EXPECT_EQ(finish(c), 1);
    EXPECT_TRUE(starts_with(whole, got));
    EXPECT_EQ(c.err_seen,
              "Default to LPT1:\r\n" + kTimeOut + "vls80: standard output: Broken pipe\n")
        << "the console moves to stderr";
}

struct SignalCase {
    int sig;
    int status;
};
const SignalCase kSignals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

// At the start-up prompt, with the keys coming from a terminal: the run
// ends with the signal's status and the terminal gets its settings back,
// also when the signal kills the program.
TEST_F(Faults, SignalAtTheStartUpKeyWait) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    write("in.txt", "text\n");
    std::vector<SignalCase> cases(std::begin(kSignals), std::end(kSignals));
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGQUIT}) {
#if defined(__SANITIZE_ADDRESS__)
        // The address checker takes these over: it reports them and exits 1.
        const bool reported = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE;
#else
        const bool reported = false;
#endif
        cases.push_back({sig, reported ? 1 : 128 + sig});
    }
    for (const SignalCase& s : cases) {
        SCOPED_TRACE(s.sig);
        int master, slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios before;
        tcgetattr(slave, &before);
        Child c = start({"in.txt", "/D"}, slave);
        ASSERT_TRUE(wait_for(c, kPrompt));
        kill(c.pid, s.sig);
        EXPECT_EQ(finish(c), s.status);
        termios after;
        tcgetattr(slave, &after);
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
        EXPECT_FALSE(fs::exists(dir / "lpt1.prn"));
        close(slave);
        close(master);
    }
}

// Ctrl-C in a pipeline reaches every process of the job at once: the one
// that writes the program's standard input ends, and the program sees its
// input end together with the signal. That is the Ctrl-C, never a key.
TEST_F(Faults, InterruptAtTheKeyWaitIsNeverTakenForAKey) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    write("in.txt", "text\n");
    writer_in_group = true;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Child c = start({"in.txt", "/D"});
        ASSERT_TRUE(wait_for(c, kPrompt));
        kill(-c.pid, SIGINT);
        EXPECT_EQ(finish(c), 130);
        EXPECT_EQ(c.out_seen, kPrompt + "\r\n") << "the run goes no further";
    }
}

// The text on standard input, by any of its names: the key waits do not
// read it. Without a terminal they do not wait; with one the key comes
// from the terminal.
TEST_F(Faults, StandardInputIsTheTextNeverTheKeys) {
    const std::string text = ".EN\nfirst\n";
    write("in.txt", text);
    run_to_end({"--batch", "in.txt", "/D"});
    const std::string formatted = read("lpt1.prn");
    ASSERT_EQ(formatted.substr(0, 6), "first\n");
    for (const char* name : {"-", "/dev/stdin", "/dev/fd/0"}) {
        SCOPED_TRACE(name);
        fs::remove(dir / "lpt1.prn");
        Child c = start({name, "/D"});
        ASSERT_EQ(::write(c.in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        EXPECT_EQ(finish(c), 0);
        EXPECT_EQ(c.out_seen, "Default to LPT1:\r\n") << "no prompt for a wait that does not wait";
        EXPECT_EQ(read("lpt1.prn"), formatted) << ".EN read as the formatter's";
    }

    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fs::remove(dir / "lpt1.prn");
    controlling_tty = slave;
    Child c = start({"-", "/D"});
    controlling_tty = -1;
    ASSERT_EQ(::write(c.in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_TRUE(wait_for(c, kPrompt));
    EXPECT_FALSE(fs::exists(dir / "lpt1.prn")) << "waits for the key";
    ASSERT_EQ(::write(master, "k", 1), 1);
    EXPECT_EQ(finish(c), 0);
    EXPECT_EQ(c.out_seen, kPrompt + "\r\nDefault to LPT1:\r\n") << "the prompt's own line";
    EXPECT_EQ(read("lpt1.prn"), formatted);
    close(slave);
    close(master);

    // The text typed on the terminal: no key is taken from it, and the
    // terminal keeps its line editing, so Ctrl-D ends the text.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fs::remove(dir / "lpt1.prn");
    controlling_tty = slave;
    Child typed = start({"-", "/D"}, slave);
    controlling_tty = -1;
    ASSERT_TRUE(wait_for(typed, "Default to LPT1:\r\n"));
    const std::string keyed = text + "\x04";
    ASSERT_EQ(::write(master, keyed.data(), keyed.size()), static_cast<ssize_t>(keyed.size()));
    EXPECT_EQ(finish(typed), 0);
    EXPECT_EQ(typed.out_seen, "Default to LPT1:\r\n");
    EXPECT_EQ(read("lpt1.prn"), formatted);
    close(slave);
    close(master);
}

// Opening a FIFO waits for a writer: a Ctrl-C there ends the run as one
// while reading, not as a missing file.
TEST_F(Faults, InterruptWhileOpeningAFifo) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    Child c = start({"--batch", "fifo", "/D"});
    ASSERT_TRUE(wait_for(c, "Default to LPT1:\r\n"));
    usleep(100000);  // into the open
    kill(c.pid, SIGINT);
    EXPECT_EQ(finish(c), 130);
    EXPECT_EQ(c.out_seen, "Default to LPT1:\r\n");
    EXPECT_EQ(c.err_seen, "");
}

// A read error ends the input as the end of the file does, and the run
// says so and fails (the kernel refuses reads of the unmapped first page
// of a process's memory with EIO).
TEST_F(Faults, InputReadErrorIsReported) {
    Child c = start({"--batch", "/proc/self/mem", "/D"});
    EXPECT_EQ(finish(c), 1);
    EXPECT_EQ(c.out_seen, "Default to LPT1:\r\n");
    EXPECT_EQ(c.err_seen, "vls80: /proc/self/mem: Input/output error\n");
}

// With standard error on a terminal, a run that printed into the default
// file says where its output is; nothing is said of a destination given.
TEST_F(Faults, DefaultDestinationIsNamedOnATerminal) {
    write("in.txt", "text\n");
    for (bool given : {false, true}) {
        SCOPED_TRACE(given);
        int master, slave;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        std::vector<std::string> args{"--batch", "in.txt", "/D"};
        if (given) args.insert(args.begin(), "--lpt1=out.prn");
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setsid();
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(slave, 2);
            std::vector<char*> argv{const_cast<char*>(VLS80_PATH)};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(VLS80_PATH, argv.data());
            _exit(127);
        }
        close(slave);
        std::string shown;
        char buf[256];
        for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 10000) > 0;) {
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            shown.append(buf, static_cast<std::size_t>(n));
        }
        int ws = 0;
        waitpid(pid, &ws, 0);
        close(master);
        EXPECT_EQ(WEXITSTATUS(ws), 0);
        EXPECT_EQ(shown, given ? "" : "vls80: printer output in lpt1.prn\r\n");
    }
}

// At the prompt between pages: what was printed before it is in the file.
TEST_F(Faults, SignalAtThePagePrompt) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    write("in.txt", ".EN\n.ST\nfirst page\n.PA\nsecond page\n");
    for (const SignalCase& s : kSignals) {
        SCOPED_TRACE(s.sig);
        fs::remove(dir / "lpt1.prn");
        Child c = start({"in.txt", "/D"});
        ASSERT_EQ(::write(c.in, " ", 1), 1);  // past the start-up prompt
        ASSERT_TRUE(wait_for(c, kPagePrompt));
        kill(c.pid, s.sig);
        EXPECT_EQ(finish(c), s.status);
        std::string printed = read("lpt1.prn");
        EXPECT_NE(printed.find("first page"), std::string::npos);
        EXPECT_EQ(printed.find("second page"), std::string::npos);
    }
}

// Blocked reading an input that has no more for now: the signal ends the
// input there, and the lines read before it are printed.
TEST_F(Faults, SignalWhileReadingTheInput) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    for (const SignalCase& s : kSignals) {
        SCOPED_TRACE(s.sig);
        fs::remove(dir / "lpt1.prn");
        Child c = start({"--batch", "/dev/stdin", "/D"});
        ASSERT_EQ(::write(c.in, "one\ntwo\n", 8), 8);
        ASSERT_TRUE(wait_for(c, "Default to LPT1:"));
        // Wait until the two lines are taken and the program waits for more.
        int left = 1;
        for (int i = 0; i < 2000 && left != 0; ++i) {
            ioctl(c.in, FIONREAD, &left);
            usleep(1000);
        }
        usleep(50000);
        kill(c.pid, s.sig);
        for (int i = 0; i < 500 && waitpid(c.pid, nullptr, WNOHANG | WNOWAIT) == 0; ++i)
            pump(c, 10);
        EXPECT_EQ(finish(c), s.status) << "the run ends without more input";
        EXPECT_EQ(read("lpt1.prn"), "one\ntwo\n");
    }
}

// Printing to a reader that does not keep up: the program is blocked in a
// write when the signal comes; it finishes the line it is on, writes out
// all it has sent, and ends.
TEST_F(Faults, SignalWhilePrintingToASlowReader) {
    if (wrapped()) GTEST_SKIP() << "signals need the program on its own";
    std::string text;
    // More than the program holds back and a pipe widened to 1 MiB take.
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) text += "line " + std::to_string(i) + "\n";
    write("in.txt", text);
    for (const SignalCase& s : kSignals) {
        SCOPED_TRACE(s.sig);
        Child c = start({"--batch", "--lpt1=-", "in.txt", "/D"});
        // Wait until the pipe is full and the program blocked on it.
        int queued = 0, last = -1;
        for (int i = 0; i < 2000 && !(queued > 0 && queued == last); ++i) {
            last = queued;
            usleep(20000);
            ioctl(c.out, FIONREAD, &queued);
        }
        ASSERT_GT(queued, 0);
        ASSERT_LT(static_cast<std::size_t>(queued), text.size());
        kill(c.pid, s.sig);
        EXPECT_EQ(finish(c), s.status);
        const std::string& got = c.out_seen;
        ASSERT_GT(got.size(), static_cast<std::size_t>(queued)) << "held-back bytes written";
        ASSERT_LT(got.size(), text.size()) << "the run ended early";
        // All but a last partial line (ended with an added LF) as in the text.
        std::size_t cut = got.rfind('\n', got.size() - 2) + 1;
        EXPECT_EQ(got.substr(0, cut), text.substr(0, cut));
        EXPECT_EQ(got.back(), '\n');
        EXPECT_TRUE(starts_with(text, got.substr(0, got.size() - 1)));
    }
}

// FONT2 serves the first page; at the page prompt it is removed or cut
// short; the next use reports it by name. A copy of the program is run, so
// that no fonts shipped with it stand in for the one removed.
TEST_F(Faults, FontChangedBetweenTwoUses) {
    write("in.txt", ".EN\n.ST\n\\2A\\1B\n.PA\n\\2C\\1D\n");
    fs::create_directory(dir / "bin");
    const fs::path copy = dir / "bin" / "vls80";
    fs::copy_file(VLS80_PATH, copy);
    const std::string font(font2.begin(), font2.end());
    struct Case {
        const char* what;
        std::string content;  // empty with remove
        bool remove;
        int status;
    } cases[] = {
        {"removed", "", true, 1},
        {"emptied", "", false, 1},
        {"cut inside the identification", font.substr(0, 20), false, 1},
        // The identification is whole: the font loads, and what is missing
        // of it reads as zeros.
        {"cut after the glyph table", font.substr(0, 600), false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write("FONT2", font);
        Child c = start({"in.txt"}, -1, RLIM_INFINITY, copy.string());
        ASSERT_EQ(::write(c.in, " ", 1), 1);
        ASSERT_TRUE(wait_for(c, kPagePrompt));
        if (k.remove)
            fs::remove(dir / "FONT2");
        else
            write("FONT2", k.content);
        ASSERT_EQ(::write(c.in, " ", 1), 1);
        EXPECT_EQ(finish(c), k.status);
        const std::string message = "ERROR - Font file not found or invalid: FONT2      ";
        EXPECT_EQ(c.out_seen.find(message) != std::string::npos, k.status == 1);
    }
}

// An invalid command echoes its character. On a terminal a control byte
// or a byte of the high half shows as its PC glyph, so an escape sequence
// in a text cannot act on the terminal; elsewhere the byte is as written.
TEST_F(Faults, TerminalIsShownGlyphsNotControls) {
    write("in.txt", "\\\x1b[2J\\\x9b\n");
    Child piped = start({"--batch", "in.txt", "/D"});
    EXPECT_EQ(finish(piped), 0);
    EXPECT_NE(piped.out_seen.find("ERROR - Invalid backslash command: "), std::string::npos);
    EXPECT_NE(piped.out_seen.find("'\\\x1b'"), std::string::npos);
    EXPECT_NE(piped.out_seen.find("'\\\x9b'"), std::string::npos);

    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw;
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);  // the bytes as the program wrote them
    tcsetattr(slave, TCSANOW, &raw);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        execl(VLS80_PATH, VLS80_PATH, "--batch", "in.txt", "/D", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string shown;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the program has closed the terminal
        shown.append(buf, static_cast<std::size_t>(n));
    }
    int ws = 0;
    waitpid(pid, &ws, 0);
    close(master);
    EXPECT_EQ(WEXITSTATUS(ws), 0);
    EXPECT_NE(shown.find("'\\\u2190'"), std::string::npos) << "ESC as a left arrow";
    EXPECT_NE(shown.find("'\\\u00a2'"), std::string::npos) << "9Bh as a cent sign";
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\x9b'), std::string::npos);
    EXPECT_NE(shown.find("\r\n\a"), std::string::npos) << "CR, LF and BEL keep their effect";
}

// The platform fails a read of the input after `after` bytes.
class FailingRead : public vls::FakeFiles {
  public:
    std::size_t after = 0;
    bool handle_read(vls::u16 handle, vls::u8* buffer, vls::u16 count,
                     vls::u16& bytes_read) override {
        if (delivered_ >= after) {
            bytes_read = 0;
            return false;
        }
        const auto n = static_cast<vls::u16>(std::min<std::size_t>(count, after - delivered_));
        bool ok = FakeFiles::handle_read(handle, buffer, n, bytes_read);
        delivered_ += bytes_read;
        return ok;
    }

  private:
    std::size_t delivered_ = 0;
};

// A read error is the end of the input: the lines before it are printed,
// an unfinished one too, and the run ends normally with the file closed.
TEST(InputReadError, EndsTheInputThere) {
    struct Case {
        std::size_t after;
        const char* printed;
    } cases[] = {{0, ""}, {4, "abc\n"}, {6, "abc\nde\n"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.after);
        FailingRead files;
        files.after = k.after;
        vls::FakeServices fake;
        std::vector<unsigned char> font = vls::make_test_font();
        files.content["FONT1"] = std::string(font.begin(), font.end());
        files.content["IN.TXT"] = "abc\ndef\nghi\n";
        fake.system.set_command_tail(" IN.TXT /D");
        vls::Run run({fake.system, files, files, fake.console, fake.screen, fake.printer});
        EXPECT_EQ(vls::run_job(run), 0);
        EXPECT_EQ(fake.printer.text(), k.printed);
        EXPECT_FALSE(files.handles.at(0).open) << "the input is closed";
    }
}

}  // namespace

#if defined(VLSFONT_PATH) && defined(ESCPVIEW_PATH)
// The tools refuse to write their output over their input, under any name,
// and leave it as it was.
TEST_F(Faults, ToolsNeverOverwriteTheirInput) {
    const std::string font(font1.begin(), font1.end());
    write("in.prn", "Hello\r\n\x0c");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* input;
    } cases[] = {
        {"export", {VLSFONT_PATH, "export", "FONT1", "-o", "./FONT1"}, "FONT1"},
        {"build", {VLSFONT_PATH, "build", "FONT1.bdf", "-o", "FONT1.bdf"}, "FONT1.bdf"},
        {"escpview", {ESCPVIEW_PATH, "in.prn", "-o", "./in.prn"}, "in.prn"},
    };
    write("FONT1", font);
    Child exported = start({"export", "FONT1", "-o", "FONT1.bdf"}, -1, RLIM_INFINITY, VLSFONT_PATH);
    ASSERT_EQ(finish(exported), 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string before = read(k.input);
        std::vector<std::string> args(k.args.begin() + 1, k.args.end());
        Child c = start(args, -1, RLIM_INFINITY, k.args[0]);
        EXPECT_NE(finish(c), 0);
        EXPECT_NE(c.err_seen.find("overwrite"), std::string::npos) << c.err_seen;
        EXPECT_EQ(read(k.input), before);
    }
}
#endif
