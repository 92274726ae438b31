#include "platform/input_encoding.h"

#include <iconv.h>
#include <unictype.h>
#include <uninorm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/cp437.h"
#include "platform/encoding_detect.h"

namespace vls {

namespace {

struct LookAlike {
    char32_t c;
    const char* form;  // code page 437 bytes
};

// Characters code page 437 lacks and the Unicode decompositions do not
// reach (or reach badly: a spacing accent decomposes to a blank), with the
// form that reads naturally in their place. Sorted by character.
constexpr LookAlike kLookAlikes[] = {
    {0x00A6, "|"},    // broken bar
    {0x00A8, "\""},   // diaeresis
    {0x00A9, "(C)"},  // copyright
    {0x00AD, ""},     // soft hyphen: only shown where a line breaks
    {0x00AE, "(R)"},  // registered
    {0x00AF, "-"},    // macron
    {0x00B4, "'"},    // acute accent
    {0x00B8, ","},    // cedilla
    {0x00D0, "D"},    // Eth
    {0x00D7, "x"},    // multiplication sign
    {0x00D8, "O"},    // O with stroke
    {0x00DE, "Th"},   // Thorn
    {0x00F0, "d"},    // eth
    {0x00F8, "o"},    // o with stroke
    {0x00FE, "th"},   // thorn
    {0x0110, "D"},    // D with stroke
    {0x0111, "d"},    // d with stroke
    {0x0126, "H"},    // H with stroke
    {0x0127, "h"},    // h with stroke
    {0x0131, "i"},    // dotless i
    {0x0138, "k"},    // kra
    {0x0141, "L"},    // L with stroke
    {0x0142, "l"},    // l with stroke
    {0x014A, "N"},    // Eng
    {0x014B, "n"},    // eng
    {0x0152, "OE"},   // ligature OE
    {0x0153, "oe"},   // ligature oe
    {0x0166, "T"},    // T with stroke
    {0x0167, "t"},    // t with stroke
    {0x0180, "b"},    // b with stroke
    {0x0197, "I"},    // I with stroke
    {0x01B5, "Z"},    // Z with stroke
    {0x01B6, "z"},    // z with stroke
    {0x0237, "j"},    // dotless j
    {0x02B9, "'"},    // modifier prime
    {0x02BA, "\""},   // modifier double prime
    {0x02BB, "'"},    // turned comma
    {0x02BC, "'"},    // modifier apostrophe
    {0x02C6, "^"},    // modifier circumflex
    {0x02C8, "'"},    // modifier vertical line
    {0x02CB, "`"},    // modifier grave
    {0x02DC, "~"},    // small tilde
    {0x0391, "A"},    // Greek capitals that look like Latin ones
    {0x0392, "B"},
    {0x0395, "E"},
    {0x0396, "Z"},
    {0x0397, "H"},
    {0x0399, "I"},
    {0x039A, "K"},
    {0x039C, "M"},
    {0x039D, "N"},
    {0x039F, "O"},
    {0x03A1, "P"},
    {0x03A4, "T"},
    {0x03A5, "Y"},
    {0x03A7, "X"},
    {0x03B2, "\xE1"},  // beta: the sharp s of code
                       // page 437 is drawn as one
    {0x03BC, "\xE6"},  // mu: the micro sign
    {0x03BF, "o"},     // omicron
    {0x1E9E, "SS"},    // capital sharp s
    {0x2010, "-"},     // hyphen
    {0x2011, "-"},     // non-breaking hyphen
    {0x2012, "-"},     // figure dash
    {0x2013, "-"},     // en dash
    {0x2014, "-"},     // em dash
    {0x2015, "-"},     // horizontal bar
    {0x2016, "\xBA"},  // double vertical line
    {0x2018, "'"},     // quotation marks
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2020, "+"},     // dagger
    {0x2022, "\xF9"},  // bullet: the bullet operator
    {0x2026, "..."},   // ellipsis
    {0x2030, "%o"},    // per mille
    {0x2032, "'"},     // prime
    {0x2033, "\""},    // double prime
    {0x2039, "<"},     // single angle quotation marks
    {0x203A, ">"},
    {0x2043, "-"},     // hyphen bullet
    {0x2044, "/"},     // fraction slash
    {0x20AC, "EUR"},   // euro
    {0x2122, "TM"},    // trade mark
    {0x2205, "\xED"},  // empty set: the phi of code page 437 is drawn as one
    {0x2208, "\xEE"},  // element of: epsilon
    {0x2211, "\xE4"},  // n-ary sum: Sigma
    {0x2212, "-"},     // minus sign
    {0x2215, "/"},     // division slash
    {0x2217, "*"},     // asterisk operator
    {0x2223, "|"},     // divides
    {0x2236, ":"},     // ratio
    {0x223C, "~"},     // tilde operator
    {0x25AA, "\xFE"},  // small black square
    {0x25CF, "\xF9"},  // black circle
    {0x25E6, "\xF8"},  // white bullet: the degree sign
    {0x2713, "v"},     // check mark
    {0x2714, "v"},
    {0x2717, "x"},  // ballot x
    {0x2718, "x"},
    {0xFFFD, "?"},  // replacement character
};

constexpr bool sorted_by_character() {
    for (std::size_t i = 1; i < std::size(kLookAlikes); ++i)
        if (kLookAlikes[i - 1].c >= kLookAlikes[i].c) return false;
    return true;
}
static_assert(sorted_by_character(), "kLookAlikes must be sorted by character");

// The printable codes by their glyph's character, for a binary search.
struct ByGlyph {
    std::array<std::pair<char32_t, u8>, 256> entries{};
    std::size_t size = 0;
    ByGlyph() {
        for (int c = 0; c < 256; ++c)
            if (char32_t g = cp437_glyph(c); g >= 0x80) entries[size++] = {g, static_cast<u8>(c)};
        std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(size));
    }
    const u8* find(char32_t c) const {
        auto end = entries.begin() + static_cast<std::ptrdiff_t>(size);
        auto it = std::lower_bound(entries.begin(), end, std::pair<char32_t, u8>{c, 0});
        return it != end && it->first == c ? &it->second : nullptr;
    }
};

// Characters that print nothing: format characters and combining marks
// (a base letter before one has printed already).
bool prints_nothing(char32_t c) {
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) return true;
    return c < 0x110000 && uc_combining_class(static_cast<ucs4_t>(c)) != UC_CCC_NR;
}

std::size_t put(const char* form, u8* out) {
    std::size_t n = std::strlen(form);
    std::memcpy(out, form, n);
    return n;
}

std::size_t form_of(char32_t c, u8* out, int depth) {
    static const ByGlyph by_glyph;
    if (c < 0x80) {
        out[0] = static_cast<u8>(c);
        return 1;
    }
    if (const u8* code = by_glyph.find(c)) {
        out[0] = *code;
        return 1;
    }
    auto it = std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), c,
                               [](const LookAlike& a, char32_t b) { return a.c < b; });
    if (it != std::end(kLookAlikes) && it->c == c) return put(it->form, out);
    if (prints_nothing(c)) return 0;
    // The decomposition: "e" and an acute accent for é, "fi" for the
    // ligature, "1/4" for a fraction, "." three times for an ellipsis. The
    // whole of it or nothing: a part without a form makes it "?".
    ucs4_t parts[UC_DECOMPOSITION_MAX_LENGTH];
    int tag = 0;
    int n = c < 0x110000 && depth < 4 ? uc_decomposition(static_cast<ucs4_t>(c), &tag, parts) : -1;
    if (n > 0) {
        u8 buf[kMaxCp437Form * 4];
        std::size_t len = 0;
        bool whole = true;
        for (int i = 0; i < n && whole; ++i) {
            std::size_t k = form_of(parts[i], buf + len, depth + 1);
            whole = len + k <= kMaxCp437Form && !(k == 1 && buf[len] == '?');
            len += k;
        }
        if (whole && len > 0) {
            std::memcpy(out, buf, len);
            return len;
        }
    }
    out[0] = '?';
    return 1;
}

std::string upper_name(std::string_view name) {
    std::string s;
    for (char ch : name)
        if (ch != '-' && ch != '_' && ch != ' ')
            s += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    return s;
}

// Whether data is valid UTF-8. A character cut off by the end of the data
// counts as valid unless `at_end`.
bool valid_utf8(const u8* data, std::size_t n, bool at_end) {
    std::size_t i = 0;
    while (i < n) {
        const u8 b = data[i];
        std::size_t len = b < 0x80                 ? 1
                          : b >= 0xC2 && b <= 0xDF ? 2
                          : b >= 0xE0 && b <= 0xEF ? 3
                          : b >= 0xF0 && b <= 0xF4 ? 4
                                                   : 0;
        if (len == 0) return false;
        if (i + len > n) {
            if (at_end) return false;
            len = n - i;  // check what there is of it
        }
        for (std::size_t k = 1; k < len; ++k)
            if ((data[i + k] & 0xC0) != 0x80) return false;
        // No overlong three- and four-byte forms, surrogates or values
        // past U+10FFFF.
        if (len >= 2 && i + 1 < n &&
            ((b == 0xE0 && data[i + 1] < 0xA0) || (b == 0xED && data[i + 1] > 0x9F) ||
             (b == 0xF0 && data[i + 1] < 0x90) || (b == 0xF4 && data[i + 1] > 0x8F)))
            return false;
        i += len;
    }
    return true;
}

// UTF-8 but for a character the end of the input cuts (a file cut short),
// with a whole character of UTF-8 before it: "café" in Latin-1 at the very
// end is no such text.
bool cut_utf8(const u8* data, std::size_t n, bool at_end) {
    if (!at_end || !valid_utf8(data, n, false)) return false;
    std::size_t lead = n;
    while (lead > 0 && (data[lead - 1] & 0xC0) == 0x80) --lead;
    if (lead == 0) return false;
    --lead;
    return std::any_of(data, data + lead, [](u8 b) { return b >= 0x80; });
}

}  // namespace

std::size_t unicode_to_cp437(char32_t c, u8 out[kMaxCp437Form]) {
    return form_of(c, out, 0);
}

bool is_auto_encoding(std::string_view name) {
    return upper_name(name) == "AUTO";
}

bool is_cp437_encoding(std::string_view name) {
    const std::string n = upper_name(name);
    return n == "CP437" || n == "IBM437" || n == "437" || n == "CSPC8CODEPAGE437";
}

bool encoding_known(const std::string& name) {
    if (is_auto_encoding(name) || is_cp437_encoding(name)) return true;
    if (name.empty()) return false;
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

InputDecoder::InputDecoder(const std::string& encoding) : encoding_(encoding) {
    reset();
}

InputDecoder::~InputDecoder() {
    if (cd_ != nullptr) iconv_close(static_cast<iconv_t>(cd_));
}

void InputDecoder::put_form(char32_t c) {
    if (c < 0x80) {
        sink_->push_back(static_cast<u8>(c));
        return;
    }
    u8 form[kMaxCp437Form];
    const std::size_t k = unicode_to_cp437(c, form);
    sink_->insert(sink_->end(), form, form + k);
}

// A letter and the combining accents after it print as the one character
// they compose (e and U+0301 are é), so decomposed text prints its accented
// letters; an accent that composes nothing prints nothing. The last
// character waits until the next shows whether an accent follows.
void InputDecoder::put(char32_t c) {
    if (c >= 0x300 && c < 0x110000 && uc_combining_class(static_cast<ucs4_t>(c)) != UC_CCC_NR) {
        if (waiting_)
            if (ucs4_t composed =
                    uc_composition(static_cast<ucs4_t>(*waiting_), static_cast<ucs4_t>(c));
                composed != 0)
                waiting_ = static_cast<char32_t>(composed);
        return;
    }
    release();
    waiting_ = c;
}

void InputDecoder::release() {
    if (waiting_) put_form(*waiting_);
    waiting_.reset();
}

void InputDecoder::open_iconv(const std::string& name) {
    if (cd_ != nullptr) iconv_close(static_cast<iconv_t>(cd_));
    waiting_.reset();
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    // An unknown name was refused on the command line; should it happen,
    // the bytes go in as they are.
    cd_ = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
    mode_ = cd_ != nullptr ? Mode::convert : Mode::bytes;
    ascii_through_ = upper_name(name) == "UTF8";
}

void InputDecoder::reset() {
    held_.clear();
    chosen_.clear();
    ascii_seen_ = false;
    if (is_auto_encoding(encoding_)) {
        mode_ = Mode::ascii;
    } else if (is_cp437_encoding(encoding_)) {
        mode_ = Mode::bytes;
    } else {
        open_iconv(encoding_);
    }
}

void InputDecoder::feed(const u8* data, std::size_t n, std::vector<u8>& out) {
    switch (mode_) {
        case Mode::ascii: {
            // The last printable ASCII byte waits in held_: a combining
            // accent after it composes with it if the text proves UTF-8.
            const u8* high = std::find_if(data, data + n, [](u8 b) { return b >= 0x80; });
            if (high > data) {
                ascii_seen_ = true;
                out.insert(out.end(), held_.begin(), held_.end());
                held_.clear();
                const bool takes_accent = high[-1] >= 0x20 && high[-1] < 0x7F;
                out.insert(out.end(), data, takes_accent ? high - 1 : high);
                if (takes_accent) held_.push_back(high[-1]);
            }
            if (high == data + n) return;
            mode_ = Mode::deciding;
            n -= static_cast<std::size_t>(high - data);
            data = high;
            [[fallthrough]];
        }
        case Mode::deciding: {
            const std::size_t take = std::min(n, kAutoWindow - held_.size());
            held_.insert(held_.end(), data, data + take);
            if (held_.size() < kAutoWindow) return;
            decide(false, out);
            feed(data + take, n - take, out);
            return;
        }
        case Mode::bytes:
            out.insert(out.end(), data, data + n);
            return;
        case Mode::convert:
            convert(data, n, false, out);
            return;
    }
}

void InputDecoder::finish(std::vector<u8>& out) {
    if (mode_ == Mode::ascii) {
        out.insert(out.end(), held_.begin(), held_.end());
        held_.clear();
    }
    if (mode_ == Mode::deciding) decide(true, out);
    if (mode_ == Mode::convert) convert(nullptr, 0, true, out);
}

void InputDecoder::decide(bool at_end, std::vector<u8>& out) {
    std::vector<u8> window;
    window.swap(held_);
    // A byte-order mark at the very start names the set; else valid UTF-8
    // is UTF-8, and any other text goes to the scorer.
    const u8* w = window.data();
    const bool at_start = !ascii_seen_ && window.size() >= 2;
    if (at_start && w[0] == 0xFF && w[1] == 0xFE) {
        chosen_ = "UTF-16LE";
    } else if (at_start && w[0] == 0xFE && w[1] == 0xFF) {
        chosen_ = "UTF-16BE";
    } else if ((at_start && window.size() >= 3 && w[0] == 0xEF && w[1] == 0xBB && w[2] == 0xBF) ||
               valid_utf8(w, window.size(), at_end) || cut_utf8(w, window.size(), at_end)) {
        chosen_ = "UTF-8";
    } else {
        chosen_ = single_byte_name(guess_single_byte(w, window.size()));
    }
    if (is_cp437_encoding(chosen_))
        mode_ = Mode::bytes;
    else
        open_iconv(chosen_);
    feed(window.data(), window.size(), out);
}

void InputDecoder::convert(const u8* data, std::size_t n, bool at_end, std::vector<u8>& out) {
    iconv_t cd = static_cast<iconv_t>(cd_);
    const u8* in = data;
    std::size_t left = n;
    if (!held_.empty()) {
        joined_.assign(held_.begin(), held_.end());
        joined_.insert(joined_.end(), data, data + n);
        held_.clear();
        in = joined_.data();
        left = joined_.size();
    }
    sink_ = &out;
    auto emit = [&](const u8* units, std::size_t bytes) {
        for (std::size_t i = 0; i + 4 <= bytes; i += 4)
            put(static_cast<char32_t>(units[i]) | static_cast<char32_t>(units[i + 1]) << 8 |
                static_cast<char32_t>(units[i + 2]) << 16 |
                static_cast<char32_t>(units[i + 3]) << 24);
    };
    std::array<u8, 4096> units;
    while (left > 0) {
        // UTF-8 text is mostly ASCII, which stands for itself: only the
        // runs of other bytes go through iconv.
        std::size_t part = left;
        if (ascii_through_) {
            const u8* end = in + left;
            const u8* high = std::find_if(in, end, [](u8 b) { return b >= 0x80; });
            if (high > in) {
                // The last byte may take an accent that follows.
                release();
                out.insert(out.end(), in, high - 1);
                waiting_ = high[-1];
            }
            left -= static_cast<std::size_t>(high - in);
            in = high;
            if (left == 0) break;
            part =
                static_cast<std::size_t>(std::find_if(in, end, [](u8 b) { return b < 0x80; }) - in);
        }
        char* src = reinterpret_cast<char*>(const_cast<u8*>(in));
        char* dst = reinterpret_cast<char*>(units.data());
        std::size_t room = units.size(), part_left = part;
        const std::size_t r = iconv(cd, &src, &part_left, &dst, &room);
        const int err = errno;
        in = reinterpret_cast<const u8*>(src);
        left -= part - part_left;
        emit(units.data(), units.size() - room);
        if (r != static_cast<std::size_t>(-1) || err == E2BIG) continue;
        if (err == EINVAL && part_left == left) {
            // A character cut at the chunk's end waits for the next one;
            // cut off at the end of the input, it is one '?'.
            if (at_end)
                put('?');
            else
                held_.assign(in, in + left);
            break;
        }
        // A byte the encoding does not allow (or a character that an ASCII
        // byte cuts short).
        put('?');
        ++in;
        --left;
    }
    if (at_end) {
        // Whatever a stateful encoding holds back; then ready to start again.
        char* dst = reinterpret_cast<char*>(units.data());
        std::size_t room = units.size();
        iconv(cd, nullptr, nullptr, &dst, &room);
        emit(units.data(), units.size() - room);
        release();
    }
}

}  // namespace vls
