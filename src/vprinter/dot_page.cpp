/*
 * Keeps the dots of a page as one bit plane per ink, 64 dots to a word with the leftmost in the
 * lowest bit. A plane stays empty until set first strikes its ink, so a reader has to test for
 * that before indexing. Coordinates outside the page are ignored by set and read as blank by dot.
 */
#include "vprinter/dot_page.h"

#include <algorithm>

namespace vls::printer {

DotPage::DotPage(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), words_((width_ + 63) / 64) {}

void DotPage::set(int x, int y, Ink ink) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    auto& plane = planes_[ink];
    if (plane.empty()) plane.assign(std::size_t(words_) * height_, 0);
    // At width 100 a row takes 2 words, so x = 70, y = 2 is word 5, bit 6.
    plane[std::size_t(y) * words_ + x / 64] |= std::uint64_t{1} << (x % 64);
}

bool DotPage::dot(int x, int y, Ink ink) const {
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || planes_[ink].empty()) return false;
    return planes_[ink][std::size_t(y) * words_ + x / 64] >> (x % 64) & 1;
}

bool DotPage::dot(int x, int y) const {
    for (int i = 0; i < kInkCount; ++i)
        if (dot(x, y, Ink(i))) return true;
    return false;
}

bool DotPage::empty() const {
    for (const auto& plane : planes_)
        if (std::any_of(plane.begin(), plane.end(), [](std::uint64_t w) { return w != 0; }))
            return false;
    return true;
}

void DotPage::scroll(int rows) {
    text_.clear();
    rows = std::clamp(rows, 0, height_);
    // Of 300 rows scrolled by 60, row 150 lands on row 90 and rows 240 to 299 are blanked.
    const std::size_t moved = std::size_t(height_ - rows) * words_;
    for (auto& plane : planes_) {
        if (plane.empty()) continue;
        std::copy(plane.begin() + std::size_t(rows) * words_, plane.end(), plane.begin());
        std::fill(plane.begin() + moved, plane.end(), 0);
        // A colour that left nothing behind gives its memory back.
        if (std::all_of(plane.begin(), plane.begin() + moved, [](std::uint64_t w) { return !w; }))
            plane.clear();
    }
}

}  // namespace vls::printer
