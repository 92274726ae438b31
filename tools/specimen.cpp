/*
 * Makes a sample sheet of one font by running the real program on it. write_specimen checks the
 * font, sets up a scratch folder with the font and the text from specimen_text, and calls
 * host_main there in batch mode. The printer stream it leaves is read back and fed to a Preview
 * that writes the result to the output path. Current folder and standard output are switched for
 * the whole process during the run, so other threads must not depend on them meanwhile.
 */
#include "specimen.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "font_file.h"
#include "host/host.h"
#include "printer/preview.h"

namespace vlsfont {

namespace {

constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog. 0123456789";

// A byte of the chart as text for the program: the backslash doubled.
std::string literal(int code) {
    return code == '\\' ? "\\\\" : std::string(1, static_cast<char>(code));
}

}  // namespace

std::string specimen_text(const std::string& name, bool tall) {
    std::string t;
    // For a tall face each line is followed by an empty one, which leaves room for the higher
    // glyphs.
    std::string gap = tall ? "\n" : "";
    auto line = [&](const std::string& s) { t += s + "\n" + gap; };
    line("\\B" + name + "\\B");
    line("");
    const char* hex = "0123456789ABCDEF";
    // Rows cover codes 0x20 to 0xFF: hi 4 and lo 1 give 65, the 'A'.
    for (int hi = 2; hi < 16; ++hi) {
        std::string s = std::string(1, hex[hi]) + "x ";
        for (int lo = 0; lo < 16; ++lo) s += " " + literal(hi * 16 + lo);
        line(s);
    }
    // The spaces also end each hex escape in the literal.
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

bool write_specimen(const std::string& font_path, const std::string& out, int dpi,
                    std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::ifstream in(font_path, std::ios::binary);
    if (!in) return fail(font_path + ": cannot read");
    std::vector<vls::u8> bytes(std::istreambuf_iterator<char>(in), {});
    FontFile font = read_font_file(bytes);
    if (!font.problems.empty()) return fail(font_path + ": " + font.problems[0]);
    CellGlyph h = from_record(*font.records['H']);
    // With kMainRow at 12, an H whose top is row 5 counts as tall, one at row 6 does not.
    bool tall = h.top() < kMainRow - 6;

    std::error_code ec;
    // The process id keeps runs in separate processes from sharing a folder.
    fs::path dir = fs::temp_directory_path(ec) / ("vlsfont-specimen-" + std::to_string(getpid()));
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot make a scratch folder: " + ec.message());
    // The copy is called FONT1 whatever the file was called; the heading still shows the original
    // name.
    fs::copy_file(font_path, dir / "FONT1", fs::copy_options::overwrite_existing, ec);
    std::string name = fs::path(font_path).filename().string();
    {
        // The block closes the stream, so the text is on disk before the program opens it.
        std::ofstream text(dir / "specimen.txt", std::ios::binary);
        text << specimen_text(name, tall);
    }
    // The program finds its fonts in the current folder first.
    fs::path here = fs::current_path(ec);
    fs::current_path(dir, ec);
    std::string lpt = "--lpt1=" + (dir / "specimen.prn").string();
    std::vector<std::string> args = {"vls80", "--batch", lpt, "specimen.txt"};
    // These pointers lead into the strings of args, which must stay unchanged until host_main
    // returns.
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
    // Back in the caller's folder before `out` is opened, so a relative output path means what the
    // caller expects.
    fs::current_path(here, ec);

    std::ifstream prn(dir / "specimen.prn", std::ios::binary);
    std::vector<std::uint8_t> stream(std::istreambuf_iterator<char>(prn), {});
    fs::remove_all(dir, ec);
    // Tested only after the clean-up, so a failed run leaves no scratch folder behind either.
    if (status != 0) return fail("the program ended with status " + std::to_string(status));

    vls::printer::PreviewOptions options;
    options.render.dpi = dpi;
    std::string why;
    auto preview = vls::printer::Preview::open(out, options, &why);
    if (!preview) return fail(why);
    preview->feed(stream.data(), stream.size());
    if (!preview->finish(&why)) return fail(why);
    return true;
}

}  // namespace vlsfont
