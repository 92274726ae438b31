// The dots struck on one page of paper: one bit plane per ribbon colour,
// columns in 1/720 inch from the paper's left edge (fine enough for every
// graphics density), rows in 1/216 inch from the top of form. Planes are
// allocated when their colour first strikes and kept for the next pages, so
// a page costs about 3.7 MB per colour used, whatever the input. The rows
// that hold dots are tracked, so clearing, scrolling and testing a page cost
// only the rows struck.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vls::escpview {

inline constexpr int kXPerInch = 720;  // horizontal dot position unit [1/720 in]
inline constexpr int kYPerInch = 216;  // vertical unit [1/216 in]
inline constexpr int kXPer240 = 3;     // one 1/240-inch column in 1/720 units

// Ribbon colours as ESC r numbers them.
enum Ink : int { kBlack, kMagenta, kCyan, kViolet, kYellow, kOrange, kGreen, kInkCount };

// A character printed from the built-in set, for the text layer of a PDF.
struct TextMark {
    int x;       // left edge [1/720 in]
    int y;       // top of the cell [1/216 in]
    int width;   // advance [1/720 in]
    int height;  // cell height [1/216 in]
    std::uint8_t code;
    // A letter of an international set (ESC R): `code` is its code page 437
    // code, or 1 to 4 for the four it lacks (national_text_unicode()),
    // whatever code page the rest of the text is in.
    bool national = false;
};

// The character a national mark's code stands for; 0 for none.
char32_t national_text_unicode(std::uint8_t code);

class DotPage {
  public:
    static constexpr std::size_t kMaxText = 16384;  // marks a page keeps

    DotPage(int width, int height);  // [1/720 in], [1/216 in]
    DotPage(const DotPage&) = default;
    // Between pages of one size the planes already held are reused and only
    // the rows struck on either page are written, so handing a page to a
    // page slot costs no fresh memory and no copy of blank rows.
    DotPage& operator=(const DotPage& other);

    int width() const { return width_; }
    int height() const { return height_; }
    int words_per_row() const { return words_; }

    // Strikes a dot; dots outside the page are lost.
    void set(int x, int y, Ink ink);
    // Strikes the pins of one head column: bit 7 at row y, each lower bit
    // 3 rows further down (the pins are 1/72 inch apart).
    void set_column(int x, int y, std::uint8_t pins, Ink ink) {
        // Graphics strike a column at a time: the common case, the whole head
        // on the page in a colour already used, is inline and has no branch
        // on the pins, which graphics data sets at random.
        if (pins != 0 && used_[ink] && unsigned(x) < unsigned(width_) && y >= 0 &&
            y + 21 < height_) {
            const std::size_t pitch = 3 * std::size_t(words_);
            std::uint64_t* at = planes_[ink].data() + std::size_t(y) * std::size_t(words_) + x / 64;
            const std::uint64_t p = pins;
            const int shift = x % 64;
            auto pin = [&](int k) { at[std::size_t(k) * pitch] |= (p >> (7 - k) & 1) << shift; };
            pin(0), pin(1), pin(2), pin(3), pin(4), pin(5), pin(6), pin(7);
            top_ = std::min(top_, y + 3 * (__builtin_clz(unsigned(pins)) - 24));
            bottom_ = std::max(bottom_, y + 3 * (7 - __builtin_ctz(unsigned(pins))));
            return;
        }
        set_column_slow(x, y, pins, ink);
    }
    bool dot(int x, int y, Ink ink) const;
    bool dot(int x, int y) const;  // in any colour

    bool has_plane(Ink ink) const { return used_[ink]; }
    bool empty() const { return bottom_ < top_; }  // no dot in any colour
    // Rows first_row() to last_row() hold every dot of the page (none when
    // empty()).
    int first_row() const { return top_; }
    int last_row() const { return bottom_; }
    // The bits of row y (bit i of word w is column 64w + i); nullptr when the
    // colour has no plane.
    const std::uint64_t* row(Ink ink, int y) const {
        return used_[ink] ? planes_[ink].data() + std::size_t(y) * words_ : nullptr;
    }

    // Notes a printed character; beyond kMaxText (overprinting) they are dropped.
    void add_text(const TextMark& mark) {
        if (text_.size() < kMaxText) text_.push_back(mark);
    }
    const std::vector<TextMark>& text() const { return text_; }
    // Forgets the characters noted after the first `n`.
    void truncate_text(std::size_t n) {
        if (n < text_.size()) text_.resize(n);
    }

    // Starts the next page: rows from `rows` on move to the top, the rest is
    // cleared (dots and characters that ran over the form boundary continue
    // there).
    void scroll(int rows);

    // Exchanges the dots and characters of two pages, without copying.
    void swap(DotPage& other) noexcept;
    // Clears every dot and character.
    void clear();
    // Makes this page, clear and of the size of `from`, what from.scroll(rows)
    // would leave, copying only the rows that move.
    void take_rest(const DotPage& from, int rows);

  private:
    void set_column_slow(int x, int y, std::uint8_t pins, Ink ink);

    // Zeroed words from calloc: a large one comes straight from the system,
    // so only the parts of a page that are struck cost memory and time.
    class Plane {
      public:
        Plane() = default;
        Plane(const Plane& other);
        Plane& operator=(const Plane& other);
        ~Plane();
        bool empty() const { return words_ == nullptr; }
        void swap(Plane& other) noexcept {
            std::swap(words_, other.words_);
            std::swap(size_, other.size_);
        }
        void allocate(std::size_t n);  // throws std::bad_alloc
        std::uint64_t* data() { return words_; }
        const std::uint64_t* data() const { return words_; }

      private:
        std::uint64_t* words_ = nullptr;
        std::size_t size_ = 0;
    };

    int width_;
    int height_;
    int words_;
    std::array<Plane, kInkCount> planes_;
    std::array<bool, kInkCount> used_{};  // the colour has struck on this page
    int top_;                             // first row with a dot [1/216 in]
    int bottom_ = -1;                     // last row with a dot [1/216 in]
    std::vector<TextMark> text_;
};

}  // namespace vls::escpview
