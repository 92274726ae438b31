// An in-memory platform for tests: files, keystrokes, the console, printer
// bytes and text screen memory are plain containers that a test fills in
// beforehand and inspects afterwards.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

class FakePlatform : public Platform {
  public:
    // Set up by the test.
    std::map<std::string, std::string> files;  // name -> content
    std::deque<u8> keys;                       // keys for console input and the BIOS keyboard
    std::deque<u8> poll_keys;                  // keys that key_waiting() reports while reading
    u8 major = 5, minor = 0;
    u8 mode_byte = 3;
    CommandLine cmd;
    // Printer: the status returned for byte number n (0-based) of the run,
    // 0x90 (ready) for every byte not listed.
    std::map<std::size_t, u8> printer_status_at;
    // Status that printer_flush() returns (kPrinterTimeOut to fail it).
    u8 flush_status = 0x90;
    bool fail_handle_close = false;
    bool fail_fcb_close = false;
    std::set<std::string> fail_fcb_close_of;  // names whose FCB close fails
    bool keyboard = true;                     // what has_keys() answers

    // Seen by the test.
    std::string console;              // every console byte in order
    std::vector<u8> printer;          // every byte handed to the printer
    std::vector<u16> printer_ports;   // the port of each printer byte
    std::vector<std::string> opened;  // names opened, in order
    std::vector<u8> video_modes_set;
    std::array<u8, 4000> screen{};  // 80x25 cells of character, attribute
    u16 screen_segment = 0;
    int exits = 0;
    u8 exit_code = 0xFF;
    std::size_t key_waits = 0;
    std::size_t flushes = 0;  // printer_flush() calls

    // Sets the command tail and parses the two fields the way the system does.
    void set_command_tail(const std::string& tail);

    u8 dos_major_version() override { return major; }
    u8 dos_minor_version() override { return minor; }
    const CommandLine& command_line() override { return cmd; }

    u8 fcb_open(Fcb& fcb) override;
    u8 fcb_close(Fcb& fcb) override;
    void set_transfer_address(u8* address, std::size_t room) override {
        dta_ = address;
        dta_room_ = room;
    }
    u8 fcb_read_sequential(Fcb& fcb) override;

    bool handle_open(const u8* name, u16& handle) override;
    bool handle_close(u16 handle) override;
    bool handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) override;

    void console_output(u8 c) override { console.push_back(static_cast<char>(c)); }
    u8 console_input_no_echo() override;
    bool has_keys() override { return keyboard; }
    void exit_program(u8 return_code) override {
        ++exits;
        exit_code = return_code;
    }

    u8 video_mode() override { return mode_byte; }
    void set_video_mode(u8 mode) override { video_modes_set.push_back(mode); }
    void set_display_page(u8) override {}
    void set_cursor(u8, u8 row, u8 column) override {
        cursor_row = row;
        cursor_column = column;
    }
    void write_screen(u16 segment, u16 offset, u8 character, u8 attribute) override;

    bool key_waiting() override { return !poll_keys.empty(); }
    u8 read_key() override;

    u8 printer_output(u16 port, u8 byte) override;
    u8 printer_flush() override {
        ++flushes;
        return flush_status;
    }

    u8 cursor_row = 0, cursor_column = 0;

    // Open files: name and read position.
    struct OpenFile {
        std::string name;
        std::size_t pos = 0;
        bool open = false;
    };
    std::vector<OpenFile> handles;  // index = handle - 5

  private:
    std::string fcb_file_name(const Fcb& fcb) const;
    u8* dta_ = nullptr;
    std::size_t dta_room_ = 0;
    std::vector<OpenFile> fcbs_;
};

// The printer bytes and console text as strings, for comparisons.
std::string bytes(const std::vector<u8>& v);

}  // namespace vls
