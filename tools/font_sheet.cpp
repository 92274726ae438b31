#include "font_sheet.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "escpview/image_diff.h"
#include "escpview/png_file.h"
#include "escpview/preview.h"
#include "font_file.h"
#include "host/host.h"

namespace vlsfont {

namespace {

constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";

// A byte of the chart as text for the program: the backslash doubled.
std::string literal(int code) {
    return code == '\\' ? "\\\\" : std::string(1, static_cast<char>(code));
}

}  // namespace

std::string specimen_text(const std::string& name, bool tall, const std::string& pitch) {
    // The chart at the face's own pitch (the command `pitch`, or 10 cpi).
    std::string t = pitch;
    std::string gap = tall ? "\n" : "";
    auto line = [&](const std::string& s) { t += s + "\n" + gap; };
    line("\\B" + name + "\\B");
    line("");
    const char* hex = "0123456789ABCDEF";
    for (int hi = 2; hi < 16; ++hi) {
        std::string s = std::string(1, hex[hi]) + "x ";
        for (int lo = 0; lo < 16; ++lo) s += " " + literal(hi * 16 + lo);
        line(s);
    }
    line("03-06, 15:  \x03 \x04 \x05 \x06 \x15");
    line("");
    line(std::string("\\>10 cpi:  ") + kPangram);
    line(std::string("\\|12 cpi:  ") + kPangram);
    line(std::string("\\<17 cpi:  ") + kPangram);
    line(std::string("\\PProportional:  ") + kPangram);
    line(
        "\\P\\Bbold\\B  \\Iitalic\\I  \\Wdouble width\\W  \\Hhalf height\\H  \\Uunderlined\\U  "
        "x\\^super\\N x\\Vsub\\N");
    line("\\>\\Bbold\\B  \\Iitalic\\I  \\Wdouble width\\W  \\Hhalf height\\H  \\Uunderlined\\U");
    return t;
}

std::string sample_text(const std::string& name, const std::string& pitch) {
    // Code page 437: 84h a-umlaut, 94h o-umlaut, 81h u-umlaut, E1h sharp s.
    return (pitch.empty() ? "\\P" : pitch) + name +
           ":  The quick brown fox jumps over the lazy dog. \x84\x94\x81\xE1 0123456789\n";
}

// Cuts the PNG at `path` to the box of its dark pixels and a margin.
bool crop_png(const std::string& path, int margin, std::string* error) {
    vls::escpview::RgbImage page;
    std::string why;
    if (!vls::escpview::load_png(path, &page, &why)) {
        if (error) *error = path + ": cannot read the page image";
        return false;
    }
    const int w = page.width, h = page.height;
    auto dark = [&](int x, int y) {
        const std::uint32_t v = page.pixels[static_cast<std::size_t>(y) * w + x];
        return ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) < 3 * 128;
    };
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
    if (x1 < 0) return true;
    x0 = std::max(0, x0 - margin), y0 = std::max(0, y0 - margin);
    x1 = std::min(w - 1, x1 + margin), y1 = std::min(h - 1, y1 + margin);
    vls::escpview::PageImage cut;
    cut.width = x1 - x0 + 1;
    cut.height = y1 - y0 + 1;
    cut.stride = 3 * cut.width;
    cut.colour = true;
    cut.data.resize(static_cast<std::size_t>(cut.stride) * cut.height);
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < cut.width; ++x)
            cut.set_rgb(x, y, page.pixels[static_cast<std::size_t>(y0 + y) * w + x0 + x]);
    if (vls::escpview::write_png_file(cut, path, &why)) return true;
    if (error) *error = path + ": cannot write";
    return false;
}

bool write_specimen(const std::string& font_path, const std::string& out, const SpecimenOptions& so,
                    std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    std::ifstream in(font_path, std::ios::binary);
    // A directory opens as a stream but throws at the first read.
    if (!in || fs::is_directory(font_path, ec)) return fail(font_path + ": cannot read");
    std::vector<vls::u8> bytes(std::istreambuf_iterator<char>(in), {});
    FontFile font = read_font_file(bytes);
    if (!font.problems.empty()) return fail(font_path + ": " + font.problems[0]);
    CellGlyph h = from_record(*font.records['H']);
    bool tall = h.top() < kMainRow - 6;
    // Faces for pitch 14 carry twice the columns they print: their box
    // glyphs are 28 columns wide.
    bool condensed = font.records[0xC4]->width > 24;
    // A face for pitch 20 has box glyphs that wide (a face without them
    // prints its question mark there).
    bool boxes = font.offsets[0xC4] != font.offsets['?'];
    std::string pitch = condensed ? "\\<" : boxes && font.records[0xC4]->width == 20 ? "\\|" : "";
    // The sample line: a fixed-pitch design (one width for i and m) at
    // 10 cpi, the others at their pitch or in proportional spacing.
    bool fixed = font.records['i']->width == font.records['m']->width;
    std::string sample_pitch = !pitch.empty() ? pitch : fixed ? "\\>" : "";

    // A new folder of our own: a name known beforehand could be made first,
    // with links in it, by another user of a shared /tmp.
    std::string scratch = (fs::temp_directory_path(ec) / "vlsfont-specimen-XXXXXX").string();
    if (ec || mkdtemp(scratch.data()) == nullptr)
        return fail("cannot make a scratch folder: " + std::string(std::strerror(errno)));
    fs::path dir = scratch;
    fs::copy_file(font_path, dir / "FONT1", fs::copy_options::overwrite_existing, ec);
    std::string name = fs::path(font_path).filename().string();
    {
        std::ofstream text(dir / "specimen.txt", std::ios::binary);
        text << (so.sample ? sample_text(name, sample_pitch) : specimen_text(name, tall, pitch));
    }
    // The program finds its fonts in the current folder first.
    fs::path here = fs::current_path(ec);
    fs::current_path(dir, ec);
    std::string lpt = "--lpt1=" + (dir / "specimen.prn").string();
    // The specimen is written in code page 437: no guess, and no note of one.
    std::vector<std::string> args = {"vls80", "--batch", "--encoding=CP437", lpt, "specimen.txt"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The program's console output (its start-up panel) is not wanted here.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    int status = vls::host_main(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    if (saved >= 0) dup2(saved, STDOUT_FILENO), close(saved);
    if (null >= 0) close(null);
    fs::current_path(here, ec);

    std::ifstream prn(dir / "specimen.prn", std::ios::binary);
    std::vector<std::uint8_t> stream(std::istreambuf_iterator<char>(prn), {});
    fs::remove_all(dir, ec);
    if (status != 0) return fail("the program ended with status " + std::to_string(status));

    vls::escpview::PreviewOptions options;
    options.render.dpi = so.dpi;
    bool png = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0;
    if (so.crop && !png) return fail(out + ": only a .png is cropped");
    std::string why;
    auto preview = vls::escpview::Preview::open(out, options, &why);
    if (!preview) return fail(why);
    preview->feed(stream.data(), stream.size());
    if (!preview->finish(&why)) return fail(why);
    if (so.crop)
        for (const std::string& page : preview->files())
            if (!crop_png(page, so.dpi / 12, error)) return false;
    return true;
}

}  // namespace vlsfont
