/*
 * Holds a page of dots as one bit plane per ink, beside a list of text marks. Dots enter through
 * set() and set_column_slow(), which allocate an ink's plane at its first dot, flag the ink in
 * used_ and widen top_..bottom_, the row range shared by all inks. Copying, scrolling and clearing
 * trust these flags and that range to find the rows to work on, so a bit set without updating them
 * would outlive a clear(). scroll() moves the rows past a page's end to the top; take_rest() puts
 * the same remainder into another page.
 */
#include "escpview/dot_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "base/code_page.h"

namespace vls::escpview {

// Codes 1 to 4 pick an extra sign (3 gives U+00D8) and codes from 0x80 go through code page 437; 0
// and 5 to 0x7F give 0.
char32_t national_text_unicode(std::uint8_t code) {
    // The currency sign, the diaeresis and O and o with stroke (the extra
    // glyphs of charset.h), which code page 437 lacks.
    static constexpr char32_t kExtras[] = {0xA4, 0xA8, 0xD8, 0xF8};
    if (code >= 1 && code <= std::size(kExtras)) return kExtras[code - 1];
    return code >= 0x80 ? vls::code_page_to_unicode(vls::kCp437, code) : 0;
}

DotPage::Plane::Plane(const Plane& other) {
    *this = other;
}

DotPage::Plane& DotPage::Plane::operator=(const Plane& other) {
    if (this == &other) return *this;
    std::free(words_);
    // Reset before allocate(), which can throw: the destructor would otherwise free the old block
    // a second time.
    words_ = nullptr;
    size_ = 0;
    if (!other.empty()) {
        allocate(other.size_);
        std::memcpy(words_, other.words_, size_ * sizeof *words_);
    }
    return *this;
}

DotPage::Plane::~Plane() {
    std::free(words_);
}

// calloc's zeroed memory is a blank plane. The old pointer is overwritten without being freed, so
// this may be called only on an empty plane.
void DotPage::Plane::allocate(std::size_t n) {
    words_ = static_cast<std::uint64_t*>(std::calloc(n, sizeof *words_));
    if (words_ == nullptr) throw std::bad_alloc();
    size_ = n;
}

// Sizes below 1 become 1, so a plane never has zero words. A row takes whole words: 100 columns
// need 2. top_ starts past the last row, so the first dot's min() sets it.
DotPage::DotPage(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      words_((width_ + 63) / 64),
      top_(height_) {}

DotPage& DotPage::operator=(const DotPage& other) {
    if (this == &other) return *this;
    if (width_ != other.width_ || height_ != other.height_) {
        width_ = other.width_;
        height_ = other.height_;
        words_ = other.words_;
        planes_ = other.planes_;
    } else {
        // Every bit outside rows top_..bottom_ is clear, and a colour not
        // used on the page has a clear plane.
        const std::size_t w = std::size_t(words_);
        // Only rows the copy below will not overwrite are cleared: with dots here in rows 10..50
        // and in `other` in 20..30, those are 10..19 and 31..50.
        for (int ink = 0; ink < kInkCount; ++ink) {
            if (used_[ink]) {
                std::uint64_t* plane = planes_[ink].data();
                auto clear = [&](int a, int b) {
                    if (a <= b)
                        std::fill(plane + std::size_t(a) * w, plane + std::size_t(b + 1) * w, 0);
                };
                if (other.used_[ink]) {
                    clear(top_, std::min(bottom_, other.top_ - 1));
                    clear(std::max(top_, other.bottom_ + 1), bottom_);
                } else {
                    clear(top_, bottom_);
                }
            }
            if (!other.used_[ink]) continue;
            if (planes_[ink].empty()) planes_[ink].allocate(w * std::size_t(height_));
            const std::uint64_t* from = other.planes_[ink].data();
            std::copy(from + std::size_t(other.top_) * w, from + std::size_t(other.bottom_ + 1) * w,
                      planes_[ink].data() + std::size_t(other.top_) * w);
        }
    }
    used_ = other.used_;
    top_ = other.top_;
    bottom_ = other.bottom_;
    text_ = other.text_;
    return *this;
}

void DotPage::set(int x, int y, Ink ink) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    auto& plane = planes_[ink];
    if (plane.empty()) plane.allocate(std::size_t(words_) * std::size_t(height_));
    used_[ink] = true;
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y);
    // The lowest bit is the leftmost column: x = 70 is bit 6 of the row's second word.
    plane.data()[std::size_t(y) * words_ + x / 64] |= std::uint64_t{1} << (x % 64);
}

// The top pin is bit 7 and pins lie 3 rows apart, so pins 0x81 at y = 10 mark rows 10 and 31. Pins
// off the page are dropped one by one; y itself may be negative.
void DotPage::set_column_slow(int x, int y, std::uint8_t pins, Ink ink) {
    if (pins == 0 || x < 0 || x >= width_) return;
    auto& plane = planes_[ink];
    if (plane.empty()) plane.allocate(std::size_t(words_) * std::size_t(height_));
    std::uint64_t* words = plane.data() + x / 64;
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    int first = -1, last = -1;
    for (int pin = 0; pin < 8; ++pin) {
        const int row = y + 3 * pin;
        if (!(pins & (0x80 >> pin)) || row < 0 || row >= height_) continue;
        words[std::size_t(row) * std::size_t(words_)] |= bit;
        if (first < 0) first = row;
        last = row;
    }
    // With no pin on the page, `first` is still -1 and would spoil top_.
    if (first < 0) return;
    used_[ink] = true;
    top_ = std::min(top_, first);
    bottom_ = std::max(bottom_, last);
}

bool DotPage::dot(int x, int y, Ink ink) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || !used_[ink]) return false;
    return planes_[ink].data()[std::size_t(y) * words_ + x / 64] >> (x % 64) & 1;
}

bool DotPage::dot(int x, int y) const {
    for (int i = 0; i < kInkCount; ++i)
        if (dot(x, y, Ink(i))) return true;
    return false;
}

void DotPage::scroll(int rows) {
    rows = std::clamp(rows, 0, height_);
    // A character whose cell lies mostly below `rows` is on the next page.
    std::size_t kept = 0;
    for (const TextMark& t : text_)
        if (t.y + t.height / 2 >= rows) {
            // With rows = 100, a mark 24 rows high at y = 90 stays, as 90 + 12 reaches 100, and
            // its y becomes -10; one at 80 is dropped.
            text_[kept] = t;
            text_[kept++].y -= rows;
        }
    text_.resize(kept);
    if (empty() || rows == 0) return;
    // The dots lie in rows top_..bottom_. Rows from `rows` on move up by
    // `rows` into rows lo..hi; every other row that held dots is cleared.
    const std::size_t w = std::size_t(words_);
    // Dots in rows 10..50 scrolled by 30 give from 30, lo 0 and hi 20; dots in 10..20 give hi -10,
    // so nothing moves and all are cleared.
    const int from = std::max(top_, rows);
    const int lo = from - rows, hi = bottom_ - rows;  // empty when lo > hi
    // The new range is gathered apart, because top_ and bottom_ must describe the old rows until
    // the last plane has moved.
    int top = height_, bottom = -1;
    for (int ink = 0; ink < kInkCount; ++ink) {
        if (!used_[ink]) continue;
        std::uint64_t* plane = planes_[ink].data();
        auto clear = [&](int a, int b) {
            if (a <= b) std::fill(plane + std::size_t(a) * w, plane + std::size_t(b + 1) * w, 0);
        };
        if (lo <= hi) {
            std::copy(plane + std::size_t(from) * w, plane + std::size_t(bottom_ + 1) * w,
                      plane + std::size_t(lo) * w);
            clear(top_, std::min(bottom_, lo - 1));
            clear(std::max(top_, hi + 1), bottom_);
        } else {
            clear(top_, bottom_);
        }
        // Worked out afresh, since an ink's dots may all have scrolled off.
        used_[ink] = false;
        for (int y = lo; y <= hi; ++y) {
            const std::uint64_t* r = plane + std::size_t(y) * w;
            if (std::any_of(r, r + w, [](std::uint64_t v) { return v != 0; })) {
                used_[ink] = true;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    top_ = bottom < 0 ? height_ : top;
    bottom_ = bottom;
}

void DotPage::swap(DotPage& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(words_, other.words_);
    for (int ink = 0; ink < kInkCount; ++ink) planes_[ink].swap(other.planes_[ink]);
    std::swap(used_, other.used_);
    std::swap(top_, other.top_);
    std::swap(bottom_, other.bottom_);
    text_.swap(other.text_);
}

// Planes stay allocated for the next page; only their dots go.
void DotPage::clear() {
    // Only rows that hold a dot are written: the rows between struck ones
    // may never have been touched, and writing them would make the system
    // back them with memory.
    const std::size_t w = std::size_t(words_);
    for (int ink = 0; ink < kInkCount; ++ink) {
        if (!used_[ink]) continue;
        for (int y = top_; y <= bottom_; ++y) {
            std::uint64_t* r = planes_[ink].data() + std::size_t(y) * w;
            if (std::any_of(r, r + w, [](std::uint64_t v) { return v != 0; }))
                std::fill(r, r + w, 0);
        }
    }
    used_ = {};
    top_ = height_;
    bottom_ = -1;
    text_.clear();
}

// Leaves `from` as it is. This page must be the same size, since its own row width indexes both
// planes, and hold no dots: old text is dropped here, but old dots are not.
void DotPage::take_rest(const DotPage& from, int rows) {
    rows = std::clamp(rows, 0, height_);
    text_.clear();
    for (const TextMark& t : from.text_)
        if (t.y + t.height / 2 >= rows) {
            text_.push_back(t);
            text_.back().y -= rows;
        }
    const std::size_t w = std::size_t(words_);
    for (int ink = 0; ink < kInkCount; ++ink) {
        if (!from.used_[ink]) continue;
        const std::uint64_t* plane = from.planes_[ink].data();
        for (int y = std::max(from.top_, rows); y <= from.bottom_; ++y) {
            const std::uint64_t* r = plane + std::size_t(y) * w;
            // Skipping blank rows keeps them out of top_..bottom_ and allocates no plane for an
            // ink with nothing left.
            if (std::none_of(r, r + w, [](std::uint64_t v) { return v != 0; })) continue;
            if (planes_[ink].empty()) planes_[ink].allocate(w * std::size_t(height_));
            std::copy(r, r + w, planes_[ink].data() + std::size_t(y - rows) * w);
            used_[ink] = true;
            top_ = std::min(top_, y - rows);
            bottom_ = std::max(bottom_, y - rows);
        }
    }
}

}  // namespace vls::escpview
