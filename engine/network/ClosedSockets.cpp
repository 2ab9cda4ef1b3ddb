#include "network/ClosedSockets.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "core/LogManager.h"
#include "network/SendQueue.h"
#include "network/SocketError.h"
#include "platform/Platform.h"
#include "platform/Socket.h"

namespace vx {

namespace {

// Most bytes a closed socket's peer may push at it per round; they are read
// and thrown away so that the final close does not reset the connection.
const int CLOSED_DISCARD_BYTES = 1024 * 1024;

// Bytes of a closed socket on their way: held here, and in the system's
// send queue (as last looked at), not yet acknowledged.
uint64_t onTheirWay(const UnsentBytes &unsent) {
  return uint64_t(unsent.pending()) + uint64_t(unsent.queued());
}

} // namespace

int closedDescriptorBudget() {
  long limit = platform::descriptorLimit();
  long share = limit < 0 ? long(MAX_CLOSED_DESCRIPTORS) : limit / CLOSED_DESCRIPTOR_SHARE;
  if (share < MIN_CLOSED_DESCRIPTORS) return MIN_CLOSED_DESCRIPTORS;
  return share > MAX_CLOSED_DESCRIPTORS ? MAX_CLOSED_DESCRIPTORS : static_cast<int>(share);
}

int ClosedSockets::close(int sock, int sock_index, UnsentBytes unsent, uint64_t max_bytes,
                         int max_sockets, int *p_code) {
  LogManager &lm = LogManager::getInstance();
  Draining d{sock, std::move(unsent), false};
  // The no-progress time goes on from before the close.
  int64_t now = platform::nowMicros();
  if (d.unsent.pending() == 0) d.unsent.markTaken(now);
  d.unsent.lookAtQueue(sock, now);
  *p_code = 0;
  int state = drain(d, "NetworkManager::close()");
  // What came before the close is no sign that more will.
  d.talking = false;
  if (state == 1) {
    int r = platform::socketClose(sock);
    *p_code = platform::socketError();
    return r;
  }
  if (state == -1) return 0;

  uint64_t held = d.unsent.pending();
  std::string dropped = discardedText(held, d.unsent.queued());
  if (held > 0 && m_held + held > max_bytes) {
    lm.writeLog("NetworkManager::close(): Error! Closed socket (m_sock[] was %d) given up: its "
                "%llu bytes held here do not fit (closed sockets hold at most %llu, %llu held): "
                "%s.",
                sock, static_cast<unsigned long long>(held),
                static_cast<unsigned long long>(max_bytes),
                static_cast<unsigned long long>(m_held), dropped.c_str());
    platform::socketAbort(sock);
    return 0;
  }
  while (m_open >= max_sockets && handOverOldest()) {
  }
  if (m_open >= max_sockets) {
    if (held == 0) return handOver(d, true, p_code);
    lm.writeLog("NetworkManager::close(): Error! Closed socket (m_sock[] was %d) given up: "
                "closed sockets keep at most %d descriptors, each holding bytes here: %s.",
                sock, max_sockets, dropped.c_str());
    platform::socketAbort(sock);
    return 0;
  }
  try {
    // Both lists have room for every socket kept, whichever hold nothing.
    for (Idle *p_idle : {&m_quiet, &m_talking})
      if (p_idle->places.capacity() < m_sockets.size() + 1) p_idle->places.reserve(2 * (m_sockets.size() + 1));
    m_sockets.push_back(std::move(d));
  } catch (const std::bad_alloc &) {
    lm.writeLog(
        "NetworkManager::close(): Error! No room to keep socket %d open for its unsent bytes; "
        "they are discarded.",
        sock_index);
    platform::socketAbort(sock);
    return 0;
  }
  if (held == 0) m_quiet.places.push_back(m_sockets.size() - 1);
  m_held += held;
  m_open++;
  return 0;
}

bool ClosedSockets::handOverOldest() {
  for (Idle *p_idle : {&m_quiet, &m_talking})
    while (p_idle->at < p_idle->places.size()) {
      Draining &d = m_sockets[p_idle->places[p_idle->at++]];
      if (d.sock == -1) continue;
      int code = 0;
      if (handOver(d, true, &code) != 0) {
        LogManager::getInstance().writeLog("NetworkManager::close(): Error! close() returned:");
        logSocketError(code);
      }
      m_open--;
      return true;
    }
  return false;
}

int ClosedSockets::handOver(Draining &d, bool tell, int *p_code) {
  platform::socketDiscardInput(d.sock, CLOSED_DISCARD_BYTES);
  d.unsent.lookAtQueue(d.sock, platform::nowMicros());
  if (tell && d.unsent.queued() > 0)
    LogManager::getInstance().writeLog(
        "NetworkManager::close(): Warning! Closed socket (m_sock[] was %d) handed to the system with "
        "%d unsent bytes in its send queue, lost should its peer send to it.",
        d.sock, d.unsent.queued());
  int r = platform::socketHandOver(d.sock);
  *p_code = r == 0 ? 0 : platform::socketError();
  d.sock = -1;
  return r;
}

// "m_sock[]" in these lines names the socket list as the send lines do.
int ClosedSockets::drain(Draining &d, const char *p_op) {
  LogManager &lm = LogManager::getInstance();
  // Unread input at the close would make the system reset the connection
  // and drop what is still on its way.
  int taken = 0;
  int code = platform::socketDiscardInput(d.sock, CLOSED_DISCARD_BYTES, &taken);
  if (taken > 0) d.talking = true;
  if (code == 0) code = d.unsent.sendTo(d.sock);
  // A reset whose error an earlier call took shows only in the socket's
  // state (code stays 0).
  bool down = code != 0 || platform::socketConnectionDown(d.sock, &code) == 1;
  int64_t now = platform::nowMicros();
  d.unsent.lookAtQueue(d.sock, now);
  if (onTheirWay(d.unsent) == 0) return 1;
  std::string dropped = discardedText(d.unsent.pending(), d.unsent.queued());
  if (down) {
    // The next line gives the cause, as "Connection reset by peer".
    lm.writeLog("%s: Error! Closed socket (m_sock[] was %d) lost its peer%s: %s.", p_op, d.sock,
                code != 0 ? "" : " (the connection is down, its error taken earlier)",
                dropped.c_str());
    if (code != 0) logSocketError(code);
    platform::socketClose(d.sock);
    return -1;
  }
  int64_t stalled_ms = d.unsent.stalledMillis(now);
  if (stalled_ms >= MAX_SEND_STALL_MS) {
    lm.writeLog("%s: Error! Closed socket (m_sock[] was %d): its peer acknowledged no bytes for "
                "%lld ms: %s.",
                p_op, d.sock, static_cast<long long>(stalled_ms), dropped.c_str());
    platform::socketAbort(d.sock);
    return -1;
  }
  return 0;
}

void ClosedSockets::drainAll(const char *p_op) {
  size_t kept = 0;
  for (Idle *p_idle : {&m_quiet, &m_talking}) {
    p_idle->places.clear();
    p_idle->at = 0;
  }
  m_held = 0;
  for (size_t i = 0; i < m_sockets.size(); i++) {
    Draining &d = m_sockets[i];
    if (d.sock == -1) continue;
    int state = drain(d, p_op);
    if (state == 1 && platform::socketClose(d.sock) != 0) {
      int code = platform::socketError();
      LogManager::getInstance().writeLog("%s: Error! close() returned:", p_op);
      logSocketError(code);
    }
    if (state != 0) continue;
    if (kept != i) m_sockets[kept] = std::move(d);
    // The lists have room for them all (close saw to it).
    if (m_sockets[kept].unsent.pending() == 0) (m_sockets[kept].talking ? m_talking : m_quiet).places.push_back(kept);
    m_held += m_sockets[kept].unsent.pending();
    kept++;
  }
  m_sockets.erase(m_sockets.begin() + static_cast<std::ptrdiff_t>(kept), m_sockets.end());
  m_open = static_cast<int>(kept);
}

void ClosedSockets::drainBeforeShutDown() {
  const char *p_op = "NetworkManager::shutDown()";
  LogManager &lm = LogManager::getInstance();
  int64_t start = platform::nowMicros();
  drainAll(p_op);
  while (m_open > 0 && platform::nowMicros() - start < int64_t(SHUTDOWN_SEND_WAIT_MS) * 1000) {
    platform::sleepMillis(1);
    drainAll(p_op);
  }
  // What is still on its way: given up when some is held here, else left
  // to the system.
  unsigned long long lost = 0, left = 0;
  int given_up = 0, handed = 0;
  for (Draining &d : m_sockets) {
    if (d.unsent.pending() > 0) {
      d.unsent.lookAtQueue(d.sock, platform::nowMicros());
      lost += onTheirWay(d.unsent);
      given_up++;
      platform::socketAbort(d.sock);
      continue;
    }
    int code = 0;
    if (handOver(d, false, &code) != 0) {
      lm.writeLog("%s: Error! close() returned:", p_op);
      logSocketError(code);
    }
    left += unsigned(d.unsent.queued());
    handed++;
  }
  if (given_up > 0)
    lm.writeLog("%s: Warning! %llu unsent bytes of %d closed sockets discarded after %d ms.", p_op, lost,
                given_up, SHUTDOWN_SEND_WAIT_MS);
  if (left > 0)
    lm.writeLog("%s: Warning! %llu unsent bytes of %d closed sockets handed to the system after %d ms, "
                "lost should their peers send to them.",
                p_op, left, handed, SHUTDOWN_SEND_WAIT_MS);
  m_sockets.clear();
  m_quiet = Idle();
  m_talking = Idle();
  m_held = 0;
  m_open = 0;
}

} // namespace vx
