/*
 * Serves file reads from strings in memory, through file control blocks and through numbered
 * handles. Both ways of opening log the name in opened, found or not, look it up in content and
 * keep an OpenFile entry, whose index the caller carries back in the block or the handle. Closing
 * marks an entry but does not remove it, so the numbers of other files stay valid.
 */
#include "platform/fake_files.h"

#include <algorithm>
#include <cstring>

#include "platform/name_field.h"

namespace vls {

u8 FakeFiles::fcb_open(Fcb& fcb) {
    char buf[13];
    std::string name(field_file_name(fcb.field, buf));
    opened.push_back(name);
    if (content.find(name) == content.end()) return 0xFF;
    fcb.file = static_cast<std::int32_t>(fcbs_.size());
    fcbs_.push_back(OpenFile{name, 0, true});
    fcb.current_block = 0;
    fcb.record_size = 128;
    return 0;
}

u8 FakeFiles::fcb_close(Fcb& fcb) {
    if (fcb.file < 0 || static_cast<std::size_t>(fcb.file) >= fcbs_.size()) return 0xFF;
    fcbs_[fcb.file].open = false;
    return fail_fcb_close || fail_fcb_close_of.count(fcbs_[fcb.file].name) != 0 ? 0xFF : 0;
}

u8 FakeFiles::fcb_read_sequential(Fcb& fcb) {
    if (fcb.file < 0 || static_cast<std::size_t>(fcb.file) >= fcbs_.size()) return kFcbReadEof;
    const std::string& data = content[fcbs_[fcb.file].name];
    // With 128-byte records, record 2 of block 1 begins at (128 + 2) * 128 = 16640.
    std::size_t pos = (std::size_t{fcb.current_block} * 128 + fcb.current_record) * fcb.record_size;
    if (pos >= data.size()) return kFcbReadEof;
    // A 200-byte file read in 128-byte records gives a full record, then 72 bytes reported as
    // partial, with zeros after them as far as the transfer area has room, then end of file.
    std::size_t n = std::min<std::size_t>(fcb.record_size, data.size() - pos);
    std::size_t room = std::min<std::size_t>(fcb.record_size, dta_room_);
    const std::size_t copied = std::min(n, room);
    if (copied > 0) std::memcpy(dta_, data.data() + pos, copied);
    if (room > copied) std::memset(dta_ + copied, 0, room - copied);
    if (++fcb.current_record == 128) {
        fcb.current_record = 0;
        ++fcb.current_block;
    }
    return n == fcb.record_size ? kFcbReadOk : kFcbReadPartial;
}

bool FakeFiles::handle_open(const u8* name, u16& handle) {
    std::string s(reinterpret_cast<const char*>(name));
    opened.push_back(s);
    if (content.find(s) == content.end()) return false;
    handles.push_back(OpenFile{s, 0, true});
    handle = static_cast<u16>(handles.size() - 1 + 5);
    return true;
}

bool FakeFiles::handle_close(u16 handle) {
    std::size_t i = handle - 5u;
    if (handle < 5 || i >= handles.size() || !handles[i].open) return false;
    // Marked closed even when the test asks for a failure, so a second close fails as not open.
    handles[i].open = false;
    return !fail_handle_close;
}

bool FakeFiles::handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) {
    std::size_t i = handle - 5u;
    // At the end of the file the read succeeds with a count of 0; false means that the handle is
    // not open.
    bytes_read = 0;
    if (handle < 5 || i >= handles.size() || !handles[i].open) return false;
    const std::string& data = content[handles[i].name];
    while (bytes_read < count && handles[i].pos < data.size())
        buffer[bytes_read++] = static_cast<u8>(data[handles[i].pos++]);
    return true;
}

}  // namespace vls
