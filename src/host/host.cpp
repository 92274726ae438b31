#include "host/host.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "base/args.h"
#include "escpview/preview.h"
#include "host/alignment_page.h"
#include "host/destinations.h"
#include "host/preview_text.h"
#include "host/progress.h"
#include "job/job.h"
#include "job/run.h"
#include "job/startup_panel.h"
#include "platform/input_encoding.h"
#include "platform/name_field.h"
#include "platform/posix_platform.h"
#include "render/line_renderer.h"

namespace vls {

namespace {

constexpr char kHelp[] =
    "Usage: vls80 [OPTIONS] INPUTFILE [LPTx[:]] [/D] [/O] [/F] [/Q] [/L]\n"
    "Prints a text file on an ESC/P 8-pin dot-matrix printer, drawn in the\n"
    "program's own bitmap fonts, or with the printer's own characters (/D).\n"
    "\n"
    "  INPUTFILE  the text file; - is standard input (key waits then read\n"
    "          the terminal, or do not wait without one)\n"
    "  LPTx    printer port LPT1, LPT2 or LPT3 (default LPT1)\n"
    "  /D      direct mode: the printer's own characters\n"
    "  /O      printer blanks for the blank left margin of each pass\n"
    "  /F      fast (120 dots per inch)\n"
    "  /Q      quality (240 dots per inch, the default)\n"
    "  /L      letter (each row printed twice)\n"
    "\n"
    "Options:\n"
    "  --lpt1=DEST, --lpt2=DEST, --lpt3=DEST\n"
    "          where a port's bytes go: a file, a device such as /dev/usb/lp0,\n"
    "          or - for standard output (default lpt1.prn ... lpt3.prn here)\n"
    "  --fonts=DIR   also look for font files (FONT0 ... FONT31) in DIR\n"
    "  --preview=OUT.pdf, --preview=OUT.png\n"
    "          also print the stream on a virtual printer into OUT: one PDF, or\n"
    "          one PNG a page (OUT-1.png, OUT-2.png ... for several pages)\n"
    "  --preview-grey  a PDF preview's pages in 8-bit grey, the dots' soft\n"
    "          edges as in the PNG pages\n"
    "  --batch       draw nothing on the screen and never wait for a key\n"
    "  --encoding=NAME\n"
    "          the input's character set: any name iconv knows (UTF-8,\n"
    "          ISO-8859-1, WINDOWS-1252, CP850, CP437 ...), turned into code\n"
    "          page 437, with look-alikes for what it lacks; default auto:\n"
    "          UTF-8 (with or without a byte-order mark), UTF-16 with one,\n"
    "          else code page 437 or 850, Windows-1252, ISO-8859-1 or -15 as\n"
    "          the text reads best (from its first non-ASCII byte, 64 KiB);\n"
    "          a choice other than UTF-8 is said on standard error\n"
    "  --utf8        the same as --encoding=UTF-8\n"
    "  --code-page=N print in code page N: 437 (default), 850 (with the euro),\n"
    "          852, 857, 866 or 737; the text is turned into it and printed\n"
    "          in its font set (the folder cpN beside the fonts); with /D the\n"
    "          printer must be set to that code page\n"
    "  --font=N      start in font N (0-31) instead of FONT1\n"
    "  --cpi=10|12|17, --proportional, --lpi=6|8\n"
    "          start at 10, 12 or 17 characters per inch, with proportional\n"
    "          spacing, at 6 or 8 lines per inch; each of these job options\n"
    "          acts as its backslash command at the top of the text (behind\n"
    "          a starting .EN line and its dot commands); --cpi=12 and\n"
    "          --cpi=17 without --font also start in the face made for that\n"
    "          pitch (FONT18, FONT13)\n"
    "  --literal     print every character as itself: backslashes and leading\n"
    "          dots are text, no backslash or dot command is read (the job\n"
    "          options still act)\n"
    "  --eject       end with a form feed unless the paper already stands at\n"
    "          the top of a form (11 inches or --form-length), so the next\n"
    "          job starts on a new sheet\n"
    "  --form-length=LEN\n"
    "          the length of one form, 0.5 to 22 inches with a unit (12in,\n"
    "          297mm, 5.5in, 432pt); each top of form at its exact place,\n"
    "          plain text kept off the perforation, formatted pages starting\n"
    "          on a new form\n"
    "  --margins=TOP,BOTTOM\n"
    "          keep TOP and BOTTOM blank on every form (0.5in,0.5in)\n"
    "  --shift=X,Y   print everything X further right and Y further down on\n"
    "          every form (0.1in,3mm), to meet pre-printed forms\n"
    "  --pages=LIST  send only these forms: 3, 2-5, 7-, 1,4-6 (with .EN the\n"
    "          formatter's pages); the rest is computed, not printed\n"
    "  --alignment-page\n"
    "          print an alignment pattern with these options in place of\n"
    "          INPUTFILE: column ruler, line numbers, ticks every 1/10 in and\n"
    "          5 mm, the corners of the printable area, the top of form\n"
    "  --progress, --no-progress\n"
    "          a progress line on standard error (default: only for a printer\n"
    "          device while standard error is a terminal, never with --batch)\n"
    "  -h, --help, --version\n"
    "  --            ends the options\n"
    "\n"
    "Environment: VLS80_LPT1 ... VLS80_LPT3 (as --lptN), VLS80_FONTS (a font\n"
    "folder, looked at after --fonts), VLS80_DOS_VERSION (e.g. 1.25).\n"
    "Font files are looked for in the current directory, then --fonts, then\n"
    "VLS80_FONTS, then the fonts shipped with the program.\n"
    "\n"
    "Exit status: 0 printed to the end, 1 after an ERROR message, 130 when\n"
    "Ctrl-C ended the run (143 SIGTERM, 129 SIGHUP), 2 for a wrong option.\n";

// The folder of the running executable.
std::string executable_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// The fonts shipped with the program: the repository's fonts/ when running
// from the build tree, else the data folder beside the installed program.
std::string shipped_fonts_dir() {
    std::string dir = executable_dir();
    if (exists(dir + "/CMakeCache.txt")) return VLS_BUILD_FONTS_DIR;
    std::string beside = dir + "/../share/vls80";
    return exists(beside) ? beside : VLS_INSTALL_FONTS_DIR;
}

}  // namespace

bool is_switch_word(std::string_view w) {
    if (w.empty() || w[0] != '/') return false;
    for (std::size_t i = 0; i < w.size();) {
        if (w[i] != '/') return false;
        ++i;
        if (i < w.size() && w[i] != '/') ++i;
    }
    return true;
}

bool parse_host_options(int argc, char** argv, HostOptions& o, std::string& error) {
    // A value that is given must not be empty.
    auto text = [](std::optional<std::string>& target) -> args::Handler {
        return [&target](std::string_view v, std::string& why) {
            std::string s;
            if (!args::text(s)(v, why)) return false;
            target = std::move(s);
            return true;
        };
    };
    auto encoding = [&o](std::string_view v, std::string& why) {
        std::string name(v);
        if (!encoding_known(name)) {
            why = "'" + name + "' is no character set this system's iconv knows (see iconv -l)";
            return false;
        }
        o.encoding = name;
        return true;
    };
    auto code_page = [&o](std::string_view v, std::string& why) {
        int n = 0;
        if (!args::parse_integer(v, 0, 9999, n) || find_code_page(n) == nullptr) {
            why = std::string("wants ") + kCodePageList + ", not '" + std::string(v) + "'";
            return false;
        }
        o.code_page = n;
        return true;
    };
    auto utf8 = [&o](std::string_view, std::string&) {
        o.encoding = "UTF-8";
        return true;
    };
    // A number from a short list (--cpi=10|12|17).
    auto one_of = [](std::optional<int>& target, std::vector<int> allowed,
                     const char* list) -> args::Handler {
        return [&target, allowed, list](std::string_view v, std::string& why) {
            int n = 0;
            for (int a : allowed)
                if (args::parse_integer(v, a, a, n)) {
                    target = n;
                    return true;
                }
            why = std::string("wants ") + list + ", not '" + std::string(v) + "'";
            return false;
        };
    };
    auto font = [&o](std::string_view v, std::string& why) {
        int n = 0;
        if (!args::integer(n, 0, 31)(v, why)) return false;
        o.font = n;
        return true;
    };
    // Lengths with a unit (12in, 297mm, 0.5in, 36pt), one or two of them.
    auto lengths = [](std::string_view v, PaperLength hi, std::int64_t& a, std::int64_t* b,
                      std::string& why) {
        const std::size_t comma = v.find(',');
        PaperLength x{}, y{};
        const bool two = b != nullptr;
        if ((comma != std::string_view::npos) != two ||
            !parse_length(v.substr(0, comma), {0}, hi, x) ||
            (two && !parse_length(v.substr(comma + 1), {0}, hi, y))) {
            why = std::string("wants ") + (two ? "two lengths A,B" : "a length") +
                  " with a unit (12in, 297mm, 0.5in, 36pt) from 0 to " +
                  std::to_string(hi.fine / kFinePerInch) + "in, not '" + std::string(v) + "'";
            return false;
        }
        a = x.rounded();
        if (two) *b = y.rounded();
        return true;
    };
    auto form_length = [&o](std::string_view v, std::string& why) {
        if (parse_length(v, kShortestForm, kLongestForm, o.paper.form_length)) return true;
        why = "wants a length with a unit (12in, 297mm, 11.69in, 432pt) from 0.5in to 22in, not '" +
              std::string(v) + "'";
        return false;
    };
    auto margins = [&o, lengths](std::string_view v, std::string& why) {
        o.paper.margins = true;
        return lengths(v, inches(22), o.paper.top, &o.paper.bottom, why);
    };
    auto shift = [&o, lengths](std::string_view v, std::string& why) {
        std::int64_t x = 0;
        if (!lengths(v, inches(2), x, &o.paper.shift_y, why)) return false;
        // Across in dots of 1/240 inch.
        PaperLength across{};
        parse_length(v.substr(0, v.find(',')), {0}, inches(2), across);
        o.paper.shift_x = (across.fine * 240 + kFinePerInch / 2) / kFinePerInch;
        return true;
    };
    auto pages = [&o](std::string_view v, std::string& why) {
        if (parse_page_list(v, o.paper.pages)) return true;
        why = "wants forms from 1 such as 3, 2-5, 7- or 1,4-6 (at most 32 ranges), not '" +
              std::string(v) + "'";
        return false;
    };
    auto progress = [&o](bool on) -> args::Handler {
        return [&o, on](std::string_view, std::string&) {
            o.progress = on;
            return true;
        };
    };
    const args::Option options[] = {
        {"--lpt1", args::Takes::after_equals, "DEST", text(o.lpt[0])},
        {"--lpt2", args::Takes::after_equals, "DEST", text(o.lpt[1])},
        {"--lpt3", args::Takes::after_equals, "DEST", text(o.lpt[2])},
        {"--fonts", args::Takes::after_equals, "DIR", text(o.fonts_dir)},
        {"--preview", args::Takes::after_equals, "OUT.pdf", text(o.preview)},
        {"--preview-grey", args::Takes::nothing, "", args::flag(o.preview_grey)},
        {"--batch", args::Takes::nothing, "", args::flag(o.batch)},
        {"--encoding", args::Takes::after_equals, "NAME", encoding},
        {"--utf8", args::Takes::nothing, "", utf8},
        {"--code-page", args::Takes::after_equals, "N", code_page},
        {"--font", args::Takes::after_equals, "N", font},
        {"--cpi", args::Takes::after_equals, "10", one_of(o.cpi, {10, 12, 17}, "10, 12 or 17")},
        {"--proportional", args::Takes::nothing, "", args::flag(o.proportional)},
        {"--lpi", args::Takes::after_equals, "6", one_of(o.lpi, {6, 8}, "6 or 8")},
        {"--eject", args::Takes::nothing, "", args::flag(o.eject)},
        {"--literal", args::Takes::nothing, "", args::flag(o.literal)},
        {"--form-length", args::Takes::after_equals, "LEN", form_length},
        {"--margins", args::Takes::after_equals, "TOP,BOTTOM", margins},
        {"--shift", args::Takes::after_equals, "X,Y", shift},
        {"--pages", args::Takes::after_equals, "LIST", pages},
        {"--alignment-page", args::Takes::nothing, "", args::flag(o.alignment_page)},
        {"--help", args::Takes::nothing, "", args::flag(o.help)},
        {"-h", args::Takes::nothing, "", args::flag(o.help)},
        {"--version", args::Takes::nothing, "", args::flag(o.version)},
        {"--progress", args::Takes::nothing, "", progress(true)},
        {"--no-progress", args::Takes::nothing, "", progress(false)},
    };
    auto word = [&o](std::string_view w, std::string&) {
        o.words.emplace_back(w);
        return true;
    };
    if (!args::parse(argc, argv, 1, options, word, error)) return false;
    if (o.preview_grey && !o.preview) {
        error = "--preview-grey goes with --preview=OUT.pdf";
        return false;
    }
    // The margins leave room for a line of 1/6 inch on every form.
    const PaperLength form = o.paper.form_length.fine != 0 ? o.paper.form_length : inches(11);
    if (o.paper.top + o.paper.bottom + 36 > form.rounded()) {
        char inches_text[32];
        std::snprintf(inches_text, sizeof inches_text, "%.2fin",
                      static_cast<double>(form.fine) / static_cast<double>(kFinePerInch));
        error = std::string("--margins leave no room for a line on a form of ") + inches_text;
        return false;
    }
    return true;
}

std::string job_option_commands(const HostOptions& o) {
    std::string s;
    // --cpi=12 and --cpi=17 without --font start in the default face made
    // for that pitch: FONT18 (20-dot cells) and FONT13 (pitch 14). The pitch
    // commands in the text switch the pitch only.
    std::optional<int> font = o.font;
    if (!font && o.cpi == 12) font = 18;
    if (!font && o.cpi == 17) font = 13;
    if (font) {
        // Always two digits, so that a digit the text starts with is not
        // read into the font number.
        s += '\\';
        s += static_cast<char>('0' + *font / 10);
        s += static_cast<char>('0' + *font % 10);
    }
    if (o.cpi) s += *o.cpi == 10 ? "\\>" : *o.cpi == 12 ? "\\|" : "\\<";
    if (o.proportional) s += "\\P";
    if (o.lpi) s += *o.lpi == 6 ? "\\S" : "\\E";
    return s;
}

void build_command_line(const std::vector<std::string>& words, CommandLine& cmd,
                        std::string& input_name) {
    cmd = CommandLine{};
    input_name.clear();
    std::vector<std::string> params, switches;
    for (const std::string& w : words) (is_switch_word(w) ? switches : params).push_back(w);
    if (words.empty()) return;

    std::string rest;  // the tail after the file name
    for (std::size_t i = 1; i < params.size(); ++i) rest += " " + params[i];
    for (const std::string& s : switches) rest += " " + s;
    std::string file;
    if (!params.empty()) {
        input_name = params[0];
        file = " " + params[0];
        for (char& c : file)
            if (c == '/') c = '\\';
    }
    // Only the switches and the printer word are read from the tail: the
    // file name gives way when the tail is too long.
    const std::size_t room = 127;
    if (file.size() + rest.size() > room) {
        std::size_t keep = rest.size() < room - 2 ? room - rest.size() : 2;
        if (file.size() > keep) file.resize(keep);
    }
    std::string tail = (file + rest).substr(0, room);
    cmd.tail_length = static_cast<u8>(tail.size());
    std::copy(tail.begin(), tail.end(), cmd.tail.begin());
    cmd.tail[cmd.tail_length] = '\r';
    if (params.size() > 0) parse_name_field(params[0], 0, cmd.first);
    if (params.size() > 1) parse_name_field(params[1], 0, cmd.second);
}

bool parse_dos_version(std::string_view t, u8& major, u8& minor) {
    auto number = [](std::string_view s, u8& v) {
        if (s.empty() || s.size() > 3) return false;
        unsigned n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + static_cast<unsigned>(c - '0');
        }
        if (n > 255) return false;
        v = static_cast<u8>(n);
        return true;
    };
    std::size_t dot = t.find('.');
    minor = 0;
    if (dot == std::string_view::npos) return number(t, major);
    return number(t.substr(0, dot), major) && number(t.substr(dot + 1), minor);
}

namespace {

// The pause before the last paper steps of a pass is for a printer: a
// character device other than /dev/null, in a run that is not in batch.
bool pauses_steps(const RunFiles& f, bool batch) {
    return !batch && f.port >= 0 && is_printer_device(f.port_dest, f.out_fd);
}

// The platform's set-up from the options and the environment.
bool make_config(const HostOptions& o, PosixConfig& config, std::string& error) {
    for (int i = 0; i < 3; ++i) {
        std::string var = "VLS80_LPT" + std::to_string(i + 1);
        const char* env = std::getenv(var.c_str());
        if (o.lpt[i])
            config.lpt[i] = *o.lpt[i];
        else if (env != nullptr && *env != 0)
            config.lpt[i] = env;
    }
    if (o.fonts_dir) {
        // A folder typed wrong would pass unseen: the fonts further on serve.
        struct stat st;
        if (stat(o.fonts_dir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "--fonts: " + *o.fonts_dir + " is not a folder";
            return false;
        }
        config.font_dirs.push_back(*o.fonts_dir);
    }
    if (const char* env = std::getenv("VLS80_FONTS"); env != nullptr && *env != 0)
        config.font_dirs.emplace_back(env);
    config.font_dirs.push_back(shipped_fonts_dir());
    if (const char* env = std::getenv("VLS80_DOS_VERSION"); env != nullptr && *env != 0) {
        if (!parse_dos_version(env, config.dos_major, config.dos_minor)) {
            error = std::string("VLS80_DOS_VERSION should look like 5.0, not ") + env;
            return false;
        }
    }
    config.batch = o.batch;
    config.encoding = o.encoding;
    config.code_page = find_code_page(o.code_page);
    // Literal text gets the job options from the job driver instead.
    config.text_start = o.literal ? std::string() : job_option_commands(o);
    build_command_line(o.words, config.command_line, config.input_name);
    return true;
}

// The alignment page is a text of its own, in memory, read as the input:
// its file goes in front of the words. An exit status when it cannot be.
std::optional<int> add_alignment_page(HostOptions& o) {
    for (const std::string& w : o.words) {
        if (is_switch_word(w)) continue;
        std::string lower;
        for (char c : w) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("lpt", 0) == 0 && lower.size() <= 5) break;  // the printer word
        std::fprintf(stderr, "vls80: --alignment-page prints in place of a text; leave out '%s'\n",
                     w.c_str());
        return 2;
    }
    const std::string text = alignment_page_text(o.paper, o.cpi.value_or(10), o.lpi.value_or(6));
    const int fd = memfd_create("vls80-alignment-page", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        lseek(fd, 0, SEEK_SET) != 0) {
        std::fprintf(stderr, "vls80: cannot make the alignment page: %s\n", std::strerror(errno));
        return 1;
    }
    o.words.insert(o.words.begin(), "/dev/fd/" + std::to_string(fd));
    return std::nullopt;
}

// The platform's set-up and the files of the run. An exit status when the
// set-up is refused or an output would be written over an input.
std::optional<int> set_up_files(const HostOptions& o, PosixConfig& config, RunFiles& files) {
    std::string error;
    if (!make_config(o, config, error)) {
        std::fprintf(stderr, "vls80: %s\n", error.c_str());
        return 2;
    }
    files = RunFiles{config.input_name,
                     config.in_fd,
                     config.out_fd,
                     printer_port_of(config.command_line.second),
                     "",
                     o.preview};
    if (files.port >= 0) files.port_dest = config.lpt[static_cast<std::size_t>(files.port)];
    if (std::string refused = check_destinations(files); !refused.empty()) {
        std::fprintf(stderr, "vls80: %s\n", refused.c_str());
        return 2;
    }
    return std::nullopt;
}

// What the progress display is told of the run.
ProgressSetup progress_setup(const HostOptions& o, const PosixConfig& config) {
    ProgressSetup shown{config.lpt, config.out_fd, config.err_fd, config.batch, o.progress};
    // The lines of 1/6 inch a form holds between its margins.
    if (o.paper.form_length.fine != 0 || o.paper.top != 0 || o.paper.bottom != 0) {
        const PaperLength form = o.paper.form_length.fine != 0 ? o.paper.form_length : inches(11);
        const std::int64_t room = form.rounded() - o.paper.top - o.paper.bottom;
        shown.form_lines = static_cast<int>(room / 36 > 0 ? room / 36 : 1);
    }
    return shown;
}

// The preview of --preview: it sees the bytes of every port as they are
// written out, and its text layer the graphics-mode text of the run made
// later. An exit status when the preview cannot be opened.
std::optional<int> open_preview(const HostOptions& o, PosixPlatform& posix, Services& services,
                                const std::unique_ptr<Run>& run,
                                std::unique_ptr<escpview::Preview>& preview,
                                std::unique_ptr<PreviewText>& preview_text) {
    escpview::PreviewOptions view;
    view.printer.top = escpview::kProgramPagesTop;  // each page of ours on one sheet
    // The sheets are the forms of the form length given (still 6/216
    // inch lower, for the descenders of a form's last line).
    if (o.paper.form_length.fine != 0) {
        view.printer.paper.form_length = static_cast<int>(o.paper.form_length.rounded());
        view.printer.exact_form_length = o.paper.form_length.fine;
    }
    // The fonts' code page; a direct-mode print's printer is set to it.
    view.code_page = find_code_page(o.code_page);
    view.printer.code_page = view.code_page;
    if (o.preview_grey) view.pdf_images = escpview::PdfImages::grey;
    std::string error;
    preview = escpview::Preview::open(*o.preview, view, &error);
    if (!preview) {
        std::fprintf(stderr, "vls80: --preview: %s\n", error.c_str());
        // A name without .pdf or .png is a wrong command line; a file
        // that cannot be written a failed run.
        return escpview::make_page_writer_accepts(*o.preview) ? 1 : 2;
    }
    posix.set_printer_observer(
        [&preview](u16, const u8* data, std::size_t n) { preview->feed(data, n); });
    // Graphics-mode text goes to the preview's text layer. Before a
    // line's text is laid down, the bytes held for the printer go out,
    // so the virtual printer has printed that line: only the moment of
    // writing changes, not the bytes.
    preview_text = std::make_unique<PreviewText>(
        [&services] { services.ports.printer_flush(); },
        [&preview, &run, shift = static_cast<int>(o.paper.shift_x) * escpview::kXPer240](
            escpview::TextMark mark, int dy) {
            // The text of a form left out is not on the page either.
            if (run && !run->printer.printing()) return;
            mark.x += shift;  // the passes begin with the shift's blank columns
            preview->mark_text(mark, dy);
        });
    return std::nullopt;
}

// The run's options from the command line, and the progress display, when
// it is shown, told the input read and the formatter's page.
void set_run_options(Run& run, const HostOptions& o, const RunFiles& files,
                     PreviewText* preview_text, ProgressDisplay* progress) {
    run.options.pause_steps = pauses_steps(files, o.batch);
    watch_glyphs(run.render, preview_text);
    run.options.eject = o.eject;
    if (o.literal) {
        run.options.literal = true;
        const std::string start = job_option_commands(o);  // 9 bytes at most
        const std::size_t n = std::min(start.size(), run.options.literal_start.size() - 2);
        std::copy_n(start.begin(), n, run.options.literal_start.begin() + 1);
    }
    run.options.paper = o.paper;
    run.options.alignment_page = o.alignment_page;
    if (progress == nullptr) return;
    run.page_listener = {[](void* display, i16 page) {
                             static_cast<ProgressDisplay*>(display)->set_page(
                                 page > 0 ? static_cast<std::uint64_t>(page) : 0);
                         },
                         progress};
    run.input_listener = {[](void* display, const u8* bytes, std::size_t n) {
                              static_cast<ProgressDisplay*>(display)->input_read(bytes, n);
                          },
                          progress};
}

// After the run, the platform finished: the preview written out and
// told, the run reported, and the exit status.
// An input or printer error ends a run as failed although the job driver
// saw none (report_run says which).
bool run_failed(const PosixPlatform& posix) {
    if (!posix.input_error().empty()) return true;
    for (u16 port = 0; port < 3; ++port)
        if (!posix.port_error(port).empty()) return true;
    return false;
}

int finish_run(PosixPlatform& posix, Services& services,
               std::unique_ptr<escpview::Preview>& preview, const RunFiles& files, int status,
               int err_fd) {
    // A run ended by a signal or by a failure (an ERROR message, an input or
    // printer error) leaves no preview: its files are removed with it, so a
    // preview on disk is always the whole of a run that printed.
    const bool failed = status != 0 || posix.end_signal() != 0 || run_failed(posix);
    if (preview && failed) {
        preview.reset();
        if (posix.end_signal() == 0)
            std::fprintf(stderr, "vls80: --preview: no preview written: the run failed\n");
    }
    if (preview) {
        services.ports.printer_flush();
        std::string error;
        if (!preview->finish(&error)) {
            std::fprintf(stderr, "vls80: --preview: %s\n", error.c_str());
            status = report_run(posix, files, status, err_fd);
            return status != 0 ? status : 1;
        }
        const auto& written = preview->files();
        std::fprintf(stderr, "vls80: preview of %d page%s: %s%s\n", preview->pages(),
                     preview->pages() == 1 ? "" : "s", written.front().c_str(),
                     written.size() > 1 ? (" ... " + written.back()).c_str() : "");
    }
    status = report_run(posix, files, status, err_fd);
    // A run ended by a signal says which (130 SIGINT, 143 SIGTERM, 129
    // SIGHUP); one that ended with an ERROR message keeps its 1.
    if (int sig = posix.end_signal(); sig != 0 && status != 1) status = 128 + sig;
    return status;
}

}  // namespace

int host_main(int argc, char** argv) {
    HostOptions o;
    std::string error;
    if (!parse_host_options(argc, argv, o, error)) {
        args::print_usage_error("vls80", error);
        return 2;
    }
    if (o.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (o.version) {
        std::printf("vls80 %s (%s)\n", VLS_VERSION, kVersionText);
        return 0;
    }
    if (o.alignment_page)
        if (std::optional<int> end = add_alignment_page(o)) return *end;

    PosixConfig config;
    RunFiles files;
    if (std::optional<int> end = set_up_files(o, config, files)) return *end;
    ProgressSetup shown = progress_setup(o, config);
    const int err_fd = config.err_fd;
    PosixPlatform posix(std::move(config));
    // The display is put in front of the printer ports only when it is
    // shown, so that a run without it costs nothing for it; the console
    // then tells it of text about to appear.
    const bool with_progress =
        files.port >= 0 && progress_shown(shown, static_cast<u16>(files.port));
    ProgressDisplay progress(posix, std::move(shown));
    Services services =
        with_progress ? Services(posix, posix, posix, posix, posix, progress) : Services(posix);
    if (with_progress)
        posix.set_before_console_text([&progress](u8 last) { progress.console_text(last); });
    std::unique_ptr<escpview::Preview> preview;
    std::unique_ptr<PreviewText> preview_text;
    // The run; the preview's text looks at its paper.
    std::unique_ptr<Run> run;
    if (o.preview)
        if (std::optional<int> end = open_preview(o, posix, services, run, preview, preview_text))
            return *end;

    int status = 0;
    try {
        run = std::make_unique<Run>(services);
        set_run_options(*run, o, files, preview_text.get(), with_progress ? &progress : nullptr);
        status = run_job(*run);
    } catch (const std::exception& e) {
        // Only the host allocates; running out of memory is reported, and
        // the terminal is put back on the way out.
        progress.finish();
        posix.finish();
        std::fprintf(stderr, "vls80: %s\n", e.what());
        return 1;
    }
    progress.finish();
    posix.finish();
    return finish_run(posix, services, preview, files, status, err_fd);
}

}  // namespace vls
