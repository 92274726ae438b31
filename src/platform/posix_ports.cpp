#include "platform/posix_ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/write_all.h"

namespace vls {

namespace {

constexpr u8 kReady = 0x90;  // printer status: not busy, selected

// Files, pipes and sockets are written on a thread of the port. A device is
// written from here: /dev/null takes bytes at no cost, and a printer takes
// them no faster than it prints, so that bytes queued for it would hold up
// the end of a run stopped by Ctrl-C.
bool written_on_a_thread(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace

struct PosixPorts::Port {
    u16 index = 0;
    std::string dest;
    int fd = -1;
    bool own_fd = false;  // opened here, closed at the end
    bool failed = false;
    std::string error;  // why it failed
    // Writes the buffers on its thread; none: they are written here, from
    // `own`.
    std::unique_ptr<PortWriter> writer;
    std::unique_ptr<u8[]> own;
    u8* buf = nullptr;     // the buffer being filled
    std::size_t len = 0;   // bytes in it
    std::size_t seen = 0;  // of which the observer has seen these

    void fail(int err) {
        failed = true;
        error = (dest == "-" ? "standard output" : dest) + ": " + std::strerror(err);
    }
};

PosixPorts::PosixPorts(const std::array<std::string, 3>& dests, int out_fd) : out_fd_(out_fd) {
    for (const std::string& d : dests) {
        ports_.push_back(std::make_unique<Port>());
        ports_.back()->index = static_cast<u16>(ports_.size() - 1);
        ports_.back()->dest = d;
    }
}

PosixPorts::~PosixPorts() {
    for (auto& p : ports_) {
        p->writer.reset();  // its thread is done with the descriptor
        if (p->own_fd) ::close(p->fd);
    }
}

bool PosixPorts::used(u16 port) const {
    return port < ports_.size() && (ports_[port]->fd >= 0 || ports_[port]->failed);
}

const std::string& PosixPorts::error(u16 port) const {
    static const std::string none;
    return port < ports_.size() ? ports_[port]->error : none;
}

// Hands the window's bytes back to its port's count.
void PosixPorts::close_window() {
    if (window_ != nullptr) window_->len = static_cast<std::size_t>(window_at_ - window_->buf);
    window_ = nullptr;
    window_port_ = 0xFFFF;
    window_at_ = window_end_ = nullptr;
}

// The byte joins the port's buffer; a port is opened at its first byte. A
// destination that cannot be opened or written reports a time-out.
u8 PosixPorts::output_slow(u16 port, u8 byte) {
    close_window();
    if (port >= ports_.size()) return kPrinterTimeOut;
    Port& p = *ports_[port];
    if (p.failed) return kPrinterTimeOut;
    if (p.fd < 0) {
        if (p.dest == "-") {
            p.fd = out_fd_;
        } else {
            p.fd = ::open(p.dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            p.own_fd = p.fd >= 0;
        }
        if (p.fd < 0) {
            p.fail(errno);
            return kPrinterTimeOut;
        }
        if (written_on_a_thread(p.fd)) {
            try {
                p.writer = std::make_unique<PortWriter>(p.fd, kBufferSize);
                p.buf = p.writer->buffer();
            } catch (const std::system_error&) {
                // No thread to be had: the buffer is written here.
            }
        }
        if (p.writer == nullptr) {
            p.own.reset(new u8[kBufferSize]);
            p.buf = p.own.get();
        }
    }
    if (p.len == kBufferSize && !hand_over(p)) return kPrinterTimeOut;
    p.buf[p.len++] = byte;
    window_ = &p;
    window_port_ = port;
    window_at_ = p.buf + p.len;
    window_end_ = p.buf + kBufferSize;
    return kReady;
}

u8 PosixPorts::write(u16 port, const u8* data, std::size_t n, std::size_t& sent) {
    for (sent = 0; sent < n;) {
        if (port == window_port_ && window_at_ != window_end_) {
            std::size_t k = std::min(n - sent, static_cast<std::size_t>(window_end_ - window_at_));
            std::memcpy(window_at_, data + sent, k);
            window_at_ += k;
            sent += k;
        } else if (output_slow(port, data[sent++]) == kPrinterTimeOut) {
            return kPrinterTimeOut;
        }
    }
    return kReady;
}

// Hands the full buffer on to be written; the observer sees its bytes first.
// On a port with a writer thread a failed write is noticed at the first
// hand-over (or flush) after it: a buffer later than a write made here
// would notice it while the thread keeps up, at most kHeldBack bytes later
// when it does not. The destination holds the same bytes either way: all
// before the failing one, none after.
bool PosixPorts::hand_over(Port& p) {
    close_window();
    if (p.writer == nullptr) return write_out(p);
    show_port(p);
    const bool ok = p.writer->hand_over(p.len);
    p.buf = p.writer->buffer();
    p.len = p.seen = 0;
    if (!ok) p.fail(p.writer->error());
    return ok;
}

// Writes the buffer's bytes from here.
bool PosixPorts::write_out(Port& p) {
    show_port(p);
    const bool ok = write_all(p.fd, p.buf, p.len);
    p.len = p.seen = 0;
    if (!ok) p.fail(errno);
    return ok;
}

// Once the buffers handed on are written, the rest is written from here:
// a flush costs no hand-over, and one made every so many bytes (for the
// progress line) writes as soon as it is asked. A failure is reported once:
// a port that failed before holds nothing.
bool PosixPorts::flush_port(Port& p) {
    close_window();
    if (p.failed || p.fd < 0) return true;
    if (p.writer != nullptr && !p.writer->wait()) {
        p.fail(p.writer->error());
        return false;
    }
    return p.len == 0 || write_out(p);
}

u8 PosixPorts::flush() {
    bool ok = true;
    for (auto& p : ports_) ok &= flush_port(*p);
    return ok ? kReady : kPrinterTimeOut;
}

void PosixPorts::drain() {
    for (auto& p : ports_)
        if (p->writer != nullptr) p->writer->wait();
}

void PosixPorts::show() {
    close_window();
    for (auto& p : ports_)
        if (p->buf != nullptr) show_port(*p);
}

void PosixPorts::show_port(Port& p) {
    if (observer_ && p.len > p.seen) observer_(p.index, p.buf + p.seen, p.len - p.seen);
    p.seen = p.len;
}

}  // namespace vls
