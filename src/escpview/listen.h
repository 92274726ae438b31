// A raw network printer (the protocol of port 9100): each connection is one
// job, its bytes a printer stream, printed into one PDF in a folder (see
// spool.h). At most `max_connections` jobs are read at once; the others wait
// in the listen queue.
#pragma once

#include <string>

#include "escpview/spool.h"

namespace vls::escpview {

struct ListenOptions {
    std::string address;  // "PORT" (on the loopback address) or "HOST:PORT"
    std::string folder;   // where the PDFs go
    int max_connections = 4;
    SpoolLimits limits;
    PreviewOptions preview;
};

// "PORT", "HOST:PORT" or "[HOST]:PORT" into its host (the loopback address
// when none) and port; false when it is none of these or the port is over
// 65535.
bool split_listen_address(const std::string& address, std::string* host, std::string* port);

// Serves until the process ends; returns only when it cannot start (with
// `error` set). Reports the address it listens on, and each job, on stderr.
bool serve_raw_printer(const ListenOptions& options, std::string* error);

}  // namespace vls::escpview
