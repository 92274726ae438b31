#include "platform/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/cp437.h"
#include "platform/console_safe.h"
#include "platform/input_encoding.h"
#include "platform/name_field.h"
#include "platform/text_start.h"

namespace vls {

namespace {

constexpr u8 kReady = 0x90;  // printer status: not busy, selected
constexpr std::size_t kPortBuffer = 64 * 1024;
constexpr std::size_t kInputBuffer = 64 * 1024;
constexpr u16 kFirstHandle = 5;  // handles 0-4 are the standard devices
constexpr u8 kCtrlC = 3;

// Signal state. A signal handler can reach only globals, so these few are
// kept here: the pending interrupt, the first signal that asked the run to
// end, and the terminal settings to put back.
volatile std::sig_atomic_t g_interrupt = 0;
volatile std::sig_atomic_t g_end_signal = 0;
int g_tty_fd = -1;
termios g_saved_tty;
termios g_raw_tty;

void restore_tty() {
    if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_saved_tty);
}

// SIGINT is Ctrl-C, and SIGTERM and SIGHUP end the run the same way: the run
// sees a Ctrl-C at its next key wait or poll, so what was printed is flushed
// and the terminal restored; the exit status names the signal. A second one
// before that ends the process at once (a write to a printer that hangs
// would otherwise never reach a poll).
void on_interrupt(int sig) {
    if (g_interrupt != 0) {
        restore_tty();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_interrupt = 1;
    if (g_end_signal == 0) g_end_signal = sig;
}

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Waits until fd has input; false when a signal asked the run to end. The
// end signals are blocked from the look at g_interrupt until ppoll lets them
// in again, so one that comes in between breaks off the wait instead of
// leaving a read blocked until the next input arrives.
bool wait_for_input(int fd) {
    sigset_t block, old;
    sigemptyset(&block);
    for (int sig : kEndSignals) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old);
    while (g_interrupt == 0) {
        pollfd p{fd, POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &old) >= 0 || errno != EINTR) break;
    }
    bool go_on = g_interrupt == 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return go_on;
}

// Signals that end the process: put the terminal back first.
void on_fatal(int sig) {
    restore_tty();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int kFatalSignals[] = {SIGQUIT};

// Ctrl-Z: the shell gets its terminal back while the program is stopped,
// and raw keys again when it goes on.
void on_stop(int) {
    restore_tty();
    std::signal(SIGTSTP, SIG_DFL);
    // The handler's own signal is blocked while it runs: unblock it so that
    // the stop happens here and now.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);  // stops here until continued
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (g_tty_fd >= 0) tcsetattr(g_tty_fd, TCSANOW, &g_raw_tty);
}

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool is_directory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// The path under dir that holds name: the exact name first, then any entry
// whose name differs only in letter case. Directories do not count.
bool find_in_dir(const std::string& dir, const char* name, std::string& path) {
    std::string exact = dir + "/" + name;
    struct stat st;
    if (stat(exact.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        path = exact;
        return true;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name) != 0) continue;
        std::string p = dir + "/" + e->d_name;
        if (stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            path = p;
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

// An open file read through a buffer of its own, so that reading one byte
// per call costs no system call. A text file in another character set is
// converted to code page 437 a chunk at a time; positions then count
// converted bytes.
class PosixPlatform::InputFile {
  public:
    // `encoding` empty: the bytes as they are; `start`: the commands put at
    // the top of the text.
    InputFile(int fd, const std::string& encoding, const std::string& start)
        : fd_(fd), buf_(new u8[kInputBuffer]) {
        if (!encoding.empty()) decoder_ = std::make_unique<InputDecoder>(encoding);
        if (!start.empty()) start_ = std::make_unique<TextStart>(start);
        struct stat st;
        may_block_ = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode);
    }
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool close() {
        if (fd_ < 0) return false;
        int r = ::close(fd_);
        fd_ = -1;
        return r == 0;
    }
    bool is_open() const { return fd_ >= 0; }

    // An identity of the open file that changes when the file is replaced
    // or written: device, file number, size and both change times. File
    // times are coarse (a clock tick), so a file changed in the last two
    // seconds could be written again without its times moving: it gets no
    // identity and is read in full.
    bool stamp(std::uint64_t& out) const {
        struct stat st;
        timespec now;
        if (fstat(fd_, &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
        if (now.tv_sec - st.st_mtim.tv_sec < 2 || now.tv_sec - st.st_ctim.tv_sec < 2) return false;
        const std::uint64_t parts[] = {static_cast<std::uint64_t>(st.st_dev),
                                       static_cast<std::uint64_t>(st.st_ino),
                                       static_cast<std::uint64_t>(st.st_size),
                                       static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                       static_cast<std::uint64_t>(st.st_mtim.tv_nsec),
                                       static_cast<std::uint64_t>(st.st_ctim.tv_sec),
                                       static_cast<std::uint64_t>(st.st_ctim.tv_nsec)};
        std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the parts
        for (std::uint64_t v : parts)
            for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
        out = h;
        return true;
    }

    // The next byte: 1 and b, 0 at the end, -1 on a read error.
    int next(u8& b) {
        if (!decoder_) {
            int r = next_raw(b);
            if (r == 1) ++pos_;
            return r;
        }
        while (out_at_ == out_.size()) {
            if (ended_) return 0;
            out_.clear();
            out_at_ = 0;
            int r = fill();
            if (r < 0) return r;
            std::vector<u8>& converted = start_ ? stage_ : out_;
            converted.clear();
            if (r == 0) {
                decoder_->finish(converted);
                ended_ = true;
            } else {
                decoder_->feed(buf_.get(), len_, converted);
                at_ = len_;
            }
            if (start_) {
                start_->feed(stage_.data(), stage_.size(), out_);
                if (ended_) start_->finish(out_);
            }
        }
        b = out_[out_at_++];
        ++pos_;
        return 1;
    }

    std::uint64_t position() const { return pos_; }

    // Moves to byte pos of the (converted) stream.
    bool seek(std::uint64_t pos) {
        if (pos == pos_) return true;
        if (pos < pos_ || !decoder_) {
            off_t to = decoder_ ? 0 : static_cast<off_t>(pos);
            if (lseek(fd_, to, SEEK_SET) < 0) return false;
            at_ = len_ = out_at_ = 0;
            out_.clear();
            ended_ = false;
            if (decoder_) decoder_->reset();
            if (start_) start_->reset();
            pos_ = static_cast<std::uint64_t>(to);
        }
        u8 b;
        while (pos_ < pos)
            if (next(b) != 1) return false;
        return true;
    }

  private:
    int next_raw(u8& b) {
        if (at_ == len_) {
            int r = fill();
            if (r <= 0) return r;
        }
        b = buf_[at_++];
        return 1;
    }

    // Reads the next chunk into buf_: 1, 0 at the end, -1 on a read error.
    int fill() {
        ssize_t n;
        // A signal that asks the run to end ends a read that waits for
        // more input (a pipe): the input ends there.
        do {
            if (may_block_ && !wait_for_input(fd_)) return -1;
            n = ::read(fd_, buf_.get(), kInputBuffer);
        } while (n < 0 && errno == EINTR && g_interrupt == 0);
        if (n <= 0) return n == 0 ? 0 : -1;
        at_ = 0;
        len_ = static_cast<std::size_t>(n);
        return 1;
    }

    int fd_;
    bool may_block_ = true;  // not a regular file: a read can wait for input
    std::unique_ptr<u8[]> buf_;
    std::size_t at_ = 0, len_ = 0;
    std::unique_ptr<InputDecoder> decoder_;
    std::unique_ptr<TextStart> start_;
    std::vector<u8> stage_;  // the converted chunk, before start_
    std::vector<u8> out_;    // the converted chunk
    std::size_t out_at_ = 0;
    bool ended_ = false;  // the decoder has given its last bytes
    std::uint64_t pos_ = 0;
};

struct PosixPlatform::Port {
    std::string dest;
    int fd = -1;
    bool own_fd = false;  // opened here, closed at the end
    bool failed = false;
    std::unique_ptr<u8[]> buf;
    std::size_t len = 0;
};

PosixPlatform::PosixPlatform(PosixConfig config) : config_(std::move(config)) {
    if (!config_.input_name.empty())
        config_.command_line.input_name = reinterpret_cast<const u8*>(config_.input_name.c_str());
    bool printer_on_stdout = false;
    for (const std::string& d : config_.lpt) printer_on_stdout |= d == "-";
    // Printer bytes and console text never mix on one stream.
    console_fd_ = printer_on_stdout ? config_.err_fd : config_.out_fd;
    console_tty_ = isatty(console_fd_) != 0;
    screen_ = !config_.batch && !printer_on_stdout && isatty(config_.out_fd);
    tty_keys_ = !config_.batch && isatty(config_.in_fd);
    for (const std::string& d : config_.lpt) {
        ports_.push_back(std::make_unique<Port>());
        ports_.back()->dest = d;
    }

    g_interrupt = 0;
    g_end_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;  // no SA_RESTART: a blocking read returns
    sigemptyset(&sa.sa_mask);
    for (int sig : kEndSignals) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write
    if (tty_keys_ && tcgetattr(config_.in_fd, &g_saved_tty) == 0) {
        g_tty_fd = config_.in_fd;
        sa.sa_handler = on_fatal;
        for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
        sa.sa_handler = on_stop;
        sigaction(SIGTSTP, &sa, nullptr);
        g_raw_tty = g_saved_tty;
        g_raw_tty.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        g_raw_tty.c_cc[VMIN] = 1;
        g_raw_tty.c_cc[VTIME] = 0;
        tcsetattr(config_.in_fd, TCSANOW, &g_raw_tty);
    }
}

PosixPlatform::~PosixPlatform() {
    finish();
    for (auto& p : ports_)
        if (p->own_fd) ::close(p->fd);
}

void PosixPlatform::finish() {
    flush_console();
    // The driver's messages have no line end; on a terminal the shell's
    // prompt would follow the last one on its line.
    if (console_tty_ && console_last_ != '\n') console_bytes("\r\n", 2);
    flush_console();
    if (g_tty_fd >= 0) {
        restore_tty();
        g_tty_fd = -1;
        for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
        std::signal(SIGTSTP, SIG_DFL);
    }
    for (int sig : kEndSignals) std::signal(sig, SIG_DFL);
}

int PosixPlatform::end_signal() const {
    return g_end_signal;
}

// Files ---------------------------------------------------------------------

int PosixPlatform::open_file(const std::string& path, bool text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (is_directory(fd)) {
        ::close(fd);
        return -1;
    }
    std::size_t slot = 0;
    while (slot < files_.size() && files_[slot] && files_[slot]->is_open()) ++slot;
    // Code page 437 text without job options, and the font files, are read
    // as they are.
    const bool convert =
        text && (!is_cp437_encoding(config_.encoding) || !config_.text_start.empty());
    auto f = std::make_unique<InputFile>(fd, convert ? config_.encoding : std::string(),
                                         text ? config_.text_start : std::string());
    if (slot == files_.size())
        files_.push_back(std::move(f));
    else
        files_[slot] = std::move(f);
    return static_cast<int>(slot);
}

PosixPlatform::InputFile* PosixPlatform::file(std::int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= files_.size()) return nullptr;
    InputFile* f = files_[static_cast<std::size_t>(slot)].get();
    return f != nullptr && f->is_open() ? f : nullptr;
}

// The name field names a file in the current directory; other files than
// the input (the font files) are also looked for in the font folders. The
// first place that holds the name is used, whether or not it opens.
u8 PosixPlatform::fcb_open(Fcb& fcb) {
    char buf[13];
    std::string_view name = field_file_name(fcb.field, buf);
    if (name.empty() || name.find('/') != std::string_view::npos) return 0xFF;
    std::vector<std::string> dirs{"."};
    if (!fcb.input_file)
        dirs.insert(dirs.end(), config_.font_dirs.begin(), config_.font_dirs.end());
    for (const std::string& dir : dirs) {
        std::string path;
        if (!find_in_dir(dir, buf, path)) continue;
        int slot = open_file(path, fcb.input_file);
        if (slot < 0) return 0xFF;
        fcb.file = slot;
        fcb.current_block = 0;
        fcb.current_record = 0;
        fcb.record_size = 128;
        return 0;
    }
    return 0xFF;
}

bool PosixPlatform::fcb_file_stamp(const Fcb& fcb, std::uint64_t& stamp) {
    InputFile* f = file(fcb.file);
    return f != nullptr && f->stamp(stamp);
}

u8 PosixPlatform::fcb_close(Fcb& fcb) {
    InputFile* f = file(fcb.file);
    if (f == nullptr) return 0xFF;
    fcb.file = -1;
    return f->close() ? 0 : 0xFF;
}

void PosixPlatform::set_transfer_address(u8* address, std::size_t room) {
    dta_ = address;
    dta_room_ = room;
}

// One record at the FCB's position into the transfer area; a partial last
// record is padded with zeros. Never writes past the area's room.
u8 PosixPlatform::fcb_read_sequential(Fcb& fcb) {
    InputFile* f = file(fcb.file);
    if (f == nullptr || dta_ == nullptr) return kFcbReadEof;
    std::size_t size = fcb.record_size == 0 ? 128 : fcb.record_size;
    // The record fields hold 23 bits of record number. While they go on
    // from where the last read ended, the file's own 64-bit position is
    // used, so a file of more records than they can count is read to its
    // end instead of wrapping around to its start.
    std::uint64_t record = std::uint64_t{fcb.current_block} * 128 + fcb.current_record;
    std::uint64_t at = f->position();
    constexpr std::uint64_t kRecordCount = std::uint64_t{1} << 23;
    if (at % size != 0 || at / size % kRecordCount != record) at = record * size;
    if (!f->seek(at)) return kFcbReadEof;
    std::size_t got = 0;
    for (u8 b; got < size && f->next(b) == 1; ++got)
        if (got < dta_room_) dta_[got] = b;
    if (got == 0) return kFcbReadEof;
    for (std::size_t i = got; i < size && i < dta_room_; ++i) dta_[i] = 0;
    if (++fcb.current_record == 128) {
        fcb.current_record = 0;
        ++fcb.current_block;
    }
    return got == size ? kFcbReadOk : kFcbReadPartial;
}

bool PosixPlatform::handle_open(const u8* name, u16& handle) {
    const char* path = reinterpret_cast<const char*>(name);
    if (*path == 0) return false;
    int slot = open_file(path, true);
    if (slot < 0) return false;
    handle = static_cast<u16>(kFirstHandle + slot);
    return true;
}

bool PosixPlatform::handle_close(u16 handle) {
    InputFile* f = file(static_cast<std::int32_t>(handle) - kFirstHandle);
    return f != nullptr && f->close();
}

bool PosixPlatform::handle_read(u16 handle, u8* buffer, u16 count, u16& bytes_read) {
    bytes_read = 0;
    InputFile* f = file(static_cast<std::int32_t>(handle) - kFirstHandle);
    if (f == nullptr) return false;
    for (u8 b; bytes_read < count;) {
        int r = f->next(b);
        if (r < 0) return bytes_read > 0;
        if (r == 0) break;
        buffer[bytes_read++] = b;
    }
    return true;
}

// Console and screen ----------------------------------------------------------

void PosixPlatform::console_bytes(const char* data, std::size_t size) {
    console_buf_.append(data, size);
    if (console_buf_.size() >= 4096) flush_console();
}

void PosixPlatform::flush_console() {
    if (console_buf_.empty()) return;
    console_last_ = console_buf_.back();
    write_all(console_fd_, console_buf_.data(), console_buf_.size());  // errors ignored
    console_buf_.clear();
}

void PosixPlatform::console_output(u8 c) {
    next_cell_ = -1;
    // On a terminal a byte from a printed file must not act on it (an
    // invalid command's character is echoed): it is shown as its PC glyph.
    if (console_tty_) {
        ConsoleBytes shown = console_safe_bytes(c);
        console_buf_.append(reinterpret_cast<const char*>(shown.bytes.data()), shown.size);
    } else {
        console_buf_.push_back(static_cast<char>(c));
    }
    if (c == '\n' || console_buf_.size() >= 4096) flush_console();
}

void PosixPlatform::console_string(const u8* text_dollar) {
    next_cell_ = -1;
    const u8* end = text_dollar;
    while (*end != '$') ++end;
    console_bytes(reinterpret_cast<const char*>(text_dollar),
                  static_cast<std::size_t>(end - text_dollar));
    flush_console();
}

void PosixPlatform::set_video_mode(u8) {
    if (!screen_) return;
    console_bytes("\x1b[H\x1b[2J", 7);
    next_cell_ = 0;
}

void PosixPlatform::set_cursor(u8, u8 row, u8 column) {
    if (!screen_) return;
    char seq[16];
    int n = std::snprintf(seq, sizeof seq, "\x1b[%u;%uH", row + 1u, column + 1u);
    console_bytes(seq, static_cast<std::size_t>(n));
    next_cell_ = row * 80 + column;
}

void PosixPlatform::write_screen(u16, u16 offset, u8 character, u8) {
    if (!screen_ || offset % 2 != 0 || offset >= 4000) return;
    int cell = offset / 2;
    if (cell != next_cell_) set_cursor(0, static_cast<u8>(cell / 80), static_cast<u8>(cell % 80));
    char utf8[4];
    char32_t c = character == 0 ? U' ' : cp437_to_unicode(character);
    console_bytes(utf8, encode_utf8(c, utf8));
    next_cell_ = cell % 80 == 79 ? -1 : cell + 1;
}

// Keyboard ------------------------------------------------------------------

u8 PosixPlatform::console_input_no_echo() {
    flush_console();
    for (;;) {
        if (g_interrupt != 0) {
            g_interrupt = 0;
            return kCtrlC;
        }
        if (config_.batch) return ' ';
        if (!wait_for_input(config_.in_fd)) continue;
        u8 c;
        ssize_t n = ::read(config_.in_fd, &c, 1);
        if (n == 1) {
            // A key that sends several bytes (an arrow key) is one key.
            pollfd p{config_.in_fd, POLLIN, 0};
            u8 rest[32];
            while (tty_keys_ && poll(&p, 1, 0) > 0 &&
                   ::read(config_.in_fd, rest, sizeof rest) > 0) {
            }
            return c;
        }
        if (n < 0 && errno == EINTR) continue;
        return ' ';  // end of input (or an error) counts as a key press
    }
}

// Polled once per input byte: cheap unless a signal came. A terminal is
// looked at every 1024th call, so keys typed while printing are taken (and
// dropped by the reading loop) as on the original machine.
bool PosixPlatform::key_waiting() {
    if (g_interrupt != 0) return true;
    if (!tty_keys_ || (++poll_count_ & 1023u) != 0) return false;
    pollfd p{config_.in_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

u8 PosixPlatform::read_key() {
    if (g_interrupt != 0) {
        g_interrupt = 0;
        return kCtrlC;
    }
    u8 c = ' ';
    if (tty_keys_ && ::read(config_.in_fd, &c, 1) != 1) c = ' ';
    return c;
}

// Printer ---------------------------------------------------------------------

// Hands the window's bytes back to its port's count.
void PosixPlatform::close_window() {
    if (window_ != nullptr)
        window_->len = static_cast<std::size_t>(window_at_ - window_->buf.get());
    window_ = nullptr;
    window_port_ = 0xFFFF;
    window_at_ = window_end_ = nullptr;
}

// The byte joins the port's buffer; a port is opened at its first byte. A
// destination that cannot be opened or written reports a time-out.
u8 PosixPlatform::printer_output_slow(u16 port, u8 byte) {
    close_window();
    if (port >= ports_.size()) return kPrinterTimeOut;
    Port& p = *ports_[port];
    if (p.failed) return kPrinterTimeOut;
    if (p.fd < 0) {
        if (p.dest == "-") {
            p.fd = config_.out_fd;
        } else {
            p.fd = ::open(p.dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            p.own_fd = p.fd >= 0;
        }
        if (p.fd < 0) {
            p.failed = true;
            return kPrinterTimeOut;
        }
        p.buf.reset(new u8[kPortBuffer]);
    }
    if (p.len == kPortBuffer && !flush_port(port)) return kPrinterTimeOut;
    p.buf[p.len++] = byte;
    window_ = &p;
    window_port_ = port;
    window_at_ = p.buf.get() + p.len;
    window_end_ = p.buf.get() + kPortBuffer;
    return kReady;
}

u8 PosixPlatform::printer_write(u16 port, const u8* data, std::size_t n, std::size_t& sent) {
    for (sent = 0; sent < n;) {
        if (port == window_port_ && window_at_ != window_end_) {
            std::size_t k = std::min(n - sent, static_cast<std::size_t>(window_end_ - window_at_));
            std::memcpy(window_at_, data + sent, k);
            window_at_ += k;
            sent += k;
        } else if (printer_output_slow(port, data[sent++]) == kPrinterTimeOut) {
            return kPrinterTimeOut;
        }
    }
    return kReady;
}

bool PosixPlatform::flush_port(u16 port) {
    close_window();
    Port& p = *ports_[port];
    if (p.len == 0) return true;
    if (observer_) observer_(port, p.buf.get(), p.len);
    bool ok = write_all(p.fd, p.buf.get(), p.len);
    p.len = 0;
    if (!ok) p.failed = true;
    return ok;
}

u8 PosixPlatform::printer_flush() {
    bool ok = true;
    for (u16 i = 0; i < ports_.size(); ++i) ok &= flush_port(i);
    return ok ? kReady : kPrinterTimeOut;
}

}  // namespace vls
