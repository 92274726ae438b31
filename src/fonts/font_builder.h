// Builds font files: glyphs in, file bytes out (layout, glyph table with its
// bias, identification text, scrambling). Used by the font tools and by tests
// that need fonts of their own.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/int16.h"

namespace vls {

struct GlyphStrip {
    int row_offset = 0;       // row relative to row 12 at no shift: negative is up (-15 to 15)
    std::vector<u8> columns;  // one byte per dot column, bit 7 the top dot; size = glyph width
};

struct Glyph {
    int width = 0;                   // 1 to 32 dot columns
    bool gap = false;                // proportional spacing adds a 5-dot gap
    std::vector<GlyphStrip> strips;  // at least one
};

class FontBuilder {
  public:
    // Glyph for a code; codes without one share the glyph of `fallback_code`
    // (or a 1-column empty glyph when that has none either).
    void set(u8 code, Glyph glyph) { glyphs_[code] = std::move(glyph); }
    void set_fallback_code(u8 code) { fallback_ = code; }
    // Returns the file's bytes, or an empty vector with `error` set when the
    // font would not fit into 14,037 bytes or a glyph is malformed. Codes whose
    // records come out byte for byte the same share one record; records stand
    // in the order of their first code.
    std::vector<u8> build(std::string* error = nullptr) const;
    // Size of the file build() would write (records shared as there), or 0 when
    // a glyph is malformed. Not limited to 14,037.
    std::size_t size() const;

  private:
    std::array<std::optional<Glyph>, 256> glyphs_{};
    u8 fallback_ = '?';
};

// Bytes of the glyph's record: width byte, and header and columns per strip.
std::size_t record_size(const Glyph& glyph);

// A simple test font: every code c >= 32 (and 3-6, 21) gets a glyph of
// `width` columns, gap flag as given, one strip at row offset 0 whose columns
// are all `pattern`. The blank gets an empty strip.
std::vector<u8> make_test_font(int width = 12, bool gap = true, u8 pattern = 0xFF);

}  // namespace vls
