// The text layer of a preview in graphics mode: the characters that the
// render layer placed on each line become text marks on the virtual
// printer's page, at their cells, as a reader would type them.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <utility>

#include "escpview/dot_page.h"
#include "render/glyph_observer.h"
#include "render/line_state.h"

namespace vls {

// The marks of one line, in reading order, into `out` (room for n): every
// character in its cell, blanks (widened by justification or not) included,
// but those after the last character left out. x and width are in 1/720
// inch from the line's start, y is the cell's top in rows below row 0 of the
// line. Returns the number of marks.
std::size_t line_marks(const PlacedGlyph* glyphs, std::size_t n, escpview::TextMark* out);

class PreviewText : public GlyphObserver {
  public:
    // `deliver` hands the printer bytes sent so far to the preview, so that
    // its head stands where the line was printed; `mark` notes one mark
    // whose cell top lies dy rows below that head.
    using Deliver = std::function<void()>;
    using Mark = std::function<void(const escpview::TextMark& mark, int dy)>;

    PreviewText(Deliver deliver, Mark mark)
        : deliver_(std::move(deliver)), mark_(std::move(mark)) {}

    void glyph_placed(const PlacedGlyph& glyph) override;
    void line_printed(i16 row0) override;

  private:
    Deliver deliver_;
    Mark mark_;
    // A print line holds at most 132 characters: the interpreter prints it
    // when its column count reaches that.
    std::array<PlacedGlyph, kColumns> line_{};
    std::size_t count_ = 0;
    std::array<escpview::TextMark, kColumns> marks_{};
};

}  // namespace vls
