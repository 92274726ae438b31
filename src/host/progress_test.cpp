#include "host/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/posix_platform.h"
#include "runner/scratch_dir.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

TEST(Progress, Text) {
    struct Case {
        ProgressCounts counts;
        double seconds;
        const char* text;
    } cases[] = {
        {{0, 0, 0}, 0, "vls80: 0 lines, page 0, 0 B, 0:00"},
        {{1, 1, 999}, 59.9, "vls80: 1 line, page 1, 999 B, 0:59"},
        {{2, 12, 1500}, 61, "vls80: 2 lines, page 12, 1.5 kB, 1:01"},
        {{70000, 300, 2500000}, 3725, "vls80: 70000 lines, page 300, 2.5 MB, 1:02:05"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_progress(c.counts, c.seconds), c.text);
}

TEST(Progress, WhenShown) {
    EXPECT_TRUE(want_progress(std::nullopt, false, true, true));
    EXPECT_FALSE(want_progress(std::nullopt, true, true, true)) << "batch";
    EXPECT_FALSE(want_progress(std::nullopt, false, false, true)) << "a file";
    EXPECT_FALSE(want_progress(std::nullopt, false, true, false)) << "no terminal";
    EXPECT_TRUE(want_progress(true, true, false, false));
    EXPECT_FALSE(want_progress(false, false, true, true));
}

// The line on a fake clock: redraws a few times a second, gives way to
// console text until that text has a line end, and clears itself.
TEST(Progress, LineRedrawsAndGivesWayToTheConsole) {
    std::string screen;
    double now = 100;
    ProgressLine line([&](std::string_view t) { screen += t; }, [&] { return now; });
    ProgressCounts c{3, 1, 10};

    line.clear();
    EXPECT_EQ(screen, "") << "nothing drawn, nothing to clear";
    line.update(c);
    EXPECT_EQ(screen, "\r\x1b[Kvls80: 3 lines, page 1, 10 B, 0:00");
    screen.clear();
    now += 0.1;
    line.update(c);
    EXPECT_EQ(screen, "") << "too soon";
    now += 0.2;
    c.bytes = 20;
    line.update(c);
    EXPECT_EQ(screen, "\r\x1b[Kvls80: 3 lines, page 1, 20 B, 0:00");

    screen.clear();
    line.console_text('.');
    EXPECT_EQ(screen, "\r\x1b[K");
    now += 10;
    line.update(c);
    EXPECT_EQ(screen, "\r\x1b[K") << "held under a message without a line end";
    line.console_text('\n');
    line.update(c);
    EXPECT_EQ(screen, "\r\x1b[K\r\x1b[Kvls80: 3 lines, page 1, 20 B, 0:10");
    screen.clear();
    line.clear();
    line.clear();
    EXPECT_EQ(screen, "\r\x1b[K");
}

// In front of any platform: every call reaches the one behind, and the page
// shown is the one it was told, else the form feeds read + 1.
TEST(Progress, DecoratesAnyPlatform) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path err_path = scratch.path() / "err";
    for (std::uint64_t told : {0, 7}) {
        SCOPED_TRACE(told);
        FakePlatform fake;
        fake.files["IN"] = "a\fb\f\n";
        fake.keys.push_back('k');
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            ProgressDisplay p(fake, {{"a", "b", "c"}, -1, err, false, true});
            p.set_page(told);
            u16 h = 0, got = 0;
            u8 buf[16];
            ASSERT_TRUE(p.handle_open(reinterpret_cast<const u8*>("IN"), h));
            ASSERT_TRUE(p.handle_read(h, buf, sizeof buf, got));
            EXPECT_EQ(got, 5);
            EXPECT_EQ(p.console_input_no_echo(), 'k');
            p.console_output('\n');
            EXPECT_EQ(p.printer_output(1, 'x'), 0x90);
            std::vector<u8> pass(2000, 'y');
            std::size_t sent = 0;
            EXPECT_EQ(p.printer_write(1, pass.data(), pass.size(), sent), 0x90);
            EXPECT_EQ(sent, pass.size());
            p.finish();
        }
        close(err);
        EXPECT_EQ(fake.console, "\n");
        EXPECT_EQ(fake.printer.size(), 2001u);
        EXPECT_EQ(fake.printer_ports.back(), 1);
        EXPECT_GE(fake.flushes, 1u) << "written out as it goes while shown";
        std::ifstream f(err_path);
        std::stringstream shown;
        shown << f.rdbuf();
        const std::string page = "page " + std::to_string(told != 0 ? told : 3) + ",";
        EXPECT_NE(shown.str().find(page), std::string::npos) << shown.str();
    }
}

// Plain text counts its forms: a form feed or 66 lines end one. The last
// line stays standing at the end, with the page the text ended on.
TEST(Progress, PlainTextCountsItsForms) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path err_path = scratch.path() / "err";
    struct Case {
        std::string text;
        const char* last;
    } cases[] = {
        {std::string(140, '\n'), "vls80: 140 lines, page 3,"},
        {std::string(132, '\n'), "vls80: 132 lines, page 2,"},  // two full forms
        {std::string(65, '\n') + "\f\n", "vls80: 66 lines, page 2,"},
        {"a\fb\f", "vls80: 0 lines, page 2,"},  // ends on the top of a third
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        fake.files["IN"] = c.text;
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            ProgressDisplay p(fake, {{"a", "b", "c"}, -1, err, false, true});
            u16 h = 0, got = 0;
            std::vector<u8> buf(512);
            ASSERT_TRUE(p.handle_open(reinterpret_cast<const u8*>("IN"), h));
            ASSERT_TRUE(p.handle_read(h, buf.data(), static_cast<u16>(buf.size()), got));
            EXPECT_EQ(p.printer_output(0, 'x'), 0x90);
            p.finish();
        }
        close(err);
        const std::string shown = vls::test::read_file(err_path);
        const std::size_t last = shown.rfind("\r\x1b[K");
        ASSERT_NE(last, std::string::npos) << shown;
        EXPECT_EQ(shown.substr(last + 4, std::string(c.last).size()), c.last) << shown;
        EXPECT_EQ(shown.back(), '\n') << "left standing";
    }
}

// On the real platform: counted from what passes, on standard error only,
// and left standing at the end.
TEST(Progress, PlatformCountsAndClears) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const auto read = vls::test::read_file;
    std::ofstream(dir / "in.txt") << "one\ntwo\f\nthree\n";
    for (bool forced : {true, false}) {
        PosixConfig config;
        config.lpt[0] = (dir / "out.prn").string();
        config.input_name = (dir / "in.txt").string();
        config.batch = true;
        config.out_fd = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        config.err_fd = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            PosixPlatform posix(config);
            ProgressDisplay platform(
                posix, {config.lpt, config.out_fd, config.err_fd, config.batch, forced});
            std::string name = config.input_name;
            u16 handle = 0, got = 0;
            ASSERT_TRUE(platform.handle_open(reinterpret_cast<const u8*>(name.c_str()), handle));
            u8 buf[64];
            ASSERT_TRUE(platform.handle_read(handle, buf, sizeof buf, got));
            platform.console_output('\n');
            EXPECT_NE(platform.printer_output(0, 'a'), kPrinterTimeOut);
            std::size_t sent = 0;
            const u8 pass[] = {'b', 'c'};
            EXPECT_NE(platform.printer_write(0, pass, 2, sent), kPrinterTimeOut);
            EXPECT_EQ(sent, 2u);
            EXPECT_NE(platform.printer_flush(), kPrinterTimeOut);
            platform.finish();
            posix.finish();
        }
        close(config.out_fd);
        close(config.err_fd);
        EXPECT_EQ(read(dir / "out.prn"), "abc");
        EXPECT_EQ(read(dir / "out"), "\n") << "the console is untouched";
        std::string err = read(dir / "err");
        if (forced) {
            // Drawn at the first byte; whether it is drawn again depends on the clock.
            EXPECT_EQ(err.rfind("\r\x1b[Kvls80: 3 lines, page 2, 1 B, 0:00", 0), 0u) << err;
            EXPECT_EQ(err.substr(err.rfind('\r')), "\r\x1b[Kvls80: 3 lines, page 2, 3 B, 0:00\n")
                << "the last line left standing";
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

// While the line is shown the bytes reach the destination as they are sent
// (within a small piece), not when the port buffer fills, so that the count
// is what a slow printer has taken; a failed write is still reported.
TEST(Progress, ShownLineWritesTheBytesOutAsTheyGo) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const std::vector<u8> piece(100, 0x1b);
    struct Case {
        std::string dest;
        bool fails;
    } cases[] = {{(dir / "out.prn").string(), false}, {"/dev/full", true}};
    for (const Case& c : cases) {
        if (c.fails && access(c.dest.c_str(), W_OK) != 0) continue;
        PosixConfig config;
        config.lpt[0] = c.dest;
        config.batch = true;
        config.err_fd = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            PosixPlatform posix(config);
            ProgressDisplay platform(
                posix, {config.lpt, config.out_fd, config.err_fd, config.batch, true});
            bool timed_out = false;
            for (int i = 0; i < 50 && !timed_out; ++i) {
                std::size_t sent = 0;
                timed_out =
                    platform.printer_write(0, piece.data(), piece.size(), sent) == kPrinterTimeOut;
            }
            if (c.fails) {
                EXPECT_TRUE(timed_out || platform.printer_flush() == kPrinterTimeOut) << c.dest;
            } else {
                EXPECT_FALSE(timed_out);
                EXPECT_GE(fs::file_size(c.dest), 5000u - 1024u) << "held back in the buffer";
            }
            platform.finish();
            posix.finish();
        }
        close(config.err_fd);
    }
}

}  // namespace
}  // namespace vls
