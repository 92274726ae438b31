#include "platform/posix_platform.h"

#include <sys/stat.h>

#include "platform/write_all.h"

namespace vls {

namespace {

bool printer_on_stdout(const PosixConfig& c) {
    for (const std::string& d : c.lpt)
        if (d == "-") return true;
    return false;
}

}  // namespace

bool input_is_stdin(const std::string& input_name, int in_fd) {
    if (input_name == "-") return true;
    struct stat a, b;
    return !input_name.empty() && stat(input_name.c_str(), &a) == 0 && fstat(in_fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Printer bytes and console text never mix on one stream: with a port on
// standard output the console moves to standard error, and no screen is
// drawn.
PosixPlatform::PosixPlatform(PosixConfig config)
    : config_(std::move(config)),
      files_(config_.font_dirs, config_.input_name, config_.in_fd, config_.encoding,
             config_.text_start, *config_.code_page),
      console_(printer_on_stdout(config_) ? config_.err_fd : config_.out_fd,
               !config_.batch && !printer_on_stdout(config_)),
      keys_(Keyboard::choose(config_.in_fd, config_.batch,
                             input_is_stdin(config_.input_name, config_.in_fd))),
      ports_(config_.lpt, config_.out_fd) {
    if (!config_.input_name.empty())
        config_.command_line.input_name = reinterpret_cast<const u8*>(config_.input_name.c_str());
    install_signal_handlers(keys_.is_terminal() ? keys_.fd() : -1);
    // A choice of "auto" that the text's look may not show is said on
    // standard error, beside the program's other notes, with the way out.
    const int err = config_.err_fd;
    const std::string name = config_.input_name == "-" ? "standard input" : config_.input_name;
    files_.on_auto_choice([err, name](const std::string& encoding) {
        const std::string note =
            "vls80: reading " + name + " as " + encoding + " (--encoding to change)\n";
        write_all(err, note.data(), note.size());
    });
}

PosixPlatform::~PosixPlatform() {
    finish();
}

void PosixPlatform::finish() {
    console_.finish();
    if (finished_) return;
    finished_ = true;
    remove_signal_handlers();
}

int PosixPlatform::end_signal() const {
    return vls::end_signal();
}

}  // namespace vls
