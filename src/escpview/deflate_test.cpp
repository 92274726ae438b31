/*
 * Packs buffers through DeflateStream in one or many add() calls, unpacks the result with zlib's
 * own uncompress() and expects the original bytes back, so a piece lost between calls or a stream
 * left without its end makes the test fail.
 */
#include "escpview/deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace vls::escpview {
namespace {

// What zlib reads back from a stream made of `pieces` of `data`.
std::vector<std::uint8_t> round_trip(const std::vector<std::uint8_t>& data, std::size_t pieces,
                                     Effort effort = Effort::fast) {
    DeflateStream z(effort);
    std::vector<std::uint8_t> packed;
    // Rounded up, so no more than `pieces` steps are needed: 3,000,000 bytes in 5000 pieces go 600
    // at a time. Empty data gives a step of 0, and the do loop still runs once to end the stream.
    const std::size_t step = pieces ? (data.size() + pieces - 1) / pieces : data.size();
    std::size_t at = 0;
    do {
        const std::size_t n = std::min(step, data.size() - at);
        EXPECT_TRUE(z.add(data.data() + at, n, packed, at + n == data.size()));
        at += n;
    } while (at < data.size());
    // The spare byte lets output that is one byte too long show in the caller's comparison, and
    // gives empty data a real buffer.
    std::vector<std::uint8_t> back(data.size() + 1);
    uLongf size = uLongf(back.size());
    EXPECT_EQ(uncompress(back.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
    back.resize(size);
    return back;
}

TEST(DeflateStream, ZlibReadsBackEveryByte) {
    std::vector<std::uint8_t> white(3'000'000, 255), noise(700'000), page(3'000'000, 255);
    std::uint32_t r = 1;
    // The fixed seed makes the same noise on each run; the top byte is taken because the low bits
    // of such a generator repeat after short periods.
    for (auto& b : noise) b = std::uint8_t((r = r * 1103515245u + 12345u) >> 24);
    for (std::size_t i = 0; i < page.size(); i += 97) page[i] = std::uint8_t(i);
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* data;
        std::size_t pieces;
    } const cases[] = {
        {"white, one piece", &white, 1},
        {"noise, one piece", &noise, 1},
        {"sparse dots, many pieces", &page, 5000},
        {"noise, seven pieces", &noise, 7},
    };
    for (const Case& c : cases)
        for (Effort e : {Effort::fast, Effort::small})
            EXPECT_EQ(round_trip(*c.data, c.pieces, e), *c.data)
                << c.name << (e == Effort::small ? ", small" : "");

    // Nothing at all, and a stream ended by an empty piece.
    EXPECT_TRUE(round_trip({}, 1).empty());
    DeflateStream z;
    std::vector<std::uint8_t> packed;
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    ASSERT_TRUE(z.add(abc, 3, packed, false));
    ASSERT_TRUE(z.add(nullptr, 0, packed, true));
    std::uint8_t back[8];
    uLongf size = sizeof back;
    ASSERT_EQ(uncompress(back, &size, packed.data(), uLong(packed.size())), Z_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + size),
              std::vector<std::uint8_t>(abc, abc + 3));
}

}  // namespace
}  // namespace vls::escpview
