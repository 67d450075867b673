/*
 * Runs a loopback listener on a system-chosen port with one accept thread; in drip mode each
 * accepted connection gets its own thread, and the destructor stops them all by closing the
 * sockets their blocking calls wait on.
 */
#include "net/stall_server.h"

#include <ws2tcpip.h>

#include <chrono>

namespace net {
namespace {

// A complete, valid reply: what the drip sends, byte by byte.
constexpr char kReply[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 52\r\n\r\n"
    "{\"errNo\":\"0\",\"retMsg\":\"success\",\"retData\":{\"x\":1}}  ";

}  // namespace

StallServer::StallServer(Mode mode) : mode_(mode) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
  listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener_ == INVALID_SOCKET) return;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // The port is left zero, so bind takes any free port and getsockname reads back the one chosen;
  // any failure leaves port_ zero and ok() false.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof(address);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return;
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

StallServer::~StallServer() {
  // The listener is closed before the join so the blocked accept fails, and the acceptor is joined
  // before the list is taken so no connection is added afterwards.
  stopping_.store(true);
  if (listener_ != INVALID_SOCKET) ::closesocket(listener_);
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> drippers;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (SOCKET s : connections_) ::closesocket(s);
    drippers.swap(drippers_);
  }
  for (std::thread& t : drippers) t.join();
  ::WSACleanup();
}

std::string StallServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void StallServer::AcceptLoop() {
  while (!stopping_.load()) {
    SOCKET connection = ::accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    ++accepted_;
    std::lock_guard<std::mutex> hold(lock_);
    // Kept open here, in both modes, until the destructor closes it.
    connections_.push_back(connection);
    if (mode_ == Mode::kDrip) drippers_.emplace_back([this, connection] { Drip(connection); });
  }
}

void StallServer::Drip(SOCKET connection) {
  // Read the request head first, as a real server would.
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    int got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got <= 0) return;
    head.append(buffer, got);
  }
  for (const char* p = kReply; *p && !stopping_.load(); ++p) {
    if (::send(connection, p, 1, 0) != 1) return;
    // Ten 100 ms sleeps per byte, each checking stopping_, so a dripper notices destruction within
    // about 100 ms.
    for (int i = 0; i < 10 && !stopping_.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace net
