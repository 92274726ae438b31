// The input text in another character set, turned into the code page 437
// bytes the job reads. The C library's iconv reads the character set; one
// table of look-alikes, and the Unicode decompositions, stand in for the
// characters code page 437 lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/code_page.h"
#include "base/int16.h"

namespace vls {

// The longest code page 437 form of one character ("EUR", "3/4").
inline constexpr std::size_t kMaxCp437Form = 8;

// Writes the code page 437 form of Unicode character c into out: its own
// code, else a look-alike (" for “, EUR for €, oe for œ, the base letter of
// an accented one), else "?". Returns its length: 0 for the characters that
// print nothing (zero-width spaces, a byte-order mark, combining marks).
// ASCII (0-127) stays as it is.
std::size_t unicode_to_cp437(char32_t c, u8 out[kMaxCp437Form]);
// The same for the code page `page` (look-alikes in its own letters).
std::size_t unicode_to_code_page(char32_t c, const CodePage& page, u8 out[kMaxCp437Form]);

// "auto" and the code page 437 names ("CP437", "ibm437", "437"): the input
// goes in as bytes (auto: unless it proves to be UTF-8).
bool is_auto_encoding(std::string_view name);
bool is_cp437_encoding(std::string_view name);
// Whether `name` is code page `page` itself ("CP852", "IBM852", "852"; for
// 850, whose euro is that of 858, the 858 names): its bytes go in as they are.
bool is_code_page_encoding(std::string_view name, const CodePage& page);

// Whether iconv can read `name`; "auto" and the code page 437 names too.
bool encoding_known(const std::string& name);

// How many bytes from the first non-ASCII byte "auto" looks at: when they
// are valid UTF-8 (to the end of the input, if that comes first), the input
// is UTF-8. Until that byte, both readings agree.
inline constexpr std::size_t kAutoWindow = 64 * 1024;

// Converts one input stream, chunk by chunk, in bounded memory: "auto"
// holds back at most kAutoWindow bytes while it decides; otherwise each
// chunk converts as it comes, a character cut at the chunk's end waiting
// for the next. A byte sequence the encoding does not allow gives '?'.
class InputDecoder {
  public:
    // `encoding` must be known (encoding_known); the bytes come out in the
    // code page `target`.
    explicit InputDecoder(const std::string& encoding, const CodePage& target = kCp437);
    ~InputDecoder();
    InputDecoder(const InputDecoder&) = delete;
    InputDecoder& operator=(const InputDecoder&) = delete;

    // Appends the target's bytes for the next `n` input bytes to `out`.
    void feed(const u8* data, std::size_t n, std::vector<u8>& out);
    // At the end of the input: what was held back.
    void finish(std::vector<u8>& out);
    // Back to the start of a new input.
    void reset();
    // What "auto" chose, once it has: "UTF-8", "UTF-16LE", "CP437",
    // "WINDOWS-1252" ...; empty before (and for a text of ASCII only).
    const std::string& chosen() const { return chosen_; }

  private:
    enum class Mode {
        ascii,     // auto: only ASCII so far
        deciding,  // auto: held_ begins at the first non-ASCII byte
        bytes,     // code page 437 as it is
        convert,   // through iconv
    };
    void decide(bool at_end, std::vector<u8>& out);
    void convert(const u8* data, std::size_t n, bool at_end, std::vector<u8>& out);
    void open_iconv(const std::string& name);
    // One character of the converted text: composed with the accents that
    // follow it, then in its code page 437 form.
    void put(char32_t c);
    void release();
    void put_form(char32_t c);

    std::string encoding_;
    std::string chosen_;
    bool ascii_seen_ = false;  // auto: ASCII came before the first other byte
    // auto: the text's first bytes while they may begin UTF-32BE's mark
    std::vector<u8> start_;
    bool start_known_ = false;  // auto: the mark is there or cannot be
    const CodePage& target_;
    Mode mode_ = Mode::bytes;
    void* cd_ = nullptr;               // iconv_t
    bool ascii_through_ = false;       // UTF-8: ASCII bytes need no iconv
    std::optional<char32_t> waiting_;  // the last character: an accent may follow
    std::vector<u8>* sink_ = nullptr;  // where convert() puts the characters
    std::vector<u8> held_;             // auto's window, or a character cut at a chunk's end
    std::vector<u8> joined_;           // held_ and the next chunk
};

}  // namespace vls
