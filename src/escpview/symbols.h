// Splits a black-and-white page into symbols: each 8-connected patch of
// ink small enough to repeat (a letter, a dot, a piece of a letter) is
// looked up among the page's shapes, so that a page of text becomes a few
// dozen distinct bitmaps and the places they stand. What is too large to
// repeat (rules, pictures) stays behind as the rest of the page.
//
// Work and memory are bounded: a page with more runs of ink, patches or
// distinct shapes than the limits allow is given up on (found() is false)
// and goes as a whole image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vls::escpview {

// A 1-bit picture: rows of (width + 7) / 8 bytes, the leftmost pixel in
// the high bit, 1 for ink.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    std::size_t row_bytes() const { return (std::size_t(width) + 7) / 8; }
    bool ink(int x, int y) const {
        return (bits[std::size_t(y) * row_bytes() + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
    }
    bool operator==(const Bitmap&) const = default;
};

struct SymbolLimits {
    int max_side = 128;              // [pixels] a larger patch stays in the rest
    std::size_t max_runs = 2000000;  // runs of ink on the page
    std::size_t max_patches = 200000;
    std::size_t max_shapes = 20000;  // distinct shapes
    std::size_t max_shape_bytes = 4 << 20;
};

struct SymbolPage {
    struct Place {
        int x, y;   // the patch's top left pixel
        int shape;  // index into shapes
    };
    bool found = false;                 // false: the page went over a limit
    std::vector<Bitmap> shapes;         // in the order first met, row by row
    std::vector<std::uint64_t> hashes;  // of each shape (shape_hash)
    std::vector<Place> places;          // in the order of their top rows, then left edges
    Bitmap rest;                        // the page's ink not placed; empty when there is none
    bool rest_empty = true;
};

// The symbols of `page` (1 for ink).
void find_symbols(const Bitmap& page, const SymbolLimits& limits, SymbolPage* out);

// A hash of a shape's size and pixels, the same on every machine.
std::uint64_t shape_hash(const Bitmap& shape);

}  // namespace vls::escpview
