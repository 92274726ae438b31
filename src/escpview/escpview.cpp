// escpview: prints an ESC/P byte stream on the virtual 8-pin printer and
// writes the pages as PDF or PNG.
#include <dirent.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/args.h"
#include "base/paper_units.h"
#include "escpview/listen.h"
#include "escpview/page_writer.h"
#include "escpview/preview.h"

namespace {

using namespace vls::escpview;

constexpr const char* kUsage =
    "usage: escpview [OPTION]... INPUT.prn -o OUT [-o OUT]...\n"
    "       escpview [OPTION]... --listen=[HOST:]PORT --output-dir=DIR\n"
    "  OUT ends in .pdf (one file) or .png (OUT.png, or OUT-1.png, OUT-2.png ... for\n"
    "  several pages); each -o gets every page. INPUT - reads standard input.\n"
    "  --dpi N         image resolution, 36 to 1200 (default 360)\n"
    "  --paper P       paper size: letter (8.5 x 11 inches, the default) or a4\n"
    "  --form-length LEN  the form length, 0.5 to 22 inches with a unit (12in, 297mm,\n"
    "                  36pt), each sheet's top at its exact place (default: the\n"
    "                  paper's length); ESC C in the stream sets another\n"
    "  --underlay IMAGE  a scan of the blank form (PNG) drawn under every page: at\n"
    "                  its own resolution from the top left corner where the file\n"
    "                  states one, else scaled to the page; PDF pages then in grey\n"
    "  --top DIST      the sheet's top edge below the head's first position: N/216\n"
    "                  inch, or with a unit (0.25in, 3mm); negative above it (default 0)\n"
    "  --code-page N   the printer's own characters in code page N, as set on its\n"
    "                  panel: 437 (default), 850 (with the euro), 852, 857, 866 or\n"
    "                  737; the PDF text layer reads them in it\n"
    "  --ideal         print every dot, even where the real head must skip one\n"
    "  --dot-grid      one pixel per dot position at 240 x 216 dpi\n"
    "  --grey-pdf      PDF pages in 8-bit grey, the dots' soft edges as in PNG\n"
    "                  (three to four times larger; default black and white)\n"
    "  --max-pages N   write at most N pages, 1 to 1000000 (default 10000)\n"
    "  --jobs N        pages drawn at the same time, 1 to 64 (default: the cores)\n"
    "  -o OUT, --output=OUT  an output file; give it again for more\n"
    "  --listen=[HOST:]PORT  be a raw network printer (port 9100's protocol) on\n"
    "                  HOST (default the loopback address) instead: each\n"
    "                  connection one job, printed into a PDF in --output-dir\n"
    "  --output-dir=DIR  the folder of the jobs' PDFs (job-N.pdf)\n"
    "  --max-connections N  jobs read at once, 1 to 256 (default 4)\n"
    "  --max-job-bytes N    the longest job, 1 to 4294967296 (default 268435456)\n"
    "  -h, --help      show this summary\n"
    "  --version       show the version\n";

constexpr long kDefaultMaxPages = 10000;
constexpr int kMaxTop = 22 * kYPerInch;  // the longest form [1/216 in]

int fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "escpview: %s\n", message.c_str());
    return status;
}

int cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

// "6" is 6/216 inch; "0.25in" and "3mm" are rounded to the nearest 1/216.
bool parse_top(std::string_view v, int& rows) {
    double per_unit = 0;
    std::string_view number = v;
    if (v.size() > 2 && (v.substr(v.size() - 2) == "in" || v.substr(v.size() - 2) == "mm")) {
        per_unit = v.substr(v.size() - 2) == "in" ? kYPerInch : kYPerInch / 25.4;
        number = v.substr(0, v.size() - 2);
    }
    if (per_unit == 0) return vls::args::parse_integer(v, -kMaxTop, kMaxTop, rows);
    double d = 0;
    if (!vls::args::parse_decimal(number, -kMaxTop / per_unit, kMaxTop / per_unit, d)) return false;
    rows = int(d * per_unit + (d < 0 ? -0.5 : 0.5));
    return true;
}

// The protected file or other output that one of the files `out` may write
// is, found before anything is written: OUT itself, and for PNG every page
// file OUT-N.png already there.
std::string find_clash(const std::string& out, const OutputGuard& guard, std::string* file) {
    *file = out;
    std::string hit = guard.clash(out);
    if (!hit.empty() || !is_png_path(out)) return hit;
    const std::size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : out.substr(0, slash + 1);
    const std::string stem = out.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string prefix = stem.substr(0, stem.size() - 4) + "-",
                      ending = stem.substr(stem.size() - 4);
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::set<std::pair<dev_t, ino_t>> seen;
    struct stat st;
    if (stat(out.c_str(), &st) == 0) seen.insert({st.st_dev, st.st_ino});
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() + ending.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
            continue;
        const std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - ending.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
            continue;
        const std::string page = slash == std::string::npos ? name : dir + name;
        hit = guard.clash(page);
        if (hit.empty() && stat(page.c_str(), &st) == 0 &&
            !seen.insert({st.st_dev, st.st_ino}).second)
            hit = "another page file of the same output";
        if (!hit.empty()) {
            *file = page;
            break;
        }
    }
    closedir(d);
    return hit;
}

// What the command line asks for.
struct CommandLine {
    PreviewOptions options;
    std::string input;                 // a file to print, or "-"
    std::vector<std::string> outputs;  // its page files
    ListenOptions listen;              // or a network printer to be
    Underlay scan;                     // --underlay: options.underlay points here
    bool serving = false;
    bool help = false;
    bool version = false;
};

// Reads the command line into `cl`: -1 when it asks for something, else the
// exit status (2 for a command line in error, with the message written).
int parse_command_line(int argc, char** argv, CommandLine* cl) {
    PreviewOptions& options = cl->options;
    options.printer.max_pages = kDefaultMaxPages;
    options.jobs = std::min(cores(), kMaxJobs);
    std::string& input = cl->input;
    std::vector<std::string>& outputs = cl->outputs;
    ListenOptions& listen = cl->listen;
    bool& help = cl->help;
    std::string paper = "letter";
    auto top = [&](std::string_view v, std::string& why) {
        if (parse_top(v, options.printer.top)) return true;
        why =
            "wants a distance such as 6 (in 1/216 inch), 0.25in or 3mm, at most 22 inches, not '" +
            std::string(v) + "'";
        return false;
    };
    vls::PaperLength form_length{};
    auto form = [&](std::string_view v, std::string& why) {
        if (vls::parse_length(v, vls::kShortestForm, vls::kLongestForm, form_length)) return true;
        why = "wants a length from 0.5in to 22in with a unit (12in, 297mm, 36pt), not '" +
              std::string(v) + "'";
        return false;
    };
    std::string underlay_path;
    auto underlay = [&](std::string_view v, std::string& why) {
        return vls::args::text(underlay_path)(v, why);
    };
    auto output = [&](std::string_view v, std::string& why) {
        std::string path;
        if (!vls::args::text(path)(v, why)) return false;
        outputs.push_back(path);
        return true;
    };
    auto grey_pdf = [&](std::string_view, std::string&) {
        options.pdf_images = PdfImages::grey;
        return true;
    };
    auto code_page = [&](std::string_view v, std::string& why) {
        int n = 0;
        if (vls::args::parse_integer(v, 0, 9999, n) && vls::find_code_page(n)) {
            options.code_page = options.printer.code_page = vls::find_code_page(n);
            return true;
        }
        why = std::string("wants ") + vls::kCodePageList + ", not '" + std::string(v) + "'";
        return false;
    };
    auto paper_size = [&](std::string_view v, std::string& why) {
        if (v == "letter" || v == "a4") return paper = v, true;
        why = "wants letter or a4, not '" + std::string(v) + "'";
        return false;
    };
    const vls::args::Option table[] = {
        {"--dpi", vls::args::Takes::value, "N",
         vls::args::integer(options.render.dpi, kMinDpi, kMaxDpi)},
        {"--paper", vls::args::Takes::value, "P", paper_size},
        {"--top", vls::args::Takes::value, "DIST", top},
        {"--form-length", vls::args::Takes::value, "LEN", form},
        {"--code-page", vls::args::Takes::value, "N", code_page},
        {"--underlay", vls::args::Takes::value, "IMAGE", underlay},
        {"--ideal", vls::args::Takes::nothing, "", vls::args::flag(options.printer.ideal)},
        {"--dot-grid", vls::args::Takes::nothing, "", vls::args::flag(options.render.dot_grid)},
        {"--grey-pdf", vls::args::Takes::nothing, "", grey_pdf},
        {"--max-pages", vls::args::Takes::value, "N",
         vls::args::integer(options.printer.max_pages, 1L, 1'000'000L)},
        {"--jobs", vls::args::Takes::value, "N", vls::args::integer(options.jobs, 1, kMaxJobs)},
        {"-o", vls::args::Takes::value, "OUT", output},
        {"--output", vls::args::Takes::value, "OUT", output},
        {"--listen", vls::args::Takes::value, "ADDRESS", vls::args::text(listen.address)},
        {"--output-dir", vls::args::Takes::value, "DIR", vls::args::text(listen.folder)},
        {"--max-connections", vls::args::Takes::value, "N",
         vls::args::integer(listen.max_connections, 1, 256)},
        {"--max-job-bytes", vls::args::Takes::value, "N",
         vls::args::integer(listen.limits.max_bytes, 1L, 4294967296L)},
        {"-h", vls::args::Takes::nothing, "", vls::args::flag(help)},
        {"--help", vls::args::Takes::nothing, "", vls::args::flag(help)},
        {"--version", vls::args::Takes::nothing, "", vls::args::flag(cl->version)},
    };
    auto word = [&](std::string_view w, std::string& why) {
        if (!input.empty()) return why = "one input file only", false;
        input = std::string(w);
        return true;
    };
    std::string error;
    if (!vls::args::parse(argc, argv, 1, table, word, error)) {
        vls::args::print_usage_error("escpview", error);
        return 2;
    }
    if (help || cl->version) return -1;
    cl->serving = !listen.address.empty();
    if (argc <= 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // What the command line lacks or has too much of, said rather than the
    // whole summary.
    const char* wrong = nullptr;
    std::string host, port;
    if (cl->serving) {
        if (!split_listen_address(listen.address, &host, &port))
            error = "--listen wants PORT or HOST:PORT, not '" + listen.address + "'";
        else if (!input.empty())
            wrong = "--listen takes no input file: each connection is a job";
        else if (!outputs.empty())
            wrong = "--listen writes each job into --output-dir, not to -o";
        else if (listen.folder.empty())
            wrong = "--listen wants --output-dir=DIR for the jobs' PDFs";
    } else if (input.empty()) {
        wrong = "no input file (a printer stream, or - for standard input)";
    } else if (outputs.empty()) {
        wrong = "no output: give -o OUT.pdf or -o OUT.png";
    } else if (!listen.folder.empty()) {
        wrong = "--output-dir goes with --listen";
    }
    if (wrong) error = wrong;
    if (!error.empty()) {
        vls::args::print_usage_error("escpview", error);
        return 2;
    }
    options.printer.paper = paper == "a4" ? kA4 : kLetter;
    if (!underlay_path.empty()) {
        if (!cl->scan.read(underlay_path, &error)) return fail("--underlay: " + error, 2);
        options.underlay = &cl->scan;
        options.pdf_images = PdfImages::grey;  // the scan's greys, not only black and white
    }
    if (form_length.fine != 0) {
        options.printer.paper.form_length = int(form_length.rounded());
        options.printer.exact_form_length = form_length.fine;
    }
    return -1;
}

// The protected file or other output that one of the outputs would
// overwrite, or empty; `clashing` names the output.
std::string output_clash(const std::vector<std::string>& outputs, const OutputGuard& guard,
                         std::string* clashing) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::string clash = find_clash(outputs[i], guard, clashing);
        // Two outputs of one name, or two names of one file.
        for (std::size_t j = 0; j < i && clash.empty(); ++j) {
            std::error_code ec;
            namespace fs = std::filesystem;
            if (outputs[j] == outputs[i] || fs::equivalent(outputs[j], outputs[i], ec) ||
                fs::weakly_canonical(fs::absolute(outputs[j], ec), ec) ==
                    fs::weakly_canonical(fs::absolute(outputs[i], ec), ec))
                clash = "the output " + outputs[j], *clashing = outputs[i];
        }
        if (!clash.empty()) return clash;
    }
    return {};
}

// Serves as a network printer until the process ends.
int serve(CommandLine& cl) {
    ListenOptions& listen = cl.listen;
    std::string error;
    struct stat st;
    if (stat(listen.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail("--output-dir: " + listen.folder + " is not a folder", 2);
    remove_outputs_on_signals();
    listen.preview = cl.options;
    listen.limits.max_pages = cl.options.printer.max_pages;
    serve_raw_printer(listen, &error);
    return fail(error);
}

// Prints the input file into the outputs.
int print_file(const CommandLine& cl) {
    const std::string& input = cl.input;
    std::string error;
    std::FILE* in = input == "-" ? stdin : std::fopen(input.c_str(), "rb");
    if (!in) return fail("cannot open " + input + ": " + std::strerror(errno));
    // The page images must never replace the stream they come from, nor one
    // another: checked before anything is written.
    // Each output is written whole or not at all: under a temporary name
    // until every page is in, removed on a failure or an end signal.
    OutputGuard guard(OutputGuard::Writes::whole);
    remove_outputs_on_signals();
    guard.protect_descriptor(fileno(in), "the input file");
    std::string clashing;
    const std::string clash = output_clash(cl.outputs, guard, &clashing);
    if (!clash.empty()) {
        if (in != stdin) std::fclose(in);
        return fail("the output " + clashing + " is " + clash +
                        ", which it would overwrite; nothing was written",
                    2);
    }
    // A name of no known kind is a mistake of the command line.
    for (const std::string& out : cl.outputs)
        if (!make_page_writer_accepts(out)) {
            if (in != stdin) std::fclose(in);
            vls::args::print_usage_error("escpview", "the output must end in .pdf or .png: " + out);
            return 2;
        }
    auto preview = Preview::open(cl.outputs, cl.options, &error, &guard);
    if (!preview) {
        if (in != stdin) std::fclose(in);
        return fail(error, guard.clashed() ? 2 : 1);
    }

    static unsigned char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) preview->feed(buffer, n);
    const int read_errno = std::ferror(in) ? errno : 0;
    if (in != stdin) std::fclose(in);

    // What was read is printed, even when reading failed.
    const bool ok = preview->finish(&error);
    const Diagnostics& d = preview->diagnostics();
    // An output that failed stopped the printer short: its complaints about
    // the end of the input are not the input's fault.
    if (d.count > 0 && !preview->output_failed()) {
        std::fprintf(stderr, "escpview: %ld command%s skipped or ignored:\n", d.count,
                     d.count == 1 ? "" : "s");
        for (const auto& line : d.first) std::fprintf(stderr, "  %s\n", line.c_str());
        if (d.count > long(d.first.size())) std::fprintf(stderr, "  ...\n");
    }
    if (read_errno) return fail("cannot read " + input + ": " + std::strerror(read_errno));
    if (!ok) return fail(error, guard.clashed() ? 2 : 1);
    return 0;
}

int run(int argc, char** argv) {
    CommandLine cl;
    if (const int status = parse_command_line(argc, argv, &cl); status >= 0) return status;
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("escpview %s\n", VLS_VERSION);
        return 0;
    }
    return cl.serving ? serve(cl) : print_file(cl);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The buffers of one page, up to a few MB each, are freed and wanted
    // again for the next: kept by the process, they are not handed back to
    // the system and refaulted, zeroed page by page, for every page.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    // Memory that cannot be had ends the run with a message, whatever asked for it.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::system_error& e) {
        return fail(std::string("cannot start a job: ") + e.what());
    }
}
