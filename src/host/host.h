// The Linux front end: the command line, the environment and the set-up of
// the platform for one run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/paper_units.h"
#include "devices/print_options.h"
#include "platform/platform.h"

namespace vls {

// What the command line and the environment ask for.
struct HostOptions {
    std::array<std::optional<std::string>, 3> lpt;  // --lptN=DEST
    std::optional<std::string> fonts_dir;           // --fonts=DIR
    std::optional<std::string> preview;             // --preview=OUT.pdf|OUT.png
    bool preview_grey = false;  // --preview-grey: a PDF preview's pages as 8-bit grey images
    bool batch = false;
    std::string encoding = "auto";  // --encoding=NAME; --utf8 is --encoding=UTF-8
    int code_page = 437;            // --code-page=N
    // The job options: backslash commands at the top of the text.
    std::optional<int> font;  // --font=N, 0 to 31
    std::optional<int> cpi;   // --cpi=10|12|17
    bool proportional = false;
    std::optional<int> lpi;  // --lpi=6|8
    bool eject = false;      // --eject: end on the top of a form
    bool literal = false;    // --literal: no backslash or dot command is read
    // --form-length, --margins, --shift, --pages
    PaperOptions paper;
    bool alignment_page = false;  // --alignment-page: the pattern in place of a text
    bool help = false;
    bool version = false;
    std::optional<bool> progress;    // --progress, --no-progress
    std::vector<std::string> words;  // the DOS words, in order
};

// Reads argv[1..]; false with `error` set for an unknown or malformed option.
bool parse_host_options(int argc, char** argv, HostOptions& options, std::string& error);

// The backslash commands that stand for the job options, in the order they
// act: the font, the pitch, proportional spacing (after the pitch, which
// switches it off), the line spacing.
std::string job_option_commands(const HostOptions& options);

// A switch word: "/" followed by at most one character, or several such
// pairs glued together ("/D", "/d/o", "/").
bool is_switch_word(std::string_view word);

// The command line as the system would hand it over: the tail (the
// parameter words with "/" written as "\", then the switch words; the file
// name shortened if that is needed to keep within 127 bytes), the fields
// of the first two parameter words, and the input file's word whole.
void build_command_line(const std::vector<std::string>& words, CommandLine& cmd,
                        std::string& input_name);

// "MAJOR[.MINOR]" as in VLS80_DOS_VERSION ("1.25" is major 1, minor 25).
bool parse_dos_version(std::string_view text, u8& major, u8& minor);

// Runs the program; returns the process exit status.
int host_main(int argc, char** argv);

}  // namespace vls
