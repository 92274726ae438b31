/*
 * Answers file, keyboard, screen and printer calls from containers a test fills, and records what
 * was asked. An open looks its name up in files and appends an entry to fcbs_ or handles. The
 * entry's index goes back in the Fcb or, plus 5, as the handle, and later reads and closes find
 * the entry by it. No call here removes an entry, so indexes stay valid after a close. FCB reads
 * write to the address last given to set_transfer_address, which must be set first.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/name_field.h"

namespace vls {

void FakePlatform::set_command_tail(const std::string& tail) {
    cmd = CommandLine{};
    // The cap of 127 puts the carriage return at index 127 at the latest.
    cmd.tail_length = static_cast<u8>(std::min<std::size_t>(tail.size(), 127));
    std::copy_n(tail.begin(), cmd.tail_length, cmd.tail.begin());
    cmd.tail[cmd.tail_length] = '\r';
    std::size_t i = parse_name_field(tail, 0, cmd.first);
    parse_name_field(tail, i, cmd.second);
}

std::string FakePlatform::fcb_file_name(const Fcb& fcb) const {
    char buf[13];
    return std::string(field_file_name(fcb.field, buf));
}

u8 FakePlatform::fcb_open(Fcb& fcb) {
    std::string name = fcb_file_name(fcb);
    // Recorded before the lookup, so failed opens are listed too.
    opened.push_back(name);
    if (files.find(name) == files.end()) return 0xFF;
    fcb.file = static_cast<std::int32_t>(fcbs_.size());
    fcbs_.push_back(OpenFile{name, 0, true});
    // current_record stays as the caller set it, and the first read starts there.
    fcb.current_block = 0;
    fcb.record_size = 128;
    return 0;
}

u8 FakePlatform::fcb_close(Fcb& fcb) {
    if (fcb.file < 0 || static_cast<std::size_t>(fcb.file) >= fcbs_.size()) return 0xFF;
    fcbs_[fcb.file].open = false;
    return fail_fcb_close || fail_fcb_close_of.count(fcbs_[fcb.file].name) != 0 ? 0xFF : 0;
}

u8 FakePlatform::fcb_read_sequential(Fcb& fcb) {
    if (fcb.file < 0 || static_cast<std::size_t>(fcb.file) >= fcbs_.size()) return kFcbReadEof;
    const std::string& data = files[fcbs_[fcb.file].name];
    // Block 1, record 2 with 128-byte records gives (128 + 2) * 128 = 16640.
    std::size_t pos = (std::size_t{fcb.current_block} * 128 + fcb.current_record) * fcb.record_size;
    if (pos >= data.size()) return kFcbReadEof;
    std::size_t n = std::min<std::size_t>(fcb.record_size, data.size() - pos);
    std::size_t room = std::min<std::size_t>(fcb.record_size, dta_room_);
    const std::size_t copied = std::min(n, room);
    if (copied > 0) std::memcpy(dta_, data.data() + pos, copied);
    if (room > copied) std::memset(dta_ + copied, 0, room - copied);
    if (++fcb.current_record == 128) {
        fcb.current_record = 0;
        ++fcb.current_block;
    }
    // The status depends on the file's remaining bytes, not on how many fitted the room.
    return n == fcb.record_size ? kFcbReadOk : kFcbReadPartial;
}

bool FakePlatform::handle_open(const u8* name, u16& handle) {
    std::string s(reinterpret_cast<const char*>(name));
    opened.push_back(s);
    if (files.find(s) == files.end()) return false;
    handles.push_back(OpenFile{s, 0, true});
    // The first open gives 5, since DOS reserves 0 to 4 for the standard devices.
    handle = static_cast<u16>(handles.size() - 1 + 5);
    return true;
}

bool FakePlatform::handle_close(u16 handle) {
    std::size_t i = handle - 5u;
    if (handle < 5 || i >= handles.size() || !handles[i].open) return false;
    handles[i].open = false;
    return !fail_handle_close;
}

bool FakePlatform::handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) {
    std::size_t i = handle - 5u;
    bytes_read = 0;
    if (handle < 5 || i >= handles.size() || !handles[i].open) return false;
    const std::string& data = files[handles[i].name];
    while (bytes_read < count && handles[i].pos < data.size())
        buffer[bytes_read++] = static_cast<u8>(data[handles[i].pos++]);
    // At the end of the data this still succeeds, with bytes_read 0.
    return true;
}

u8 FakePlatform::console_input_no_echo() {
    ++key_waits;
    // An empty queue answers with a blank, so a test without keys doesn't hang.
    if (keys.empty()) return ' ';
    u8 k = keys.front();
    keys.pop_front();
    return k;
}

u8 FakePlatform::read_key() {
    if (poll_keys.empty()) return console_input_no_echo();
    u8 k = poll_keys.front();
    poll_keys.pop_front();
    return k;
}

void FakePlatform::write_screen(u16 segment, u16 offset, u8 character, u8 attribute) {
    screen_segment = segment;
    // The last cell starts at 3998; an offset of 3999 or more writes nothing.
    if (offset + 1u < screen.size()) {
        screen[offset] = character;
        screen[offset + 1u] = attribute;
    }
}

u8 FakePlatform::printer_output(u16 port, u8 byte) {
    // Looked up before the push, while the size is still this byte's 0-based number.
    auto it = printer_status_at.find(printer.size());
    printer.push_back(byte);
    printer_ports.push_back(port);
    return it == printer_status_at.end() ? 0x90 : it->second;
}

std::string bytes(const std::vector<u8>& v) {
    return std::string(v.begin(), v.end());
}

}  // namespace vls
