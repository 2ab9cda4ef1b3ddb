/*
 * Implements the socket layer on Linux, mostly as thin wrappers over the system calls. Descriptors
 * are opened close-on-exec. Sends and receives pass MSG_DONTWAIT, so they never wait whatever the
 * socket's mode, and sends also pass MSG_NOSIGNAL. Sends and receives broken by a signal are
 * retried at most MAX_INTERRUPTS times, while accept and poll are retried without limit. State
 * checks poll one descriptor with a zero timeout and read SO_ERROR, which also clears the pending
 * error.
 */
#include "platform/Socket.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace vx {
namespace platform {

namespace {

// Retries of a send or receive broken by a signal.
const int MAX_INTERRUPTS = 100;

} // namespace

int socketStartup() { return 0; }

int socketCleanup() { return 0; }

int socketError() { return errno; }

bool isWouldBlock(int code) { return code == EAGAIN || code == EWOULDBLOCK; }

// EINTR counts as going on, because a connect broken by a signal continues by itself (see
// socketConnect).
bool isInProgress(int code) { return code == EINPROGRESS || code == EALREADY || code == EINTR; }

bool isConnectionGone(int code) {
  return code == ENOTCONN || code == ECONNRESET || code == EPIPE || code == EBADF ||
         code == ENOTSOCK;
}

std::string socketErrorText(int code) {
  const char *text = strerror(code);
  return text ? std::string(text) : std::string();
}

int socketOpen(int family, int type, int protocol) {
  return ::socket(family, type | SOCK_CLOEXEC, protocol);
}

int socketBindAny(int sock, unsigned short port) {
  struct sockaddr_in serv_addr;
  memset(&serv_addr, 0, sizeof(serv_addr));
  serv_addr.sin_family = AF_INET;
  serv_addr.sin_addr.s_addr = htonl(INADDR_ANY);
  serv_addr.sin_port = htons(port);
  // Allow a restart on a port whose old connections are still in TIME_WAIT.
  int on = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  return ::bind(sock, reinterpret_cast<struct sockaddr *>(&serv_addr), sizeof(serv_addr));
}

int socketListen(int sock, int backlog) { return ::listen(sock, backlog); }

int socketAccept(int sock) {
  struct sockaddr_in addr;
  socklen_t len = sizeof(addr);
  // As under Winsock, the new socket takes the listening socket's mode.
  int listen_flags = ::fcntl(sock, F_GETFL, 0);
  int flags = SOCK_CLOEXEC;
  // When the listener's flags cannot be read, the new socket is blocking.
  if (listen_flags >= 0 && (listen_flags & O_NONBLOCK)) flags |= SOCK_NONBLOCK;
  int s;
  do {
    s = ::accept4(sock, reinterpret_cast<struct sockaddr *>(&addr), &len, flags);
  } while (s < 0 && errno == EINTR);
  return s;
}

int socketConnect(int sock, const struct addrinfo *p_addr) {
  // Broken by a signal, the connect goes on by itself: not started again.
  return ::connect(sock, p_addr->ai_addr, p_addr->ai_addrlen);
}

namespace {

// Polls one socket without waiting: its events of interest into *p_revents,
// or -1 when poll failed.
int pollNow(int sock, short events, short *p_revents) {
  struct pollfd p;
  p.fd = sock;
  p.events = events;
  p.revents = 0;
  int r;
  do {
    r = ::poll(&p, 1, 0);
  } while (r < 0 && errno == EINTR);
  *p_revents = p.revents;
  return r < 0 ? -1 : 0;
}

} // namespace

int socketConnectDone(int sock, int *p_code) {
  *p_code = 0;
  short revents = 0;
  if (pollNow(sock, POLLOUT, &revents) < 0) return -1;
  // No writable, error or hang-up event yet: the connect is still going on.
  if (revents == 0) return 0;
  if (revents & POLLNVAL) {
    *p_code = EBADF;
    return 1;
  }
  int err = 0;
  socklen_t len = sizeof(err);
  // Reading SO_ERROR also clears it; 0 means the connect succeeded.
  if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -1;
  *p_code = err;
  return 1;
}

int socketClose(int sock) { return ::close(sock); }

int socketAbort(int sock) {
  struct linger lg;
  lg.l_onoff = 1;
  // Linger on with a zero timeout makes close drop the unsent bytes and reset the connection.
  lg.l_linger = 0;
  ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
  return ::close(sock);
}

int socketHandOver(int sock) {
  ::shutdown(sock, SHUT_WR);
  return ::close(sock);
}

long descriptorLimit() {
  struct rlimit lim;
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return -1;
  // A limit too large for long is also reported as -1.
  return lim.rlim_cur > rlim_t(LONG_MAX) ? -1 : static_cast<long>(lim.rlim_cur);
}

int resolveAddress(const char *host, const char *port, struct addrinfo **pp_result) {
  struct addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  *pp_result = nullptr;
  return ::getaddrinfo(host, port, &hints, pp_result);
}

std::string resolveErrorText(int code) {
  // EAI_SYSTEM leaves the cause in errno, so this must run before another call changes errno.
  if (code == EAI_SYSTEM) return socketErrorText(errno);
  const char *text = gai_strerror(code);
  return text ? std::string(text) : std::string();
}

void freeAddresses(struct addrinfo *p_addr) {
  if (p_addr) ::freeaddrinfo(p_addr);
}

int socketSetNonBlocking(int sock, bool non_blocking) {
  int flags = ::fcntl(sock, F_GETFL, 0);
  if (flags < 0) return -1;
  flags = non_blocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return ::fcntl(sock, F_SETFL, flags) < 0 ? -1 : 0;
}

int socketSend(int sock, const void *buffer, int bytes) {
  return static_cast<int>(
      ::send(sock, buffer, static_cast<size_t>(bytes), MSG_NOSIGNAL | MSG_DONTWAIT));
}

int socketSendSome(int sock, const char *p, int bytes, int *p_code) {
  int sent = 0;
  int interrupts = 0;
  *p_code = 0;
  // Example: with 10,000 bytes, a first send that takes 6,000 and a next send that fails with
  // EAGAIN return 6000, with EAGAIN in *p_code.
  while (sent < bytes) {
    int n = socketSend(sock, p + sent, bytes - sent);
    if (n > 0) {
      sent += n;
      continue;
    }
    *p_code = n < 0 ? socketError() : 0;
    // A send returning 0 stops with code 0. Interrupts are counted over the whole call, so the
    // 101st EINTR stops it with EINTR.
    if (n < 0 && *p_code == EINTR && ++interrupts <= MAX_INTERRUPTS) continue;
    break;
  }
  return sent;
}

int socketRecv(int sock, void *buffer, int bytes, bool peek) {
  ssize_t n;
  int interrupts = 0;
  // Retries share one count of MAX_INTERRUPTS; past it, -1 is returned with errno EINTR.
  do {
    n = ::recv(sock, buffer, static_cast<size_t>(bytes), MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
  } while (n < 0 && errno == EINTR && ++interrupts <= MAX_INTERRUPTS);
  return static_cast<int>(n);
}

int socketBytesWaiting(int sock, int *p_bytes) {
  int n = 0;
  if (::ioctl(sock, FIONREAD, &n) < 0) return -1;
  *p_bytes = n;
  return 0;
}

int socketBytesUnacked(int sock, int *p_bytes) {
  int n = 0;
  // SIOCOUTQ is Linux-specific: it gives the bytes in the send queue that are not yet
  // acknowledged.
  if (::ioctl(sock, SIOCOUTQ, &n) < 0) return -1;
  *p_bytes = n;
  return 0;
}

int socketDiscardInput(int sock, int max_bytes, int *p_taken) {
  char scratch[16384];
  int taken = 0;
  int code = 0;
  while (taken < max_bytes) {
    int n = socketRecv(sock, scratch, int(sizeof(scratch)), false);
    // End of stream stops the loop with code 0.
    if (n == 0) break;
    if (n < 0) {
      // Would-block means nothing more waits, and gives code 0.
      if (!isWouldBlock(errno)) code = errno;
      break;
    }
    taken += n;
  }
  if (p_taken) *p_taken = taken;
  return code;
}

namespace {

// The socket's pending error code, taken (0: none).
int takePendingError(int sock) {
  int err = 0;
  socklen_t len = sizeof(err);
  // A failed getsockopt is reported as no error.
  if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return 0;
  return err;
}

} // namespace

int socketConnectionDown(int sock, int *p_code) {
  *p_code = 0;
  short revents = 0;
  // No events are asked for, but poll still reports hang-up, error and invalid descriptor. A
  // failed poll counts as the connection being up.
  if (pollNow(sock, 0, &revents) < 0) return 0;
  // Hang-up is both directions shut: a reset or a failure, never the
  // peer's own end alone.
  if (!(revents & (POLLHUP | POLLERR | POLLNVAL))) return 0;
  if (revents & POLLNVAL) {
    *p_code = EBADF;
    return 1;
  }
  *p_code = takePendingError(sock);
  return 1;
}

int socketPeerGone(int sock, int *p_code) {
  *p_code = 0;
  short revents = 0;
  // POLLRDHUP (Linux) reports the peer's shutdown of its sending side; unlike
  // socketConnectionDown, a failed poll gives -1 here.
  if (pollNow(sock, POLLRDHUP, &revents) < 0) return -1;
  if (!(revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) return 0;
  if (revents & POLLNVAL) {
    *p_code = EBADF;
    return 1;
  }
  *p_code = takePendingError(sock);
  return 1;
}

} // namespace platform
} // namespace vx
