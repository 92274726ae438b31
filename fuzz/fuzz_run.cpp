#include "fuzz/fuzz_run.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fonts/font_builder.h"
#include "job/job.h"

namespace vls::fuzz {

std::string file_or_empty(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string as_string(const std::vector<u8>& v) {
    return std::string(v.begin(), v.end());
}

const Fonts& fonts() {
    static const Fonts f = [] {
        Fonts r;
#ifdef VLS_SOURCE_DIR
        r.first = file_or_empty(std::string(VLS_SOURCE_DIR) + "/fonts/FONT1");
        r.second = file_or_empty(std::string(VLS_SOURCE_DIR) + "/fonts/FONT2");
#endif
        if (r.first.empty()) r.first = as_string(make_test_font(12, true, 0xFF));
        if (r.second.empty()) r.second = as_string(make_test_font(7, false, 0xA5));
        return r;
    }();
    return f;
}

Outcome run_program(FuzzPlatform& fake, const std::string& tail) {
    fake.system.set_command_tail(tail);
    Run run(fake.services());
    // Fonts that tell their identity are found decoded, as by a second run.
    if (fake.files.stamps) run.font.cache = decoded_fonts();
    int status = run_job(run);
    // No name is ever taken from the text: the run opens its input and font
    // files named FONT and the digits of a number, nothing else.
    for (const std::string& name : fake.files.opened) {
        bool font = name.size() >= 5 && name.size() <= 6 && name.compare(0, 4, "FONT") == 0 &&
                    std::isdigit(static_cast<unsigned char>(name[4])) &&
                    (name.size() == 5 || std::isdigit(static_cast<unsigned char>(name[5])));
        require(font || name == "IN.TXT", "only the input and font files are opened");
    }
    // Systems before version 2 have no exit call: there the run returns.
    require(fake.system.exits == (run.options.io_mode == 1 ? 0 : 1), "a run ends through one exit");
    require(status == 0 || status == 1 || status == 130, "exit status is 0, 1 or 130");
    return {status, fake.printer.printed};
}

void put_fonts(FuzzPlatform& fake) {
    fake.files.content["FONT1"] = fonts().first;
    fake.files.content["FONT2"] = fonts().second;
}

// FONT1 and FONT2 decoded once a process, by a fixed run that loads both;
// each is still looked at (its identity asked) at its first use in a run.
const FontCache& decoded_fonts() {
    static const FontCache cache = [] {
        FuzzPlatform fake;
        fake.files.stamps = true;
        put_fonts(fake);
        fake.files.content["IN.TXT"] = "\\2x\\1y\n";
        fake.system.set_command_tail(" IN.TXT");
        Run run(fake.services());
        run_job(run);
        FontCache c = run.font.cache;
        for (CachedFont& f : c) f.checked_line = 0;
        return c;
    }();
    return cache;
}

// The text the font target prints: one line per pitch, each with a few
// glyphs in every style and their combination, a TAB, the literal backslash
// and a change of line spacing; then a line with a glyph of the second font.
std::string font_test_text() {
    std::string text;
    for (const char* pitch : {"\\>", "\\|", "\\<", "\\P"}) {
        text += pitch;
        text += "A\\Bg\\B\\U\xB3_\\U\\W\xDB\\W\\I{\\I\\H\x03y\\H\\V5\\N\\^~\\N";
        text += "\\B\\U\\W\\I\\H\\VQ\\C\t\xFF\\\\ \x15\\E\n";
    }
    // Each change of font reloads a file while the line is printed: once
    // is enough.
    return text + "\\S\\2A\\1d\n";
}

void require(bool cond, const char* what) {
    if (cond) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace vls::fuzz
