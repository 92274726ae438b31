#include "platform/port_writer.h"

#include <pthread.h>

#include <cerrno>
#include <csignal>

#include "platform/write_all.h"

namespace vls {

PortWriter::PortWriter(int fd, std::size_t buffer_size) : fd_(fd) {
    for (auto& b : bufs_) b.reset(new u8[buffer_size]);
    // The thread inherits the signal mask of the one that starts it: with
    // every signal blocked from its first instruction, none is delivered to
    // it, and Ctrl-C, SIGTERM and SIGHUP go on interrupting the program's
    // own waits.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

PortWriter::~PortWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    work_.notify_one();
    thread_.join();
}

bool PortWriter::hand_over(std::size_t size) {
    std::unique_lock lock(mutex_);
    sizes_[fill_] = size;
    // The thread sleeps only when nothing is queued.
    if (++pending_ == 1) work_.notify_one();
    fill_ = (fill_ + 1) % kBuffers;
    done_.wait(lock, [this] { return pending_ < kBuffers; });
    return error_ == 0;
}

bool PortWriter::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    return error_ == 0;
}

int PortWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void PortWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return pending_ > 0 || stop_; });
        if (stop_) return;  // what is still queued is dropped
        const u8* data = bufs_[next_].get();
        const std::size_t size = sizes_[next_];
        const bool write = error_ == 0;
        lock.unlock();
        const int err = write && !write_all(fd_, data, size) ? errno : 0;
        lock.lock();
        if (err != 0) error_ = err;
        next_ = (next_ + 1) % kBuffers;
        --pending_;
        done_.notify_one();
    }
}

}  // namespace vls
