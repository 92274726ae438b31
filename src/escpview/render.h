// Renders the dots of a page into a page image: round dots about the pin's
// diameter, merging where they touch as ink does, each ribbon colour an ink
// of its own that darkens what it overprints. Integer arithmetic throughout,
// so the same page always gives the same bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "escpview/dot_page.h"

namespace vls::escpview {

inline constexpr int kMinDpi = 36;
inline constexpr int kMaxDpi = 1200;

struct RenderOptions {
    int dpi = 360;
    // One pixel per dot position at 240 x 216 dpi, black or white: the dot
    // pattern itself, for comparing streams.
    bool dot_grid = false;
};

// Bytes that a vector does not clear when it grows: a page's rows are
// written once, by whichever thread draws them, so fresh memory is first
// touched there.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

struct PageImage {
    int width = 0;
    int height = 0;
    int stride = 0;       // bytes a row
    bool colour = false;  // 8-bit R, G, B bytes a pixel, else 8-bit grey (255 is white)
    std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> data;

    std::uint8_t grey(int x, int y) const { return data[std::size_t(y) * stride + x]; }
    std::uint32_t rgb(int x, int y) const;          // 0xRRGGBB, for grey images too
    void set_rgb(int x, int y, std::uint32_t rgb);  // of a colour image
};

// The image of rows 0 to length - 1 of `page`, `paper_width` [1/720 in] wide.
PageImage render_page(const DotPage& page, int length, int paper_width,
                      const RenderOptions& options);
// The same into `image`, whose memory is used again where it is large enough.
void render_page(const DotPage& page, int length, int paper_width, const RenderOptions& options,
                 PageImage* image);

// The same in two steps, so that rows of one page can be drawn side by side:
// start_page_image() sizes `image` (its rows are not yet drawn), then
// render_rows() draws rows `from` to `to` - 1 of it, on any thread, each row
// once. The rows come out as render_page() draws them, wherever a band ends.
void start_page_image(const DotPage& page, int length, int paper_width,
                      const RenderOptions& options, PageImage* image);
void render_rows(const DotPage& page, int length, const RenderOptions& options, PageImage* image,
                 int from, int to);

// The size of that image [pixels].
long page_pixels(int length, int paper_width, const RenderOptions& options);

// The ink of a ribbon colour, 0xRRGGBB.
std::uint32_t ink_colour(Ink ink);

}  // namespace vls::escpview
