#include "platform/posix_ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/write_all.h"

namespace vls {

namespace {

constexpr u8 kReady = 0x90;  // printer status: not busy, selected
constexpr std::size_t kPortBuffer = PosixPorts::kBufferSize;
constexpr int kPipeSize = 1 << 20;  // what any user may ask for by default

}  // namespace

struct PosixPorts::Port {
    std::string dest;
    int fd = -1;
    bool own_fd = false;  // opened here, closed at the end
    bool failed = false;
    std::string error;  // why it failed
    std::unique_ptr<u8[]> buf;
    std::size_t len = 0;

    void fail(int err) {
        failed = true;
        error = (dest == "-" ? "standard output" : dest) + ": " + std::strerror(err);
    }
};

PosixPorts::PosixPorts(const std::array<std::string, 3>& dests, int out_fd) : out_fd_(out_fd) {
    for (const std::string& d : dests) {
        ports_.push_back(std::make_unique<Port>());
        ports_.back()->dest = d;
    }
}

PosixPorts::~PosixPorts() {
    for (auto& p : ports_)
        if (p->own_fd) ::close(p->fd);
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
    if (window_ != nullptr)
        window_->len = static_cast<std::size_t>(window_at_ - window_->buf.get());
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
        // A pipe of 64 KiB takes one buffer at a time: each write waits for
        // the reader to empty it, two switches of process a buffer. With
        // room for many the reader takes them in larger reads. The system
        // may refuse the size (the pipe then stays as it is).
        struct stat st;
        if (fstat(p.fd, &st) == 0 && S_ISFIFO(st.st_mode)) fcntl(p.fd, F_SETPIPE_SZ, kPipeSize);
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

bool PosixPorts::flush_port(u16 port) {
    close_window();
    Port& p = *ports_[port];
    if (p.len == 0) return true;
    if (observer_) observer_(port, p.buf.get(), p.len);
    bool ok = write_all(p.fd, p.buf.get(), p.len);
    p.len = 0;
    if (!ok) p.fail(errno);
    return ok;
}

u8 PosixPorts::flush() {
    bool ok = true;
    for (u16 i = 0; i < ports_.size(); ++i) ok &= flush_port(i);
    return ok ? kReady : kPrinterTimeOut;
}

}  // namespace vls
