// A scan of the blank form under the printed dots, to check on screen where
// the fields fall: read from a PNG into grey, and drawn under each page
// image as the darker of scan and ink at every pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "escpview/render.h"

namespace vls::escpview {

// The most pixels a scan may have (a letter page at 1200 dpi, with room).
inline constexpr long kMaxUnderlayPixels = 160'000'000;

struct Underlay {
    int width = 0, height = 0;       // [pixels]
    double dpi_x = 0, dpi_y = 0;     // as the file states them; 0: not stated
    std::vector<std::uint8_t> grey;  // row after row, 255 white

    // Reads `path` (any PNG: grey, colour, palette, with alpha, 16 bits); false
    // with `error` set for a file that cannot be read or is larger than
    // kMaxUnderlayPixels.
    bool read(const std::string& path, std::string* error);
    // Darkens rows `from` to `to` - 1 of `image` (a page `paper_width`
    // [1/720 in] wide, at `dpi`) with the scan: at its own resolution from
    // the page's top left corner where the file states one, else scaled to
    // the page.
    void draw_under(PageImage* image, int from, int to, int dpi) const;
};

}  // namespace vls::escpview
