// The machine's services on Linux: files from the file system, the console
// on standard output (or standard error), keys from standard input or the
// terminal, the screen on the terminal, printer ports to files or devices.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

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
    // Backslash commands put at the top of the input text (the job options).
    std::string text_start;
    u8 dos_major = 5, dos_minor = 0;
    CommandLine command_line;
    std::string input_name;  // the input file's word, handed over whole
    // The process's standard streams (tests hand in others).
    int in_fd = 0, out_fd = 1, err_fd = 2;
};

class PosixPlatform : public Platform {
  public:
    explicit PosixPlatform(PosixConfig config);
    ~PosixPlatform() override;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    // Sees every printer byte as it is written out, in chunks; for a preview
    // of the printed pages. Called before the bytes go to the destination.
    using PrinterObserver = std::function<void(u16 port, const u8* data, std::size_t size)>;
    void set_printer_observer(PrinterObserver observer) { observer_ = std::move(observer); }

    // Writes out held-back console bytes and restores the terminal. Called at
    // the end of the run (also done by the destructor).
    void finish();
    // The signal (SIGINT, SIGTERM or SIGHUP) that asked the run to end, or 0.
    int end_signal() const;

    u8 dos_major_version() override { return config_.dos_major; }
    u8 dos_minor_version() override { return config_.dos_minor; }
    const CommandLine& command_line() override { return config_.command_line; }

    u8 fcb_open(Fcb& fcb) override;
    u8 fcb_close(Fcb& fcb) override;
    void set_transfer_address(u8* address, std::size_t room) override;
    u8 fcb_read_sequential(Fcb& fcb) override;
    bool fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) override;

    bool handle_open(const u8* name, u16& handle) override;
    bool handle_close(u16 handle) override;
    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) override;

    void console_output(u8 c) override;
    void console_string(const u8* text_dollar) override;
    u8 console_input_no_echo() override;
    void exit_program(u8) override {}

    u8 video_mode() override { return 3; }
    void set_video_mode(u8 mode) override;
    void set_display_page(u8) override {}
    void set_cursor(u8 page, u8 row, u8 column) override;
    void write_screen(u16 segment, u16 offset, u8 character, u8 attribute) override;

    bool key_waiting() override;
    u8 read_key() override;

    // The byte goes into a window of the last port's buffer; everything
    // else (a new port, a full buffer, a failed port) takes the slow path.
    u8 printer_output(u16 port, u8 byte) override {
        if (port == window_port_ && window_at_ != window_end_) {
            *window_at_++ = byte;
            return 0x90;
        }
        return printer_output_slow(port, byte);
    }
    u8 printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) override;
    u8 printer_flush() override;

    class InputFile;

  private:
    struct Port;
    int open_file(const std::string& path, bool text);
    InputFile* file(std::int32_t slot);
    u8 printer_output_slow(u16 port, u8 byte);
    void close_window();
    bool flush_port(u16 port);
    void flush_console();
    void console_bytes(const char* data, std::size_t size);

    PosixConfig config_;
    std::vector<std::unique_ptr<InputFile>> files_;  // open files by slot
    std::vector<std::unique_ptr<Port>> ports_;
    PrinterObserver observer_;
    // Free room of the buffer of port window_port_ (none: no window).
    Port* window_ = nullptr;
    u16 window_port_ = 0xFFFF;
    u8* window_at_ = nullptr;
    u8* window_end_ = nullptr;
    u8* dta_ = nullptr;
    std::size_t dta_room_ = 0;
    int console_fd_ = 1;
    bool console_tty_ = false;  // the console is a terminal
    bool screen_ = false;       // the screen is drawn on the terminal
    bool tty_keys_ = false;     // keys come from a terminal in raw mode
    std::string console_buf_;
    char console_last_ = '\n';  // the last byte written to the console
    int next_cell_ = -1;        // screen cell the terminal cursor stands at
    unsigned poll_count_ = 0;
};

}  // namespace vls
