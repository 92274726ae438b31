// A minimal platform for the benchmarks: font files in memory, a printer
// that only counts its bytes, and nothing else.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

class BenchPlatform : public Platform {
  public:
    std::map<std::string, std::vector<u8>> files;
    std::size_t printer_bytes = 0;
    std::size_t opens = 0;  // font file opens

    u8 dos_major_version() override { return 5; }
    u8 dos_minor_version() override { return 0; }
    const CommandLine& command_line() override { return cmd_; }

    u8 fcb_open(Fcb& fcb) override {
        std::string name;
        for (u8 c : fcb.field.name)
            if (c != ' ') name.push_back(static_cast<char>(c));
        ++opens;
        auto it = files.find(name);
        if (it == files.end()) return 0xFF;
        open_ = &it->second;
        fcb.file = 0;
        fcb.current_block = 0;
        return 0;
    }
    u8 fcb_close(Fcb&) override {
        open_ = nullptr;
        return 0;
    }
    void set_transfer_address(u8* address, std::size_t room) override {
        dta_ = address;
        room_ = room;
    }
    u8 fcb_read_sequential(Fcb& fcb) override {
        if (open_ == nullptr) return kFcbReadEof;
        std::size_t pos =
            (std::size_t{fcb.current_block} * 128 + fcb.current_record) * fcb.record_size;
        if (pos >= open_->size()) return kFcbReadEof;
        std::size_t n = std::min<std::size_t>(fcb.record_size, open_->size() - pos);
        std::size_t room = std::min<std::size_t>(fcb.record_size, room_);
        std::memset(dta_, 0, room);
        std::memcpy(dta_, open_->data() + pos, std::min(n, room));
        if (++fcb.current_record == 128) {
            fcb.current_record = 0;
            ++fcb.current_block;
        }
        return n == fcb.record_size ? kFcbReadOk : kFcbReadPartial;
    }

    bool handle_open(const u8*, u16&) override { return false; }
    bool handle_close(u16) override { return false; }
    bool handle_read(u16, u8*, u16, u16& bytes_read) override {
        bytes_read = 0;
        return false;
    }
    void console_output(u8) override {}
    u8 console_input_no_echo() override { return ' '; }
    void exit_program(u8) override {}
    u8 video_mode() override { return 3; }
    void set_video_mode(u8) override {}
    void set_display_page(u8) override {}
    void set_cursor(u8, u8, u8) override {}
    void write_screen(u16, u16, u8, u8) override {}
    bool key_waiting() override { return false; }
    u8 read_key() override { return ' '; }

    // The bytes go into a buffer as a buffered writer would take them.
    u8 printer_output(u16, u8 byte) override {
        sink_[printer_bytes++ % sink_.size()] = byte;
        return 0x90;
    }
    u8 printer_write(u16, const u8* data, std::size_t n, std::size_t& sent) override {
        for (std::size_t done = 0; done < n;) {
            std::size_t at = printer_bytes % sink_.size();
            std::size_t part = std::min(n - done, sink_.size() - at);
            std::memcpy(sink_.data() + at, data + done, part);
            done += part;
            printer_bytes += part;
        }
        sent = n;
        return 0x90;
    }
    u8 sink_byte(std::size_t i) const { return sink_[i % sink_.size()]; }

  private:
    std::array<u8, 65536> sink_{};
    CommandLine cmd_;
    const std::vector<u8>* open_ = nullptr;
    u8* dta_ = nullptr;
    std::size_t room_ = 0;
};

}  // namespace vls
