#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <SFML/System/InputStream.hpp>

#include "platform/RegularFile.h"

namespace vx {

// A sound file as the audio library reads it: a file of the size the engine
// checked, whatever happens to the file on disk meanwhile. A read never
// returns bytes past that size, a seek past it fails and leaves the place
// where it was, the bytes the engine checked come from its copy and the
// others from the open file; a file that ends before that size ends the
// stream where that read found it ending, and marks the stream changed.
// Its many small reads of the file are served from a buffer.
class SoundStream : public sf::InputStream {
 public:
  // Bytes of a file the engine has read, by their place in the file.
  class Copy {
   private:
    std::map<uint64_t, std::string> m_pieces;  // by where each begins; none overlap

   public:
    // Held bytes from at on: where they are and how many in a row; or, where
    // none are held, null and how many bytes until the next held ones.
    struct Span {
      const char *bytes;
      uint64_t count;
    };
    Span find(uint64_t at) const;

    // Holds bytes at .. at + count - 1 of the file, reading those not held
    // yet: false when the file ends (or fails) before them.
    bool hold(const platform::RegularFile &file, uint64_t at, uint64_t count);

    // Copies out held bytes (all of them must be held).
    void get(uint64_t at, void *to, uint64_t count) const;

    // Holds bytes, the file's from its start, in place of the pieces held,
    // which must be what they hold at the same places: false when one is not.
    bool take(std::string bytes);
  };

 private:
  const platform::RegularFile *m_p_file;  // null when the copy holds every byte
  const Copy &m_copy;
  sf::Int64 m_size;  // where the file ended, once it ends early
  sf::Int64 m_at;
  std::vector<char> m_buffer;
  sf::Int64 m_buffer_at;     // where in the file the buffer starts
  sf::Int64 m_buffer_bytes;  // bytes in it
  std::atomic<bool> m_changed;

  // Bytes at .. at + count - 1 from the file, through the buffer: false
  // when the file ends before the size (or fails).
  bool readFile(sf::Int64 at, char *to, sf::Int64 count);

  SoundStream(const SoundStream &) = delete;
  SoundStream &operator=(const SoundStream &) = delete;

 public:
  SoundStream(const platform::RegularFile *p_file, const Copy &copy, uint64_t size);

  sf::Int64 read(void *data, sf::Int64 size) override;
  sf::Int64 seek(sf::Int64 position) override;
  sf::Int64 tell() override;
  sf::Int64 getSize() override;

  // Whether a read found the file shorter than its size; any thread.
  bool changed() const;
};

} // namespace vx
