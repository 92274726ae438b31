#include "platform/encoding_detect.h"

#include <iconv.h>
#include <unictype.h>

#include <array>
#include <string_view>

#include "base/cp437.h"

namespace vls {

namespace {

constexpr int kSets = 5;
constexpr const char* kNames[kSets] = {"CP437", "ISO-8859-1", "WINDOWS-1252", "ISO-8859-15",
                                       "CP850"};

// What a character is, as far as its neighbours tell about it.
enum class Kind : u8 {
    none,      // a control code, or no character at all in the set
    letter,    // a Latin letter with a case
    foreign,   // a letter of another script (Greek in code page 437), micro sign
    frame,     // box drawing and block elements
    quote,     // quotation marks and the apostrophe
    dash,      // en and em dash
    space,     // no-break space
    currency,  // currency signs
    symbol,    // anything else: fractions, signs
};

struct Reading {
    Kind kind = Kind::none;
    bool upper = false, lower = false;
};

Reading read_char(char32_t c) {
    Reading r;
    if (c == 0 || (c >= 0x80 && c < 0xA0)) return r;
    const ucs4_t u = static_cast<ucs4_t>(c);
    if (c == 0x00A0) {
        r.kind = Kind::space;
    } else if (c >= 0x2500 && c <= 0x25A0) {
        r.kind = Kind::frame;
    } else if ((c >= 0x2018 && c <= 0x201F) || c == 0xAB || c == 0xBB || c == 0x2039 ||
               c == 0x203A) {
        r.kind = Kind::quote;
    } else if (c == 0x2013 || c == 0x2014) {
        r.kind = Kind::dash;
    } else if (uc_is_general_category(u, UC_CATEGORY_Lu) ||
               uc_is_general_category(u, UC_CATEGORY_Ll) ||
               uc_is_general_category(u, UC_CATEGORY_Lt)) {
        const uc_script_t* script = uc_script(u);
        const bool latin = script != nullptr && script->name != nullptr &&
                           std::string_view(script->name) == "Latin";
        r.kind = latin ? Kind::letter : Kind::foreign;
        r.upper = uc_is_upper(u);
        r.lower = uc_is_lower(u);
    } else {
        r.kind = uc_is_general_category(u, UC_CATEGORY_Sc) ? Kind::currency : Kind::symbol;
    }
    return r;
}

// Each set's reading of the bytes 128 to 255.
struct Tables {
    std::array<std::array<Reading, 128>, kSets> high;
    std::array<std::array<char32_t, 128>, kSets> chars{};
    Tables() {
        for (int b = 0; b < 128; ++b) chars[0][b] = kCp437Unicode[128 + b];
        for (int s = 1; s < kSets; ++s) {
            iconv_t cd = iconv_open("UTF-32LE", kNames[s]);
            if (cd == reinterpret_cast<iconv_t>(-1)) continue;  // the set scores nothing
            for (int b = 0; b < 128; ++b) {
                char in = static_cast<char>(128 + b);
                u8 out[8];
                char* src = &in;
                char* dst = reinterpret_cast<char*>(out);
                std::size_t left = 1, room = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) &&
                    room == sizeof out - 4)
                    chars[s][b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                        static_cast<char32_t>(out[3]) << 24);
            }
            iconv_close(cd);
        }
        for (int s = 0; s < kSets; ++s)
            for (int b = 0; b < 128; ++b) high[s][b] = read_char(chars[s][b]);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// A neighbour: an ASCII byte as itself, a high byte as the set reads it.
struct Side {
    bool letter = false, ascii_letter = false, digit = false, open = false, upper = false,
         lower = false, frame = false;
    // open: a blank, a line end or the edge of the text.
};

Side side_of(const Tables& t, int set, const u8* text, std::size_t n, std::ptrdiff_t at) {
    Side s;
    if (at < 0 || static_cast<std::size_t>(at) >= n) {
        s.open = true;
        return s;
    }
    const u8 b = text[at];
    if (b >= 0x80) {
        const Reading& r = t.high[set][b - 128];
        s.letter = r.kind == Kind::letter;
        s.upper = r.upper;
        s.lower = r.lower;
        s.frame = r.kind == Kind::frame;
        s.open = r.kind == Kind::space;
        return s;
    }
    s.ascii_letter = s.letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    s.upper = b >= 'A' && b <= 'Z';
    s.lower = b >= 'a' && b <= 'z';
    s.digit = b >= '0' && b <= '9';
    s.open = b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\f';
    // Frames are drawn with ASCII too: - | + = and blanks beside them.
    s.frame = b == '-' || b == '|' || b == '+' || b == '=';
    return s;
}

// The score of one high byte, read in `set`, among its neighbours.
double score(const Tables& t, int set, const u8* text, std::size_t n, std::size_t i) {
    const Reading& r = t.high[set][text[i] - 128];
    const Side p = side_of(t, set, text, n, static_cast<std::ptrdiff_t>(i) - 1);
    const Side q = side_of(t, set, text, n, static_cast<std::ptrdiff_t>(i) + 1);
    const bool word_before = p.letter || p.digit, word_after = q.letter || q.digit;
    switch (r.kind) {
        case Kind::none:
            return -8;
        case Kind::letter: {
            // Inside a word of ASCII letters; a run of high letters alone
            // is weak evidence (a frame read as capitals makes one).
            double s = p.ascii_letter || q.ascii_letter ? 2 : p.letter || q.letter ? 0.3 : 0;
            if (p.letter && p.lower && r.upper) s -= 2.5;  // "grÜn"
            if (q.letter && q.upper && r.lower) s -= 2.5;  // "ôHello"
            return s;
        }
        case Kind::foreign:
            return p.letter || q.letter ? -3 : -0.5;
        case Kind::frame: {
            double s = 0;
            for (const Side* side : {&p, &q})
                s += side->frame || side->open ? 1 : side->letter || side->digit ? -2 : 0;
            return s;
        }
        case Kind::quote:
            if (word_before && word_after) return t.chars[set][text[i] - 128] == 0x2019 ? 1 : -1;
            return word_before || word_after ? 1 : 0;
        case Kind::dash:
            return (p.open || p.digit) && (q.open || q.digit) ? 1 : 0;
        case Kind::space:
            return p.letter && q.letter ? -1 : 0;
        case Kind::currency: {
            // Beside an amount: "12 €", "£5".
            auto digit_at = [&](std::ptrdiff_t k) {
                return k >= 0 && static_cast<std::size_t>(k) < n && text[k] >= '0' &&
                       text[k] <= '9';
            };
            const auto at = static_cast<std::ptrdiff_t>(i);
            const bool amount =
                p.digit || q.digit || (p.open && digit_at(at - 2)) || (q.open && digit_at(at + 2));
            double s = p.letter && q.letter ? -3 : amount ? 1.5 : 0;
            if (t.chars[set][text[i] - 128] == 0x00A4) s -= 0.5;  // the currency sign, seldom meant
            return s;
        }
        case Kind::symbol: {
            if (p.letter && q.letter) return -3;
            return p.letter || q.letter ? -1 : p.digit || q.digit ? 0.5 : 0;
        }
    }
    return 0;
}

}  // namespace

const char* single_byte_name(SingleByteSet set) {
    return kNames[static_cast<int>(set)];
}

SingleByteSet guess_single_byte(const u8* text, std::size_t n) {
    const Tables& t = tables();
    std::array<double, kSets> sum{};
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] < 0x80) continue;
        for (int s = 0; s < kSets; ++s) sum[s] += score(t, s, text, n, i);
    }
    int best = 0;
    for (int s = 1; s < kSets; ++s)
        if (sum[s] > sum[best]) best = s;
    return static_cast<SingleByteSet>(best);
}

}  // namespace vls
