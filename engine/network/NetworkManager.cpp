/*
 * Keeps the engine's TCP connections as a list whose positions are the socket indices, and tells
 * objects about them through network events. accept and connect append a Connection and raise
 * ACCEPT or CONNECT, and closeSockets removes a run of entries and raises CLOSE with the indices
 * they had. Outgoing bytes pass through send, either into the socket's queue for a later step
 * (sendLater, released by sendDelayed) or through sendOut, which flushes earlier unsent bytes
 * first and holds whatever the socket cannot take now. receive and isData count the bytes a
 * connection holds of a partly arrived message before the system's. When a connection is down,
 * dropLostSocket discards its output and logs what was lost.
 */
#include "network/NetworkManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/Config.h"
#include "core/EventOwner.h"
#include "core/LogManager.h"
#include "core/LoopState.h"
#include "core/Utility.h"
#include "network/EventNetwork.h"
#include "platform/Platform.h"
#include "platform/Socket.h"

namespace vx {

namespace {

// Raises a network event for one index with no payload (bytes 0); the count of objects that took
// it is dropped.
void sendNetworkEvent(const NetworkManager &nm, int label, int sock_index) {
  EventNetwork ev(label);
  ev.setSocketIndex(sock_index);
  ev.setBytes(0);
  nm.onEvent(&ev);
}

} // namespace

// Starts with no listening socket and admits 3 connections; the per-socket output cap starts at
// MAX_PENDING_OUTPUT.
NetworkManager::NetworkManager()
    : m_server_sock(-1),
      m_max_connections(3),
      m_most_connections(0),
      m_max_pending_output(MAX_PENDING_OUTPUT),
      m_accept_error(0),
      m_accept_logged_us(0),
      m_accept_failures(0) {
  setType("NetworkManager");
}

NetworkManager::~NetworkManager() {}

// A function-local static, built on the first call, so every caller shares one manager.
NetworkManager &NetworkManager::getInstance() {
  static NetworkManager instance;
  return instance;
}

// Only event types that eventOwner maps to the network are accepted; any other is refused with a
// line.
bool NetworkManager::isValid(std::string event_type) const {
  if (eventOwner(event_type) == EventOwner::NETWORK) return true;
  LogManager::getInstance().writeLog(
      "NetworkManager::isValid(): Error! NetworkManager does not handle %s.", event_type.c_str());
  return false;
}

// A second start-up gives -1, and a socket layer failure gives 1 before Manager::startUp runs.
// m_most_connections restarts at 0, so the byte cap in closeSockets counts only from this
// start-up.
int NetworkManager::startUp() {
  LogManager &lm = LogManager::getInstance();
  if (refuseSecondStartUp()) return -1;
  if (platform::socketStartup() != 0) {
    // Winsock's call name, kept in the line.
    lm.writeLog("NetworkManager::startUp(): Error! WSAStartup() code : %d",
                platform::socketError());
    return 1;
  }
  Manager::startUp();
  m_most_connections = 0;
  lm.writeLog(5, "NetworkManager::startUp(): successfully started.");
  return 0;
}

// Closing without discard moves each socket's unsent bytes into m_closed. They are drained before
// socketCleanup, because the closed sockets still need the socket layer to send.
void NetworkManager::shutDown() {
  close(-1);
  closeServerSocket();
  // What send accepted gets a bounded time to reach the peers.
  m_closed.drainBeforeShutDown();
  if (platform::socketCleanup() != 0) logSocketError(platform::socketError());
  Manager::shutDown();
  LogManager::getInstance().writeLog(5, "NetworkManager::shutDown(): successfully stopped.");
}

// With networking off this returns -1 even when only asked to stop listening.
int NetworkManager::setServer(bool is_server, std::string port) {
  LogManager &lm = LogManager::getInstance();
  if (!Config::getInstance().getNetworking()) {
    lm.writeLog(1,
                "NetworkManager::setServer(): Error! Networking is not enabled in the Vexmoor "
                "configuration file.");
    return -1;
  }
  if (!is_server) {
    closeServerSocket();
    return 0;
  }
  // Already listening: 0 is returned and port is ignored, so no second listener is opened on
  // another port.
  if (m_server_sock != -1) return 0;

  int sock = openServerSocket(port);
  if (sock < 0) return -1;
  m_server_sock = sock;
  lm.writeLog(1, "NetworkManager::setServer(): Ready for connections on port %s.", port.c_str());
  return 0;
}

bool NetworkManager::isServer() const { return m_server_sock != -1; }

// The repeat count is logged before the error is forgotten, so a later listener starts logging its
// failures afresh.
void NetworkManager::closeServerSocket() {
  if (m_server_sock == -1) return;
  endAcceptFailures();
  m_accept_error = 0;
  platform::socketClose(m_server_sock);
  m_server_sock = -1;
}

// If the logged failure came 3 more times, the line reads "failed 3 more times with error <code>";
// for exactly 1 the plural "s" is left out.
void NetworkManager::endAcceptFailures() {
  if (m_accept_failures == 0) return;
  LogManager::getInstance().writeLog(
      "NetworkManager::accept(): accept() failed %llu more time%s with error %d since it was "
      "logged.",
      static_cast<unsigned long long>(m_accept_failures), m_accept_failures == 1 ? "" : "s",
      m_accept_error);
  m_accept_failures = 0;
}

// Appending leaves every existing index unchanged, so the new one is the count minus one.
// m_most_connections keeps the highest count, which closeSockets uses for its byte cap.
int NetworkManager::addSocket(int sock) {
  m_connections.emplace_back(sock);
  if (getNumConnections() > m_most_connections) m_most_connections = getNumConnections();
  return getNumConnections() - 1;
}

// setMaxConnections may set the max below the current count; then accept refuses until enough
// sockets close, and the sockets already listed stay.
bool NetworkManager::atMaxConnections() const { return getNumConnections() >= m_max_connections; }

// Linear search by descriptor, used to find a socket again after a close has shifted the later
// indices down.
int NetworkManager::indexOf(int sock) const {
  for (int i = 0; i < getNumConnections(); i++)
    if (m_connections[i].sock == sock) return i;
  return -1;
}

// A copy, so loops over it keep their place while sends close sockets and change the list.
std::vector<int> NetworkManager::sockets() const {
  std::vector<int> socks;
  socks.reserve(m_connections.size());
  for (const Connection &c : m_connections) socks.push_back(c.sock);
  return socks;
}

int NetworkManager::accept() {
  LogManager &lm = LogManager::getInstance();
  if (!isServer()) {
    lm.writeLog("NetworkManager::accept(): Error! Not setup as server.");
    return -2;
  }
  // Out of descriptors, accept fails at nearly every call, whatever
  // succeeds in between: the same failure has one line in its time.
  int64_t now = platform::nowMicros();
  // After ACCEPT_ERROR_LOG_MS (10000 ms) since the logged line, the repeats are counted out and
  // the error forgotten, so the next failure gets a line of its own. For example, an error logged
  // at 0 s and repeated 50 times gives "failed 50 more times" at the first call after 10 s.
  if (m_accept_error != 0 && now - m_accept_logged_us >= int64_t(ACCEPT_ERROR_LOG_MS) * 1000) {
    endAcceptFailures();
    m_accept_error = 0;
  }
  // At the cap accept is not called at all, so a waiting connection is left untaken until a socket
  // closes.
  if (atMaxConnections()) {
    // "connetions" is misspelt in this line, as peers' logs have it.
    lm.writeLog(20, "NetworkManager::accept(): Won't check for new connetions since at max.");
    lm.writeLog(20, "\tUse NM.setMaxConnections() to change max.");
    return -1;
  }
  int sock = platform::socketAccept(m_server_sock);
  int code = sock == -1 ? platform::socketError() : 0;
  // Would-block means no client is waiting and is not an error. Any other error equal to the one
  // logged is only counted and returns -2 silently.
  if (sock == -1 && !platform::isWouldBlock(code)) {
    if (code == m_accept_error) {
      m_accept_failures++;
      return -2;
    }
    endAcceptFailures();
    lm.writeLog("NetworkManager::accept(): Error! accept() returned:");
    logSocketError(code);
    m_accept_error = code;
    m_accept_logged_us = now;
    return -2;
  }
  if (sock == -1) {
    lm.writeLog(15, "NetworkManager::accept(): No new connection. Not blocking.");
    return -1;
  }
  // The new socket takes the last position, which is the index returned and carried by ACCEPT.
  int index = addSocket(sock);
  lm.writeLog(1, "NetworkManager::accept(): New connection, socket %d.", index);
  sendNetworkEvent(*this, NetworkEventLabel::ACCEPT, index);
  return index;
}

int NetworkManager::connect(std::string host, std::string port) {
  LogManager &lm = LogManager::getInstance();
  if (!Config::getInstance().getNetworking()) {
    lm.writeLog(1,
                "NetworkManager::connect(): Error! Networking is not enabled in the Vexmoor "
                "configuration file.");
    return -1;
  }
  lm.writeLog(1, "NetworkManager::connect(): Connecting to %s, port %s.", host.c_str(),
              port.c_str());
  // Only accept checks m_max_connections; connect lists its socket whatever the count.
  int sock = openClientSocket(host, port);
  if (sock < 0) return -1;

  int index = addSocket(sock);
  sendNetworkEvent(*this, NetworkEventLabel::CONNECT, index);
  lm.writeLog(1, "NetworkManager::connect(): Connection established.");
  lm.writeLog(20, "NetworkManager::connect(): Socket is %d", index);
  return index;
}

// Non-discarding: unsent bytes still go out after the socket leaves the list.
int NetworkManager::close(int sock_index) { return closeSockets(sock_index, false); }

int NetworkManager::closeSockets(int sock_index, bool discard) {
  LogManager &lm = LogManager::getInstance();
  int first = 0;
  int count = 0;
  if (sock_index == -1) {
    count = getNumConnections();
  } else if (sock_index >= 0 && sock_index < getNumConnections()) {
    first = sock_index;
    count = 1;
  } else {
    lm.writeLog("NetworkManager::close(): Error! No socket at index %d.", sock_index);
    return -1;
  }

  // Close each socket, then take the closed ones out of the list at once
  // (a descriptor is released even when close reports an error) and tell
  // the objects, with the indices the sockets had when this call began. A
  // socket with bytes still on their way leaves the list now and closes
  // once they are out.
  // Closed sockets may hold here what the open ones could: the cap of as
  // many sockets as the program may accept or has had open at once.
  uint64_t max_bytes =
      uint64_t(std::max({m_max_connections, m_most_connections, MIN_CLOSED_CAPS})) *
      uint64_t(m_max_pending_output);
  // closedDescriptorBudget bounds how many closed sockets may be kept draining; the discard path
  // aborts each socket instead and uses neither cap. With max 3, most 5 and MIN_CLOSED_CAPS below
  // 5, max_bytes is 5 times m_max_pending_output.
  int max_sockets = discard ? 0 : closedDescriptorBudget();
  int result = 0;
  int done = 0;
  // Stops at the first failing socket; done is counted before the check, so the failing one is
  // removed too. Closing all 4 with the third failing removes old indices 0 to 2, raises CLOSE for
  // 0, 1 and 2, and old index 3 becomes 0.
  while (done < count) {
    Connection &c = m_connections[first + done];
    c.queue.discard(first + done);
    int r = 0;
    int code = 0;
    if (discard) {
      r = platform::socketAbort(c.sock);
      code = platform::socketError();
    } else {
      r = m_closed.close(c.sock, first + done, c.queue.takeUnsent(), max_bytes, max_sockets,
                         &code);
    }
    done++;
    if (r != 0) {
      lm.writeLog("NetworkManager::close(): Error! close() returned:");
      logSocketError(code);
      result = -1;
      break;
    }
  }
  // The erase comes after the loop, so m_connections[first + done] inside it and the indices in
  // the events stay the ones the call began with.
  m_connections.erase(m_connections.begin() + first, m_connections.begin() + first + done);
  // After the erase these indices may name other sockets or none; objects get them as they were.
  for (int k = 0; k < done; k++) sendNetworkEvent(*this, NetworkEventLabel::CLOSE, first + k);
  return result;
}

// queued is what the system accepted but the peer has not acknowledged, taken as 0 when it cannot
// be read. For example, 100 pending and 0 queued give ", " followed by discardedText(100, 0).
std::string NetworkManager::lostOutputText(int sock_index) const {
  const Connection &c = m_connections[sock_index];
  int queued = 0;
  if (platform::socketBytesUnacked(c.sock, &queued) != 0) queued = 0;
  if (c.queue.pending() == 0 && queued == 0) return std::string();
  return ", " + discardedText(c.queue.pending(), queued);
}

// The unread count is at least what the connection holds: unread 0 with 6 bytes held gives ", 6
// bytes of a message unread". With code 0 and nothing lost no line is written, and the socket is
// always closed with discard.
void NetworkManager::dropLostSocket(const char *p_op, int sock_index, int unread, int code) {
  std::string lost = lostOutputText(sock_index);
  unread = std::max(unread, clampToInt(int64_t(m_connections[sock_index].input.held())));
  if (unread > 0) lost = ", " + std::to_string(unread) + " bytes of a message unread" + lost;
  if (code != 0 || !lost.empty())
    LogManager::getInstance().writeLog("%s: Error! Socket %d lost%s%s", p_op, sock_index,
                                       lost.c_str(), code != 0 ? ":" : ".");
  if (code != 0) logSocketError(code);
  closeSockets(sock_index, true);
}

bool NetworkManager::isDraining() const { return !m_closed.empty(); }

// Only the upper bound is checked, so -1 is connected whenever any socket is listed. Callers that
// need one socket test sock_index >= 0 as well. With 2 sockets, -1 and 1 give true, 2 gives false,
// and -2 warns and gives false.
bool NetworkManager::isConnected(int sock_index) const {
  if (sock_index < -1) {
    LogManager::getInstance().writeLog("NetworkManager::isConnected(): Warning! Sock less than -1.");
    return false;
  }
  return !m_connections.empty() && sock_index < getNumConnections();
}

// The error line gives min 0 and max n (one past the last index), or -1 and -1 when nothing is
// listed.
int NetworkManager::getSocket(int sock_index) const {
  if (sock_index >= 0 && sock_index < getNumConnections()) return m_connections[sock_index].sock;
  int n = getNumConnections();
  LogManager::getInstance().writeLog(
      "NetworkManager::getSocket(): Error! No socket at index %d (min %d, max %d).", sock_index,
      n > 0 ? 0 : -1, n > 0 ? n : -1);
  return -1;
}

int NetworkManager::getNumConnections() const { return static_cast<int>(m_connections.size()); }

int NetworkManager::getMaxConnections() const { return m_max_connections; }

void NetworkManager::setMaxConnections(int max_connections) {
  m_max_connections = max_connections;
}

// The network goes down before the game manager, which sits above it and is shut down only if
// registered. The signal number becomes the exit status.
void NetworkManager::cleanUp(int signal) {
  LogManager &lm = LogManager::getInstance();
  lm.writeLog(1, "NetworkManager cleanUp(): Signal is %d. Shutting down.", signal);
  shutDown();
  lm.writeLog(1, "NetworkManager cleanUp(): Calling game manager shutdown.");
  // The game manager sits above the network.
  if (Manager *p_game = Manager::find("GameManager")) p_game->shutDown();
  exit(signal);
}

// For -1 each socket's result is added and a failure counts -1, so 3 sockets with one failure give
// -1.
int NetworkManager::send(const void *buffer, int bytes, int sock_index) {
  if (!isConnected(sock_index)) return -1;
  if (bytes < 0 || (!buffer && bytes > 0)) {
    LogManager::getInstance().writeLog("NetworkManager::send(): Error! Bad buffer or byte count (%d).",
                                       bytes);
    return -1;
  }
  // Whether a socket delays is decided per socket at the time of the send.
  auto sendOne = [&](int i) {
    return m_connections[i].delay != 0 ? sendLater(buffer, bytes, i) : sendNow(buffer, bytes, i);
  };
  if (sock_index != -1) return sendOne(sock_index);
  // Serve the sockets listed now, each found again by its descriptor: a
  // send that closes a socket moves the later ones down under the loop.
  int result = 0;
  // The snapshot is walked, and a socket that a send closed in between is skipped.
  for (int sock : sockets()) {
    int i = indexOf(sock);
    if (i >= 0) result += sendOne(i);  // else closed meanwhile
  }
  return result;
}

int NetworkManager::sendLater(const void *buffer, int bytes, int sock_index) {
  Connection &c = m_connections[sock_index];
  // Counted toward the cap from now on, not only at its step.
  if (c.queue.checkRoom(sock_index, bytes, true, m_max_pending_output) != 0) return -1;
  // The step saturates: a delay near INT_MAX waits, it does not wrap.
  int step = clampToInt(int64_t(LoopState::getInstance().getStepCount()) + c.delay);
  return c.queue.delay(step, buffer, bytes);
}

int NetworkManager::sendDelayed() {
  // Closed sockets are served before the connected ones in every call.
  m_closed.drainAll("NetworkManager::sendDelayed()");
  int step = LoopState::getInstance().getStepCount();
  int result = 0;
  // Sends may close sockets and shift the indices: each is found again by
  // its descriptor.
  for (int sock : sockets()) result += sendDue(sock, step);
  return result;
}

int NetworkManager::sendDue(int sock, int step) {
  int i = indexOf(sock);
  if (i < 0) return 0;  // closed meanwhile
  // Held bytes go out before due messages, which keeps the stream in order.
  if (flushOutput(i) != 0) return -1;
  int result = 0;
  std::vector<char> copy;
  for (;;) {
    // Looked up again each turn because sendOut may close the socket; the loop ends when it is
    // gone or nothing more is due.
    i = indexOf(sock);
    if (i < 0 || !m_connections[i].queue.takeDue(step, m_max_pending_output, &copy)) break;
    result += sendOut(copy.data(), static_cast<int>(copy.size()), i, true);
  }
  return result;
}

int NetworkManager::sendNow(const void *buffer, int bytes, int sock_index) {
  return sendOut(buffer, bytes, sock_index, false);
}

int NetworkManager::sendOut(const void *buffer, int bytes, int sock_index, bool counted) {
  LogManager &lm = LogManager::getInstance();
  if (!isConnected(sock_index) || sock_index < 0) {
    lm.writeLog("NetworkManager::send(): Error! Socket %d not connected. Unable to send.",
                sock_index);
    return -1;
  }
  int sock = m_connections[sock_index].sock;
  // "m_sock[]" names the socket list as these lines always have.
  lm.writeLog(15, "NetworkManager::send(): Socket %d (m_sock[] is %d). Calling ::send()...",
              sock_index, sock);
  if (bytes < 0 || (!buffer && bytes > 0)) {
    lm.writeLog("NetworkManager::send(): Error! Bad buffer or byte count (%d).", bytes);
    return -1;
  }
  const char *p = static_cast<const char *>(buffer);

  // Bytes from earlier sends go first.
  if (flushOutput(sock_index) != 0) return -1;
  SendQueue &q = m_connections[sock_index].queue;
  // A message already counted toward the cap when it was queued is not checked a second time.
  if (!counted && q.checkRoom(sock_index, bytes, false, m_max_pending_output) != 0) return -1;
  // With bytes still waiting, the new message is held whole behind them, so it cannot overtake
  // them on the wire.
  if (q.pending() > 0) {
    if (holdOutput(sock_index, p, bytes, false) != 0) return -1;
    q.follow(sock_index, p, bytes);
    return 0;
  }

  // What the socket takes now; the rest waits for later steps.
  int code = 0;
  int sent = platform::socketSendSome(sock, p, bytes, &code);
  // Partial send that would block: for example, of 1000 bytes 600 go out and 400 are held. started
  // is true once any bytes are out, so a refused hold closes the socket, and sent is then counted
  // as all 1000.
  if (sent < bytes && code != 0 && platform::isWouldBlock(code)) {
    if (holdOutput(sock_index, p + sent, bytes - sent, sent > 0) != 0) return -1;
    sent = bytes;
  }
  if (sent == bytes) {
    q.follow(sock_index, p, bytes);
    return 0;
  }

  // Nothing went out. The socket is dropped only when the connection is gone; for other errors it
  // stays listed and the call returns -1.
  if (sent == 0) {
    lm.writeLog("NetworkManager::send(): Error! Return is -1.");
    logSocketError(code);
    if (platform::isConnectionGone(code)) {
      lm.writeLog(1, "\tsocket is closed");
      dropLostSocket("NetworkManager::send()", sock_index, 0, 0);
    }
    return -1;
  }

  // Part went out and the rest can be neither sent nor held, so the peer's stream is out of step
  // and the socket is dropped.
  lm.writeLog("NetworkManager::send(): Warning! %d of %d bytes sent.", sent, bytes);
  if (code != 0) logSocketError(code);
  lm.writeLog("NetworkManager::send(): Error! Message cut short, closing socket %d.", sock_index);
  dropLostSocket("NetworkManager::send()", sock_index, 0, 0);
  return -1;
}

int NetworkManager::holdOutput(int sock_index, const char *p, int bytes, bool started) {
  if (m_connections[sock_index].queue.hold(sock_index, p, bytes) == 0) return 0;
  // Part of the message is out: the rest of the stream would be out of step.
  if (started) closeSockets(sock_index, true);
  return -1;
}

// A nonzero code means the socket failed, and dropLostSocket writes the line that counts the loss.
// Code 0 means the queue made no progress and logged its own line, so the socket is only
// discarded.
int NetworkManager::flushOutput(int sock_index) {
  Connection &c = m_connections[sock_index];
  int code = 0;
  if (c.queue.flush(c.sock, sock_index, &code) == 0) return 0;
  // A failed socket's bytes are counted here; the no-progress line counts its own.
  if (code != 0)
    dropLostSocket("NetworkManager::send()", sock_index, 0, 0);
  else
    closeSockets(sock_index, true);
  return -1;
}

int NetworkManager::setDelay(int delay, int sock_index) {
  LogManager &lm = LogManager::getInstance();
  if (sock_index != -1 && !isConnected(sock_index)) {
    lm.writeLog(5, "NetworkManager::setDelay(): Warning! Socket %d not connected.", sock_index);
    return -1;
  }
  // -1 sets the delay of every socket listed now.
  for (int i = 0; i < getNumConnections(); i++)
    if (sock_index == -1 || sock_index == i) m_connections[i].delay = delay;
  lm.writeLog(15, "NetworkManager::setDelay(): Added delay %d, socket %d", delay, sock_index);
  return 0;
}

int NetworkManager::receive(void *buffer, int bytes, bool peek, int sock_index) {
  LogManager &lm = LogManager::getInstance();
  if (!isConnected(sock_index) || sock_index < 0) {
    lm.writeLog("NetworkManager::receive(): Error! Socket %d not connected. Unable to receive.",
                sock_index);
    return -1;
  }
  Connection &c = m_connections[sock_index];
  // "m_sock[]" names the socket list as these lines always have.
  lm.writeLog(15,
              "NetworkManager::receive(): Socket %d (m_sock[] is %d). Calling recv(), bytes %d ...",
              sock_index, c.sock, bytes);
  if (!buffer || bytes <= 0) {
    // A zero-byte read would look like the peer closing.
    lm.writeLog("NetworkManager::receive(): Error! Bad buffer or byte count (%d).", bytes);
    return -1;
  }

  // The bytes this end holds come first, then the system's.
  char *p = static_cast<char *>(buffer);
  // Held bytes are copied out first; a peek leaves them held.
  int held = c.input.copyOut(p, bytes, peek);
  // The request was served entirely from held bytes, so the system is not read.
  if (held == bytes) return held;
  int n = platform::socketRecv(c.sock, p + held, bytes - held, peek);

  // With held bytes read, the peer's end shows at the next call.
  if (n == 0 && held == 0) {
    lm.writeLog(1, "NetworkManager::receive(): socket is closed");
    close(sock_index);
    return 0;
  }
  // Would-block is not logged. Either way, held bytes already copied are returned instead of -1.
  if (n < 0) {
    int code = platform::socketError();
    if (!platform::isWouldBlock(code)) {
      lm.writeLog("NetworkManager::receive(): Error! recv() returned:");
      logSocketError(code);
    }
    return held > 0 ? held : -1;
  }
  return held + n;
}

int NetworkManager::isData(int sock_index) const {
  LogManager &lm = LogManager::getInstance();
  if (!isConnected(sock_index) || sock_index < 0) {
    lm.writeLog(5, "NetworkManager::isData(): Warning! Sock %d not connected.", sock_index);
    return -1;
  }
  const Connection &c = m_connections[sock_index];
  int bytes = 0;
  if (platform::socketBytesWaiting(c.sock, &bytes) < 0) {
    int code = platform::socketError();
    // Both systems' call names, kept in the line.
    lm.writeLog("NetworkManager::isData(): Error! ioctl()/ioctlsocket() returned:");
    logSocketError(code);
    return -1;
  }
  // Adds what the system has waiting to what is held for a partly arrived message, clamped to the
  // int range.
  return clampToInt(int64_t(bytes) + int64_t(c.input.held()));
}

// Reads from the system into the connection's held input until upto bytes are held or nothing more
// waits; genDataEvents uses it for messages that have not fully arrived.
int NetworkManager::holdInput(int sock_index, int upto) {
  Connection &c = m_connections[sock_index];
  return c.input.fill(c.sock, upto);
}

} // namespace vx
