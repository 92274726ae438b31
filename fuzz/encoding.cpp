// The fuzz target "encoding" (fuzz/entries.h).
#include <iconv.h>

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

#include "fuzz/fuzz_run.h"
#include "platform/input_encoding.h"
#include "platform/text_start.h"

namespace vls::fuzz {

namespace {

// Character sets the encoding target reads: the detection, code page 437
// as it is, single-byte sets, multi-byte and stateful ones (a character cut
// between two chunks, shift sequences).
constexpr const char* kEncodings[] = {"auto",      "UTF-8",   "ISO-8859-1",  "WINDOWS-1252",
                                      "CP850",     "CP437",   "UTF-16",      "UTF-16LE",
                                      "SHIFT_JIS", "GB18030", "ISO-2022-JP", "UTF-7"};

std::vector<u8> decode(const std::string& encoding, const u8* data, std::size_t size,
                       std::size_t step) {
    InputDecoder d(encoding);
    std::vector<u8> out;
    for (std::size_t at = 0; at < size; at += step)
        d.feed(data + at, std::min(step, size - at), out);
    d.finish(out);
    return out;
}

// Whether iconv reads all of the bytes without a fault.
bool valid_in(const std::string& encoding, const u8* data, std::size_t size) {
    iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
    require(cd != reinterpret_cast<iconv_t>(-1), "a listed character set opens");
    std::vector<char> out(size * 4 + 64);
    char* in = reinterpret_cast<char*>(const_cast<u8*>(data));
    char* to = out.data();
    std::size_t left = size, room = out.size();
    const bool ok = iconv(cd, &in, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
    iconv_close(cd);
    return ok;
}

}  // namespace

void encoding_input(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const std::string encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::size_t step = data[1] % 13 + 1;
    data += 2;
    size -= 2;
    require(encoding_known(encoding), "the listed character sets are known");
    const std::vector<u8> whole = decode(encoding, data, size, size + 1);
    // A stateful character set (shift sequences, UTF-7's base64 runs) may
    // recover from a byte it does not allow at another point when the text
    // comes cut: there only a valid text must convert the same.
    const bool stateful = encoding == "ISO-2022-JP" || encoding == "UTF-7";
    if (!stateful || valid_in(encoding, data, size))
        require(decode(encoding, data, size, step) == whole,
                "a text converts the same however it is cut");
    // Each input byte gives at most one character, of at most kMaxCp437Form bytes.
    require(whole.size() <= size * kMaxCp437Form, "a character has a short form");
    const bool ascii = std::all_of(data, data + size, [](u8 b) { return b < 0x80; });
    if (is_cp437_encoding(encoding) || (is_auto_encoding(encoding) && ascii))
        require(whole == std::vector<u8>(data, data + size),
                "code page 437 and ASCII pass as they are");
    // The look-alike table on characters from the input's bytes.
    for (std::size_t i = 0; i + 3 < size; i += 4) {
        const char32_t c = static_cast<char32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16) |
                           static_cast<char32_t>(data[i + 3] & 0x1F) << 24;
        u8 form[kMaxCp437Form];
        const std::size_t n = unicode_to_cp437(c, form);
        require(n <= kMaxCp437Form, "a form fits its buffer");
        if (c < 0x80) require(n == 1 && form[0] == c, "ASCII is its own form");
    }
    // The job options' commands at the top of the converted text: the same
    // however the text is cut, and in it once or (no text line) not at all.
    auto started = [&](std::size_t piece) {
        TextStart t("\\05\\|");
        std::vector<u8> out;
        for (std::size_t at = 0; at < whole.size(); at += piece)
            t.feed(whole.data() + at, std::min(piece, whole.size() - at), out);
        t.finish(out);
        return out;
    };
    const std::vector<u8> top = started(whole.size() + 1);
    require(started(step) == top, "the job options go in the same place however the text is cut");
    require(top.size() == whole.size() || top.size() == whole.size() + 5,
            "the job options go in once or not at all");
}

}  // namespace vls::fuzz
