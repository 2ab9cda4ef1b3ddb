/*
 * Keeps one connection's outgoing bytes under one cap. checkRoom prices a message with cost()
 * against held(), which is the unsent bytes plus the delayed bytes plus a fixed overhead per
 * delayed message. Delayed messages wait in a FIFO until takeDue releases the head. Bytes the
 * socket would not take are kept by hold and pushed out by flush through sendPending. m_refused
 * counts a run of refusals: refuse logs only the first, and endRefusals or discard logs the total
 * and resets it.
 */
#include "network/SendQueue.h"

#include <cstdint>
#include <new>
#include <utility>

#include "core/LogManager.h"
#include "network/SocketError.h"
#include "platform/Platform.h"
#include "platform/Socket.h"

namespace vx {

int SendQueue::refuse(int sock_index, uint64_t cost, int cap) {
  // One line a run: a peer that falls behind would be refused every step.
  if (m_refused++ > 0) return -1;
  // Example: held() 4,194,000 and a 400-byte delayed message costing 464 make 4,194,464, past the
  // 4,194,304 cap, so the message is refused.
  LogManager::getInstance().writeLog(
      "NetworkManager::send(): Error! Socket %d has %llu bytes waiting to go out (a delayed "
      "message counts %d more); %llu more would pass %d. Message refused (more refusals are "
      "counted until one fits).",
      sock_index, static_cast<unsigned long long>(held()), DELAYED_MESSAGE_OVERHEAD,
      static_cast<unsigned long long>(cost), cap);
  return -1;
}

void SendQueue::endRefusals(int sock_index) {
  LogManager::getInstance().writeLog(
      "NetworkManager::send(): Socket %d: messages refused before this one fitted: %llu.",
      sock_index, static_cast<unsigned long long>(m_refused));
  // Back to zero, so the next refusal writes a line again; the count logged includes the first
  // refusal, which was also logged.
  m_refused = 0;
}

void SendQueue::discard(int sock_index) {
  LogManager &lm = LogManager::getInstance();
  if (m_refused > 0) {
    lm.writeLog("NetworkManager::close(): Socket %d: messages refused since the last one that "
                "fitted: %llu.",
                sock_index, static_cast<unsigned long long>(m_refused));
    m_refused = 0;
  }
  if (m_delayed.empty()) return;
  lm.writeLog("NetworkManager::close(): Warning! Socket %d: delayed messages discarded: %d (%llu "
              "bytes).",
              sock_index, static_cast<int>(m_delayed.size()),
              static_cast<unsigned long long>(m_delayed_bytes));
  // A fresh queue releases every copy at once, and the byte count must follow so that held() falls
  // back to the unsent bytes alone.
  m_delayed = std::queue<DelayedMessage>();
  m_delayed_bytes = 0;
}

int SendQueue::delay(int send_step, const void *buffer, int bytes) {
  try {
    const char *p = static_cast<const char *>(buffer);
    m_delayed.push(DelayedMessage{send_step, std::vector<char>(p, p + bytes)});
    // Counted only after the push succeeded, so a failed copy leaves held() unchanged.
    m_delayed_bytes += uint64_t(bytes);
  } catch (const std::bad_alloc &) {
    // "Error!" is followed by two blanks in this line.
    LogManager::getInstance().writeLog(
        "NetworkManager::send(): Error!  Allocate buffer for delayed send (%d).", bytes);
    return -1;
  }
  return 0;
}

bool SendQueue::takeDue(int step, int cap, std::vector<char> *p_copy) {
  if (m_delayed.empty()) return false;
  DelayedMessage &next = m_delayed.front();
  // Only the head is looked at: a later message due earlier still waits behind it.
  if (next.send_step > step) return false;
  size_t waiting = pending();
  // With nothing unsent the message goes whatever its size, so one larger than a lowered cap
  // cannot wait forever; with 3 MB unsent, a 2 MB message under a 4 MB cap waits.
  if (waiting > 0 && uint64_t(waiting) + uint64_t(next.copy.size()) > uint64_t(cap)) return false;
  *p_copy = std::move(next.copy);
  m_delayed_bytes -= uint64_t(p_copy->size());
  m_delayed.pop();
  return true;
}

int SendQueue::hold(int sock_index, const char *p, int bytes) {
  LogManager &lm = LogManager::getInstance();
  try {
    m_unsent.append(p, bytes);
  } catch (const std::bad_alloc &) {
    lm.writeLog("NetworkManager::send(): Error! Cannot hold %d bytes for socket %d.", bytes,
                sock_index);
    return -1;
  }
  lm.writeLog(20, "NetworkManager::send(): Socket %d holds %llu bytes for later steps.",
              sock_index, static_cast<unsigned long long>(pending()));
  return 0;
}

int SendQueue::sendPending(int sock, int sock_index, int *p_code) {
  LogManager &lm = LogManager::getInstance();
  int code = m_unsent.sendTo(sock);
  if (pending() == 0) return 0;
  if (code != 0) {
    *p_code = code;
    // The stream ends mid-message: nothing more can go out in step.
    lm.writeLog("NetworkManager::send(): Error! Return is -1.");
    logSocketError(code);
    if (platform::isConnectionGone(code)) lm.writeLog(1, "\tsocket is closed");
    return -1;
  }
  // Here the code is 0 with bytes left, so the socket took no more. Looking at the system's queue
  // first lets a queue that shrank count as progress before the stall is measured.
  int64_t now = platform::nowMicros();
  int queued = m_unsent.lookAtQueue(sock, now);
  int64_t stalled_ms = m_unsent.stalledMillis(now);
  if (stalled_ms >= MAX_SEND_STALL_MS) {
    lm.writeLog("NetworkManager::send(): Error! Socket %d: its peer acknowledged no bytes for %lld "
                "ms. Closing it: %s.",
                sock_index, static_cast<long long>(stalled_ms),
                discardedText(pending(), queued).c_str());
    // *p_code stays at the 0 flush set, which tells the caller that the close comes from the stall
    // and not from a socket error.
    return -1;
  }
  return 0;
}

UnsentBytes SendQueue::takeUnsent() {
  UnsentBytes unsent = std::move(m_unsent);
  // A fresh UnsentBytes, so this queue keeps no moved-from state and its stall clock starts over
  // with the next held bytes.
  m_unsent = UnsentBytes();
  return unsent;
}

} // namespace vx
