#include "escpview/render.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vls::escpview {

namespace {

// Sixteen bytes that the compiler handles as one vector register.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

constexpr int kPhases = 4;  // sub-pixel positions of a dot centre, each way
constexpr int kStripRows = 64;

// Ribbon inks as they look on white paper.
constexpr std::array<std::uint32_t, kInkCount> kInks = {
    0x000000,  // black
    0xE0007A,  // magenta
    0x00A0E0,  // cyan
    0x6A2C91,  // violet
    0xFFE600,  // yellow
    0xF7941D,  // orange
    0x00A651,  // green
};

// Coverage stamps of one dot for each sub-pixel phase.
struct Stamps {
    int size = 0;                     // pixels across and down
    int pitch = 0;                    // bytes a row: 16 where the size allows, for vector code
    std::vector<std::uint8_t> cover;  // [phase_y][phase_x][row][col]
    // Rows first[i] to end[i] - 1 of stamp i = phase_y * kPhases + phase_x
    // hold all its ink: the blank rows around a dot are not merged.
    std::array<int, kPhases * kPhases> first{}, end{};

    const std::uint8_t* at(int fx, int fy) const {
        return cover.data() + std::size_t(fy * kPhases + fx) * size * pitch;
    }
};

Stamps make_stamps(int dpi) {
    // A pin is about 1/72 inch across; ink spreads a little beyond it.
    constexpr int kDotNum = 15, kDotDen = 1000;  // diameter 0.015 inch
    constexpr int kSub = 8;                      // samples a pixel, each way
    Stamps s;
    const long d_sub = long(dpi) * kDotNum * kSub * kPhases / kDotDen;  // diameter [1/(8*4) px]
    s.size = int(d_sub / (kSub * kPhases)) + 3;
    s.pitch = s.size <= 16 ? 16 : s.size;
    s.cover.assign(std::size_t(kPhases) * kPhases * s.size * s.pitch, 0);
    const long r2 = (d_sub / 2) * (d_sub / 2);
    for (int fy = 0; fy < kPhases; ++fy)
        for (int fx = 0; fx < kPhases; ++fx) {
            // Centre in units of 1/(kSub*kPhases) pixel, from the stamp's corner.
            const long cx = long(s.size / 2) * kSub * kPhases + fx * kSub + kSub / 2;
            const long cy = long(s.size / 2) * kSub * kPhases + fy * kSub + kSub / 2;
            std::uint8_t* out = s.cover.data() + std::size_t(fy * kPhases + fx) * s.size * s.pitch;
            for (int py = 0; py < s.size; ++py)
                for (int px = 0; px < s.size; ++px) {
                    int inside = 0;
                    for (int sy = 0; sy < kSub; ++sy)
                        for (int sx = 0; sx < kSub; ++sx) {
                            const long x = (long(px) * kSub + sx) * kPhases + kPhases / 2 - cx;
                            const long y = (long(py) * kSub + sy) * kPhases + kPhases / 2 - cy;
                            inside += x * x + y * y <= r2;
                        }
                    out[py * s.pitch + px] = std::uint8_t(inside * 255 / (kSub * kSub));
                }
            const int i = fy * kPhases + fx;
            s.first[i] = s.size;
            for (int py = 0; py < s.size; ++py)
                if (std::any_of(out + py * s.pitch, out + py * s.pitch + s.size,
                                [](std::uint8_t v) { return v != 0; })) {
                    s.first[i] = std::min(s.first[i], py);
                    s.end[i] = py + 1;
                }
        }
    return s;
}

// Merges 16 coverage bytes into `out`, the darker of each pair.
inline void max16(std::uint8_t* out, const std::uint8_t* in) {
    Bytes16 a, b;
    std::memcpy(&a, out, 16);
    std::memcpy(&b, in, 16);
    a = a > b ? a : b;
    std::memcpy(out, &a, 16);
}

// The stamps of eight neighbouring dot columns merged, for every pattern of
// those columns: one 16-byte row each, placed from the left pixel of the
// byte of the dot row they are in, so that a byte of a dot row is merged at
// once. Usable where the columns of every byte of a row lie the same way on
// the pixels (the dpi is a multiple of 90: eight columns are a whole number
// of pixels) and their dots span at most 16 pixels.
struct ByteStamps {
    bool ok = false;
    int size = 0;                     // rows a stamp
    int left0 = 0;                    // left pixel of byte 0
    int step = 0;                     // pixels from one byte to the next
    std::vector<std::uint8_t> cover;  // [phase_y][pattern][row][16]
    // Rows first[py] to end[py] - 1 hold the ink of phase py's patterns.
    std::array<int, kPhases> first{}, end{};

    const std::uint8_t* at(int py, unsigned pattern) const {
        return cover.data() + ((std::size_t(py) * 256 + pattern) * size) * 16;
    }
};

ByteStamps make_byte_stamps(const Stamps& stamps, const std::vector<int>& left,
                            const std::vector<int>& phase_x) {
    ByteStamps b;
    const int n = int(left.size());
    if (n < 16) return b;
    b.left0 = left[0];
    b.step = left[8] - left[0];
    for (int x = 0; x + 8 < n; ++x)
        if (left[x + 8] != left[x] + b.step || phase_x[x + 8] != phase_x[x]) return b;
    if (left[7] - left[0] + stamps.size > 16) return b;
    b.ok = true;
    b.size = stamps.size;
    b.cover.assign(std::size_t(kPhases) * 256 * b.size * 16, 0);
    for (int py = 0; py < kPhases; ++py) {
        b.first[py] = b.size;
        b.end[py] = 0;
        for (int j = 0; j < 8; ++j) {
            const int i = py * kPhases + phase_x[j];
            b.first[py] = std::min(b.first[py], stamps.first[i]);
            b.end[py] = std::max(b.end[py], stamps.end[i]);
        }
        // Pattern v is pattern v without its lowest column, merged with that column's dot.
        for (unsigned v = 1; v < 256; ++v) {
            auto* out = const_cast<std::uint8_t*>(b.at(py, v));
            std::memcpy(out, b.at(py, v & (v - 1)), std::size_t(b.size) * 16);
            const int j = __builtin_ctz(v);
            const int off = left[j] - left[0];
            for (int r = 0; r < b.size; ++r) {
                const std::uint8_t* in = stamps.at(phase_x[j], py) + r * stamps.pitch;
                for (int c = 0; c < stamps.size; ++c)
                    out[r * 16 + off + c] = std::max(out[r * 16 + off + c], in[c]);
            }
        }
    }
    return b;
}

// Where the dots of a page of one size land at one dpi, and their stamps.
struct Layout {
    int dpi = 0, width = 0, height = 0;
    Stamps stamps;
    std::vector<int> top, phase_y;   // each dot row's top pixel row and phase
    std::vector<int> left, phase_x;  // each dot column's left pixel column and phase
    ByteStamps bytes;
};

// The layout of the last page size drawn on this thread: made once, not for
// every band of every page.
const Layout& page_layout(int dpi, int width, int height) {
    thread_local Layout l;
    if (l.dpi == dpi && l.width == width && l.height == height) return l;
    l.dpi = 0;  // until made in full
    l.stamps = make_stamps(dpi);
    const int s = l.stamps.size;
    l.top.resize(std::size_t(height));
    l.phase_y.resize(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const long c = (2L * y + 3) * dpi * kPhases / (2 * kYPerInch);  // centre [1/4 px]
        l.top[std::size_t(y)] = int(c / kPhases) - s / 2;
        l.phase_y[std::size_t(y)] = int(c % kPhases);
    }
    l.left.resize(std::size_t(width));
    l.phase_x.resize(std::size_t(width));
    for (int x = 0; x < width; ++x) {
        const long c = (2L * x + 3) * dpi * kPhases / (2 * kXPerInch);
        l.left[std::size_t(x)] = int(c / kPhases) - s / 2;
        l.phase_x[std::size_t(x)] = int(c % kPhases);
    }
    l.bytes = make_byte_stamps(l.stamps, l.left, l.phase_x);
    l.dpi = dpi;
    l.width = width;
    l.height = height;
    return l;
}

std::uint8_t mix(std::uint8_t channel, std::uint8_t cover, std::uint8_t ink) {
    // Ink lets through `ink`/255 of the light where it covers the paper.
    const int through = 255 - cover * (255 - ink) / 255;
    return std::uint8_t(channel * through / 255);
}

// Rows `from` to `to` - 1 of a dot grid image.
void render_dot_grid(const DotPage& page, int length, PageImage& img, int from, int to) {
    std::memset(img.data.data() + std::size_t(from) * img.stride, 255,
                std::size_t(to - from) * img.stride);
    for (int y = from; y < std::min({to, length, page.height()}); ++y)
        for (int ink = 0; ink < kInkCount; ++ink) {
            const std::uint64_t* row = page.row(Ink(ink), y);
            if (!row) continue;
            for (int w = 0; w < page.words_per_row(); ++w)
                for (std::uint64_t bits = row[w]; bits; bits &= bits - 1) {
                    const int x = (w * 64 + __builtin_ctzll(bits)) / kXPer240;
                    if (x < img.width) img.data[std::size_t(y) * img.stride + x] = 0;
                }
        }
}

}  // namespace

std::uint32_t ink_colour(Ink ink) {
    return kInks[ink];
}

std::uint32_t PageImage::rgb(int x, int y) const {
    if (!colour) {
        const std::uint32_t g = grey(x, y);
        return g << 16 | g << 8 | g;
    }
    const std::uint8_t* p = data.data() + std::size_t(y) * stride + 3 * std::size_t(x);
    return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

void PageImage::set_rgb(int x, int y, std::uint32_t v) {
    std::uint8_t* p = data.data() + std::size_t(y) * stride + 3 * std::size_t(x);
    p[0] = std::uint8_t(v >> 16);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v);
}

long page_pixels(int length, int paper_width, const RenderOptions& options) {
    if (options.dot_grid) return long(paper_width / kXPer240) * length;
    const long dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi);
    return (long(paper_width) * dpi / kXPerInch) * (long(length) * dpi / kYPerInch);
}

PageImage render_page(const DotPage& page, int length, int paper_width,
                      const RenderOptions& options) {
    PageImage img;
    render_page(page, length, paper_width, options, &img);
    return img;
}

void render_page(const DotPage& page, int length, int paper_width, const RenderOptions& options,
                 PageImage* image) {
    start_page_image(page, length, paper_width, options, image);
    render_rows(page, length, options, image, 0, image->height);
}

void start_page_image(const DotPage& page, int length, int paper_width,
                      const RenderOptions& options, PageImage* image) {
    PageImage& img = *image;
    img.colour = false;
    if (options.dot_grid) {
        img.width = paper_width / kXPer240;
        img.height = length;
        img.stride = (img.width + 3) & ~3;
    } else {
        const int dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi);
        img.width = int(long(paper_width) * dpi / kXPerInch);
        img.height = int(long(length) * dpi / kYPerInch);
        for (int i = 1; i < kInkCount; ++i) img.colour |= page.has_plane(Ink(i));
        img.stride = img.colour ? img.width * 3 : (img.width + 3) & ~3;
    }
    // Each band of rows starts from white paper itself.
    img.data.resize(std::size_t(img.stride) * img.height);
}

namespace {

// Coverage rows have 16 spare bytes each side, so that a stamp row can be
// merged 16 bytes at a time wherever the dot lies.
constexpr int kPad = 16;

// The coverage of one strip of rows: kStripRows rows of `width` pixels and
// the pads, zero where no dot has been merged since the last conversion.
struct Cover {
    int width;  // [pixels]
    int cw;     // bytes a row
    std::vector<std::uint8_t> bytes;

    explicit Cover(int w) : width(w), cw(w + 2 * kPad), bytes(std::size_t(cw) * kStripRows, 0) {}
};

// Where the stamps of one dot row land in the strip.
struct RowPlace {
    std::ptrdiff_t base;   // offset of the stamps' top row at column 0; may be negative
    int row_from, row_to;  // the stamp rows inside the strip
    int phase_y;
};

// One dot at column x, merged row by row.
void stamp_dot(const Layout& layout, const RowPlace& at, int x, Cover& cover) {
    const Stamps& stamps = layout.stamps;
    const int s = stamps.size;
    const int cw = cover.cw;
    const int lx = layout.left[std::size_t(x)];
    const int px = layout.phase_x[std::size_t(x)];
    const std::uint8_t* st = stamps.at(px, at.phase_y);
    const int i = at.phase_y * kPhases + px;
    const int r0 = std::max(at.row_from, stamps.first[i]), r1 = std::min(at.row_to, stamps.end[i]);
    if (stamps.pitch == 16 && lx >= -kPad && lx + 16 <= cover.width + kPad) {
        for (int r = r0; r < r1; ++r)
            max16(cover.bytes.data() + (at.base + std::ptrdiff_t(r) * cw + lx), st + r * 16);
        return;
    }
    const int c0 = std::max(0, -lx - kPad), c1 = std::min(s, cover.width + kPad - lx);
    for (int r = r0; r < r1; ++r) {
        std::uint8_t* out = cover.bytes.data() + (at.base + std::ptrdiff_t(r) * cw + lx);
        const std::uint8_t* in = st + r * stamps.pitch;
        for (int k = c0; k < c1; ++k) out[k] = out[k] > in[k] ? out[k] : in[k];
    }
}

// The dots of one row, eight columns at a time: the merged stamps of a byte
// of the row. Bytes four apart cover neighbouring 16-pixel spans, so each
// sweep takes every fourth byte and no merge waits for the store of the one
// before it. Whether the row struck.
bool stamp_row_bytes(const Layout& layout, const std::uint64_t* row, int words, const RowPlace& at,
                     Cover& cover) {
    const ByteStamps& bytes = layout.bytes;
    const int cw = cover.cw;
    const int py = at.phase_y;
    const int r0 = std::max(at.row_from, bytes.first[py]), r1 = std::min(at.row_to, bytes.end[py]);
    // In a row of dense graphics a blank byte is rare and cannot be
    // foreseen: its blank stamp is merged rather than tested for. Sparser
    // rows skip their blank bytes. The sweeps take only words w_first to
    // w_last - 1, and a blank row (most rows of one colour on a colour page)
    // none.
    int struck_words = 0, struck_bytes = 0, w_first = -1, w_last = 0;
    for (int w = 0; w < words; ++w) {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
        const std::uint64_t word = row[w];
        if (word == 0) continue;
        const std::uint64_t high = (((word & kLow7) + kLow7) | word) & ~kLow7;
        ++struck_words;
        struck_bytes += int((high >> 7) * 0x0101010101010101 >> 56);
        if (w_first < 0) w_first = w;
        w_last = w + 1;
    }
    if (struck_words == 0) return false;
    const unsigned dense = struck_bytes >= 6 * struck_words;
    for (int sweep = 0; sweep < 4; ++sweep)
        for (int w = w_first; w < w_last; ++w) {
            const std::uint64_t word = row[w];
            if (word == 0) continue;
            for (int b = sweep; b < 8; b += 4) {
                const unsigned v = unsigned(word >> (8 * b)) & 0xFF;
                if ((v | dense) == 0) continue;  // one branch, foreseen in dense rows
                const int byte_at = 8 * w + b;
                const int lx = bytes.left0 + byte_at * bytes.step;
                if (lx < -kPad || lx + 16 > cover.width + kPad) {
                    for (unsigned m = v; m; m &= m - 1)
                        stamp_dot(layout, at, 8 * byte_at + __builtin_ctz(m), cover);
                    continue;
                }
                std::uint8_t* out = cover.bytes.data() + (at.base + lx + std::ptrdiff_t(r0) * cw);
                const std::uint8_t* in = bytes.at(py, v) + r0 * 16;
                // Straight code for the usual stamp heights.
                switch (r1 - r0) {
                    case 8:
                        max16(out + 7 * cw, in + 7 * 16);
                        [[fallthrough]];
                    case 7:
                        max16(out + 6 * cw, in + 6 * 16);
                        [[fallthrough]];
                    case 6:
                        max16(out + 5 * cw, in + 5 * 16);
                        [[fallthrough]];
                    case 5:
                        max16(out + 4 * cw, in + 4 * 16);
                        [[fallthrough]];
                    case 4:
                        max16(out + 3 * cw, in + 3 * 16);
                        [[fallthrough]];
                    case 3:
                        max16(out + 2 * cw, in + 2 * 16);
                        [[fallthrough]];
                    case 2:
                        max16(out + cw, in + 16);
                        [[fallthrough]];
                    case 1:
                        max16(out, in);
                        [[fallthrough]];
                    case 0:
                        break;
                    default:
                        for (int r = 0; r < r1 - r0; ++r)
                            max16(out + std::ptrdiff_t(r) * cw, in + r * 16);
                }
            }
        }
    return true;
}

// Black alone on white paper: the strip's `h` rows of coverage become grey
// pixels, 16 at a time, and the coverage is cleared as it is read.
void cover_to_grey(Cover& cover, int h, PageImage& img, int strip) {
    for (int r = 0; r < h; ++r) {
        std::uint8_t* cv = cover.bytes.data() + std::size_t(r) * cover.cw + kPad;
        std::uint8_t* out = img.data.data() + std::size_t(strip + r) * img.stride;
        int x = 0;
        for (; x + 16 <= img.width; x += 16) {
            Bytes16 c;
            std::memcpy(&c, cv + x, 16);
            c = ~c;
            std::memcpy(out + x, &c, 16);
        }
        for (; x < img.width; ++x) out[x] = std::uint8_t(255 - cv[x]);
        std::fill(out + img.width, out + img.stride, 255);
        std::fill(cv - kPad, cv - kPad + cover.cw, 0);
    }
}

// An ink's coverage darkens the strip's `h` rows of a colour page.
void cover_to_colour(const Cover& cover, int h, std::uint32_t colour, PageImage& img, int strip) {
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* cv = cover.bytes.data() + std::size_t(r) * cover.cw + kPad;
        std::uint8_t* out = img.data.data() + std::size_t(strip + r) * img.stride;
        for (int x = 0; x < img.width; ++x) {
            if (x % 16 == 0 && x + 16 <= img.width) {
                // Skip 16 uncovered pixels at once: most of a text line is paper.
                std::uint64_t a, b;
                std::memcpy(&a, cv + x, 8);
                std::memcpy(&b, cv + x + 8, 8);
                if ((a | b) == 0) {
                    x += 15;
                    continue;
                }
            }
            if (!cv[x]) continue;
            std::uint8_t* px = out + 3 * x;
            px[0] = mix(px[0], cv[x], colour >> 16 & 0xFF);
            px[1] = mix(px[1], cv[x], colour >> 8 & 0xFF);
            px[2] = mix(px[2], cv[x], colour & 0xFF);
        }
    }
}

}  // namespace

void render_rows(const DotPage& page, int length, const RenderOptions& options, PageImage* image,
                 int from, int to) {
    PageImage& img = *image;
    from = std::max(from, 0);
    to = std::min(to, img.height);
    if (from >= to) return;
    if (options.dot_grid) return render_dot_grid(page, length, img, from, to);
    // A colour band starts as white paper that the inks darken; a grey band
    // is written strip by strip below, every byte once.
    if (img.colour)
        std::memset(img.data.data() + std::size_t(from) * img.stride, 255,
                    std::size_t(to - from) * img.stride);
    const int dpi = std::clamp(options.dpi, kMinDpi, kMaxDpi);
    const Layout& layout = page_layout(dpi, page.width(), page.height());
    const int s = layout.stamps.size;
    const int rows = std::min(length, page.height());
    Cover cover(img.width);
    // The grey conversion clears what it reads, so a page of black needs no
    // second pass over the coverage.
    bool clean = true;
    for (int strip = from; strip < to; strip += kStripRows) {
        const int strip_end = std::min(to, strip + kStripRows);
        const int h = strip_end - strip;
        bool drawn = false;  // the strip's rows of a grey page are written
        for (int ink = 0; ink < kInkCount; ++ink) {
            if (!page.has_plane(Ink(ink))) continue;
            if (!clean)
                std::fill(cover.bytes.begin(), cover.bytes.begin() + std::ptrdiff_t(cover.cw) * h,
                          0);
            clean = true;
            bool inked = false;
            for (int y = 0; y < rows; ++y) {
                const int top = layout.top[std::size_t(y)];
                if (top + s <= strip || top >= strip_end) continue;
                const std::uint64_t* row = page.row(Ink(ink), y);
                const RowPlace at{std::ptrdiff_t(top - strip) * cover.cw + kPad,
                                  std::max(0, strip - top), std::min(s, strip_end - top),
                                  layout.phase_y[std::size_t(y)]};
                if (layout.bytes.ok) {
                    inked |= stamp_row_bytes(layout, row, page.words_per_row(), at, cover);
                    continue;
                }
                for (int w = 0; w < page.words_per_row(); ++w)
                    for (std::uint64_t bits = row[w]; bits; bits &= bits - 1) {
                        inked = true;
                        stamp_dot(layout, at, w * 64 + __builtin_ctzll(bits), cover);
                    }
            }
            if (!inked) continue;
            drawn = true;
            if (img.colour) {
                cover_to_colour(cover, h, kInks[std::size_t(ink)], img, strip);
                clean = false;
            } else {
                cover_to_grey(cover, h, img, strip);
            }
        }
        if (!img.colour && !drawn)
            std::fill(img.data.data() + std::size_t(strip) * img.stride,
                      img.data.data() + std::size_t(strip_end) * img.stride, 255);
    }
}

}  // namespace vls::escpview
