// The printer ports on Linux: each port's bytes go to a file, a device or
// standard output, through a buffer of the port's own.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vls {

class PosixPorts {
  public:
    // The bytes a port holds back before it writes them out.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // `dests`: a path per port, "-" for `out_fd`. A file is created
    // (truncated) at the first byte sent to it.
    PosixPorts(const std::array<std::string, 3>& dests, int out_fd);
    ~PosixPorts();
    PosixPorts(const PosixPorts&) = delete;
    PosixPorts& operator=(const PosixPorts&) = delete;

    using Observer = std::function<void(u16 port, const u8* data, std::size_t size)>;
    void set_observer(Observer observer) { observer_ = std::move(observer); }

    // The byte goes into a window of the last port's buffer; everything
    // else (a new port, a full buffer, a failed port) takes the slow path.
    u8 output(u16 port, u8 byte) {
        if (port == window_port_ && window_at_ != window_end_) {
            *window_at_++ = byte;
            return 0x90;
        }
        return output_slow(port, byte);
    }
    u8 write(u16 port, const u8* data, std::size_t n, std::size_t& sent);
    u8 flush();

    // Whether the port was opened (a byte was sent to it).
    bool used(u16 port) const;
    // Why the port's destination could not be opened or written, as the
    // system says it; empty when it did not fail.
    const std::string& error(u16 port) const;

  private:
    struct Port;
    u8 output_slow(u16 port, u8 byte);
    void close_window();
    bool flush_port(u16 port);

    int out_fd_;
    std::vector<std::unique_ptr<Port>> ports_;
    Observer observer_;
    // Free room of the buffer of port window_port_ (none: no window).
    Port* window_ = nullptr;
    u16 window_port_ = 0xFFFF;
    u8* window_at_ = nullptr;
    u8* window_end_ = nullptr;
};

}  // namespace vls
