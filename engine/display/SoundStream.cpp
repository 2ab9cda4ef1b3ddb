/*
 * Serves a sound file to the audio library from two sources: Copy keeps non-overlapping pieces of
 * the file keyed by their offset, and SoundStream::read takes bytes from those pieces wherever
 * they are held and from the open file, through a read-ahead buffer, everywhere else. When the
 * file comes up short, the stream's size shrinks to that point and it is marked changed. From then
 * on, reads and seeks past that point get nothing.
 */
#include "display/SoundStream.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vx {

namespace {

// Bytes a stream reads ahead.
const size_t STREAM_BUFFER = 1 << 14;

} // namespace

SoundStream::Copy::Span SoundStream::Copy::find(uint64_t at) const {
  // The piece just before the first one starting after at is the only one that can contain at. For
  // example, with pieces at 0 (12 bytes) and 100, find(20) lands on piece 0, offset 20 ≥ 12, so it
  // gives null and 80.
  auto next = m_pieces.upper_bound(at);
  if (next != m_pieces.begin()) {
    auto piece = std::prev(next);
    uint64_t offset = at - piece->first;
    if (offset < piece->second.size()) return Span{piece->second.data() + offset, piece->second.size() - offset};
  }
  // UINT64_MAX when no held bytes follow, so the callers' min picks their own count.
  return Span{nullptr, next == m_pieces.end() ? UINT64_MAX : next->first - at};
}

bool SoundStream::Copy::hold(const platform::RegularFile &file, uint64_t at, uint64_t count) {
  while (count > 0) {
    Span span = find(at);
    // n stops at the next held piece, so a new piece never overlaps one already held.
    uint64_t n = std::min(count, span.count);
    if (!span.bytes) {
      std::string piece(size_t(n), '\0');
      if (file.readAt(at, &piece[0], n) != int64_t(n)) return false;
      m_pieces.emplace(at, std::move(piece));
    }
    at += n;
    count -= n;
  }
  return true;
}

void SoundStream::Copy::get(uint64_t at, void *to, uint64_t count) const {
  char *p = static_cast<char *>(to);
  while (count > 0) {
    Span span = find(at);
    uint64_t n = std::min(count, span.count);
    if (span.bytes) std::memcpy(p, span.bytes, size_t(n));
    p += n;
    at += n;
    count -= n;
  }
}

bool SoundStream::Copy::take(std::string bytes) {
  // The offset check comes first because std::string::compare throws when its position passes the
  // string's size.
  for (const auto &piece : m_pieces)
    if (piece.first > bytes.size() || bytes.compare(size_t(piece.first), piece.second.size(), piece.second) != 0)
      return false;
  m_pieces.clear();
  m_pieces.emplace(0, std::move(bytes));
  return true;
}

SoundStream::SoundStream(const platform::RegularFile *p_file, const Copy &copy, uint64_t size)
    : m_p_file(p_file), m_copy(copy), m_size(sf::Int64(std::min<uint64_t>(size, INT64_MAX))), m_at(0),
      m_buffer(p_file ? STREAM_BUFFER : 0), m_buffer_at(0), m_buffer_bytes(0), m_changed(false) {}

sf::Int64 SoundStream::read(void *data, sf::Int64 size) {
  if (size <= 0) return 0;
  // A read starting at or past m_size gets 0 bytes.
  sf::Int64 want = std::min(size, m_size - m_at);
  char *to = static_cast<char *>(data);
  sf::Int64 done = 0;
  while (done < want) {
    sf::Int64 at = m_at + done;
    Copy::Span span = m_copy.find(uint64_t(at));
    sf::Int64 n = sf::Int64(std::min(uint64_t(want - done), span.count));
    if (span.bytes) {
      std::memcpy(to + done, span.bytes, size_t(n));
    } else if (!m_p_file || !readFile(at, to + done, n)) {
      // The file ends early: so does the stream, where this read ends. A
      // failed read, or one of 0 bytes before the end, would leave the
      // library's FLAC decoder asking for more for ever.
      m_changed = true;
      // Shrinking m_size makes later reads return nothing and seeks past here fail.
      m_size = at;
      break;
    }
    done += n;
  }
  m_at += done;
  return done;
}

bool SoundStream::readFile(sf::Int64 at, char *to, sf::Int64 count) {
  if (at >= m_buffer_at && at + count <= m_buffer_at + m_buffer_bytes) {
    std::memcpy(to, m_buffer.data() + (at - m_buffer_at), size_t(count));
    return true;
  }
  // A large read goes straight to the file.
  if (count >= sf::Int64(m_buffer.size())) return m_p_file->readAt(uint64_t(at), to, uint64_t(count)) == count;
  // Bytes the copy holds may come in too: they are never served from here.
  sf::Int64 fill = std::min(sf::Int64(m_buffer.size()), m_size - at);
  int64_t got = m_p_file->readAt(uint64_t(at), m_buffer.data(), uint64_t(fill));
  m_buffer_at = at;
  // A short fill keeps what it got, so later reads within those bytes still hit the buffer.
  m_buffer_bytes = got > 0 ? got : 0;
  if (got != fill) return false;
  std::memcpy(to, m_buffer.data(), size_t(count));
  return true;
}

sf::Int64 SoundStream::seek(sf::Int64 position) {
  // Seeking to exactly m_size is allowed: the place is then at the end.
  if (position < 0 || position > m_size) return -1;
  m_at = position;
  return m_at;
}

sf::Int64 SoundStream::tell() { return m_at; }

sf::Int64 SoundStream::getSize() { return m_size; }

bool SoundStream::changed() const { return m_changed; }

} // namespace vx
