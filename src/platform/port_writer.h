// Writes a port's buffers to its file descriptor on a thread of its own, so
// that the program goes on drawing while what it printed is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "base/int16.h"

namespace vls {

class PortWriter {
  public:
    // Buffers in the ring. A sleeping thread can take long to wake on a
    // loaded machine; the buffers queued meanwhile keep the program drawing,
    // and the thread then writes them one after the other.
    static constexpr std::size_t kBuffers = 16;

    // Allocates the buffers and starts the thread, which blocks every
    // signal: they all reach the program's other threads.
    PortWriter(int fd, std::size_t buffer_size);
    // Waits for the buffer being written, drops any queued after it, and
    // ends the thread.
    ~PortWriter();
    PortWriter(const PortWriter&) = delete;
    PortWriter& operator=(const PortWriter&) = delete;

    // The buffer to fill next; it is free.
    u8* buffer() const { return bufs_[fill_].get(); }
    // Queues the first `size` bytes of buffer() for writing; waits while
    // every other buffer is queued. False when a write has failed by then.
    bool hand_over(std::size_t size);
    // Waits until every queued buffer is written; false when one failed.
    bool wait();
    // The errno of the write that failed, 0 while none did.
    int error() const;

  private:
    void run();

    const int fd_;
    std::unique_ptr<u8[]> bufs_[kBuffers];
    std::size_t sizes_[kBuffers] = {};
    std::size_t fill_ = 0;  // the program's side only

    mutable std::mutex mutex_;
    std::condition_variable work_, done_;
    std::size_t next_ = 0;     // the next buffer to write
    std::size_t pending_ = 0;  // queued or being written
    int error_ = 0;            // after a failure nothing more is written
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vls
