// A loopback HTTP server for the tests of a network that does not answer:
// it accepts every connection and then either says nothing at all (a broken
// proxy, a firewall holding the connection) or, after reading the request,
// sends a valid reply one byte a second. Plain HTTP on 127.0.0.1, any free
// port, its own accept thread; every connection is held until the server is
// destroyed.
#ifndef VYN_NET_STALL_SERVER_H_
#define VYN_NET_STALL_SERVER_H_

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net {

class StallServer {
 public:
  enum class Mode { kSilent, kDrip };

  explicit StallServer(Mode mode);
  StallServer(const StallServer&) = delete;
  StallServer& operator=(const StallServer&) = delete;
  ~StallServer();

  bool ok() const { return port_ != 0; }
  // "http://127.0.0.1:PORT" + |path|.
  std::string Url(const std::string& path = "/") const;
  // Connections accepted so far.
  int accepted() const { return accepted_.load(); }

 private:
  void AcceptLoop();
  void Drip(SOCKET connection);

  Mode mode_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  std::mutex lock_;
  std::vector<SOCKET> connections_;  // guarded by lock_
  std::vector<std::thread> drippers_;  // guarded by lock_
  std::thread acceptor_;
};

}  // namespace net

#endif  // VYN_NET_STALL_SERVER_H_
