/*
 * Compresses bytes into one zlib-format stream that grows in the caller's vector, with ISA-L where
 * the build has it and zlib otherwise. used_ counts the valid output across the calls of add, so
 * each call must get the same vector, not shortened in between. The vector's size runs ahead of
 * used_ until the call with last set trims it; that call also ends the stream, so it must come
 * last.
 */
#include "vprinter/deflate.h"

#include <algorithm>

#if VLS_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>

#include <cstring>
#endif

namespace vls::printer {

namespace {

// Both libraries count in 32 bits: long inputs and outputs go in pieces.
constexpr std::size_t kPiece = std::size_t(1) << 30;

// At least 64 KiB of room in out after `used` bytes; returns the room
// offered to the compressor.
std::size_t make_room(std::vector<std::uint8_t>& out, std::size_t used) {
    // With 100000 of 131072 bytes used, 31072 are free, so out doubles to 262144.
    if (out.size() - used < 65536) out.resize(std::max<std::size_t>(out.size() * 2, used + 65536));
    return std::min<std::size_t>(out.size() - used, kPiece);
}

}  // namespace

#if VLS_HAVE_ISAL

struct DeflateStream::State {
    isal_zstream z;
    std::vector<std::uint8_t> level_buf = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

DeflateStream::DeflateStream() : state_(std::make_unique<State>()) {
    isal_zstream& z = state_->z;
    // The init resets the fields, so level, buffer and format are set after it. z points into the
    // level buffer, which therefore lives beside it in State.
    isal_deflate_init(&z);
    z.level = 1;
    z.level_buf = state_->level_buf.data();
    z.level_buf_size = std::uint32_t(state_->level_buf.size());
    z.gzip_flag = IGZIP_ZLIB;
    z.flush = NO_FLUSH;
}

DeflateStream::~DeflateStream() = default;

bool DeflateStream::add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                        bool last) {
    isal_zstream& z = state_->z;
    do {
        const std::size_t piece = std::min(n, kPiece);
        z.next_in = const_cast<std::uint8_t*>(data);
        z.avail_in = std::uint32_t(piece);
        // Only the final piece may end the stream, hence the test before n shrinks. An empty input
        // with last set still gets one pass and closes the stream.
        z.end_of_stream = last && piece == n;
        data += piece;
        n -= piece;
        for (;;) {
            z.avail_out = std::uint32_t(make_room(out, used_));
            z.next_out = out.data() + used_;
            const std::uint32_t room = z.avail_out;
            if (isal_deflate(&z) != COMP_OK) return false;
            used_ += room - z.avail_out;
            if (z.end_of_stream ? z.internal_state.state == ZSTATE_END : z.avail_in == 0) break;
        }
    } while (n > 0);
    if (last) out.resize(used_);
    return true;
}

#else

// Without ISA-L: zlib's fastest level with its run-length strategy, which
// finds the runs of white paper at a fraction of the time of hash chains.
struct DeflateStream::State {
    z_stream z;
    bool ok = false;
    State() {
        // deflateInit2 reads the allocator pointers; null ones select zlib's own.
        std::memset(&z, 0, sizeof z);
        ok = deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_RLE) == Z_OK;
    }
    ~State() {
        if (ok) deflateEnd(&z);
    }
};

DeflateStream::DeflateStream() : state_(std::make_unique<State>()) {}

DeflateStream::~DeflateStream() = default;

bool DeflateStream::add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out,
                        bool last) {
    if (!state_->ok) return false;
    z_stream& z = state_->z;
    do {
        const std::size_t piece = std::min(n, kPiece);
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(piece);
        const bool end = last && piece == n;
        data += piece;
        n -= piece;
        for (;;) {
            z.avail_out = uInt(make_room(out, used_));
            // Growing out may have moved it, so the pointer is taken anew on each round.
            z.next_out = out.data() + used_;
            const uInt room = z.avail_out;
            const int r = deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
            used_ += room - z.avail_out;
            // Z_BUF_ERROR only says that no progress was possible, as for an empty input without
            // Z_FINISH, and is no failure.
            if (r == Z_STREAM_ERROR) return false;
            if (end ? r == Z_STREAM_END : z.avail_in == 0) break;
        }
    } while (n > 0);
    if (last) out.resize(used_);
    return true;
}

#endif

}  // namespace vls::printer
