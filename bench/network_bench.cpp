// The longest single game step spent sending to a peer that never reads.
// Each step sends one 64 KiB message and then the step's due sends, as the
// game loop would, until the socket is closed or the step limit is reached.
// The peer is a plain socket: on the server side a client that connects and
// never reads; on the client side a server that accepts, never reads and
// gives up after 3 s.
//
// And the cost of send itself: small messages, at once or a step later, to a
// plain reader that takes everything as fast as it can; and of collecting
// small messages with genDataEvents.
//
// And the longest step of three loads from plain peers with default
// buffers: a burst of messages sent at once and collected one a step, and a
// reader that takes 10 KB/s, or nothing, while every step sends, at once or
// with a send delay (then with the process's memory growth too).
//
// And what closing keeps: a client of 5 connections (past the default
// limit of 3) closes them, or shuts down, with 1 MB on each on its way to
// readers of 3 MB/s, or with all a full send buffer and the cap hold;
// a server that closes each client in turn and a client that uploads one
// after another, faster than 200 KB/s readers take it; many tiny delayed
// sends against the cap; a storm of clients that never read, each sent
// 8 MiB or 256 KiB and closed; close(-1) on 1,000 closed sockets still
// sending; and the accept lines at the descriptor limit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "loop/GameManager.h"
#include "network/NetTest.h"
#include "network/NetworkManager.h"
#include "platform/Platform.h"
#include "support/GameManagerSeam.h"
#include "support/TestEnv.h"
#include "world/WorldManager.h"

using namespace vx;

namespace {

test::TestEnv *g_p_env = nullptr;

const int MESSAGE_BYTES = 64 * 1024;
const int MAX_STEPS = 2000;
const int64_t MAX_RUN_US = 20 * 1000000;
const int PEER_GIVES_UP_MS = 3000;

// Steps of send + sendDelayed on socket 0; the longest step in ms. Also
// counts the bytes send took before its first refusal.
double sendSteps(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  std::vector<char> message(MESSAGE_BYTES, 'm');
  int32_t len = MESSAGE_BYTES;
  memcpy(message.data(), &len, 4);
  int64_t longest = 0;
  int steps = 0;
  int64_t taken = 0;
  bool refused = false;
  int64_t start = platform::nowMicros();
  while (nm.getNumConnections() > 0 && steps < MAX_STEPS &&
         platform::nowMicros() - start < MAX_RUN_US) {
    int64_t t0 = platform::nowMicros();
    if (nm.send(message.data(), MESSAGE_BYTES, 0) == 0 && !refused)
      taken += MESSAGE_BYTES;
    else
      refused = true;
    if (nm.isConnected(-1)) nm.sendDelayed();
    int64_t dt = platform::nowMicros() - t0;
    if (dt > longest) longest = dt;
    steps++;
  }
  state.counters["steps"] = steps;
  state.counters["dropped"] = nm.getNumConnections() == 0 ? 1 : 0;
  state.counters["taken_before_refusal_MB"] = double(taken) / 1e6;
  return double(longest) / 1000.0;
}

// The engine as server on a free port, with a plain peer socket connected
// and accepted. The peer's socket, or -1 with the error set on state.
int servePlainPeer(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  int port = nettest::freePort();
  if (nm.setServer(true, std::to_string(port)) != 0) {
    state.SkipWithError("setServer");
    return -1;
  }
  int peer = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = nettest::loopback(port);
  if (::connect(peer, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
    state.SkipWithError("peer connect");
    ::close(peer);
    return -1;
  }
  int64_t end = platform::nowMicros() + 5000000;
  while (nm.accept() < 0 && platform::nowMicros() < end) ::usleep(1000);
  return peer;
}

// Closes the engine's side of a served plain peer, then the peer and the
// thread that reads or writes it.
void endPlainPeer(int peer, std::thread *p_thread) {
  NetworkManager &nm = NetworkManager::getInstance();
  nm.close(-1);
  ::shutdown(peer, SHUT_RDWR);
  p_thread->join();
  ::close(peer);
  nm.setServer(false);
}

void BM_LongestStepServerSide(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  double longest_ms = 0;
  for (auto _ : state) {
    int peer = servePlainPeer(state);
    if (peer < 0) return;
    longest_ms = sendSteps(state);
    nm.close(-1);
    ::close(peer);
    nm.setServer(false);
  }
  state.counters["longest_step_ms"] = longest_ms;
}

void BM_LongestStepClientSide(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  double longest_ms = 0;
  for (auto _ : state) {
    int port = nettest::freePort();
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = nettest::loopback(port);
    int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 ||
        ::listen(listener, 1) != 0) {
      state.SkipWithError("peer listen");
      return;
    }
    std::thread peer([listener] {
      int s = ::accept(listener, nullptr, nullptr);
      ::usleep(PEER_GIVES_UP_MS * 1000);
      if (s >= 0) ::close(s);
    });
    if (nm.connect("127.0.0.1", std::to_string(port)) != 0) {
      state.SkipWithError("connect");
      peer.join();
      ::close(listener);
      return;
    }
    longest_ms = sendSteps(state);
    nm.close(-1);
    peer.join();
    ::close(listener);
  }
  state.counters["longest_step_ms"] = longest_ms;
}

// Steps of 1000 sends of a 64-byte message and the step's due sends, to a
// reader thread on a plain socket. The argument is the send delay in steps.
void BM_SendSmallMessages(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  int peer = servePlainPeer(state);
  if (peer < 0) return;
  nm.setDelay(static_cast<int>(state.range(0)), 0);
  int step = 0;
  std::atomic<bool> stop(false);
  std::thread reader([peer, &stop] {
    std::vector<char> buf(1 << 20);
    while (!stop.load()) {
      if (::recv(peer, buf.data(), buf.size(), 0) <= 0) return;
    }
  });
  std::string message = nettest::frame(std::string(60, 'x'));
  const int per_step = 1000;
  int refused = 0;
  for (auto _ : state) {
    for (int k = 0; k < per_step; k++)
      refused += nm.send(message.data(), static_cast<int>(message.size()), 0) != 0;
    GameManagerSeam::setStepCount(++step);
    nm.sendDelayed();
  }
  state.SetItemsProcessed(state.iterations() * per_step);
  state.counters["refused"] = refused;
  stop = true;
  endPlainPeer(peer, &reader);
}

// Steps that collect 1000 messages of 64 bytes with genDataEvents from a
// writer thread on a plain socket. The writer sends one step's messages at
// a time: a part of a message left waiting behind a closed receive window
// would never be completed.
void BM_ReceiveSmallMessages(benchmark::State &state) {
  int peer = servePlainPeer(state);
  if (peer < 0) return;
  const int per_step = 1000;
  std::string batch;
  for (int k = 0; k < per_step; k++) batch += nettest::frame(std::string(60, 'x'));
  std::atomic<bool> stop(false);
  std::atomic<int64_t> wanted(0);
  std::thread writer([peer, &stop, &wanted, &batch] {
    for (int64_t written = 0; !stop.load();) {
      if (written == wanted.load()) {
        std::this_thread::yield();
        continue;
      }
      if (!nettest::writeAll(peer, batch)) return;
      written++;
    }
  });
  int64_t idle = 0;
  for (auto _ : state) {
    wanted++;
    for (int got = 0; got < per_step;) {
      int r = genDataEvents(0);
      if (r < 0) {
        state.SkipWithError("genDataEvents");
        break;
      }
      got += r;
      idle += r == 0;
    }
  }
  state.SetItemsProcessed(state.iterations() * per_step);
  state.counters["idle_calls"] = static_cast<double>(idle);
  stop = true;
  endPlainPeer(peer, &writer);
}

// A plain peer thread sends count messages of size bytes at once (default
// buffers); each step collects one with genDataEvents and runs the due
// sends. Stops when all came or nothing came for 2 s (a wedge).
void BM_BurstCollectedStepByStep(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int32_t size = static_cast<int32_t>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  double longest_ms = 0;
  int delivered = 0;
  int in_order = 1;
  for (auto _ : state) {
    int peer = servePlainPeer(state);
    if (peer < 0) return;
    std::thread writer([peer, size, count] {
      std::string all;
      for (int seq = 0; seq < count; seq++) all += nettest::seqMessage(seq, size);
      nettest::writeAll(peer, all);
    });
    nettest::Recorder *rec = new nettest::Recorder;
    int64_t longest = 0;
    int64_t last_progress = platform::nowMicros();
    delivered = 0;
    while (delivered < count && platform::nowMicros() - last_progress < 2000000) {
      int64_t t0 = platform::nowMicros();
      int r = genDataEvents(0);
      if (nm.isConnected(-1)) nm.sendDelayed();
      int64_t dt = platform::nowMicros() - t0;
      if (dt > longest) longest = dt;
      if (r < 0) break;
      if (r == 1) {
        const nettest::Seen &m = rec->seen.back();
        if (m.bytes != size || !nettest::seqBodyOk(m.message.data() + 4, delivered, size))
          in_order = 0;
        delivered++;
        last_progress = platform::nowMicros();
      }
    }
    longest_ms = double(longest) / 1000.0;
    endPlainPeer(peer, &writer);
    WorldManager::getInstance().markForDelete(rec);
    WorldManager::getInstance().update();
  }
  state.counters["longest_step_ms"] = longest_ms;
  state.counters["delivered"] = delivered;
  state.counters["in_order"] = in_order;
}

// Resident memory of this process in bytes (0 when unknown).
int64_t residentBytes() {
  FILE *p_f = fopen("/proc/self/statm", "r");
  if (!p_f) return 0;
  long size = 0, resident = 0;
  if (fscanf(p_f, "%ld %ld", &size, &resident) != 2) resident = 0;
  fclose(p_f);
  return int64_t(resident) * sysconf(_SC_PAGESIZE);
}

// Every 5 ms a step sends one message of the third argument's bytes with a
// send delay of the second argument's steps, and runs the due sends, to a
// plain peer thread that reads the first argument's bytes a second: 10 KB/s
// for 20 s, or nothing (until it is dropped, at most 40 s). Also what send
// took and how far the process's resident memory grew (run each case on its
// own for that figure: memory freed by an earlier case hides growth).
void BM_SlowReaderLongestStep(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int rate = static_cast<int>(state.range(0));
  const int delay = static_cast<int>(state.range(1));
  const int32_t size = static_cast<int32_t>(state.range(2));
  const int64_t run_us = (rate > 0 ? 20 : 40) * int64_t(1000000);
  double longest_ms = 0;
  double kept_s = 0;
  int64_t taken = 0;
  int64_t rss_start = residentBytes();
  int64_t rss_peak = rss_start;
  int step = 0;
  for (auto _ : state) {
    int peer = servePlainPeer(state);
    if (peer < 0) return;
    nm.setDelay(delay, 0);
    std::atomic<bool> stop(false);
    std::thread reader([peer, &stop, rate] {
      if (rate == 0) return;
      char buf[1000];
      int64_t start = platform::nowMicros();
      int64_t got = 0;
      while (!stop.load()) {
        ssize_t n = ::recv(peer, buf, sizeof(buf), 0);
        if (n <= 0) return;
        got += n;
        int64_t wait = start + got * 1000000 / rate - platform::nowMicros();
        if (wait > 0) ::usleep(static_cast<useconds_t>(wait));
      }
    });
    std::string message = nettest::frame(std::string(size_t(size) - 4, 's'));
    int64_t longest = 0;
    int64_t start = platform::nowMicros();
    while (nm.getNumConnections() > 0 && platform::nowMicros() - start < run_us) {
      int64_t t0 = platform::nowMicros();
      if (nm.send(message.data(), size, 0) == 0) taken += size;
      GameManagerSeam::setStepCount(++step);
      if (nm.isConnected(-1)) nm.sendDelayed();
      int64_t dt = platform::nowMicros() - t0;
      if (dt > longest) longest = dt;
      int64_t rss = residentBytes();
      if (rss > rss_peak) rss_peak = rss;
      ::usleep(5000);
    }
    kept_s = double(platform::nowMicros() - start) / 1e6;
    state.counters["kept"] = nm.getNumConnections() > 0 ? 1 : 0;
    longest_ms = double(longest) / 1000.0;
    stop = true;
    endPlainPeer(peer, &reader);
  }
  state.counters["longest_step_ms"] = longest_ms;
  state.counters["connected_s"] = kept_s;
  state.counters["taken_MB"] = double(taken) / 1e6;
  state.counters["rss_growth_MB"] = double(rss_peak - rss_start) / 1e6;
}

// A plain listener on a free port and its port; -1 with the error set on state.
int plainListener(benchmark::State &state, int *p_port) {
  *p_port = nettest::freePort();
  int l = ::socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in a = nettest::loopback(*p_port);
  if (::bind(l, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0 || ::listen(l, 16) != 0) {
    state.SkipWithError("listen");
    ::close(l);
    return -1;
  }
  return l;
}

// The engine as client connects 5 times to plain readers of 3 MB/s (one
// thread each), sends 1,000,000 bytes on each (16 messages), then closes
// every socket (argument 0) or shuts down (1) at once. What each reader
// got, and whether it saw a clean end.
void BM_CloseFiveConnections(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int connections = 5;
  const int rate = 3000000;
  const int32_t size = 62500;
  const int count = 16;
  std::vector<int64_t> got(connections, 0);
  std::vector<int> clean(connections, 0);
  for (auto _ : state) {
    int port = 0;
    int listener = plainListener(state, &port);
    if (listener < 0) return;
    std::vector<int> peers;
    for (int k = 0; k < connections; k++) {
      if (nm.connect("127.0.0.1", std::to_string(port)) != k) {
        state.SkipWithError("connect");
        return;
      }
      peers.push_back(::accept(listener, nullptr, nullptr));
    }
    std::vector<std::thread> readers;
    for (int k = 0; k < connections; k++)
      readers.emplace_back([&, k] {
        char buf[16384];
        int64_t start = platform::nowMicros();
        for (;;) {
          ssize_t n = ::recv(peers[k], buf, sizeof(buf), 0);
          if (n <= 0) {
            clean[k] = n == 0;
            return;
          }
          got[k] += n;
          int64_t wait = start + got[k] * 1000000 / rate - platform::nowMicros();
          if (wait > 0) ::usleep(static_cast<useconds_t>(wait));
        }
      });
    for (int k = 0; k < connections; k++)
      for (int seq = 0; seq < count; seq++) {
        std::string m = nettest::seqMessage(seq, size);
        nm.send(m.data(), size, k);
      }
    if (state.range(0) == 0) {
      nm.close(-1);
      int64_t start = platform::nowMicros();
      while (nm.isDraining() && platform::nowMicros() - start < MAX_RUN_US) {
        nm.sendDelayed();
        ::usleep(1000);
      }
    } else {
      g_p_env->stopEngine();
    }
    for (std::thread &t : readers) t.join();
    for (int fd : peers) ::close(fd);
    ::close(listener);
    if (state.range(0) != 0 && g_p_env->startEngine() != 0) state.SkipWithError("restart");
  }
  int64_t least = got[0], most = got[0];
  int clean_ends = 0;
  for (int k = 0; k < connections; k++) {
    least = std::min(least, got[k]);
    most = std::max(most, got[k]);
    clean_ends += clean[k];
  }
  state.counters["least_delivered_bytes"] = double(least);
  state.counters["most_delivered_bytes"] = double(most);
  state.counters["clean_ends"] = clean_ends;
}

// The engine's loop for the closing cases: every 5 ms, step (which may
// take, send and close connections) then the due sends, until done says so
// or limit_us pass.
void runSteps(const std::function<bool()> &step_done, int64_t limit_us) {
  NetworkManager &nm = NetworkManager::getInstance();
  int64_t end = platform::nowMicros() + limit_us;
  while (!step_done() && platform::nowMicros() < end) {
    nm.sendDelayed();
    ::usleep(5000);
  }
}

// In a forked peer: connections that come one at a time (next gives a new
// descriptor or -1), each read at rate bytes a second until it ends, for at
// most limit_us. How many brought expect bytes, then a clean end.
int readEachAtRate(const std::function<int()> &next, int connections, int64_t expect, int rate,
                   int64_t limit_us) {
  struct Reader {
    int fd;
    int64_t got, start;
  };
  std::vector<Reader> readers;
  std::vector<char> buf(65536);
  int64_t end = platform::nowMicros() + limit_us;
  int ended = 0, whole = 0;
  while (ended < connections && platform::nowMicros() < end) {
    int64_t now = platform::nowMicros();
    int fd = int(readers.size()) < connections ? next() : -1;
    if (fd >= 0) readers.push_back({fd, 0, now});
    for (Reader &r : readers) {
      int64_t allowed = (now - r.start) * rate / 1000000 - r.got;
      if (r.fd < 0 || allowed <= 0) continue;
      ssize_t n = ::recv(r.fd, buf.data(), size_t(std::min<int64_t>(allowed, int64_t(buf.size()))),
                         MSG_DONTWAIT);
      if (n < 0 && errno == EAGAIN) continue;
      if (n > 0) {
        r.got += n;
        continue;
      }
      whole += n == 0 && r.got == expect;
      ended++;
      ::close(r.fd);
      r.fd = -1;
    }
    ::usleep(2000);
  }
  return whole;
}

// A plain socket connected to the port on 127.0.0.1, or -1.
int plainConnect(int port) {
  int c = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = nettest::loopback(port);
  if (::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0) return c;
  ::close(c);
  return -1;
}

// Sends bytes (messages of 62,500) on a socket; how many send took.
int64_t sendBytes(int sock_index, int64_t bytes) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int32_t size = 62500;
  int64_t taken = 0;
  for (int seq = 0; taken < bytes; seq++) {
    std::string m = nettest::seqMessage(seq, size);
    if (nm.send(m.data(), size, sock_index) != 0) break;
    taken += size;
  }
  return taken;
}

// Stops and starts the engine: no closed socket is left from an earlier
// case, and the most connections open at once (which sets the closed
// sockets' byte bound) counts from here.
void restartEngine(benchmark::State &state) {
  g_p_env->stopEngine();
  if (g_p_env->startEngine() != 0) state.SkipWithError("restart");
}

// Lines from the log since line from that give closed sockets up to make
// room or at shut-down (not those of peers that reset or never read).
int givenUpLines(size_t from) {
  std::vector<std::string> log = g_p_env->logLines();
  int n = 0;
  for (size_t i = from; i < log.size(); i++)
    n += log[i].find(") given up") != std::string::npos ||
         log[i].find("unsent bytes of ") != std::string::npos;
  return n;
}

// A server gives 1,000,000 bytes to one new client a second and closes it;
// 29 clients, each read at 200 KB/s by a plain peer in another process.
// How many arrived whole, then a clean end.
void BM_ServerClosingInTurn(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int clients = 29;
  const int64_t bytes = 1000000;
  int whole = -1, given_up = 0;
  for (auto _ : state) {
    int port = nettest::freePort();
    int report[2];
    if (nm.setServer(true, std::to_string(port)) != 0 || ::pipe(report) != 0) {
      state.SkipWithError("setServer");
      return;
    }
    size_t lines = g_p_env->logLines().size();
    nettest::Child peer([&]() -> int {
      int64_t next_at = 0;
      int n = readEachAtRate(
          [&]() -> int {
            if (platform::nowMicros() < next_at) return -1;
            next_at = platform::nowMicros() + 1000000;
            return plainConnect(port);
          },
          clients, bytes, 200000, (clients + 30) * int64_t(1000000));
      return ::write(report[1], &n, sizeof(n)) == sizeof(n) ? 0 : 1;
    });
    int served = 0;
    runSteps(
        [&] {
          int i = nm.accept();
          if (i >= 0) {
            sendBytes(i, bytes);
            nm.close(i);
            served++;
          }
          return served == clients && !nm.isDraining();
        },
        (clients + 30) * int64_t(1000000));
    if (::read(report[0], &whole, sizeof(whole)) != sizeof(whole)) whole = -1;
    peer.wait(5000);
    ::close(report[0]);
    ::close(report[1]);
    given_up = givenUpLines(lines);
    nm.setServer(false);
  }
  state.counters["whole"] = whole;
  state.counters["of"] = clients;
  state.counters["given_up_lines"] = given_up;
}

// A client uploads 1 MB 20 times one after another (one a step) to a plain
// server in another process that reads each connection at 200 KB/s. How
// many arrived whole, then a clean end.
void BM_UploadsInTurn(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int uploads = 20;
  const int64_t bytes = 1000000;
  int whole = -1, given_up = 0;
  for (auto _ : state) {
    int port = 0;
    int listener = plainListener(state, &port);
    int report[2];
    if (listener < 0 || ::pipe(report) != 0) return;
    size_t lines = g_p_env->logLines().size();
    nettest::Child peer([&]() -> int {
      ::fcntl(listener, F_SETFL, O_NONBLOCK);
      int n = readEachAtRate([&] { return ::accept(listener, nullptr, nullptr); }, uploads, bytes,
                             200000, 60 * int64_t(1000000));
      return ::write(report[1], &n, sizeof(n)) == sizeof(n) ? 0 : 1;
    });
    int done = 0;
    runSteps(
        [&] {
          if (done < uploads) {
            int i = nm.connect("127.0.0.1", std::to_string(port));
            if (i >= 0) {
              sendBytes(i, bytes);
              nm.close(i);
            }
            done++;
          }
          return done == uploads && !nm.isDraining();
        },
        60 * int64_t(1000000));
    if (::read(report[0], &whole, sizeof(whole)) != sizeof(whole)) whole = -1;
    peer.wait(5000);
    ::close(report[0]);
    ::close(report[1]);
    ::close(listener);
    given_up = givenUpLines(lines);
  }
  state.counters["whole"] = whole;
  state.counters["of"] = uploads;
  state.counters["given_up_lines"] = given_up;
}

// The engine as client connects 5 times to plain readers of 3 MB/s (one
// thread each), with each socket's send buffer at the argument's MiB (0: as
// the system sizes it; set through SO_SNDBUFFORCE, as a raised
// net.core.wmem_max would allow), sends on each until send refuses (the
// cap held here on top of a full send buffer), then closes them all at
// once. How many readers got every byte send took, then a clean end.
void BM_CloseFiveFullConnections(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int connections = 5;
  const int rate = 3000000;
  int whole = 0, given_up = 0;
  int64_t least = 0;
  int sndbuf = 0;
  for (auto _ : state) {
    int port = 0;
    int listener = plainListener(state, &port);
    if (listener < 0) return;
    size_t lines = g_p_env->logLines().size();
    std::vector<int> peers;
    std::vector<int64_t> got(connections, 0), taken(connections, 0);
    std::vector<int> clean(connections, 0);
    for (int k = 0; k < connections; k++) {
      if (nm.connect("127.0.0.1", std::to_string(port)) != k) {
        state.SkipWithError("connect");
        return;
      }
      peers.push_back(::accept(listener, nullptr, nullptr));
      int half = int(state.range(0)) * 512 * 1024;  // the system doubles it
      if (half > 0) ::setsockopt(nm.getSocket(k), SOL_SOCKET, SO_SNDBUFFORCE, &half, sizeof(half));
      socklen_t len = sizeof(sndbuf);
      ::getsockopt(nm.getSocket(k), SOL_SOCKET, SO_SNDBUF, &sndbuf, &len);
    }
    std::vector<std::thread> readers;
    for (int k = 0; k < connections; k++)
      readers.emplace_back([&, k] {
        std::vector<char> buf(65536);
        int64_t start = platform::nowMicros();
        for (;;) {
          ssize_t n = ::recv(peers[k], buf.data(), buf.size(), 0);
          if (n <= 0) {
            clean[k] = n == 0;
            return;
          }
          got[k] += n;
          int64_t wait = start + got[k] * 1000000 / rate - platform::nowMicros();
          if (wait > 0) ::usleep(static_cast<useconds_t>(wait));
        }
      });
    // Send until refused: what the system took, then the cap here.
    for (int k = 0; k < connections; k++) taken[k] = sendBytes(k, int64_t(1) << 40);
    nm.close(-1);
    runSteps([&] { return !nm.isDraining(); }, 60 * int64_t(1000000));
    for (std::thread &t : readers) t.join();
    for (int fd : peers) ::close(fd);
    ::close(listener);
    whole = 0;
    least = got[0];
    for (int k = 0; k < connections; k++) {
      whole += clean[k] && got[k] == taken[k];
      least = std::min(least, got[k]);
    }
    given_up = givenUpLines(lines);
  }
  state.counters["whole"] = whole;
  state.counters["of"] = connections;
  state.counters["least_delivered_MB"] = double(least) / 1e6;
  state.counters["send_buffer_MiB"] = double(sndbuf) / 1048576.0;
  state.counters["given_up_lines"] = given_up;
}

// A server with its limit raised to 1,000 takes 1,000 plain clients in
// another process that do not read yet, sends each 200,000 bytes (the
// system takes them) and closes them all at once: how long close(-1)
// takes, and the first round of sendDelayed over the closed sockets. The
// clients then read everything.
void BM_CloseThousandSockets(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int clients = 1000;
  double close_ms = 0, round_ms = 0;
  int kept = 0;
  restartEngine(state);
  for (auto _ : state) {
    int port = nettest::freePort();
    int cmd[2];
    if (nm.setServer(true, std::to_string(port)) != 0 || ::pipe(cmd) != 0) {
      state.SkipWithError("setServer");
      return;
    }
    nm.setMaxConnections(clients);
    nettest::Child peer([&]() -> int {
      std::vector<int> fds;
      for (int k = 0; k < clients; k++, ::usleep(1000))
        if (int c = plainConnect(port); c >= 0) fds.push_back(c);
      char c;
      if (::read(cmd[0], &c, 1) != 1) return 1;
      std::vector<char> buf(1 << 20);
      for (int fd : fds)
        while (::recv(fd, buf.data(), buf.size(), 0) > 0) {
        }
      return 0;
    });
    int64_t end = platform::nowMicros() + 20000000;
    while (nm.getNumConnections() < clients && platform::nowMicros() < end)
      if (nm.accept() < 0) ::usleep(200);
    for (int i = 0; i < nm.getNumConnections(); i++) sendBytes(i, 200000);
    int before = nettest::openDescriptors();
    int64_t t0 = platform::nowMicros();
    nm.close(-1);
    int64_t t1 = platform::nowMicros();
    nm.sendDelayed();
    int64_t t2 = platform::nowMicros();
    kept = nettest::openDescriptors() - before + clients;
    close_ms = double(t1 - t0) / 1000.0;
    round_ms = double(t2 - t1) / 1000.0;
    if (::write(cmd[1], "R", 1) != 1) state.SkipWithError("peer");
    runSteps([&] { return !nm.isDraining(); }, 20 * int64_t(1000000));
    peer.wait(10000);
    ::close(cmd[0]);
    ::close(cmd[1]);
    nm.setMaxConnections(3);
    nm.setServer(false);
  }
  state.counters["close_ms"] = close_ms;
  state.counters["first_round_ms"] = round_ms;
  state.counters["closed_sockets_kept"] = kept;
}

// 2,000,000 sends of a 4-byte message (a length alone) with a send delay of
// 100,000 steps to a plain peer: how many send took and how far the
// process's resident memory grew (run on its own for that figure).
void BM_DelayedTinySends(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int sends = 2000000;
  int64_t accepted = 0;
  int64_t growth = 0;
  for (auto _ : state) {
    int peer = servePlainPeer(state);
    if (peer < 0) return;
    nm.setDelay(100000, 0);
    std::string m = nettest::frame("");
    int64_t rss_start = residentBytes();
    for (int k = 0; k < sends; k++) accepted += nm.send(m.data(), 4, 0) == 0;
    growth = residentBytes() - rss_start;
    nm.close(-1);
    ::close(peer);
    nm.setServer(false);
  }
  state.counters["accepted"] = double(accepted);
  state.counters["rss_growth_MB"] = double(growth) / 1e6;
}

// A plain process connects a client every 20 ms (at most 500, for 10 s)
// and never reads; every 5 ms the engine, a server at the default limit,
// takes the new clients, sends each the first argument's KiB (what send
// takes of it: 8 MiB pass what the system and the cap hold) and closes it,
// with a descriptor limit of the second argument (0: as it is). The most
// descriptors this process had open, its resident memory growth, and the
// closed sockets given up.
void BM_StormOfNonReadingClients(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  const int messages = int(state.range(0)) * 1024 / MESSAGE_BYTES;
  int most_fds = 0;
  int64_t rss_peak = 0, rss_start = 0;
  int served = 0, given_up = 0;
  restartEngine(state);
  for (auto _ : state) {
    size_t lines = g_p_env->logLines().size();
    int port = nettest::freePort();
    if (nm.setServer(true, std::to_string(port)) != 0) {
      state.SkipWithError("setServer");
      return;
    }
    int fds_start = nettest::openDescriptors();
    rss_start = rss_peak = residentBytes();
    int64_t start = platform::nowMicros();
    nettest::Child storm([port, start]() -> int {
      std::vector<int> clients;
      while (clients.size() < 500 && platform::nowMicros() - start < 10000000) {
        int c = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = nettest::loopback(port);
        if (::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0) clients.push_back(c);
        ::usleep(20000);
      }
      ::usleep(2000000);
      return 0;
    });
    nettest::DescriptorLimit lowered(state.range(1) > 0 ? int(state.range(1)) : 1 << 30);
    std::string m = nettest::seqMessage(0, MESSAGE_BYTES);
    while (platform::nowMicros() - start < 11000000) {
      while (nm.accept() >= 0) served++;
      for (int i = 0; i < nm.getNumConnections(); i++)
        for (int k = 0; k < messages; k++) nm.send(m.data(), MESSAGE_BYTES, i);
      nm.close(-1);
      nm.sendDelayed();
      most_fds = std::max(most_fds, nettest::openDescriptors() - fds_start);
      rss_peak = std::max(rss_peak, residentBytes());
      ::usleep(5000);
    }
    storm.wait(10000);
    nm.close(-1);
    nm.setServer(false);
    given_up = givenUpLines(lines);
  }
  state.counters["clients_served"] = served;
  state.counters["given_up_lines"] = given_up;
  state.counters["most_descriptors_over_start"] = most_fds;
  state.counters["rss_growth_MB"] = double(rss_peak - rss_start) / 1e6;
}

// At the descriptor limit, steps of 33 ms for 20 s: every other step
// closes a connection, and the next accept takes the descriptor it freed;
// the step after fails again. How many accept lines the log has.
void BM_AcceptLinesAtTheDescriptorLimit(benchmark::State &state) {
  NetworkManager &nm = NetworkManager::getInstance();
  int lines = 0;
  int failures = 0;
  int taken = 0;
  for (auto _ : state) {
    int port = nettest::freePort();
    if (nm.setServer(true, std::to_string(port)) != 0) {
      state.SkipWithError("setServer");
      return;
    }
    nm.setMaxConnections(1000);
    // Clients come faster than they are taken, so one always waits.
    nettest::Child clients([port]() -> int {
      for (int k = 0; k < 800; k++) {
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = nettest::loopback(port);
        ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        ::usleep(30000);
      }
      return 0;
    });
    int64_t end = platform::nowMicros() + 3000000;
    while (nm.getNumConnections() < 20 && platform::nowMicros() < end) {
      nm.accept();
      ::usleep(1000);
    }
    size_t before = g_p_env->logLines().size();
    struct rlimit old;
    ::getrlimit(RLIMIT_NOFILE, &old);
    int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    struct rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(lowest);
    ::setrlimit(RLIMIT_NOFILE, &low);
    for (int step = 0; step < 600; step++) {
      if (step % 2 == 0 && nm.getNumConnections() > 0) nm.close(0);
      int r = nm.accept();
      failures += r == -2;
      taken += r >= 0;
      ::usleep(33000);
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    nm.close(-1);
    nm.setServer(false);
    nm.setMaxConnections(3);
    std::vector<std::string> log = g_p_env->logLines();
    for (size_t i = before; i < log.size(); i++)
      lines += log[i].rfind("NetworkManager::accept()", 0) == 0 || log[i].rfind("\t24 - ", 0) == 0;
    clients.wait(1000);
  }
  state.counters["failures"] = failures;
  state.counters["taken"] = taken;
  state.counters["accept_lines"] = lines;
}

BENCHMARK(BM_SendSmallMessages)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveSmallMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestStepServerSide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestStepClientSide)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstCollectedStepByStep)
    ->Args({MAX_MESSAGE_SIZE, 200})
    ->Args({4096, 1000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowReaderLongestStep)
    ->Args({10000, 0, 4096})
    ->Args({0, 0, 4096})
    ->Args({10000, 10, 16384})
    ->Args({0, 10, 16384})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseFiveConnections)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DelayedTinySends)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerClosingInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadsInTurn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseFiveFullConnections)->Arg(0)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseThousandSockets)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StormOfNonReadingClients)
    ->Args({8192, 0})
    ->Args({256, 1024})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcceptLinesAtTheDescriptorLimit)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  test::TestEnv env;
  g_p_env = &env;
  env.writeConfig(nettest::NET_CONFIG);
  if (env.startEngine() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
