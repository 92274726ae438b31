// The machine's services on Linux, put together from their parts: files
// (posix_files), the console and screen (posix_console), keys, signals and
// the terminal (posix_terminal), and the printer ports (posix_ports).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_console.h"
#include "platform/posix_files.h"
#include "platform/posix_ports.h"
#include "platform/posix_terminal.h"

namespace vls {

struct PosixConfig {
    // Printer port destinations: a file or device path, or "-" for standard
    // output. A file is created (truncated) at the first byte sent to it.
    std::array<std::string, 3> lpt{"lpt1.prn", "lpt2.prn", "lpt3.prn"};
    // Folders in which font files are looked for after the current
    // directory, in order.
    std::vector<std::string> font_dirs;
    bool batch = false;  // no screen, and every key wait returns at once
    // The input file's character set, turned into code page 437: "auto"
    // (UTF-8 when it proves to be, else code page 437), or a name iconv
    // knows.
    std::string encoding = "auto";
    // The code page the text is printed in (the input is turned into it,
    // and the fonts come from its set).
    const CodePage* code_page = &kCp437;
    // Backslash commands put at the top of the input text (the job options).
    std::string text_start;
    u8 dos_major = 5, dos_minor = 0;
    CommandLine command_line;
    std::string input_name;  // the input file's word, handed over whole
    // The process's standard streams (tests hand in others).
    int in_fd = 0, out_fd = 1, err_fd = 2;
};

// Whether the input file named by `input_name` is standard input `in_fd`:
// "-", or a path to the same file (/dev/stdin, /dev/fd/0, ...).
bool input_is_stdin(const std::string& input_name, int in_fd);

class PosixPlatform : public Platform {
  public:
    explicit PosixPlatform(PosixConfig config);
    ~PosixPlatform() override;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    // Sees every printer byte as it is written out, in chunks; for a preview
    // of the printed pages. Called before the bytes go to the destination.
    using PrinterObserver = PosixPorts::Observer;
    void set_printer_observer(PrinterObserver observer) {
        ports_.set_observer(std::move(observer));
    }

    // Told before console text is written (see PosixConsole).
    void set_before_console_text(PosixConsole::BeforeText before) {
        console_.set_before_text(std::move(before));
    }

    // Writes out held-back console bytes and restores the terminal. Called at
    // the end of the run (also done by the destructor).
    void finish();
    // The signal (SIGINT, SIGTERM or SIGHUP) that asked the run to end, or 0.
    int end_signal() const;
    // What failed with the system's reason ("PATH: reason"), empty if nothing
    // did: opening or reading the input file, opening or writing a port.
    const std::string& input_error() const { return files_.input_error(); }
    const std::string& port_error(u16 port) const { return ports_.error(port); }
    bool port_used(u16 port) const { return ports_.used(port); }

    u8 dos_major_version() override { return config_.dos_major; }
    u8 dos_minor_version() override { return config_.dos_minor; }
    const CommandLine& command_line() override { return config_.command_line; }

    u8 fcb_open(Fcb& fcb) override { return files_.fcb_open(fcb); }
    u8 fcb_close(Fcb& fcb) override { return files_.fcb_close(fcb); }
    void set_transfer_address(u8* address, std::size_t room) override {
        files_.set_transfer_address(address, room);
    }
    u8 fcb_read_sequential(Fcb& fcb) override { return files_.fcb_read_sequential(fcb); }
    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return files_.fcb_file_stamp(fcb, stamp);
    }
    bool fcb_name_stamp(const Fcb& fcb, std::uint64_t& stamp) override {
        return files_.fcb_name_stamp(fcb, stamp);
    }

    bool handle_open(const u8* name, u16& handle) override {
        return files_.handle_open(name, handle);
    }
    bool handle_close(u16 handle) override { return files_.handle_close(handle); }
    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) override {
        return files_.handle_read(handle, buffer, count, bytes_read);
    }

    void console_output(u8 c) override { console_.output(c); }
    void console_string(const u8* text_dollar) override { console_.string(text_dollar); }
    u8 console_input_no_echo() override {
        console_.flush();
        const u8 key = keys_.wait_key();
        console_.after_key_wait();
        return key;
    }
    bool has_keys() override { return keys_.waits(); }
    void exit_program(u8) override {}

    u8 video_mode() override { return 3; }
    void set_video_mode(u8) override { console_.set_video_mode(); }
    void set_display_page(u8) override {}
    void set_cursor(u8, u8 row, u8 column) override { console_.set_cursor(row, column); }
    void write_screen(u16, u16 offset, u8 character, u8) override {
        console_.write_screen(offset, character);
    }

    bool key_waiting() override { return keys_.key_waiting(); }
    u8 read_key() override { return keys_.read_key(); }

    u8 printer_output(u16 port, u8 byte) override { return ports_.output(port, byte); }
    u8 printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) override {
        return ports_.write(port, data, n, sent);
    }
    u8 printer_flush() override { return ports_.flush(); }

  private:
    PosixConfig config_;
    PosixFiles files_;
    PosixConsole console_;
    Keyboard keys_;
    PosixPorts ports_;
    bool finished_ = false;
};

}  // namespace vls
