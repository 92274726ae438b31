#include "escpview/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#if VLS_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace vls::escpview {

namespace {

// Both libraries count in 32 bits: long inputs and outputs go in pieces.
constexpr std::size_t kPiece = std::size_t(1) << 30;

// At least 64 KiB of room in out after `used` bytes; returns the room
// offered to the compressor.
std::size_t make_room(std::vector<std::uint8_t>& out, std::size_t used) {
    if (out.size() - used < 65536) out.resize(std::max<std::size_t>(out.size() * 2, used + 65536));
    return std::min<std::size_t>(out.size() - used, kPiece);
}

// zlib: the fast effort at its fastest level with the run-length strategy,
// which finds the runs of white paper at a fraction of the time of hash
// chains; the small effort at level 5, the smallest at 9 (see deflate.h).
struct ZlibStream {
    z_stream z;
    bool ok = false;
    explicit ZlibStream(Effort effort) {
        std::memset(&z, 0, sizeof z);
        ok = effort == Effort::fast ? deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_RLE) == Z_OK
                                    : deflateInit2(&z, effort == Effort::small ? 5 : 9, Z_DEFLATED,
                                                   15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~ZlibStream() {
        if (ok) deflateEnd(&z);
    }
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    bool add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out, bool last,
             std::size_t& used) {
        if (!ok) return false;
        do {
            const std::size_t piece = std::min(n, kPiece);
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = uInt(piece);
            const bool end = last && piece == n;
            data += piece;
            n -= piece;
            for (;;) {
                z.avail_out = uInt(make_room(out, used));
                z.next_out = out.data() + used;
                const uInt room = z.avail_out;
                const int r = deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
                used += room - z.avail_out;
                if (r == Z_STREAM_ERROR) return false;
                if (end ? r == Z_STREAM_END : z.avail_in == 0) break;
            }
        } while (n > 0);
        return true;
    }
};

#if VLS_HAVE_ISAL

// ISA-L at level 0. Its level 1 is not reproducible: with pages compressed
// side by side, the same calls on the same bytes (state and level buffer
// cleared) now and then give another, equally valid stream, its matcher
// pairing the bytes one place out of step from a stream's start. Level 0
// has no such step; its files are a fifth larger for text, as fast.
struct IsalStream {
    isal_zstream z{};

    IsalStream() {
        isal_deflate_init(&z);
        z.level = 0;
        z.gzip_flag = IGZIP_ZLIB;
        z.flush = NO_FLUSH;
    }

    bool add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out, bool last,
             std::size_t& used) {
        do {
            const std::size_t piece = std::min(n, kPiece);
            z.next_in = const_cast<std::uint8_t*>(data);
            z.avail_in = std::uint32_t(piece);
            z.end_of_stream = last && piece == n;
            data += piece;
            n -= piece;
            for (;;) {
                z.avail_out = std::uint32_t(make_room(out, used));
                z.next_out = out.data() + used;
                const std::uint32_t room = z.avail_out;
                if (isal_deflate(&z) != COMP_OK) return false;
                used += room - z.avail_out;
                if (z.end_of_stream ? z.internal_state.state == ZSTATE_END : z.avail_in == 0) break;
            }
        } while (n > 0);
        return true;
    }
};

#endif

}  // namespace

struct DeflateStream::State {
#if VLS_HAVE_ISAL
    std::unique_ptr<IsalStream> isal;
#endif
    std::unique_ptr<ZlibStream> zlib;
};

DeflateStream::DeflateStream(Effort effort) : state_(std::make_unique<State>()) {
#if VLS_HAVE_ISAL
    if (effort == Effort::fast) {
        state_->isal = std::make_unique<IsalStream>();
        return;
    }
#endif
    state_->zlib = std::make_unique<ZlibStream>(effort);
}

DeflateStream::~DeflateStream() = default;

bool DeflateStream::add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                        bool last) {
#if VLS_HAVE_ISAL
    const bool ok = state_->isal ? state_->isal->add(data, n, out, last, used_)
                                 : state_->zlib->add(data, n, out, last, used_);
#else
    const bool ok = state_->zlib->add(data, n, out, last, used_);
#endif
    if (ok && last) out.resize(used_);
    return ok;
}

}  // namespace vls::escpview
