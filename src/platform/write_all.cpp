/*
 * Drains a buffer through repeated write() calls, each resuming where the last one stopped.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vls {

bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            // No byte was taken, so p and size still hold.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vls
