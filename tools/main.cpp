// vlsfont: compiles, inspects, checks and exports the program's font files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/args.h"
#include "base/code_page.h"
#include "bdf.h"
#include "box_drawing.h"
#include "compile.h"
#include "font_file.h"
#include "fonts/font_state.h"
#include "program_check.h"
#include "proportions.h"
#include "safe_dots.h"
#include "show.h"
#ifdef VLSFONT_SPECIMEN
#include "font_sheet.h"
#endif

using namespace vlsfont;

namespace {

const char kUsage[] =
    "usage: vlsfont build [options] SOURCE -o FONTFILE\n"
    "         SOURCE: a TrueType/OpenType or other FreeType font, or a BDF file\n"
    "         --size PT       size in points (default 9)\n"
    "         --hscale X      horizontal scale (default 1)\n"
    "         --shift N       move glyphs down N dot rows from the common baseline\n"
    "         --repeat N      bitmap fonts: dot columns per pixel column\n"
    "         --no-thin       render outlines as they are\n"
    "         --trim          glyph width = ink width, with the gap flag\n"
    "         --max-width N   squeeze glyphs wider than N columns (default 24)\n"
    "         --max-ink N     squeeze glyphs whose ink is wider than N columns\n"
    "                         (0, the default: no limit)\n"
    "         --cell N        fixed-pitch design: every glyph N columns wide with\n"
    "                         its ink centred (squeezed to fit with --max-width N);\n"
    "                         with --trim: at least N wide, with the gap flag\n"
    "         --hinting H     native (the font's own, default), auto or none\n"
    "         --embolden D    strokes D dots heavier across and down (-2 to 2)\n"
    "         --fallback FILE second source for codes SOURCE lacks (may repeat)\n"
    "         --for LIST      the next --fallback is for the characters of the\n"
    "                         code page 437 codes LIST alone and comes before\n"
    "                         SOURCE for them (another design, size or weight)\n"
    "         SOURCE and each fallback take the face options (size to max-width)\n"
    "         given before them\n"
    "         --box-width N   width of the drawn box and block glyphs (default 24;\n"
    "                         0 takes them from the sources)\n"
    "         --accent-gap N  compose the accented small letters: the base letter\n"
    "                         with its accent N empty dot rows or more above it\n"
    "         --codes LIST    codes to include, e.g. 20-7E,C4 (others print as '?')\n"
    "         --code-page N   the code page the font is for: 437 (default), 850\n"
    "                         (with the euro at D5), 852, 857, 866 or 737\n"
    "         --fit           when the font does not fit: accents above and below\n"
    "                         the letters at the pins' spacing, then the nearest\n"
    "                         smaller size that fits\n"
    "         --from-fallback build from the fallbacks alone (SOURCE lacks the\n"
    "                         code page's letters)\n"
    "         --printer-safe  no dots in neighbouring columns (nor three apart, for\n"
    "                         bold), which a printer drops at 240 dots per inch\n"
    "         --printer-safe-14  the same for the column pairs of pitch 14\n"
    "         --verbose       list squeezed, clipped and fallback glyphs\n"
    "       vlsfont show FONTFILE [TEXT]\n"
    "       vlsfont check [--cpi 10|12|17] FONTFILE...\n"
    "         checks each file and reports its proportions as printed at the\n"
    "         pitch (default 10 cpi)\n"
    "       vlsfont export FONTFILE -o FONT.bdf\n"
    "       vlsfont specimen [--dpi N] [--sample] [--crop] FONTFILE... -o SHEET.png|SHEET.pdf\n"
    "         prints each font's specimen through vls80 and the virtual printer\n"
    "         (several fonts: SHEET-FONTFILE.png ...); --sample prints one line,\n"
    "         --crop cuts a PNG to the ink\n"
    "       vlsfont --help\n";

// Largest inputs read: a font file fills at most the 14,037 bytes of the
// program's font area (read in 128-byte records, so 14,080 bytes are room
// enough); a BDF of 256 glyphs of 32 x 46 dots needs about 100 KB, and 4 MiB
// leaves room for comments and unused glyphs; an outline source (read by
// FreeType) may be up to 64 MiB, which holds the largest common faces.
constexpr std::size_t kFontReadMax = 14080;
constexpr std::size_t kBdfReadMax = 4u << 20;
constexpr std::uintmax_t kSourceMax = 64u << 20;

// Reads at most `limit` bytes of `path`; a longer file (or a device that
// goes on) is refused with its size, and every failure says why.
bool read_file(const std::string& path, std::size_t limit, std::vector<vls::u8>& out,
               std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        *error = path + ": " + std::strerror(EISDIR);
        return false;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit) {
        ::close(fd);
        *error = path + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                 std::to_string(limit) + " read";
        return false;
    }
    out.clear();
    std::array<vls::u8, 65536> buf;
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            *error = path + ": more than the " + std::to_string(limit) + " bytes read";
            return false;
        }
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    ::close(fd);
    return true;
}

// A source face for FreeType: a regular file within the stated limit.
bool check_source(const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = path + ": " + std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a regular file";
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kSourceMax) {
        *error = path + ": " + std::to_string(st.st_size) + " bytes, more than the " +
                 std::to_string(kSourceMax) + " a source face may have";
        return false;
    }
    return true;
}

using vls::args::Option;
using vls::args::Takes;
namespace args = vls::args;

// A mistake on the command line: the message and status 2.
int usage_error(const std::string& why) {
    args::print_usage_error("vlsfont", why);
    return 2;
}

// Writes all of `data` to the open descriptor.
bool write_all(int fd, const std::string& data) {
    for (std::size_t done = 0; done < data.size();) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the file whole or not at all: into a new file beside it, renamed
// over it once complete, so that a full disk or a size limit leaves no
// truncated font. A name that is not a regular file (a device, a pipe) is
// written as it is.
bool write_file(const std::string& path, const std::string& data) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = write_all(fd, data);
        return ::close(fd) == 0 && ok;
    }
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && write_all(fd, data);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vlsfont: %s\n", message.c_str());
    return 1;
}

// Whether two names are one file, by device and inode. A file that does not
// exist yet is none of the others.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Status 2 and a message when an output is one of the inputs.
int refuse_overwrite(const std::string& output, const std::string& input) {
    std::fprintf(stderr, "vlsfont: %s would overwrite the input %s\n", output.c_str(),
                 input.c_str());
    return 2;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The glyphs as they are stored: with --fit the ink outside the main strips
// (accents on capitals, cedillas, ogoneks) at the pins' own spacing, which
// takes a third of the room; then made printer-safe.
void finish_glyphs(std::array<CellGlyph, 256>& glyphs, const vls::CodePage& page, bool flat,
                   bool safe, bool pairs) {
    if (flat)
        for (int c = 0; c < 256; ++c)
            if (!is_joining_code(page, c)) pin_pitch_outside(glyphs[c]);
    if (safe)
        for (CellGlyph& g : glyphs) make_printer_safe(g, pairs);
}

// The sources of `o` scaled to `size` for the first one.
BuildOptions at_size(const BuildOptions& o, double size) {
    BuildOptions t = o;
    for (FaceOptions& f : t.sources) f.size = f.size * size / o.sources[0].size;
    return t;
}

// The largest size in quarter points below the first source's at which the
// font fits its file (the other sources scaled alike), or 0 when not even
// 1 pt does. Smaller glyphs never take more room, so halving the range works.
double fitting_size(const BuildOptions& o, bool safe, bool pairs) {
    const double given = o.sources[0].size;
    auto fits = [&](int quarters) {
        BuildOptions t = o;
        for (FaceOptions& f : t.sources) f.size = f.size * (quarters / 4.0) / given;
        Compiled c;
        std::string error;
        if (!compile(t, c, &error)) return false;
        if (safe)
            for (CellGlyph& g : c.glyphs) make_printer_safe(g, pairs);
        return !write_font_file(c.glyphs, &error, *o.code_page).empty();
    };
    int lo = 4, hi = static_cast<int>(std::ceil(given * 4));  // lo fits, hi does not
    if (hi <= lo || !fits(lo)) return 0;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo / 4.0;
}

// What `vlsfont build` is asked for.
struct BuildRequest {
    BuildOptions o;  // o.sources: the source, then the fallbacks
    std::string output, source;
    bool verbose = false;
    bool safe_columns = false, safe_pairs = false;  // pairs: the faces for pitch 14
    bool fit = false;                               // --fit
    bool from_fallback = false;                     // --from-fallback
    std::array<CellGlyph, 256> raw;                 // the glyphs before they were made printer-safe
};

// Reads the command line of build; false with the exit status in `status`.
bool parse_build(int argc, char** argv, BuildRequest& r, int& status) {
    FaceOptions face, primary;
    r.o.codes = all_codes();
    std::vector<FaceOptions> fallbacks;
    // --for LIST: the next --fallback supplies just those codes, before SOURCE.
    std::optional<std::array<bool, 256>> for_codes;
    auto fallback = [&](std::string_view v, std::string& error) {
        if (v.empty()) return (error = "wants a file name", false);
        FaceOptions f = face;
        f.path = std::string(v);
        if (for_codes) f.limited = true, f.only = *for_codes, for_codes.reset();
        fallbacks.push_back(f);
        return true;
    };
    auto for_list = [&](std::string_view v, std::string& error) {
        std::array<bool, 256> list{};
        if (!parse_codes(std::string(v), list)) {
            error =
                "wants hexadecimal codes and ranges such as 31,6D, not '" + std::string(v) + "'";
            return false;
        }
        for_codes = list;
        return true;
    };
    auto codes = [&](std::string_view v, std::string& error) {
        if (parse_codes(std::string(v), r.o.codes)) return true;
        error = "wants hexadecimal codes and ranges such as 20-7E,C4, not '" + std::string(v) + "'";
        return false;
    };
    auto code_page = [&](std::string_view v, std::string& error) {
        int n = 0;
        if (args::parse_integer(v, 0, 9999, n) && vls::find_code_page(n)) {
            r.o.code_page = vls::find_code_page(n);
            return true;
        }
        error = std::string("wants ") + vls::kCodePageList + ", not '" + std::string(v) + "'";
        return false;
    };
    auto hinting = [&](std::string_view v, std::string& error) {
        if (v == "native") return (face.hinting = Hinting::native, true);
        if (v == "auto") return (face.hinting = Hinting::automatic, true);
        if (v == "none") return (face.hinting = Hinting::none, true);
        error = "wants native, auto or none, not '" + std::string(v) + "'";
        return false;
    };
    // The face options (--size to --embolden) apply to the source and the
    // fallbacks given after them.
    const Option options[] = {
        {"-o", Takes::value, "FONTFILE", args::text(r.output)},
        {"--size", Takes::value, "PT", args::decimal(face.size, 1, 72, "from 1 to 72")},
        {"--hscale", Takes::value, "X", args::decimal(face.hscale, 0.1, 4, "from 0.1 to 4")},
        {"--shift", Takes::value, "N", args::integer(face.shift, -kLineDots, kLineDots)},
        {"--repeat", Takes::value, "N", args::integer(face.repeat, 1, kMaxWidth)},
        {"--no-thin", Takes::nothing, "", args::flag(face.thin, false)},
        {"--trim", Takes::nothing, "", args::flag(face.trim)},
        {"--cell", Takes::value, "N", args::integer(face.cell, 1, kMaxWidth)},
        {"--hinting", Takes::value, "H", hinting},
        {"--embolden", Takes::value, "D", args::decimal(face.embolden, -2, 2, "from -2 to 2")},
        {"--accent-gap", Takes::value, "N", args::integer(r.o.accent_gap, 0, 8)},
        {"--max-width", Takes::value, "N", args::integer(face.max_width, 1, kMaxWidth)},
        {"--max-ink", Takes::value, "N", args::integer(face.max_ink, 0, kMaxWidth)},
        {"--box-width", Takes::value, "N", args::integer(r.o.box_width, 0, kMaxWidth)},
        {"--printer-safe", Takes::nothing, "", args::flag(r.safe_columns)},
        {"--printer-safe-14", Takes::nothing, "", args::flag(r.safe_pairs)},
        {"--verbose", Takes::nothing, "", args::flag(r.verbose)},
        {"--fit", Takes::nothing, "", args::flag(r.fit)},
        {"--from-fallback", Takes::nothing, "", args::flag(r.from_fallback)},
        {"--code-page", Takes::value, "N", code_page},
        {"--codes", Takes::value, "LIST", codes},
        {"--fallback", Takes::value, "FILE", fallback},
        {"--for", Takes::value, "LIST", for_list},
    };
    auto word = [&](std::string_view w, std::string&) {
        r.source = std::string(w);
        primary = face;
        return true;
    };
    std::string why;
    if (!args::parse(argc, argv, 0, options, word, why)) return (status = usage_error(why), false);
    if (r.source.empty() || r.output.empty()) {
        std::fputs(kUsage, stderr);
        return (status = 2, false);
    }
    if (for_codes) return (status = usage_error("--for wants a --fallback after it"), false);
    if (r.from_fallback) {
        // The first source lacks the code page's letters: the fallbacks,
        // each with its own face options, make the whole face.
        if (fallbacks.empty())
            return (status = usage_error("--from-fallback wants a --fallback"), false);
        auto whole = std::find_if(fallbacks.begin(), fallbacks.end(),
                                  [](const FaceOptions& f) { return !f.limited; });
        if (whole == fallbacks.end())
            return (status = usage_error("--from-fallback wants a --fallback"), false);
        primary = *whole;
        r.source = primary.path;
        fallbacks.erase(whole);
    }
    primary.path = r.source;
    fallbacks.insert(fallbacks.begin(), primary);
    for (const FaceOptions& f : fallbacks)
        if (same_file(f.path, r.output))
            return (status = refuse_overwrite(r.output, f.path), false);
    r.o.sources = fallbacks;
    return true;
}

// The glyphs of the request's sources: a BDF file as it is, outline and
// other FreeType fonts compiled (naming the codes none has), printer-safe
// when asked for.
bool build_glyphs(BuildRequest& r, std::array<CellGlyph, 256>& glyphs, std::string* error) {
    if (ends_with(r.source, ".bdf")) {
        r.o.sources.clear();  // no sizes to suggest for a bitmap
        std::vector<vls::u8> bytes;
        if (!read_file(r.source, kBdfReadMax, bytes, error)) return false;
        std::string text(bytes.begin(), bytes.end());
        if (!read_bdf(text, glyphs, error)) return (*error = r.source + ": " + *error, false);
    } else {
        for (const FaceOptions& f : r.o.sources)
            if (!check_source(f.path, error)) return false;
        Compiled c;
        if (!compile(r.o, c, error)) return false;
        if (r.verbose)
            for (auto& n : c.notes) std::fprintf(stderr, "%s\n", n.c_str());
        if (!c.missing.empty()) {
            std::string m;
            for (int code : c.missing) m += " " + hex_code(code);
            std::fprintf(stderr, "vlsfont: %s: no source has%s (printed as the fallback glyph)\n",
                         r.output.c_str(), m.c_str());
        }
        glyphs = c.glyphs;
    }
    r.raw = glyphs;
    finish_glyphs(glyphs, *r.o.code_page, false, r.safe_columns || r.safe_pairs, r.safe_pairs);
    if (r.verbose) {
        std::string sizes = "record bytes:";
        for (int c = 0; c < 256; ++c)
            if (vls::is_printable(c))
                sizes += " " + hex_code(c) + "=" +
                         std::to_string(vls::record_size(
                             to_record(glyphs[c], is_joining_code(*r.o.code_page, c))));
        std::fprintf(stderr, "%s\n", sizes.c_str());
    }
    return true;
}

// Packs, checks and writes the font file; a font that does not fit is
// refused with the size at which it would.
int write_build(const BuildRequest& r, std::array<CellGlyph, 256>& glyphs) {
    std::string error;
    const vls::CodePage& page = *r.o.code_page;
    const bool safe = r.safe_columns || r.safe_pairs;
    std::vector<vls::u8> file = pack(glyphs, &error, page);
    if (file.empty() && r.fit) {
        // Accents at the pins' spacing; if that is not enough, quarter
        // points down from the size given, to half of it, for the nearest
        // size that fits so (hinting makes the room a size takes uneven,
        // so no halving of the range).
        std::string note = "accents above and below the letters at the pins' spacing";
        glyphs = r.raw;
        finish_glyphs(glyphs, page, true, safe, r.safe_pairs);
        file = pack(glyphs, &error, page);
        const double given = r.o.sources.empty() ? 0 : r.o.sources[0].size;
        for (int q = static_cast<int>(std::ceil(given * 4)) - 1; file.empty() && q >= given * 2;
             --q) {
            Compiled c;
            if (!compile(at_size(r.o, q / 4.0), c, &error)) return fail(error);
            glyphs = c.glyphs;
            finish_glyphs(glyphs, page, true, safe, r.safe_pairs);
            file = pack(glyphs, &error, page);
            if (!file.empty()) {
                std::ostringstream at;
                at << " and " << q / 4.0 << " pt for the first source";
                note += at.str();
            }
        }
        if (!file.empty())
            std::fprintf(stderr, "vlsfont: %s: %s, to fit\n", r.output.c_str(), note.c_str());
    }
    if (file.empty()) {
        if (!r.o.sources.empty()) {
            double size = fitting_size(r.o, r.safe_columns || r.safe_pairs, r.safe_pairs);
            if (size > 0) {
                std::ostringstream hint;
                hint << "; try --size " << size << " (or --fit, which takes the size that fits)";
                error += hint.str();
            }
        }
        return fail(r.output + ": " + error);
    }
    FontFile check = read_font_file(file);
    if (!check.problems.empty() || !program_loads(file))
        return fail(r.output + ": the built file does not check: " +
                    (check.problems.empty() ? "rejected by the loader" : check.problems[0]));
    if (!write_file(r.output, std::string(file.begin(), file.end())))
        return fail(r.output + ": cannot write");
    std::printf("%s: %zu bytes\n", r.output.c_str(), file.size());
    return 0;
}

int cmd_build(int argc, char** argv) {
    BuildRequest r;
    int status = 0;
    if (!parse_build(argc, argv, r, status)) return status;
    std::array<CellGlyph, 256> glyphs;
    std::string error;
    if (!build_glyphs(r, glyphs, &error)) return fail(error);
    return write_build(r, glyphs);
}

bool load(const std::string& path, FontFile& font, std::string* error) {
    std::vector<vls::u8> bytes;
    if (!read_file(path, kFontReadMax, bytes, error)) return false;
    font = read_font_file(bytes);
    if (!font.problems.empty()) {
        *error = path + ": " + font.problems[0];
        return false;
    }
    return true;
}

int cmd_show(int argc, char** argv) {
    if (argc < 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    FontFile font;
    std::string error;
    if (!load(argv[0], font, &error)) return fail(error);
    std::string text;
    for (int i = 1; i < argc; ++i) text += (i > 1 ? " " : "") + std::string(argv[i]);
    if (text.empty()) {
        for (int c = 0; c < 256; ++c)
            if (vls::is_printable(c)) std::fputs(show_glyph(c, *font.records[c]).c_str(), stdout);
        return 0;
    }
    std::string seen;
    for (unsigned char ch : text)
        if (seen.find(static_cast<char>(ch)) == std::string::npos) {
            seen += static_cast<char>(ch);
            std::fputs(show_glyph(ch, *font.records[ch]).c_str(), stdout);
        }
    std::fputs(show_line(cell_glyphs(font), text).c_str(), stdout);
    return 0;
}

int cmd_check(int argc, char** argv) {
    std::vector<std::string> inputs;
    int cpi = 10;
    auto pitch = [&](std::string_view v, std::string& error) {
        if (v == "10" || v == "12" || v == "17")
            return (cpi = v[1] == '0' ? 10 : v[1] == '2' ? 12 : 17, true);
        error = "wants 10, 12 or 17, not '" + std::string(v) + "'";
        return false;
    };
    const Option options[] = {{"--cpi", Takes::value, "N", pitch}};
    auto word = [&](std::string_view w, std::string&) {
        inputs.emplace_back(w);
        return true;
    };
    std::string why;
    if (!args::parse(argc, argv, 0, options, word, why)) return usage_error(why);
    if (inputs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& input : inputs) {
        const char* name = input.c_str();
        std::vector<vls::u8> bytes;
        std::string error;
        if (!read_file(input, kFontReadMax, bytes, &error)) {
            status = fail(error);
            continue;
        }
        FontFile font = read_font_file(bytes);
        if (font.problems.empty() && !program_loads(bytes))
            font.problems.push_back("the program's loader rejects it");
        if (!font.problems.empty()) {
            for (auto& p : font.problems) std::printf("%s: %s\n", name, p.c_str());
            status = 1;
            continue;
        }
        int lo = kMaxWidth, hi = 0, records = 0;
        AdjacentDots adjacent;
        std::string no_ink;
        std::vector<vls::u16> offs;
        for (int c = 0; c < 256; ++c) {
            if (std::find(offs.begin(), offs.end(), font.offsets[c]) == offs.end())
                offs.push_back(font.offsets[c]), ++records;
            if (!vls::is_printable(c) || vls::is_blank(c)) continue;
            lo = std::min(lo, font.records[c]->width), hi = std::max(hi, font.records[c]->width);
            CellGlyph g = from_record(*font.records[c]);
            if (!g.has_ink()) no_ink += " " + hex_code(c);
            AdjacentDots a = count_adjacent(g);
            adjacent.neighbours += a.neighbours, adjacent.under_bold += a.under_bold;
            adjacent.half_height += a.half_height;
        }
        // Dots a printer drops at 240 dots per inch (counted once per code).
        std::string dots;
        if (adjacent.neighbours || adjacent.under_bold || adjacent.half_height)
            dots = ", adjacent dots: " + std::to_string(adjacent.neighbours) + " (" +
                   std::to_string(adjacent.under_bold) + " more under bold, " +
                   std::to_string(adjacent.half_height) + " under half height)";
        std::printf("%s: ok, %zu bytes, %d records, widths %d to %d%s%s%s\n", name, font.size,
                    records, lo, hi, dots.c_str(),
                    no_ink.empty() ? "" : ", no ink:", no_ink.c_str());
        std::printf("  %s\n", describe(measure(cell_glyphs(font), cpi)).c_str());
    }
    return status;
}

int cmd_export(int argc, char** argv) {
    std::string input, output;
    const Option options[] = {{"-o", Takes::value, "FONT.bdf", args::text(output)}};
    auto word = [&](std::string_view w, std::string&) {
        input = std::string(w);
        return true;
    };
    std::string why;
    if (!args::parse(argc, argv, 0, options, word, why)) return usage_error(why);
    if (input.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (same_file(input, output)) return refuse_overwrite(output, input);
    FontFile font;
    std::string error;
    if (!load(input, font, &error)) return fail(error);
    std::string name = input.substr(input.find_last_of('/') + 1);
    if (!write_file(output, write_bdf(cell_glyphs(font), name)))
        return fail(output + ": cannot write");
    return 0;
}

int cmd_specimen(int argc, char** argv) {
#ifdef VLSFONT_SPECIMEN
    std::vector<std::string> inputs;
    std::string output;
    SpecimenOptions so;
    const Option options[] = {
        {"-o", Takes::value, "SHEET", args::text(output)},
        {"--dpi", Takes::value, "N", args::integer(so.dpi, 36, 1200)},
        {"--sample", Takes::nothing, "", args::flag(so.sample)},
        {"--crop", Takes::nothing, "", args::flag(so.crop)},
    };
    auto word = [&](std::string_view w, std::string&) {
        inputs.emplace_back(w);
        return true;
    };
    std::string why;
    if (!args::parse(argc, argv, 0, options, word, why)) return usage_error(why);
    if (inputs.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::size_t dot = output.find_last_of('.');
    if (dot == std::string::npos) return fail(output + ": give a .png or .pdf name");
    std::vector<std::string> outputs;
    for (const std::string& in : inputs) {
        std::string out = output;
        if (inputs.size() > 1) {
            std::string base = in.substr(in.find_last_of('/') + 1);
            out = output.substr(0, dot) + "-" + base + output.substr(dot);
        }
        outputs.push_back(out);
    }
    // Every sheet against every input and the other sheets, before any is
    // written: two fonts of one name in different folders make one sheet.
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        for (const std::string& in : inputs)
            if (same_file(in, outputs[k])) return refuse_overwrite(outputs[k], in);
        for (std::size_t j = 0; j < k; ++j)
            if (outputs[j] == outputs[k] || same_file(outputs[j], outputs[k])) {
                std::fprintf(stderr, "vlsfont: %s is the sheet of both %s and %s\n",
                             outputs[k].c_str(), inputs[j].c_str(), inputs[k].c_str());
                return 2;
            }
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const std::string &in = inputs[k], &out = outputs[k];
        std::string error;
        std::vector<vls::u8> bytes;
        if (!read_file(in, kFontReadMax, bytes, &error)) return fail(error);
        if (!write_specimen(in, out, so, &error)) return fail(error);
        std::printf("%s: specimen of %s\n", out.c_str(), in.c_str());
    }
    return 0;
#else
    (void)argc;
    (void)argv;
    return fail("built without the virtual printer: no specimens");
#endif
}

}  // namespace

int run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string cmd = argv[1];
    // "--help" anywhere before "--" asks for the usage, also after a command
    // ("vlsfont build --help"): every command shares the one summary.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (cmd == "build") return cmd_build(argc - 2, argv + 2);
    if (cmd == "show") return cmd_show(argc - 2, argv + 2);
    if (cmd == "check") return cmd_check(argc - 2, argv + 2);
    if (cmd == "export") return cmd_export(argc - 2, argv + 2);
    if (cmd == "specimen") return cmd_specimen(argc - 2, argv + 2);
    std::fputs(kUsage, stderr);
    return 2;
}

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vlsfont: out of memory\n", stderr);
        return 1;
    }
}
