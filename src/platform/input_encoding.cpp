#include "platform/input_encoding.h"

#include <iconv.h>
#include <unictype.h>
#include <uninorm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "base/code_page.h"
#include "platform/encoding_detect.h"

namespace vls {

namespace {

struct LookAlike {
    char32_t c;
    // In order of preference; each character of a form takes its own
    // form in turn (a letter decomposes to its base letter).
    std::array<const char32_t*, 3> forms;
};

// Characters a code page may lack that the Unicode decompositions do not
// reach (or reach badly: a spacing accent decomposes to a blank), with the
// form that reads naturally in their place: the first form whose characters
// the code page all has. Sorted by character.
constexpr LookAlike kLookAlikes[] = {
    {0x00A6, {U"|"}},       // broken bar
    {0x00A8, {U"\""}},      // diaeresis
    {0x00A9, {U"(C)"}},     // copyright
    {0x00AD, {U""}},        // soft hyphen: only shown where a line breaks
    {0x00AE, {U"(R)"}},     // registered
    {0x00AF, {U"-"}},       // macron
    {0x00B4, {U"'"}},       // acute accent
    {0x00B8, {U","}},       // cedilla
    {0x00D0, {U"D"}},       // Eth
    {0x00D7, {U"x"}},       // multiplication sign
    {0x00D8, {U"O"}},       // O with stroke
    {0x00DE, {U"Th"}},      // Thorn
    {0x00F0, {U"d"}},       // eth
    {0x00F8, {U"o"}},       // o with stroke
    {0x00FE, {U"th"}},      // thorn
    {0x0110, {U"D"}},       // D with stroke
    {0x0111, {U"d"}},       // d with stroke
    {0x0126, {U"H"}},       // H with stroke
    {0x0127, {U"h"}},       // h with stroke
    {0x0131, {U"i"}},       // dotless i
    {0x0138, {U"k"}},       // kra
    {0x0141, {U"L"}},       // L with stroke
    {0x0142, {U"l"}},       // l with stroke
    {0x014A, {U"N"}},       // Eng
    {0x014B, {U"n"}},       // eng
    {0x0152, {U"OE"}},      // ligature OE
    {0x0153, {U"oe"}},      // ligature oe
    {0x0166, {U"T"}},       // T with stroke
    {0x0167, {U"t"}},       // t with stroke
    {0x0180, {U"b"}},       // b with stroke
    {0x0197, {U"I"}},       // I with stroke
    {0x01B5, {U"Z"}},       // Z with stroke
    {0x01B6, {U"z"}},       // z with stroke
    {0x0218, {U"\u015E"}},  // S and T with comma below: with cedilla
    {0x0219, {U"\u015F"}},
    {0x021A, {U"\u0162"}},
    {0x021B, {U"\u0163"}},
    {0x0237, {U"j"}},   // dotless j
    {0x02B9, {U"'"}},   // modifier prime
    {0x02BA, {U"\""}},  // modifier double prime
    {0x02BB, {U"'"}},   // turned comma
    {0x02BC, {U"'"}},   // modifier apostrophe
    {0x02C6, {U"^"}},   // modifier circumflex
    {0x02C8, {U"'"}},   // modifier vertical line
    {0x02CB, {U"`"}},   // modifier grave
    {0x02DC, {U"~"}},   // small tilde
    {0x0391, {U"A"}},   // Greek capitals that look like Latin ones
    {0x0392, {U"B"}},
    {0x0395, {U"E"}},
    {0x0396, {U"Z"}},
    {0x0397, {U"H"}},
    {0x0399, {U"I"}},
    {0x039A, {U"K"}},
    {0x039C, {U"M"}},
    {0x039D, {U"N"}},
    {0x039F, {U"O"}},
    {0x03A1, {U"P"}},
    {0x03A4, {U"T"}},
    {0x03A5, {U"Y"}},
    {0x03A7, {U"X"}},
    {0x03B2, {U"\u00DF"}},  // beta: the sharp s of code
                            // page 437 is drawn as one
    {0x03BC, {U"\u00B5"}},  // mu: the micro sign
    {0x03BF, {U"o"}},       // omicron
    {0x0402, {U"\u0110"}},  // Serbian and Macedonian letters: Latin
    {0x0405, {U"S"}},       // ones that look alike, or their Latin
    {0x0406, {U"I"}},       // spelling (Serbian is written in both
    {0x0408, {U"J"}},       // scripts); Ukrainian ghe as ghe
    {0x0409, {U"Lj"}},
    {0x040A, {U"Nj"}},
    {0x040B, {U"\u0106"}},
    {0x040F, {U"D\u017D"}},
    {0x0452, {U"\u0111"}},
    {0x0455, {U"s"}},
    {0x0456, {U"i"}},
    {0x0458, {U"j"}},
    {0x0459, {U"lj"}},
    {0x045A, {U"nj"}},
    {0x045B, {U"\u0107"}},
    {0x045F, {U"d\u017E"}},
    {0x0490, {U"\u0413"}},
    {0x0491, {U"\u0433"}},
    {0x1E9E, {U"SS"}},      // capital sharp s
    {0x2010, {U"-"}},       // hyphen
    {0x2011, {U"-"}},       // non-breaking hyphen
    {0x2012, {U"-"}},       // figure dash
    {0x2013, {U"-"}},       // en dash
    {0x2014, {U"-"}},       // em dash
    {0x2015, {U"-"}},       // horizontal bar
    {0x2016, {U"\u2551"}},  // double vertical line
    {0x2018, {U"'"}},       // quotation marks
    {0x2019, {U"'"}},
    {0x201A, {U"'"}},
    {0x201B, {U"'"}},
    {0x201C, {U"\""}},
    {0x201D, {U"\""}},
    {0x201E, {U"\""}},
    {0x201F, {U"\""}},
    {0x2020, {U"+"}},                        // dagger
    {0x2022, {U"\u2219", U"\u00B7", U"*"}},  // bullet: the bullet operator
    {0x2026, {U"..."}},                      // ellipsis
    {0x2030, {U"%o"}},                       // per mille
    {0x2032, {U"'"}},                        // prime
    {0x2033, {U"\""}},                       // double prime
    {0x2039, {U"<"}},                        // single angle quotation marks
    {0x203A, {U">"}},
    {0x2043, {U"-"}},                        // hyphen bullet
    {0x2044, {U"/"}},                        // fraction slash
    {0x20AC, {U"EUR"}},                      // euro
    {0x2122, {U"TM"}},                       // trade mark
    {0x2205, {U"\u03C6"}},                   // empty set: the phi of code page 437 is drawn as one
    {0x2208, {U"\u03B5"}},                   // element of: epsilon
    {0x2211, {U"\u03A3"}},                   // n-ary sum: Sigma
    {0x2212, {U"-"}},                        // minus sign
    {0x2215, {U"/"}},                        // division slash
    {0x2217, {U"*"}},                        // asterisk operator
    {0x2223, {U"|"}},                        // divides
    {0x2236, {U":"}},                        // ratio
    {0x223C, {U"~"}},                        // tilde operator
    {0x25AA, {U"\u25A0"}},                   // small black square
    {0x25CF, {U"\u2219", U"\u00B7", U"*"}},  // black circle
    {0x25E6, {U"\u00B0"}},                   // white bullet: the degree sign
    {0x2713, {U"v"}},                        // check mark
    {0x2714, {U"v"}},
    {0x2717, {U"x"}},  // ballot x
    {0x2718, {U"x"}},
    {0xFFFD, {U"?"}},  // replacement character
};

constexpr bool sorted_by_character() {
    for (std::size_t i = 1; i < std::size(kLookAlikes); ++i)
        if (kLookAlikes[i - 1].c >= kLookAlikes[i].c) return false;
    return true;
}
static_assert(sorted_by_character(), "kLookAlikes must be sorted by character");

// The printable codes of a code page by their glyph's character, for a
// binary search.
struct ByGlyph {
    std::array<std::pair<char32_t, u8>, 256> entries{};
    std::size_t size = 0;
    // A character at two codes (the section sign at 15h and at F5h of 850)
    // takes the higher one: in direct mode 15h is a control code.
    explicit ByGlyph(const CodePage& page) {
        for (int c = 256; c-- > 0;)
            if (char32_t g = code_page_glyph(page, c); g >= 0x80)
                entries[size++] = {g, static_cast<u8>(c)};
        std::stable_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(size),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const u8* find(char32_t c) const {
        auto end = entries.begin() + static_cast<std::ptrdiff_t>(size);
        auto it = std::lower_bound(entries.begin(), end, c,
                                   [](const auto& e, char32_t u) { return e.first < u; });
        return it != end && it->first == c ? &it->second : nullptr;
    }
};

const ByGlyph& by_glyph(const CodePage& page) {
    static const std::array<ByGlyph, kCodePages.size()> tables = [] {
        return [&]<std::size_t... i>(std::index_sequence<i...>) {
            return std::array<ByGlyph, kCodePages.size()>{ByGlyph(kCodePages[i])...};
        }
        (std::make_index_sequence<kCodePages.size()>());
    }();
    return tables[static_cast<std::size_t>(&page - kCodePages.data())];
}

// Characters that print nothing: format characters and combining marks
// (a base letter before one has printed already).
bool prints_nothing(char32_t c) {
    if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) return true;
    return c < 0x110000 && uc_combining_class(static_cast<ucs4_t>(c)) != UC_CCC_NR;
}

std::size_t form_of(char32_t c, const CodePage& page, u8* out, int depth);

// The forms of `n` characters one after another, into out: their length, or
// 0 when one of them has none ("?") or they take more than kMaxCp437Form.
std::size_t whole_form(const char32_t* parts, std::size_t n, const CodePage& page, u8* out,
                       int depth) {
    u8 buf[kMaxCp437Form * 4];
    std::size_t len = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t k = form_of(parts[i], page, buf + len, depth + 1);
        if (len + k > kMaxCp437Form || (k == 1 && buf[len] == '?')) return 0;
        len += k;
    }
    std::memcpy(out, buf, len);
    return len;
}

std::size_t form_of(char32_t c, const CodePage& page, u8* out, int depth) {
    if (c < 0x80) {
        out[0] = static_cast<u8>(c);
        return 1;
    }
    // The soft hyphen prints nothing, also where a code page has a glyph
    // for it: the formatter shows it where a line breaks.
    if (c == 0x00AD) return 0;
    if (const u8* code = by_glyph(page).find(c)) {
        out[0] = *code;
        return 1;
    }
    auto it = std::lower_bound(std::begin(kLookAlikes), std::end(kLookAlikes), c,
                               [](const LookAlike& a, char32_t b) { return a.c < b; });
    if (it != std::end(kLookAlikes) && it->c == c && depth < 4)
        for (const char32_t* form : it->forms) {
            if (form == nullptr) break;
            const std::size_t n = std::char_traits<char32_t>::length(form);
            if (std::size_t k = whole_form(form, n, page, out, depth); k > 0) return k;
        }
    if (prints_nothing(c)) return 0;
    // The decomposition: "e" and an acute accent for é, "fi" for the
    // ligature, "1/4" for a fraction, "." three times for an ellipsis. The
    // whole of it or nothing: a part without a form makes it "?".
    ucs4_t parts[UC_DECOMPOSITION_MAX_LENGTH];
    int tag = 0;
    int n = c < 0x110000 && depth < 4 ? uc_decomposition(static_cast<ucs4_t>(c), &tag, parts) : -1;
    if (n > 0) {
        char32_t chars[UC_DECOMPOSITION_MAX_LENGTH];
        for (int i = 0; i < n; ++i) chars[i] = static_cast<char32_t>(parts[i]);
        if (std::size_t k = whole_form(chars, static_cast<std::size_t>(n), page, out, depth); k > 0)
            return k;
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

std::size_t unicode_to_code_page(char32_t c, const CodePage& page, u8 out[kMaxCp437Form]) {
    return form_of(c, page, out, 0);
}

std::size_t unicode_to_cp437(char32_t c, u8 out[kMaxCp437Form]) {
    return form_of(c, kCp437, out, 0);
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

bool is_code_page_encoding(std::string_view name, const CodePage& page) {
    if (page.number == 437) return is_cp437_encoding(name);
    const std::string n = upper_name(name);
    const std::string number = std::to_string(page.number == 850 ? 858 : page.number);
    return n == "CP" + number || n == "IBM" + number || n == number;
}

InputDecoder::InputDecoder(const std::string& encoding, const CodePage& target)
    : encoding_(encoding), target_(target) {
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
    const std::size_t k = unicode_to_code_page(c, target_, form);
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
    start_.clear();
    start_known_ = false;
    if (is_auto_encoding(encoding_)) {
        mode_ = Mode::ascii;
    } else if (is_code_page_encoding(encoding_, target_)) {
        mode_ = Mode::bytes;
    } else {
        open_iconv(encoding_);
    }
}

void InputDecoder::feed(const u8* data, std::size_t n, std::vector<u8>& out) {
    switch (mode_) {
        case Mode::ascii: {
            // UTF-32BE's byte-order mark begins with two NULs, bytes that
            // would otherwise pass as ASCII: the text's first bytes wait,
            // however the text comes cut, until they are the mark or cannot be.
            if (!start_known_) {
                static constexpr u8 kMark[4] = {0, 0, 0xFE, 0xFF};
                std::size_t k = 0;
                while (k < n && start_.size() < 4 && data[k] == kMark[start_.size()])
                    start_.push_back(data[k++]);
                if (start_.size() < 4 && k == n) return;
                start_known_ = true;
                std::vector<u8> start;
                start.swap(start_);
                if (start.size() == 4) {
                    held_ = std::move(start);
                    mode_ = Mode::deciding;
                } else {
                    feed(start.data(), start.size(), out);
                }
                feed(data + k, n - k, out);
                return;
            }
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
    if (mode_ == Mode::ascii && !start_known_) {
        start_known_ = true;  // too short for the mark
        std::vector<u8> start;
        start.swap(start_);
        feed(start.data(), start.size(), out);
    }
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
    // UTF-32's little-endian mark begins as UTF-16's does: the longer one first.
    const bool at_start4 = at_start && window.size() >= 4;
    if (at_start4 && w[0] == 0xFF && w[1] == 0xFE && w[2] == 0 && w[3] == 0) {
        chosen_ = "UTF-32LE";
    } else if (at_start4 && w[0] == 0 && w[1] == 0 && w[2] == 0xFE && w[3] == 0xFF) {
        chosen_ = "UTF-32BE";
    } else if (at_start && w[0] == 0xFF && w[1] == 0xFE) {
        chosen_ = "UTF-16LE";
    } else if (at_start && w[0] == 0xFE && w[1] == 0xFF) {
        chosen_ = "UTF-16BE";
    } else if ((at_start && window.size() >= 3 && w[0] == 0xEF && w[1] == 0xBB && w[2] == 0xBF) ||
               valid_utf8(w, window.size(), at_end) || cut_utf8(w, window.size(), at_end)) {
        chosen_ = "UTF-8";
    } else if (target_.number != 437) {
        // Printing in another code page, a text that is not Unicode is one
        // written in that code page.
        chosen_ = "CP" + std::to_string(target_.number == 850 ? 858 : target_.number);
    } else {
        chosen_ = single_byte_name(guess_single_byte(w, window.size()));
    }
    if (is_code_page_encoding(chosen_, target_))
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
