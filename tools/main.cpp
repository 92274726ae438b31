// vlsfont: compiles, inspects, checks and exports the program's font files.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "bdf.h"
#include "compile.h"
#include "font_file.h"
#include "fonts/font_state.h"
#include "program_check.h"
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
    "         --fallback FILE second source for codes SOURCE lacks (may repeat)\n"
    "         SOURCE and each fallback take the face options (size to max-width)\n"
    "         given before them\n"
    "         --box-width N   width of the drawn box and block glyphs (default 24;\n"
    "                         0 takes them from the sources)\n"
    "         --codes LIST    codes to include, e.g. 20-7E,C4 (others print as '?')\n"
    "         --verbose       list squeezed, clipped and fallback glyphs\n"
    "       vlsfont show FONTFILE [TEXT]\n"
    "       vlsfont check FONTFILE...\n"
    "       vlsfont export FONTFILE -o FONT.bdf\n"
    "       vlsfont specimen [--dpi N] [--sample] [--crop] FONTFILE... -o SHEET.png|SHEET.pdf\n"
    "         prints each font's specimen through vls80 and the virtual printer\n"
    "         (several fonts: SHEET-FONTFILE.png ...); --sample prints one line,\n"
    "         --crop cuts a PNG to the ink\n";

// A directory opens as a stream but fails (throws) at the first read.
bool read_file(const std::string& path, std::vector<vls::u8>& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out.flush());
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vlsfont: %s\n", message.c_str());
    return 1;
}

// Whether writing `output` would overwrite `input` (the same file under any
// name). A file that does not exist yet overwrites nothing.
bool same_file(const std::string& input, const std::string& output) {
    std::error_code ec;
    return std::filesystem::equivalent(input, output, ec) && !ec;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int cmd_build(int argc, char** argv) {
    FaceOptions face, primary;
    BuildOptions o;
    o.codes = all_codes();
    std::string output, source;
    bool verbose = false;
    std::vector<FaceOptions> fallbacks;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vlsfont: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-o")
            output = value();
        else if (a == "--size")
            face.size = std::atof(value().c_str());
        else if (a == "--hscale")
            face.hscale = std::atof(value().c_str());
        else if (a == "--shift")
            face.shift = std::atoi(value().c_str());
        else if (a == "--repeat")
            face.repeat = std::atoi(value().c_str());
        else if (a == "--no-thin")
            face.thin = false;
        else if (a == "--trim")
            face.trim = true;
        else if (a == "--max-width")
            face.max_width = std::atoi(value().c_str());
        else if (a == "--box-width")
            o.box_width = std::atoi(value().c_str());
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--codes") {
            if (!parse_codes(value(), o.codes)) return fail("bad code list: " + a);
        } else if (a == "--fallback") {
            FaceOptions f = face;
            f.path = value();
            fallbacks.push_back(f);
        } else if (!a.empty() && a[0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            source = a;
            primary = face;
        }
    }
    if (source.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    fallbacks.insert(fallbacks.begin(), primary);
    for (const FaceOptions& f : fallbacks)
        if (same_file(f.path.empty() ? source : f.path, output))
            return fail(output + ": would overwrite the input " +
                        (f.path.empty() ? source : f.path));
    for (const FaceOptions& f : fallbacks)
        if (f.size <= 0 || f.hscale <= 0 || f.repeat < 1 || f.max_width < 1 ||
            f.max_width > kMaxWidth)
            return fail("face option out of range");
    if (o.box_width < 0 || o.box_width > kMaxWidth) return fail("box width out of range");
    std::array<CellGlyph, 256> glyphs;
    std::string error;
    if (ends_with(source, ".bdf")) {
        std::vector<vls::u8> bytes;
        if (!read_file(source, bytes)) return fail(source + ": cannot read");
        std::string text(bytes.begin(), bytes.end());
        if (!read_bdf(text, glyphs, &error)) return fail(source + ": " + error);
    } else {
        fallbacks[0].path = source;
        o.sources = fallbacks;
        Compiled c;
        if (!compile(o, c, &error)) return fail(error);
        if (verbose)
            for (auto& n : c.notes) std::fprintf(stderr, "%s\n", n.c_str());
        if (!c.missing.empty()) {
            std::string m;
            for (int code : c.missing) m += " " + hex_code(code);
            std::fprintf(stderr, "vlsfont: %s: no source has%s (printed as the fallback glyph)\n",
                         output.c_str(), m.c_str());
        }
        glyphs = c.glyphs;
    }
    if (verbose) {
        std::string sizes = "record bytes:";
        for (int c = 0; c < 256; ++c)
            if (vls::is_printable(c))
                sizes +=
                    " " + hex_code(c) + "=" +
                    std::to_string(vls::record_size(to_record(glyphs[c], vls::is_box_code(c))));
        std::fprintf(stderr, "%s\n", sizes.c_str());
    }
    std::vector<vls::u8> file = pack(glyphs, &error);
    if (file.empty()) return fail(output + ": " + error);
    FontFile check = read_font_file(file);
    if (!check.problems.empty() || !program_loads(file))
        return fail(output + ": the built file does not check: " +
                    (check.problems.empty() ? "rejected by the loader" : check.problems[0]));
    if (!write_file(output, std::string(file.begin(), file.end())))
        return fail(output + ": cannot write");
    std::printf("%s: %zu bytes\n", output.c_str(), file.size());
    return 0;
}

bool load(const std::string& path, FontFile& font, std::string* error) {
    std::vector<vls::u8> bytes;
    if (!read_file(path, bytes)) {
        *error = path + ": cannot read";
        return false;
    }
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
    if (argc < 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 0;
    for (int i = 0; i < argc; ++i) {
        std::vector<vls::u8> bytes;
        if (!read_file(argv[i], bytes)) {
            status = fail(std::string(argv[i]) + ": cannot read");
            continue;
        }
        FontFile font = read_font_file(bytes);
        if (font.problems.empty() && !program_loads(bytes))
            font.problems.push_back("the program's loader rejects it");
        if (!font.problems.empty()) {
            for (auto& p : font.problems) std::printf("%s: %s\n", argv[i], p.c_str());
            status = 1;
            continue;
        }
        int lo = kMaxWidth, hi = 0, records = 0;
        std::string no_ink;
        std::vector<vls::u16> offs;
        for (int c = 0; c < 256; ++c) {
            if (std::find(offs.begin(), offs.end(), font.offsets[c]) == offs.end())
                offs.push_back(font.offsets[c]), ++records;
            if (!vls::is_printable(c) || vls::is_blank(c)) continue;
            lo = std::min(lo, font.records[c]->width), hi = std::max(hi, font.records[c]->width);
            if (!from_record(*font.records[c]).has_ink()) no_ink += " " + hex_code(c);
        }
        std::printf("%s: ok, %zu bytes, %d records, widths %d to %d%s%s\n", argv[i], font.size,
                    records, lo, hi, no_ink.empty() ? "" : ", no ink:", no_ink.c_str());
    }
    return status;
}

int cmd_export(int argc, char** argv) {
    std::string input, output;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else
            input = a;
    }
    if (input.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (same_file(input, output)) return fail(output + ": would overwrite the input");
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
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "--dpi" && i + 1 < argc)
            so.dpi = std::atoi(argv[++i]);
        else if (a == "--sample")
            so.sample = true;
        else if (a == "--crop")
            so.crop = true;
        else
            inputs.push_back(a);
    }
    int dpi = so.dpi;
    if (inputs.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (dpi < 36 || dpi > 1200) return fail("--dpi wants a number from 36 to 1200");
    std::size_t dot = output.find_last_of('.');
    if (dot == std::string::npos) return fail(output + ": give a .png or .pdf name");
    for (const std::string& in : inputs) {
        std::string out = output;
        if (inputs.size() > 1) {
            std::string base = in.substr(in.find_last_of('/') + 1);
            out = output.substr(0, dot) + "-" + base + output.substr(dot);
        }
        if (same_file(in, out)) return fail(out + ": would overwrite the input " + in);
        std::string error;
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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd == "build") return cmd_build(argc - 2, argv + 2);
    if (cmd == "show") return cmd_show(argc - 2, argv + 2);
    if (cmd == "check") return cmd_check(argc - 2, argv + 2);
    if (cmd == "export") return cmd_export(argc - 2, argv + 2);
    if (cmd == "specimen") return cmd_specimen(argc - 2, argv + 2);
    std::fputs(kUsage, stderr);
    return 2;
}
