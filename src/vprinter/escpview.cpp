// escpview: prints an ESC/P byte stream on the virtual 8-pin printer and
// writes the pages as PDF or PNG.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "vprinter/preview.h"

namespace {

constexpr const char* kUsage =
    "usage: escpview [--dpi N] [--paper letter|a4] [--ideal] [--dot-grid] INPUT.prn -o OUT\n"
    "  OUT ends in .pdf (one file) or .png (OUT.png, or OUT-1.png, OUT-2.png ... for\n"
    "  several pages); INPUT - reads standard input.\n"
    "  --dpi N       image resolution, 36 to 1200 (default 360)\n"
    "  --paper       paper size (default letter: 8.5 x 11 inches)\n"
    "  --ideal       print every dot, even where the real head must skip one\n"
    "  --dot-grid    one pixel per dot position at 240 x 216 dpi\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "escpview: %s\n", message.c_str());
    return 1;
}

// Whether writing OUT would overwrite INPUT: the same file, or for PNG one
// of the page files OUT-1.png, OUT-2.png ... that several pages get.
bool overwrites_input(const std::string& input, const std::string& output) {
    namespace fs = std::filesystem;
    // With ec, equivalent returns false for a file that does not exist yet instead of throwing.
    std::error_code ec;
    if (input == "-") return false;
    // Compares the files themselves, so another spelling of the path or a link is recognised too.
    if (fs::equivalent(input, output, ec)) return true;
    const std::string png = ".png";
    if (output.size() <= png.size() ||
        output.compare(output.size() - png.size(), png.size(), png) != 0)
        return false;
    const fs::path in(input), out(output);
    const std::string stem = out.stem().string() + "-", name = in.filename().string();
    // For the output same.png, same-2.png passes here: the length test demands at least one
    // character between "same-" and ".png". The loop below demands digits, so same-x.png is no
    // page file.
    if (name.size() <= stem.size() + png.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - png.size(), png.size(), png) != 0)
        return false;
    for (std::size_t i = stem.size(); i < name.size() - png.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    // A bare file name has an empty parent, which equivalent could not look up.
    const fs::path in_dir = in.parent_path().empty() ? "." : in.parent_path();
    const fs::path out_dir = out.parent_path().empty() ? "." : out.parent_path();
    return fs::equivalent(in_dir, out_dir, ec);
}

}  // namespace

// Parses the options, checks the output against the input, then streams the input through Preview
// in blocks of 64 KiB. Returns 0 on success, 1 on a failure and 2 when the input or the output was
// not named. Skipped commands are listed on stderr but do not change the status.
int main(int argc, char** argv) {
    using namespace vls::printer;
    PreviewOptions options;
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes both "--dpi=72" and "--dpi 72"; the second form steps i past the value. Returns
        // null when the value is missing or the option only begins like name, as --dpix does. The
        // result points into argv, so it outlives arg.
        auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string(name) + "=";
            if (arg.compare(0, prefix.size(), prefix) == 0) return argv[i] + prefix.size();
            if (arg == name && i + 1 < argc) return argv[++i];
            return nullptr;
        };
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--ideal") {
            options.printer.ideal = true;
        } else if (arg == "--dot-grid") {
            options.render.dot_grid = true;
        } else if (arg.rfind("--dpi", 0) == 0) {
            const char* v = value("--dpi");
            char* end = nullptr;
            const long dpi = v ? std::strtol(v, &end, 10) : 0;
            // v is tested first because end is still null without it. "300x" leaves end at the x,
            // and an empty value gives 0, which the range refuses.
            if (!v || *end || dpi < kMinDpi || dpi > kMaxDpi)
                return fail("--dpi wants a number from 36 to 1200");
            options.render.dpi = int(dpi);
        } else if (arg.rfind("--paper", 0) == 0) {
            const char* v = value("--paper");
            if (v && std::strcmp(v, "letter") == 0) {
                options.printer.paper = kLetter;
            } else if (v && std::strcmp(v, "a4") == 0) {
                options.printer.paper = kA4;
            } else {
                return fail("--paper wants letter or a4");
            }
        } else if (arg == "-o" || arg.rfind("--output", 0) == 0) {
            const char* v = arg == "-o" ? (i + 1 < argc ? argv[++i] : nullptr) : value("--output");
            if (!v || !*v) return fail("-o wants the output file");
            // A later -o replaces an earlier one, while a second input is refused below.
            output = v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return fail("unknown option " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            return fail("one input file only");
        }
    }
    if (input.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The page images must never replace the stream they come from.
    if (overwrites_input(input, output))
        return fail("the output " + output + " would overwrite the input " + input);

    // The input is opened first, so a missing one fails before Preview::open is called for the
    // output.
    std::FILE* in = input == "-" ? stdin : std::fopen(input.c_str(), "rb");
    if (!in) return fail("cannot open " + input + ": " + std::strerror(errno));
    std::string error;
    auto preview = Preview::open(output, options, &error);
    if (!preview) return fail(error);

    unsigned char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) preview->feed(buffer, n);
    // fread returns 0 at the end and on an error alike, and the stream can no longer be asked
    // after fclose.
    const bool read_failed = std::ferror(in);
    if (in != stdin) std::fclose(in);
    if (read_failed) return fail("cannot read " + input);

    // The result is held back until the diagnostics are printed, so a failed finish still shows
    // what was skipped.
    const bool ok = preview->finish(&error);
    const Diagnostics& d = preview->diagnostics();
    if (d.count > 0) {
        std::fprintf(stderr, "escpview: %ld command%s skipped or ignored:\n", d.count,
                     d.count == 1 ? "" : "s");
        for (const auto& line : d.first) std::fprintf(stderr, "  %s\n", line.c_str());
        // Only the first few messages are kept: 8 skipped commands print 5 lines and the dots.
        if (d.count > long(d.first.size())) std::fprintf(stderr, "  ...\n");
    }
    if (!ok) return fail(error);
    return 0;
}
