#include "fonts/font_loader.h"

#include <cstring>

#include "fonts/font_format.h"

namespace vls {

namespace {

constexpr std::size_t kRecord = 128;

// Zero padding of a short file must never match the identification text.
static_assert([] {
    for (u8 b : kFontId)
        if (b == 0) return false;
    return true;
}());

}  // namespace

i16 load_font(Run& run, u8 c1, u8 c2) {
    FontState& font = run.font;
    // The number is computed in 8 bits and stored before the file is opened.
    font.loaded_font = c2 == ' ' ? low8(c1 - '0') : low8((c1 - '0') * 10 + (c2 - '0'));

    Fcb fcb;
    fcb.field.drive = 0;
    fcb.field.name = {'F', 'O', 'N', 'T', c1, c2, ' ', ' '};
    if (run.platform.fcb_open(fcb) != 0) return kFailed;
    fcb.record_size = kRecord;
    fcb.current_record = 0;

    // Whole records straight into font_area. Reading stops at the first read
    // that does not report success, and at the latest when the area's room
    // (110 records, 14,080 bytes) is full: bytes of a larger file beyond that
    // are not read and the rest of the file has no meaning.
    // A last partial record arrives padded with zeros, and the identification
    // text holds no zero byte, so a file shorter than 30 bytes fails the test
    // below. An empty file delivers nothing at all: the area would still hold
    // the previous font and pass, so it fails here.
    std::size_t at = 0;
    bool delivered = false;
    while (at + kRecord <= font.font_area.size()) {
        run.platform.set_transfer_address(font.font_area.data() + at, kRecord);
        u8 result = run.platform.fcb_read_sequential(fcb);
        if (result == kFcbReadPartial) delivered = true;
        if (result != kFcbReadOk) break;
        delivered = true;
        at += kRecord;
    }
    if (run.platform.fcb_close(fcb) != 0) return kFailed;
    if (!delivered) return kFailed;

    // The chain runs over the whole 14,037-byte area whatever the file's
    // length; bytes beyond it are never looked at.
    unscramble(font.font_area.data(), kFontFileMax);
    font.font_area[1] = kFontId[1];
    for (std::size_t i = 0; i < kFontIdLength; ++i)
        if (font.font_area[i] != kFontId[i]) return kFailed;
    return kOk;
}

void font_bytes(const Run& run, u32 offset, u8* out, std::size_t n) {
    if (const u8* in = font_span(run, offset, n)) {
        std::memcpy(out, in, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = font_byte(run, offset + static_cast<u32>(i));
}

}  // namespace vls
