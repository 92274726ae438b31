// The fuzz target "printer" (fuzz/entries.h).
#include "fuzz/fuzz_run.h"

#ifdef VLS_FUZZ_PRINTER
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "escpview/printer.h"
#include "escpview/render.h"

namespace vls::fuzz {

namespace {

// FNV-1a over the rows of every colour (left out of the coverage
// instrumentation: it is the same loop for every page).
std::uint64_t page_digest(const escpview::DotPage& dots, int length) {
    std::uint64_t h = 1469598103934665603ull;
    const int last = std::min({length, dots.height(), dots.last_row() + 1});
    for (int ink = 0; ink < escpview::kInkCount; ++ink)
        for (int y = dots.first_row(); y < last; ++y)
            if (const std::uint64_t* row = dots.row(static_cast<escpview::Ink>(ink), y))
                for (int w = 0; w < dots.words_per_row(); ++w)
                    h = (h ^ row[w] ^ static_cast<std::uint64_t>(y)) * 1099511628211ull;
    return h;
}

// Keeps a digest of every page's dots, and renders the first page at the
// lowest resolution when asked (rendering a page costs more than printing
// it, and later pages go through the same code).
class PageDigests : public escpview::PageSink {
  public:
    explicit PageDigests(bool render) : render_(render) {}
    std::vector<std::uint64_t> digests;
    void page(const escpview::DotPage& dots, int number, int length) override {
        require(number == static_cast<int>(digests.size()) + 1, "pages are numbered 1, 2, ...");
        require(length > 0, "a page has rows");
        digests.push_back(page_digest(dots, length));
        if (!render_ || number > 1) return;
        escpview::RenderOptions options;
        options.dpi = escpview::kMinDpi;
        escpview::render_page(dots, length, dots.width(), options);
    }

  private:
    bool render_;
};

}  // namespace

void printer_stream(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const u8 opt = data[0];
    escpview::PrinterOptions options;
    options.ideal = (opt & 1) != 0;
    ++data;
    --size;
    PageDigests whole((opt & 0x1E) == 0);  // one stream in 16 is rendered too
    {
        escpview::VirtualPrinter p(whole, options);
        p.feed(data, size);
        p.finish();
    }
    // The stream cut into two pieces anywhere prints the same pages.
    const std::size_t cut = size == 0 ? 0 : (std::size_t{data[0]} * 131) % size;
    PageDigests pieces(false);
    escpview::VirtualPrinter p(pieces, options);
    p.feed(data, cut);
    p.feed(data + cut, size - cut);
    p.finish();
    require(pieces.digests == whole.digests, "a stream prints the same however it is cut");
}

}  // namespace vls::fuzz
#endif
