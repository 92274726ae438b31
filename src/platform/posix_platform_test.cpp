/*
 * Drives the whole Linux platform class through its public calls and checks what reaches real
 * files, pipes, FIFOs and pseudo-terminals. A test first adjusts the fixture's `config`, then
 * builds a `PosixPlatform`, which takes a copy: a later change to `config` does not reach a
 * platform that exists. Where held-back output or restored settings matter, the platform lives in
 * an inner block and the check follows its destructor. The working directory and the signal state
 * belong to the process, so these tests cannot share a process side by side in threads.
 */
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runner/scratch_dir.h"

namespace vls {
namespace {

namespace fs = std::filesystem;

// A fresh folder as the current directory; standard streams replaced by
// files in it.
class PosixPlatformTest : public ::testing::Test {
  protected:
    vls::test::ScratchDir scratch{"vls80-posix-"};
    fs::path dir, old_cwd;
    PosixConfig config;

    // The empty `.in` is made before it is opened, since O_RDONLY alone does not create a file.
    // With no key input set, a key wait therefore meets the end of input at once.
    void SetUp() override {
        dir = scratch.path();
        ASSERT_FALSE(dir.empty());
        old_cwd = fs::current_path();
        fs::current_path(dir);
        write(".in", "");
        config.in_fd = open(".in", O_RDONLY);
        config.out_fd = open(".out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        config.err_fd = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    // Closes whatever descriptors `config` holds by now. A test that puts another one in
    // `config.in_fd` hands it over to this method.
    void TearDown() override {
        close(config.in_fd);
        close(config.out_fd);
        close(config.err_fd);
        fs::current_path(old_cwd);
    }
    // This member and `read` hide the system calls of the same names inside the tests, which is
    // why those are spelled `::write` and `::read` there.
    void write(const fs::path& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    std::string read(const fs::path& name) { return vls::test::read_file(name); }
    // Makes `k` the whole key input: after its last byte comes the end of input. Call it before
    // the platform is built, because the descriptor is replaced here.
    void keys(const std::string& k) {
        write(".in", k);
        close(config.in_fd);
        config.in_fd = open(".in", O_RDONLY);
    }
    // A name stops at its end or at eight characters, and the bytes after it keep the Fcb's
    // initial value. The extension is copied without looking for its end, so `ext` must have at
    // least three characters, padded with spaces.
    static Fcb fcb_for(const char* name, const char* ext = "   ", bool input = false) {
        Fcb f;
        for (std::size_t i = 0; i < 8 && name[i]; ++i) f.field.name[i] = static_cast<u8>(name[i]);
        for (std::size_t i = 0; i < 3; ++i) f.field.ext[i] = static_cast<u8>(ext[i]);
        f.input_file = input;
        return f;
    }
};

// Letter case does not matter, but the order of the folders does: FONT2 is found as
// `fonts1/font2`, although `fonts2` has a name that matches exactly.
TEST_F(PosixPlatformTest, FcbNamesAreResolvedInTheFirstPlaceThatHoldsThem) {
    fs::create_directories("fonts1/sub");
    fs::create_directories("fonts2");
    write("fonts1/font2", "one");
    write("fonts2/FONT2", "two");
    write("fonts2/FONT3", "three");
    write("Letter.Txt", "text");
    fs::create_directory("FONT4");  // a folder is not a font file
    write("fonts2/FONT4", "four");
    config.font_dirs = {"fonts1", "fonts2"};
    PosixPlatform p(config);
    struct Case {
        Fcb fcb;
        const char* content;  // null: the open fails
    } cases[] = {
        {fcb_for("FONT2"), "one"},
        {fcb_for("FONT3"), "three"},
        {fcb_for("FONT4"), "four"},
        {fcb_for("LETTER", "TXT", true), "text"},
        {fcb_for("FONT3", "   ", true), nullptr},  // the input: current directory only
        {fcb_for("FONT9"), nullptr},
        {fcb_for(""), nullptr},
    };
    for (Case& c : cases) {
        u8 r = p.fcb_open(c.fcb);
        if (c.content == nullptr) {
            EXPECT_EQ(r, 0xFF);
            continue;
        }
        ASSERT_EQ(r, 0);
        u8 area[16] = {};
        // A record of 16 bytes is longer than each of the contents, so one read takes the whole
        // file and reports a partial record. The zeros after the text end the string for the
        // comparison.
        c.fcb.record_size = 16;
        p.set_transfer_address(area, sizeof area);
        EXPECT_EQ(p.fcb_read_sequential(c.fcb), kFcbReadPartial);
        EXPECT_STREQ(reinterpret_cast<char*>(area), c.content);
        EXPECT_EQ(p.fcb_close(c.fcb), 0);
    }
}

TEST_F(PosixPlatformTest, FcbRecordsArePaddedAndNeverOverrunTheArea) {
    // 130 bytes are one full record of 128 and a second one with 2 bytes of data, which must be
    // followed by 126 zeros.
    write("DATA", std::string(130, 'x'));
    PosixPlatform p(config);
    Fcb f = fcb_for("DATA");
    ASSERT_EQ(p.fcb_open(f), 0);
    // The area has 12 bytes more than the 128 announced to the platform. Their 0xEE shows whether
    // a read writes beyond the room it was given.
    std::array<u8, 140> area;
    area.fill(0xEE);
    p.set_transfer_address(area.data(), 128);
    EXPECT_EQ(p.fcb_read_sequential(f), kFcbReadOk);
    EXPECT_EQ(p.fcb_read_sequential(f), kFcbReadPartial);
    EXPECT_EQ(area[0], 'x');
    EXPECT_EQ(area[1], 'x');
    EXPECT_EQ(area[2], 0);
    EXPECT_EQ(area[127], 0);
    EXPECT_EQ(area[128], 0xEE);
    EXPECT_EQ(p.fcb_read_sequential(f), kFcbReadEof);

    // Record size 1, as the input is read under an old system version.
    Fcb g = fcb_for("DATA");
    ASSERT_EQ(p.fcb_open(g), 0);
    g.record_size = 1;
    u8 b = 0;
    p.set_transfer_address(&b, 1);
    std::size_t n = 0;
    while (p.fcb_read_sequential(g) == kFcbReadOk) ++n;
    EXPECT_EQ(n, 130u);
    EXPECT_EQ(g.current_block, 1) << "128 records make a block";
}

TEST_F(PosixPlatformTest, ByteRecordsReadPastWhatTheRecordFieldsCount) {
    // 2^23 one-byte records fill the record fields; the file goes on.
    const off_t size = (off_t{1} << 23) + 3;
    {
        std::ofstream f("BIG", std::ios::binary);
        // Seeking leaves a hole that reads as zeros, so the 8 MiB need not be written. END starts
        // at offset 2^23, the first byte beyond what the record fields can count.
        f.seekp(size - 3);
        f << "END";
    }
    PosixPlatform p(config);
    Fcb f = fcb_for("BIG", "   ", true);
    ASSERT_EQ(p.fcb_open(f), 0);
    f.record_size = 1;
    u8 b = 0;
    p.set_transfer_address(&b, 1);
    off_t n = 0;
    std::string tail;
    while (p.fcb_read_sequential(f) == kFcbReadOk) {
        // `n` already includes the byte just read, so the first one kept is number size - 2, at
        // offset size - 3: the E of END.
        if (++n > size - 3) tail.push_back(static_cast<char>(b));
        // Ends the test if reading starts over at the front of the file instead of reaching its
        // end.
        ASSERT_LE(n, size);
    }
    EXPECT_EQ(n, size);
    EXPECT_EQ(tail, "END");
}

TEST_F(PosixPlatformTest, HandlesReadBytesConvertedWhenAskedTo) {
    // C3 A9 is e with an acute accent in UTF-8 and becomes the single byte 82 in code page 437, so
    // four bytes in the file are read as three.
    write("in.txt", "a\xc3\xa9z");
    fs::create_directory("folder");
    config.encoding = "UTF-8";
    PosixPlatform p(config);
    u16 h = 0;
    EXPECT_FALSE(p.handle_open(reinterpret_cast<const u8*>("folder"), h));
    EXPECT_FALSE(p.handle_open(reinterpret_cast<const u8*>("none"), h));
    EXPECT_FALSE(p.handle_open(reinterpret_cast<const u8*>(""), h));
    ASSERT_TRUE(p.handle_open(reinterpret_cast<const u8*>("in.txt"), h));
    std::string got;
    for (;;) {
        u8 b;
        u16 n = 0;
        ASSERT_TRUE(p.handle_read(h, &b, 1, n));
        // The end of the file is a successful read of no bytes; a false return is kept for a bad
        // handle, as checked below.
        if (n == 0) break;
        got.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(got, "a\x82z");
    EXPECT_TRUE(p.handle_close(h));
    EXPECT_FALSE(p.handle_close(h));
    u16 n = 0;
    u8 b;
    EXPECT_FALSE(p.handle_read(h, &b, 1, n));
}

TEST_F(PosixPlatformTest, PrinterPortsAreOpenedAtTheirFirstByteAndFlushed) {
    config.lpt = {"one.prn", "-", "two.prn"};
    std::string seen;
    {
        PosixPlatform p(config);
        p.set_printer_observer([&](u16 port, const u8* d, std::size_t n) {
            // Each chunk is noted with its port index, counted from 0. The flush goes through the
            // ports by index, so `seen` has A of port 0 first although S was sent before it.
            seen += std::to_string(port) + std::string(reinterpret_cast<const char*>(d), n);
        });
        EXPECT_EQ(p.printer_output(1, 'S'), 0x90);
        EXPECT_EQ(p.printer_output(0, 'A'), 0x90);
        EXPECT_TRUE(fs::exists("one.prn"));
        EXPECT_EQ(read("one.prn"), "") << "held back";
        // The dollar sign ends the text and is not written.
        p.console_string(reinterpret_cast<const u8*>("msg$"));
        EXPECT_EQ(p.printer_flush(), 0x90);
        EXPECT_EQ(read("one.prn"), "A");
    }
    EXPECT_EQ(read(".out"), "S") << "port 2 on standard output";
    EXPECT_EQ(read(".err"), "msg") << "console moved to standard error";
    EXPECT_FALSE(fs::exists("two.prn"));
    EXPECT_EQ(seen, "0A1S");
}

TEST_F(PosixPlatformTest, BlocksAndSingleBytesKeepTheirOrderAcrossBufferFills) {
    std::string expected;
    {
        PosixPlatform p(config);
        std::string block(100000, 0);
        // Multiplying by 7 runs through all 256 byte values before it repeats, so a lost, doubled
        // or moved byte shows in the comparison. A round adds 100001 bytes to a buffer of 65536,
        // so the buffer fills at a different place in each block.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
        for (int round = 0; round < 3; ++round) {
            std::size_t sent = 0;
            EXPECT_EQ(
                p.printer_write(0, reinterpret_cast<const u8*>(block.data()), block.size(), sent),
                0x90);
            EXPECT_EQ(sent, block.size());
            EXPECT_EQ(p.printer_output(0, 'x'), 0x90);
            expected += block + "x";
        }
        EXPECT_EQ(p.printer_flush(), 0x90);
    }
    EXPECT_EQ(read("lpt1.prn"), expected);

    config.lpt[0] = "/dev/full";
    PosixPlatform full(config);
    // /dev/full opens normally but refuses each write. The first 65536 bytes just fill the buffer;
    // the next one forces it out and fails, so `sent` stops at 65537 of 131073.
    std::string big(2 * PosixPorts::kBufferSize + 1, 'z');
    std::size_t sent = 0;
    EXPECT_EQ(full.printer_write(0, reinterpret_cast<const u8*>(big.data()), big.size(), sent),
              kPrinterTimeOut);
    EXPECT_LT(sent, big.size()) << "stops at the failing byte";
}

// Printer bytes handed on for writing reach the destination before a console
// message that follows them. Both go into one pipe here, read slowly, so
// that the printer bytes are still being written when the message comes.
TEST_F(PosixPlatformTest, ConsoleMessagesFollowThePrinterBytesHandedOnBeforeThem) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    // The loop ends when `read` returns 0, which happens once no write end of the pipe is open.
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0; usleep(200))
            got.append(buf, static_cast<std::size_t>(n));
    });
    // A full buffer is written out when the next byte arrives. Of three buffers and ten bytes, the
    // three are handed on and the ten stay held back until the flush, which puts the message
    // between them.
    const std::size_t handed = 3 * PosixPorts::kBufferSize;
    {
        PosixConfig c = config;
        c.lpt[0] = "-";
        c.out_fd = c.err_fd = fds[1];  // the console moves to "standard error"
        PosixPlatform p(c);
        const std::string bytes(handed + 10, 'p');
        std::size_t sent = 0;
        EXPECT_EQ(p.printer_write(0, reinterpret_cast<const u8*>(bytes.data()), bytes.size(), sent),
                  0x90);
        p.console_string(reinterpret_cast<const u8*>("msg$"));
        EXPECT_EQ(p.printer_flush(), 0x90);
    }
    // The platform does not close a descriptor it was given. This close, after the platform is
    // gone, lets the reader see the end; without it the join would wait forever.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_EQ(got, std::string(handed, 'p') + "msg" + std::string(10, 'p'));
}

TEST_F(PosixPlatformTest, FailingDestinationsTimeOut) {
    config.lpt = {"/dev/full", "no/such/dir/x", "ok.prn"};
    PosixPlatform p(config);
    EXPECT_EQ(p.printer_output(1, 'x'), kPrinterTimeOut);
    // Opening /dev/full succeeds and the byte is just buffered, so the failure first shows at the
    // flush. Port 1 fails at its first byte because its folder does not exist.
    EXPECT_EQ(p.printer_output(0, 'x'), 0x90);
    EXPECT_EQ(p.printer_flush(), kPrinterTimeOut);
    EXPECT_EQ(p.printer_output(0, 'x'), kPrinterTimeOut) << "a failed port stays failed";
    // Bytes enough to fill the buffer fail while they are sent.
    PosixConfig c2 = config;
    PosixPlatform q(c2);
    u8 status = 0x90;
    // The bound allows one byte more than the buffer holds: byte 65537 is the one that forces the
    // write.
    for (std::size_t i = 0; i <= PosixPorts::kBufferSize && status != kPrinterTimeOut; ++i)
        status = q.printer_output(0, 'y');
    EXPECT_EQ(status, kPrinterTimeOut);
}

TEST_F(PosixPlatformTest, KeyWaitsWithoutATerminal) {
    keys("a\x03");
    PosixPlatform p(config);
    EXPECT_EQ(p.console_input_no_echo(), 'a');
    EXPECT_EQ(p.console_input_no_echo(), 3);
    EXPECT_EQ(p.console_input_no_echo(), ' ') << "end of input counts as a key";
    EXPECT_FALSE(p.key_waiting()) << "polling sees only the interrupt";

    // The handler has run by the time `raise` returns, and the interrupt stays pending until a key
    // read takes it. Take it before raising again: a second signal on top of a pending one ends
    // the process.
    std::raise(SIGINT);
    EXPECT_TRUE(p.key_waiting());
    EXPECT_EQ(p.read_key(), 3);
    EXPECT_FALSE(p.key_waiting());
    std::raise(SIGINT);
    EXPECT_EQ(p.console_input_no_echo(), 3);
}

TEST_F(PosixPlatformTest, InterruptEndsAWaitForInputWheneverItComes) {
    // A key wait on a pipe and a read of a FIFO that get no input: an
    // interrupt from another thread, before the wait or during it, ends it.
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // On Linux, opening a FIFO for reading and writing does not wait for another process to open
    // the other end.
    int writer = open("fifo", O_RDWR);  // keeps the FIFO open with no data
    ASSERT_GE(writer, 0);
    close(config.in_fd);
    config.in_fd = keys[0];
    PosixPlatform p(config);
    u16 h = 0;
    ASSERT_TRUE(p.handle_open(reinterpret_cast<const u8*>("fifo"), h));
    // The signal is aimed at the thread that waits. One sent to the process could be handled by
    // another thread and leave the wait unbroken.
    pthread_t waiting = pthread_self();
    auto interrupt = [waiting] { pthread_kill(waiting, SIGINT); };

    std::thread t1(interrupt);
    // Returning the 3 also clears the interrupt, so the second SIGINT below counts as a first one
    // again.
    EXPECT_EQ(p.console_input_no_echo(), 3);
    t1.join();

    std::thread t2(interrupt);
    u8 b = 0;
    u16 got = 0;
    p.handle_read(h, &b, 1, got);
    t2.join();
    EXPECT_EQ(got, 0) << "the input ends";
    EXPECT_TRUE(p.key_waiting()) << "and the reading loop sees the Ctrl-C";
    EXPECT_EQ(p.read_key(), 3);
    close(writer);
    close(keys[1]);
}

TEST_F(PosixPlatformTest, BatchNeverReadsKeys) {
    keys("\x03");
    config.batch = true;
    PosixPlatform p(config);
    EXPECT_EQ(p.console_input_no_echo(), ' ');
    EXPECT_EQ(p.console_input_no_echo(), ' ');
    u8 c = 0;
    // The byte 3 still being there proves that neither wait took it.
    EXPECT_EQ(::read(config.in_fd, &c, 1), 1) << "standard input left alone";
    EXPECT_EQ(c, 3);
}

TEST_F(PosixPlatformTest, NoScreenWhenStandardOutputIsNotATerminal) {
    {
        PosixPlatform p(config);
        p.set_video_mode(3);
        p.write_screen(0xB800, 0, 0xDC, 7);
        p.set_cursor(0, 24, 50);
        p.console_output('\r');
        p.console_output('\n');
        p.console_output(7);
    }
    EXPECT_EQ(read(".out"), "\r\n\x07");
}

TEST_F(PosixPlatformTest, OnATerminalTheScreenIsDrawnAndKeysAreRaw) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // Duplicates go into `config` because the fixture closes those, while `slave` stays open for
    // reading the settings after the run.
    config.in_fd = dup(slave);
    config.out_fd = dup(slave);
    termios before;
    tcgetattr(slave, &before);
    {
        PosixPlatform p(config);
        termios raw;
        tcgetattr(slave, &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C still raises SIGINT";
        p.set_video_mode(3);
        // Offsets count two bytes a cell and 160 a row: 0 and 2 are neighbours in the top row, and
        // 160 starts the second. The A therefore needs no cursor move in the expected output, but
        // the cell after it does.
        p.write_screen(0xB800, 0, 0xDC, 7);
        p.write_screen(0xB800, 2, 'A', 7);
        p.write_screen(0xB800, 160, 0xDD, 7);
        // Row and column count from 0 here and from 1 in the escape sequence, so 24 and 50 come
        // out as 25;51.
        p.set_cursor(0, 24, 50);
        p.console_string(reinterpret_cast<const u8*>("Hi$"));
        // Writing to the master side is typing on the terminal. No line end is needed as line
        // editing is off, and with echo off the k does not show up in the output read below.
        EXPECT_EQ(::write(master, "k", 1), 1);
        EXPECT_EQ(p.console_input_no_echo(), 'k');
    }
    termios after;
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "terminal restored";
    char buf[256];
    ssize_t n = ::read(master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    // What follows the message (the line end of the run's end) may come in
    // a later read.
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)).substr(0, 30),
              "\x1b[H\x1b[2J\xe2\x96\x84"
              "A\x1b[2;1H\xe2\x96\x8c\x1b[25;51HHi");
    close(master);
    close(slave);
}

// The driver's last message has no line end: on a terminal the run ends
// the line so that the shell's prompt starts on a line of its own; a file
// gets the bytes as they were written.
TEST_F(PosixPlatformTest, OnATerminalTheLastMessageEndsItsLine) {
    struct Case {
        bool terminal;
        const char* text;
        const char* seen;
    };
    for (const Case& c :
         {Case{true, "ERROR - Input file not found$", "ERROR - Input file not found\r\n"},
          Case{true, "Default to LPT1:\r\n$", "Default to LPT1:\r\n"}, Case{true, "$", ""},
          Case{false, "Returning to DOS$", "Returning to DOS"}}) {
        SCOPED_TRACE(c.text);
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios t;
        tcgetattr(slave, &t);
        // With output processing on, the terminal could turn each line feed into a carriage return
        // and line feed, and "\r\n" would arrive as "\r\r\n".
        t.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as written
        tcsetattr(slave, TCSANOW, &t);
        PosixConfig pc = config;
        pc.batch = true;
        if (c.terminal) pc.out_fd = slave;
        {
            PosixPlatform p(pc);
            p.console_string(reinterpret_cast<const u8*>(c.text));
            // Together with the destructor the run is finished three times; the line end may
            // appear once.
            p.finish();
            p.finish();
        }
        std::string seen;
        if (c.terminal) {
            // The terminal hands written bytes on to its other side a little
            // later: wait for as many as are expected, then take any more
            // that are already there.
            const std::size_t want = std::strlen(c.seen);
            pollfd pf{master, POLLIN, 0};
            char buf[256];
            // Waits up to ten seconds a round while bytes are due, then takes just what is there.
            // That last look catches a surplus line end without slowing down a good run.
            while (poll(&pf, 1, seen.size() < want ? 10000 : 0) > 0) {
                ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) break;
                seen.append(buf, static_cast<std::size_t>(n));
            }
        } else {
            seen = read(".out");
        }
        EXPECT_EQ(seen, c.seen);
        close(master);
        close(slave);
    }
}

}  // namespace
}  // namespace vls
