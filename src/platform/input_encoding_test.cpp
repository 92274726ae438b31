#include "platform/input_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"

namespace vls {
namespace {

std::string convert(const std::string& in) {
    Utf8ToCp437 d;
    std::string out;
    u8 buf[2];
    for (char c : in) {
        std::size_t n = d.feed(static_cast<u8>(c), buf);
        out.append(reinterpret_cast<char*>(buf), n);
    }
    std::size_t n = d.finish(buf);
    out.append(reinterpret_cast<char*>(buf), n);
    return out;
}

TEST(Cp437, EveryHighByteRoundTripsThroughUnicode) {
    for (int b = 128; b < 256; ++b)
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<u8>(b))), b) << b;
}

TEST(Cp437, Utf8Input) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain\r\n", "plain\r\n"},
        {"\xef\xbb\xbf"
         "bom",
         "bom"},                  // leading byte-order mark dropped
        {"a\xef\xbb\xbf", "a?"},  // elsewhere it has no form
        {"\xc3\xa9\xe2\x94\x80\xc3\x9f", "\x82\xc4\xe1"},
        {"\xe2\x82\xac", "?"},        // euro: none in the set
        {"\xf0\x9f\x98\x80!", "?!"},  // four-byte sequence
        {"\xc3x", "?x"},              // broken off
        {"\xc0\xaf", "??"},           // overlong
        {"\xed\xa0\x80", "?"},        // surrogate
        {"\xff\x80", "??"},
        {"end\xe2\x82", "end?"},  // cut short at the end
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vls
