#include "host/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake_printer_ports.h"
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

// In front of any printer ports: every call reaches the ports behind, and
// the page shown is the one it was told, else the form feeds read + 1.
TEST(Progress, InFrontOfAnyPorts) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path err_path = scratch.path() / "err";
    for (std::uint64_t told : {0, 7}) {
        SCOPED_TRACE(told);
        FakePrinterPorts fake;
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            ProgressDisplay p(fake, {{"a", "b", "c"}, -1, err, false, true});
            p.set_page(told);
            const std::string in = "a\fb\f\n";
            p.input_read(reinterpret_cast<const u8*>(in.data()), in.size());
            EXPECT_EQ(p.printer_output(1, 'x'), 0x90);
            std::vector<u8> pass(2000, 'y');
            std::size_t sent = 0;
            EXPECT_EQ(p.printer_write(1, pass.data(), pass.size(), sent), 0x90);
            EXPECT_EQ(sent, pass.size());
            p.finish();
        }
        close(err);
        EXPECT_EQ(fake.bytes.size(), 2001u);
        EXPECT_EQ(fake.ports.back(), 1);
        EXPECT_GE(fake.flushes, 1u) << "written out as it goes while shown";
        const std::string shown = vls::test::read_file(err_path);
        const std::string page = "page " + std::to_string(told != 0 ? told : 3) + ",";
        EXPECT_NE(shown.find(page), std::string::npos) << shown;
    }
}

// Plain text counts its forms: a form feed or 66 lines end one. The last
// line stays standing at the end, with the page the text ended on. The
// input may arrive in pieces of any size.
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
        for (std::size_t piece : {std::size_t{1}, std::size_t{512}}) {
            FakePrinterPorts fake;
            int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            {
                ProgressDisplay p(fake, {{"a", "b", "c"}, -1, err, false, true});
                const auto* in = reinterpret_cast<const u8*>(c.text.data());
                for (std::size_t at = 0; at < c.text.size(); at += piece)
                    p.input_read(in + at, std::min(piece, c.text.size() - at));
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
}

// On the real platform: the bytes counted as they pass, the line on
// standard error only, cleared by the console before its text and not
// drawn again under text without a line end, and left standing at the end.
TEST(Progress, PlatformCountsAndClears) {
    const vls::test::ScratchDir scratch("vls80-progress-");
    const fs::path& dir = scratch.path();
    ASSERT_FALSE(dir.empty());
    const auto read = vls::test::read_file;
    for (bool forced : {true, false}) {
        PosixConfig config;
        config.lpt[0] = (dir / "out.prn").string();
        config.batch = true;
        config.out_fd = open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        config.err_fd = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        {
            PosixPlatform posix(config);
            ProgressDisplay platform(
                posix, {config.lpt, config.out_fd, config.err_fd, config.batch, forced});
            posix.set_before_console_text([&platform](u8 last) { platform.console_text(last); });
            const std::string in = "one\ntwo\f\nthree\n";
            platform.input_read(reinterpret_cast<const u8*>(in.data()), in.size());
            EXPECT_NE(platform.printer_output(0, 'a'), kPrinterTimeOut);
            posix.console_output('?');
            std::size_t sent = 0;
            const u8 pass[] = {'b', 'c'};
            EXPECT_NE(platform.printer_write(0, pass, 2, sent), kPrinterTimeOut);
            EXPECT_EQ(sent, 2u);
            posix.console_string(reinterpret_cast<const u8*>("!\n$"));
            EXPECT_NE(platform.printer_flush(), kPrinterTimeOut);
            platform.finish();
            posix.finish();
        }
        close(config.out_fd);
        close(config.err_fd);
        EXPECT_EQ(read(dir / "out.prn"), "abc");
        EXPECT_EQ(read(dir / "out"), "?!\n") << "the console's text is its own";
        const std::string err = read(dir / "err");
        if (forced) {
            // Drawn at the first byte, cleared for the console text, not
            // drawn under the "?", and left standing with the last counts.
            EXPECT_EQ(err,
                      "\r\x1b[Kvls80: 3 lines, page 2, 1 B, 0:00\r\x1b[K"
                      "\r\x1b[Kvls80: 3 lines, page 2, 3 B, 0:00\n");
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
