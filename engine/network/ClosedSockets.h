#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/UnsentBytes.h"

namespace vx {

// shutDown waits at most this long for the bytes closed sockets hold here.
const int SHUTDOWN_SEND_WAIT_MS = 2000;

// Closed sockets may hold here, in all, the send cap of as many sockets as
// the largest of the connection limit, the most connections open at once
// since start-up and this: no more than the open ones could.
const int MIN_CLOSED_CAPS = 4;

// Closed sockets keep at most this share (1/4) of the descriptors the
// process may have open, within the two bounds after it.
const int CLOSED_DESCRIPTOR_SHARE = 4;
const int MIN_CLOSED_DESCRIPTORS = 4;
const int MAX_CLOSED_DESCRIPTORS = 2048;

// The descriptors closed sockets may keep now.
int closedDescriptorBudget();

// Sockets closed with bytes still on their way: they have left the
// connection list, and each descriptor stays open until the peer has
// acknowledged its bytes, has made no progress for MAX_SEND_STALL_MS, or
// the connection is down (reset). Two bounds: the bytes they hold here
// (the system's send queues are the system's), and the descriptors they
// keep. When a closed socket needs a descriptor past its bound, the oldest
// one that holds nothing here is handed to the system, which goes on
// delivering, with a line that counts what a reset would lose: first those
// whose peers have sent nothing since the close (the system resets a
// closed socket that is sent to), then the others. A socket is given up
// (reset, with a line that counts its bytes) only when what it holds here
// does not fit.
class ClosedSockets {
 private:
  struct Draining {
    int sock;  // -1: handed to the system since the last round
    UnsentBytes unsent;
    bool talking;  // its peer has sent bytes since the close
  };
  // Places in m_sockets of those that hold nothing here, in order, and the
  // first not handed over yet.
  struct Idle {
    std::vector<size_t> places;
    size_t at = 0;
  };
  std::vector<Draining> m_sockets;  // in the order they were closed
  Idle m_quiet;                     // of those whose peers send nothing
  Idle m_talking;                   // of the others
  uint64_t m_held = 0;              // bytes held here
  int m_open = 0;                   // descriptors kept

  // One round: 0 while bytes are on their way, 1 when the peer has them all
  // (the descriptor is then for the caller to close), -1 when it was given
  // up (descriptor closed, line logged).
  int drain(Draining &d, const char *p_op);

  // Hands the oldest socket that holds nothing here to the system, one
  // whose peer sends nothing first; false when there is none.
  bool handOverOldest();
  // Shuts the sending side and closes the descriptor: the system goes on
  // delivering, but answers bytes the peer sends with a reset, losing what
  // its queue still holds (with tell, a line counts them). close's result,
  // its error code in *p_code.
  int handOver(Draining &d, bool tell, int *p_code);

 public:
  // Closes socket sock (index sock_index) at once when nothing of it is on
  // its way, else keeps it until then, within max_bytes held here and
  // max_sockets descriptors kept. 0, or -1 when closing it failed, with the
  // error code in *p_code.
  int close(int sock, int sock_index, UnsentBytes unsent, uint64_t max_bytes, int max_sockets,
            int *p_code);

  // One round for every socket kept; p_op names the operation in lines.
  void drainAll(const char *p_op);

  // Rounds until every socket is done or SHUTDOWN_SEND_WAIT_MS have passed;
  // those that still hold bytes here are then given up, and the rest handed
  // to the system, each with a line that counts their bytes.
  void drainBeforeShutDown();

  bool empty() const { return m_open == 0; }
};

} // namespace vx
