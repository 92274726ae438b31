// A minimal platform for the benchmarks: the input file DOC.TXT and font
// files in memory, a printer that takes bytes into a buffer and counts them,
// and nothing else.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

// Font files go through the FCB calls, which share one open file and one transfer buffer: a read
// needs fcb_open and set_transfer_address first. The document goes through the handle calls, which
// keep their own position, so both can be in use at once.
class BenchPlatform : public Platform {
  public:
    std::map<std::string, std::vector<u8>> files;
    std::string input;  // the content of DOC.TXT
    // Grows over all runs on this platform, since no method sets it back; it also gives the next
    // place in sink_.
    std::size_t printer_bytes = 0;
    std::FILE* output = nullptr;  // where the printer bytes go as well, when set
    std::size_t opens = 0;        // font file opens
    bool stamps = true;

    u8 dos_major_version() override { return 5; }
    u8 dos_minor_version() override { return 0; }
    const CommandLine& command_line() override { return cmd_; }

    // Drops the blanks that pad the name, so "FONT1   " finds the key "FONT1"; the extension is
    // not looked at. A failed open counts in opens too and leaves open_ as it was. current_record
    // stays as the caller set it.
    u8 fcb_open(Fcb& fcb) override {
        std::string name;
        for (u8 c : fcb.field.name)
            if (c != ' ') name.push_back(static_cast<char>(c));
        ++opens;
        auto it = files.find(name);
        if (it == files.end()) return 0xFF;
        // A std::map keeps its elements in place when others are added, so this pointer holds
        // until the entry itself is removed.
        open_ = &it->second;
        fcb.file = 0;
        fcb.current_block = 0;
        return 0;
    }
    // The files do not change while a benchmark runs: their address is
    // their identity. With `stamps` cleared every font load reads the file.
    bool fcb_file_stamp(const Fcb&, std::uint64_t& stamp) override {
        if (!stamps || open_ == nullptr) return false;
        stamp = reinterpret_cast<std::uintptr_t>(open_);
        return true;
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
        // A block is 128 records: block 2, record 5 with records of 128 bytes starts at (2 * 128 +
        // 5) * 128 = 33408.
        std::size_t pos =
            (std::size_t{fcb.current_block} * 128 + fcb.current_record) * fcb.record_size;
        if (pos >= open_->size()) return kFcbReadEof;
        // Less than a full record at the end of the file: with 300 bytes and records of 128, the
        // third read starts at 256 and gets 44, and a fourth finds the end.
        std::size_t n = std::min<std::size_t>(fcb.record_size, open_->size() - pos);
        std::size_t room = std::min<std::size_t>(fcb.record_size, room_);
        // Clears the record first, so a short last one ends in zeros and not in bytes of the read
        // before. room keeps both writes inside the caller's buffer.
        std::memset(dta_, 0, room);
        std::memcpy(dta_, open_->data() + pos, std::min(n, room));
        // Carries into the block number, so that the next call goes on with the following record.
        if (++fcb.current_record == 128) {
            fcb.current_record = 0;
            ++fcb.current_block;
        }
        return n == fcb.record_size ? kFcbReadOk : kFcbReadPartial;
    }

    BenchPlatform() {
        const char tail[] = " DOC.TXT";
        cmd_.tail_length = sizeof tail - 1;
        std::memcpy(cmd_.tail.data(), tail, sizeof tail - 1);
        // The carriage return ends the tail but is not counted: the length is 8 and it stands at
        // index 8.
        cmd_.tail[cmd_.tail_length] = '\r';
        std::memcpy(cmd_.first.name.data(), "DOC     ", 8);
        std::memcpy(cmd_.first.ext.data(), "TXT", 3);
    }

    bool handle_open(const u8* name, u16& handle) override {
        if (std::strcmp(reinterpret_cast<const char*>(name), "DOC.TXT") != 0) return false;
        // Back to the start, so every run on the same platform reads the whole document again.
        input_pos_ = 0;
        handle = 5;
        return true;
    }
    bool handle_close(u16) override { return true; }
    bool handle_read(u16, u8* buffer, u16 count, u16& bytes_read) override {
        if (count == 1 && input_pos_ < input.size()) {  // the driver reads byte by byte
            *buffer = static_cast<u8>(input[input_pos_++]);
            bytes_read = 1;
            return true;
        }
        // Also takes the single-byte read at the end of the input: n is 0 then, and the call
        // succeeds with no bytes read.
        std::size_t n = std::min<std::size_t>(count, input.size() - input_pos_);
        std::memcpy(buffer, input.data() + input_pos_, n);
        input_pos_ += n;
        bytes_read = static_cast<u16>(n);
        return true;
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
        if (output) std::fputc(byte, output);
        return 0x90;
    }
    // Copies in pieces that stop at the end of the ring: 10 bytes at place 65530 go in as 6 and
    // then 4. The result is the same as sending them one by one through printer_output.
    u8 printer_write(u16, const u8* data, std::size_t n, std::size_t& sent) override {
        for (std::size_t done = 0; done < n;) {
            std::size_t at = printer_bytes % sink_.size();
            std::size_t part = std::min(n - done, sink_.size() - at);
            std::memcpy(sink_.data() + at, data + done, part);
            done += part;
            printer_bytes += part;
        }
        if (output) std::fwrite(data, 1, n, output);
        sent = n;
        return 0x90;
    }
    u8 sink_byte(std::size_t i) const { return sink_[i % sink_.size()]; }

  private:
    std::array<u8, 65536> sink_{};
    std::size_t input_pos_ = 0;
    CommandLine cmd_;
    const std::vector<u8>* open_ = nullptr;
    u8* dta_ = nullptr;
    std::size_t room_ = 0;
};

}  // namespace vls
