/*
 * Runs a TCP listener that turns each accepted connection into one spool job on its own detached
 * thread. serve_raw_printer() resolves and binds the address, then loops: wait for a free slot,
 * accept, count the job as active, start the thread. The threads work by reference on the mutex,
 * condition variable, counter and options in that function's frame, so it may not return while a
 * job runs. Job numbers continue from the highest one found in the folder at the start.
 */
#include "escpview/listen.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace vls::escpview {

namespace {

// The highest N of the files "job-N..." in `folder`, so that numbers go on
// from an earlier run rather than meet its files.
long last_job(const std::string& folder) {
    // Stays 0 for a folder that cannot be opened or holds no such file, so the first job is then
    // 1. With "job-7.pdf" and "job-12.pdf" there, atol() stops at the dot, the result is 12 and
    // the next job is 13.
    long last = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strncmp(e->d_name, "job-", 4) == 0)
                last = std::max(last, std::atol(e->d_name + 4));
        closedir(d);
    }
    return last;
}

std::string peer_name(const sockaddr_storage& a) {
    char host[NI_MAXHOST] = "?";
    // The numeric form needs no name lookup, which could hold up the accept loop that calls this.
    getnameinfo(reinterpret_cast<const sockaddr*>(&a), sizeof a, host, sizeof host, nullptr, 0,
                NI_NUMERICHOST);
    return host;
}

}  // namespace

bool split_listen_address(const std::string& address, std::string* host, std::string* port) {
    // The last colon divides, so "[::1]:9100" gives "[::1]" and "9100"; the brackets come off
    // below, since getaddrinfo() wants the bare address.
    const std::size_t colon = address.rfind(':');
    *host = colon == std::string::npos ? "127.0.0.1" : address.substr(0, colon);
    *port = colon == std::string::npos ? address : address.substr(colon + 1);
    if (host->size() >= 2 && host->front() == '[' && host->back() == ']')
        *host = host->substr(1, host->size() - 2);
    // Digits and length are checked before atol(), so the number cannot overflow: "70000" has five
    // digits and fails on the range alone. Port 0 passes, and the system then picks a free one.
    if (port->empty() || port->find_first_not_of("0123456789") != std::string::npos ||
        port->size() > 5 || std::atol(port->c_str()) > 65535)
        return false;
    // ":9100" has a colon but nothing before it and is refused; the loopback default is for an
    // address without a colon.
    return !host->empty();
}

bool serve_raw_printer(const ListenOptions& options, std::string* error) {
    std::string host, port;
    if (!split_listen_address(options.address, &host, &port)) {
        *error = "--listen wants PORT or HOST:PORT, not '" + options.address + "'";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int r = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); r != 0) {
        *error = "cannot listen on " + options.address + ": " + gai_strerror(r);
        return false;
    }
    int server = -1;
    std::string why = "no address";
    // A name may resolve to several addresses, IPv4 and IPv6; the first that can be bound and
    // listened on is the one served.
    for (addrinfo* a = found; a && server < 0; a = a->ai_next) {
        server = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (server < 0) continue;
        const int on = 1;
        // Lets a restart bind the port while connections of the earlier run still linger in
        // TIME_WAIT.
        setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(server, a->ai_addr, a->ai_addrlen) != 0 || listen(server, 16) != 0) {
            // Taken before close(), which may change errno.
            why = std::strerror(errno);
            close(server);
            server = -1;
        }
    }
    freeaddrinfo(found);
    if (server < 0) {
        *error = "cannot listen on " + options.address + ": " + why;
        return false;
    }
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    // Asks for the port really bound, which differs from the one given when that was 0.
    getsockname(server, reinterpret_cast<sockaddr*>(&bound), &len);
    const int bound_port = bound.ss_family == AF_INET6
                               ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                               : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    std::fprintf(stderr, "escpview: listening on %s port %d; each job into %s\n", host.c_str(),
                 bound_port, options.folder.c_str());

    // From here to the accept loop stands the state the job threads share; `mutex` guards
    // `active`.
    std::mutex mutex;
    std::condition_variable slot_free;
    int active = 0;
    std::atomic<long> next_job{last_job(options.folder) + 1};
    PreviewOptions preview = options.preview;
    preview.jobs = 1;  // a thread a job: the connections share the machine
    for (;;) {
        {
            // The wait comes before accept4(), so a connection over the limit stays in the
            // kernel's queue instead of holding a descriptor here.
            std::unique_lock<std::mutex> lock(mutex);
            slot_free.wait(lock, [&] { return active < options.max_connections; });
        }
        sockaddr_storage peer{};
        socklen_t peer_len = sizeof peer;
        const int fd = accept4(server, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE ||
                errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors or memory, the connection stays queued and accept4() would
                // fail again at once; the pause keeps the loop from spinning until a job frees
                // something.
                if (errno != EINTR && errno != ECONNABORTED) sleep(1);
                continue;
            }
            *error = std::string("cannot accept a connection: ") + std::strerror(errno);
            close(server);
            // The jobs in progress use this frame's state: they end first.
            std::unique_lock<std::mutex> lock(mutex);
            slot_free.wait(lock, [&] { return active == 0; });
            return false;
        }
        {
            // Counted before the thread exists, so the next wait already sees this job.
            std::lock_guard<std::mutex> lock(mutex);
            ++active;
        }
        const long job = next_job++;
        const std::string from = peer_name(peer);
        try {
            // The descriptor, number and peer name are copied because they belong to this pass of
            // the loop, which moves on while the job runs.
            std::thread([&, fd, job, from] {
                SpoolResult result;
                std::string failure;
                const bool ok = spool_job(fd, options.folder, spool_file_name(job, ""), preview,
                                          options.limits, &result, &failure);
                close(fd);
                if (ok && result.file.empty())
                    std::fprintf(stderr, "escpview: job %ld from %s: no data; nothing written\n",
                                 job, from.c_str());
                else if (ok)
                    std::fprintf(stderr, "escpview: job %ld from %s: %ld bytes, %d page%s, %s\n",
                                 job, from.c_str(), result.bytes, result.pages,
                                 result.pages == 1 ? "" : "s", result.file.c_str());
                else
                    std::fprintf(stderr, "escpview: job %ld from %s: %s\n", job, from.c_str(),
                                 failure.c_str());
                // Notifying under the lock matters at shutdown: the waiter cannot see `active` at
                // 0 and destroy the condition variable before the notify is done. One wake is
                // enough, as the accept loop is the sole waiter.
                std::lock_guard<std::mutex> lock(mutex);
                --active;
                slot_free.notify_one();
            }).detach();
        } catch (const std::system_error&) {
            // No thread took the job over, so its descriptor and its slot are given back here.
            close(fd);
            std::fprintf(stderr, "escpview: job %ld from %s: cannot start a thread\n", job,
                         from.c_str());
            std::lock_guard<std::mutex> lock(mutex);
            --active;
        }
    }
}

}  // namespace vls::escpview
