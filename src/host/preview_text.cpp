#include "host/preview_text.h"

#include <algorithm>

namespace vls {

namespace {

constexpr int kXPer240 = escpview::kXPer240;

// Codes that print as empty space: the blank, and NUL and FFh, which code
// page 437 shows as blanks too.
bool is_space(const PlacedGlyph& g) {
    return g.blank || g.code == 0x00 || g.code == 0xFF;
}

// A glyph raised or lowered out of the line's cell (rows 12 to 35) is marked
// as the printer marks its own script characters: a cell two thirds high at
// the top or the bottom of the line's cell. Its text then stays in the line
// for a reader, a little smaller, as a superscript or subscript would.
constexpr int kCellTop = 12, kCellRows = 24, kScriptRows = 16;

bool raised(const PlacedGlyph& g) {
    return g.top < kCellTop;
}
bool lowered(const PlacedGlyph& g) {
    return g.top + g.height > kCellTop + kCellRows;
}

int script_top(const PlacedGlyph& g) {
    if (raised(g)) return kCellTop;
    if (lowered(g)) return kCellTop + kCellRows - kScriptRows;
    return g.top;
}
int script_height(const PlacedGlyph& g) {
    return raised(g) || lowered(g) ? kScriptRows : g.height;
}

}  // namespace

std::size_t line_marks(const PlacedGlyph* glyphs, std::size_t n, escpview::TextMark* out) {
    std::size_t count = 0, words_end = 0;  // marks up to the last character's
    for (std::size_t i = 0; i < n; ++i) {
        const PlacedGlyph& g = glyphs[i];
        const int x = g.x * kXPer240;
        if (is_space(g)) {
            // Each blank in the line's cell, as wide as justification made
            // it, so that the text has as many blanks as the line.
            out[count++] = {x, kCellTop, (g.width + g.pad) * kXPer240, kCellRows, ' '};
            continue;
        }
        out[count++] = {x, script_top(g), g.width * kXPer240, script_height(g), g.code};
        words_end = count;
    }
    return words_end;
}

void PreviewText::glyph_placed(const PlacedGlyph& glyph) {
    if (count_ < line_.size()) line_[count_++] = glyph;
}

void PreviewText::line_printed(i16 row0) {
    const std::size_t n = line_marks(line_.data(), count_, marks_.data());
    count_ = 0;
    if (n == 0) return;
    deliver_();
    for (std::size_t i = 0; i < n; ++i) mark_(marks_[i], row0 + marks_[i].y);
}

}  // namespace vls
