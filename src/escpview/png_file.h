// Writes a page image as a PNG file with libpng: grey pages as 8-bit grey,
// colour pages as 8-bit RGB. Pages are mostly white paper, long runs that
// zlib's fast levels compress well unfiltered: level 3 without a filter
// encodes a 360-dpi page about three times faster than level 6, in files
// up to two and a half times larger (escpview_bench's *PngEncode rows
// compare the choices). With `fast_deflate` the rows are compressed by
// ISA-L (deflate.h) instead, three to six times faster again, and libpng
// writes the file around them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "escpview/render.h"

namespace vls::escpview {

enum class PngFilter { kNone, kSub, kUp };

struct PngOptions {
    int level = 3;                        // zlib level, 0 to 9
    PngFilter filter = PngFilter::kNone;  // the same filter on every row
    bool runs = false;                    // zlib's run-length strategy (Z_RLE)
    // ISA-L's deflate in place of libpng's zlib (unfiltered rows only; the
    // level and strategy are then ISA-L's level 0).
    bool fast_deflate = false;
    // The resolution the file states (its pHYs chunk), where not 0 [1/in].
    double dpi_x = 0, dpi_y = 0;
};

// False with `error` set ("cannot write PATH: ...") when the file cannot be
// made or written (what was written stays: the path may be a device).
bool write_png_file(const PageImage& image, const std::string& path, std::string* error,
                    const PngOptions& options = {});
// The file's bytes in memory; false with `error` set (libpng's reason).
bool encode_png(const PageImage& image, std::vector<std::uint8_t>* bytes, std::string* error,
                const PngOptions& options = {});
// The image into `file`, opened for writing as `path`, which it closes.
bool write_png(std::FILE* file, const std::string& path, const PageImage& image, std::string* error,
               const PngOptions& options = {});

}  // namespace vls::escpview
