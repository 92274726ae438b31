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

// The cached decode of font file FONT<c1><c2> with this stamp, if any.
CachedFont* cached_font(FontState& font, u8 c1, u8 c2, std::uint64_t stamp) {
    for (CachedFont& slot : font.cache)
        if (slot.used && slot.c1 == c1 && slot.c2 == c2 && slot.stamp == stamp) return &slot;
    return nullptr;
}

// The cached decode of FONT<c1><c2> whose file was seen unchanged in this
// print line, if any.
CachedFont* checked_font(FontState& font, u8 c1, u8 c2) {
    for (CachedFont& slot : font.cache)
        if (slot.used && slot.c1 == c1 && slot.c2 == c2 && slot.checked_line == font.line)
            return &slot;
    return nullptr;
}

// Makes the cached font the loaded one; load_font's result for it.
bool take_cached(FontState& font, CachedFont& hit) {
    hit.last_use = ++font.uses;
    hit.checked_line = font.line;
    font.area = hit.area.data();
    font.glyphs = &hit.glyphs;
    return hit.loaded;
}

// Keeps the font just decoded in font_area, in place of the one of the same
// name or else of the one unused longest.
void keep_font(FontState& font, u8 c1, u8 c2, std::uint64_t stamp, bool loaded) {
    CachedFont* slot = &font.cache[0];
    for (CachedFont& s : font.cache) {
        if (s.used && s.c1 == c1 && s.c2 == c2) {
            slot = &s;
            break;
        }
        if (!s.used || s.last_use < slot->last_use) slot = &s;
    }
    slot->used = true;
    slot->c1 = c1;
    slot->c2 = c2;
    slot->stamp = stamp;
    slot->loaded = loaded;
    slot->last_use = ++font.uses;
    slot->checked_line = font.line;
    std::memcpy(slot->area.data(), font.font_area.data(), kFontFileMax);
    slot->glyphs = font.area_glyphs;
}

}  // namespace

const u8* keep_text(FontState& font, const u8* text, std::size_t n) {
    if (n > font.font_area.size()) n = font.font_area.size();
    std::memcpy(font.font_area.data(), text, n);
    font.area = font.font_area.data();
    font.glyphs = nullptr;  // a text, not a font
    return font.font_area.data();
}

void loaded_font_name(const FontState& font, char (&field)[8]) {
    std::memcpy(field, "       ", sizeof field);
    const u8 f = font.loaded_font;
    if (f < 10) {
        field[0] = static_cast<char>('0' + f);
    } else {
        field[0] = static_cast<char>('0' + f / 10 % 10);
        field[1] = static_cast<char>('0' + f % 10);
    }
}

bool load_font(FontState& font, FontFiles& files, u8 c1, u8 c2) {
    // The number is computed in 8 bits and stored before the file is opened.
    font.loaded_font = c2 == ' ' ? low8(c1 - '0') : low8((c1 - '0') * 10 + (c2 - '0'));

    // A file unchanged since it was decoded gives the bytes and the result
    // of reading it again. It is looked at once a print line (a font that
    // disappears or changes shows at the next line), first where it was
    // found before, without opening it.
    if (CachedFont* hit = checked_font(font, c1, c2)) return take_cached(font, *hit);
    Fcb fcb;
    fcb.field.drive = 0;
    fcb.field.name = {'F', 'O', 'N', 'T', c1, c2, ' ', ' '};
    std::uint64_t stamp = 0;
    if (files.fcb_name_stamp(fcb, stamp))
        if (CachedFont* hit = cached_font(font, c1, c2, stamp)) return take_cached(font, *hit);

    if (files.fcb_open(fcb) != 0) return false;
    const bool stamped = files.fcb_file_stamp(fcb, stamp);
    if (stamped) {
        if (CachedFont* hit = cached_font(font, c1, c2, stamp)) {
            if (files.fcb_close(fcb) != 0) return false;
            return take_cached(font, *hit);
        }
    }
    font.area = font.font_area.data();
    font.glyphs = nullptr;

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
    std::size_t filled = 0;  // bytes of font_area written by the reads
    while (at + kRecord <= font.font_area.size()) {
        files.set_transfer_address(font.font_area.data() + at, kRecord);
        u8 result = files.fcb_read_sequential(fcb);
        if (result == kFcbReadPartial) {
            delivered = true;
            filled = at + kRecord;
        }
        if (result != kFcbReadOk) break;
        filled = at + kRecord;
        delivered = true;
        at += kRecord;
    }
    if (files.fcb_close(fcb) != 0) return false;
    if (!delivered) return false;

    // What lies beyond the bytes read has no meaning; it is cleared so that
    // the decoded area depends on the file alone (and a cached copy equals
    // a fresh read). The chain then runs over the whole 14,037-byte area.
    if (filled < kFontFileMax)
        std::memset(font.font_area.data() + filled, 0, kFontFileMax - filled);
    unscramble(font.font_area.data(), kFontFileMax);
    font.font_area[1] = kFontId[1];
    decode_glyph_table(font, font.area_glyphs);
    font.glyphs = &font.area_glyphs;
    bool loaded = true;
    for (std::size_t i = 0; i < kFontIdLength; ++i)
        if (font.font_area[i] != kFontId[i]) loaded = false;
    if (stamped) keep_font(font, c1, c2, stamp, loaded);
    return loaded;
}

void decode_glyph_table(const FontState& font, GlyphTable& table) {
    for (int c = 0; c < 256; ++c) {
        ListedGlyph& g = table.entry[static_cast<std::size_t>(c)];
        g = ListedGlyph{};
        u32 at = find_glyph(font, static_cast<u8>(c));
        const u8 width_byte = font_byte(font, at);
        const int w = (width_byte & 0x1F) == 0 ? 32 : (width_byte & 0x1F);
        g.width = static_cast<u8>(w);
        g.gap = ((width_byte >> 5) & 1) != 0;
        int n = 0;
        bool listed = true;
        // The walk of place_strips: headers w + 1 bytes apart, up to one
        // without the "more" bit (font_byte reads 0 past the font).
        for (++at;; at += static_cast<u32>(w) + 1) {
            const u8 header = font_byte(font, at);
            if (n == kTableStrips || font_span(font, at + 1, 32) == nullptr) {
                listed = false;
                break;
            }
            const int m = header & 0x0F;
            ListedStrip& s = g.strip[static_cast<std::size_t>(n++)];
            s.columns = static_cast<u16>(at + 1);
            s.row = static_cast<i16>((header & 0x10) ? -m : m);
            if (n == 1 || s.row < g.row_min) g.row_min = static_cast<std::int8_t>(s.row);
            if (n == 1 || s.row > g.row_max) g.row_max = static_cast<std::int8_t>(s.row);
            if ((header & 0x80) == 0) break;
        }
        if (!listed) {
            g.strips = 0;
            g.row_min = g.row_max = 0;
        } else {
            g.strips = static_cast<u8>(n);
            for (int k = 0; k < n; ++k)
                g.rows |= u32{1} << (g.strip[static_cast<std::size_t>(k)].row - g.row_min);
        }
    }
}

void font_bytes(const FontState& font, u32 offset, u8* out, std::size_t n) {
    if (const u8* in = font_span(font, offset, n)) {
        std::memcpy(out, in, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = font_byte(font, offset + static_cast<u32>(i));
}

}  // namespace vls
