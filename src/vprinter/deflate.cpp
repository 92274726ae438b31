#include "vprinter/deflate.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>

namespace vls::printer {

struct DeflateStream::State {
    isal_zstream z;
    std::vector<std::uint8_t> level_buf = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
};

DeflateStream::DeflateStream() : state_(std::make_unique<State>()) {
    isal_zstream& z = state_->z;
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
    // ISA-L counts in 32 bits: feed a long input in pieces.
    constexpr std::size_t kPiece = std::size_t(1) << 30;
    do {
        const std::size_t piece = std::min(n, kPiece);
        z.next_in = const_cast<std::uint8_t*>(data);
        z.avail_in = std::uint32_t(piece);
        z.end_of_stream = last && piece == n;
        data += piece;
        n -= piece;
        for (;;) {
            if (out.size() - used_ < 65536)
                out.resize(std::max<std::size_t>(out.size() * 2, used_ + 65536));
            z.next_out = out.data() + used_;
            z.avail_out = std::uint32_t(std::min<std::size_t>(out.size() - used_, kPiece));
            const std::uint32_t room = z.avail_out;
            if (isal_deflate(&z) != COMP_OK) return false;
            used_ += room - z.avail_out;
            if (z.end_of_stream ? z.internal_state.state == ZSTATE_END : z.avail_in == 0) break;
        }
    } while (n > 0);
    if (last) out.resize(used_);
    return true;
}

}  // namespace vls::printer
