// TCP connections to network printers and print servers within a time limit.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

// Connects to host:port (a name or a numeric address) within connectMs; the
// non-blocking socket, or -1 with the reason in why ("connection refused",
// "no answer within 3 s", "cannot find the host H").
int ConnectTcp(const std::string& host, uint16_t port, int connectMs, std::string* why = nullptr);

}  // namespace qb
