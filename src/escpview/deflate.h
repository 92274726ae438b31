// A zlib-format (RFC 1950) deflate stream; the same bytes in give the same
// bytes out. Fast: ISA-L's level 0 (zlib's fastest, run-length strategy,
// where the build has no ISA-L). Page images are 12 MB of grey a page at
// 360 dpi; ISA-L packs them about three times faster than zlib's fastest
// strategy (20 pages of text: 0.4 s against 1.2 s), in files a twentieth
// larger for text and half as large for colour.
// Small: zlib's level 5, for the 1-bit pages of a PDF, whose 1.5 MB it packs
// in about 18 ms to a sixth less than ISA-L's best level (level 6: 8% less
// again in 31 ms). Smallest: zlib's level 9, for the short streams of a
// PDF (contents, glyphs, fonts), where every byte saved is a part in a few
// hundred of a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vls::escpview {

enum class Effort { fast, small, smallest };

class DeflateStream {
  public:
    explicit DeflateStream(Effort effort = Effort::fast);  // throws std::bad_alloc
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Compresses the next `n` bytes onto the end of `out`; `last` ends the
    // stream (then `out` holds exactly the stream). False when the
    // compressor fails.
    bool add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out, bool last);

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::size_t used_ = 0;  // bytes of `out` written so far
};

}  // namespace vls::escpview
