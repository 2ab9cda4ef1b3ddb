#pragma once

#include <memory>
#include <string>
#include <vector>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Music.hpp>
#include <SFML/Config.hpp>

#include "display/SoundStream.h"
#include "platform/RegularFile.h"

namespace vx {

// A sound or music file opened for reading, decided from the engine's own
// reading of its header before the audio library sees it, and checked
// against the file's size and against what can be played before anything
// is allocated for it. The library then reads the file through streams
// that serve the header bytes the engine checked from its copy, as a file
// of the size the engine checked. A sound loaded whole is read into memory
// once and the library reads only that. Log lines begin with the caller's
// name.
class SoundFile {
 private:
  // What a WAV file's header gives.
  struct WavHeader {
    unsigned int channels = 0;
    unsigned int rate = 0;
    unsigned long long samples = 0;
    unsigned long long data_end = 0;  // where its data chunk claims to end
  };

  platform::RegularFile m_file;
  SoundStream::Copy m_copy;                    // the bytes checked, or every byte of a whole sound
  std::unique_ptr<SoundStream> m_p_check_stream;  // read by m_p_input
  std::unique_ptr<SoundStream> m_p_play_stream;   // read by a music stream
  std::unique_ptr<sf::InputSoundFile> m_p_input;
  std::string m_filename;
  std::string m_caller;
  unsigned long long m_bytes;  // size of the file
  bool m_change_reported;

  // 0 when a file of channels, rate and samples can be played (and, with
  // whole, loaded whole); otherwise -1 with a line.
  int check(unsigned int channels, unsigned int rate, unsigned long long samples, bool wav, bool whole) const;
  // 0 with the header of a WAV file the audio library reads as it says;
  // otherwise -1 with a line.
  int readWavHeader(WavHeader &header);
  // 0 when the file begins, at at, as the library reads Ogg Vorbis or FLAC
  // (after an ID3 tag, when at is 0); otherwise -1 with a line.
  int checkOgg(unsigned long long at);
  int checkFlac(unsigned long long at);
  int checkTagged();
  // The bytes at .. at + count - 1, held in the copy: false when the file
  // no longer has them.
  bool readChecked(unsigned long long at, unsigned char *to, unsigned long long count);
  int refuse(const char *why) const;
  int refuseChanged();

  SoundFile(const SoundFile &) = delete;
  SoundFile &operator=(const SoundFile &) = delete;

 public:
  // Most samples a sound loaded whole may have, whatever its format.
  static constexpr unsigned long long MAX_WHOLE_SAMPLES = 1ull << 26;
  // Most bytes read into memory for a sound loaded whole: its samples at
  // the widest the library reads, and room for its header and tags.
  static constexpr unsigned long long MAX_WHOLE_BYTES = 4 * MAX_WHOLE_SAMPLES + (1ull << 24);
  // The highest rate audio hardware runs at.
  static constexpr unsigned int MAX_SAMPLE_RATE = 384000;
  // Chunks of a WAV file walked before its data; past them it is refused.
  static const int MAX_WAV_CHUNKS = 1024;

  explicit SoundFile(const std::string &caller);

  // 0 when the file opens and what its header claims can be played (and,
  // with whole, loaded whole into memory, which it then is); otherwise -1,
  // with a line unless the file could not be opened or read as sound at all.
  int open(const std::string &filename, bool whole);

  // Reads every whole frame of the samples the header claims, in pieces, so
  // memory follows the data that is really there. -1 with a line when the
  // file ends early.
  int readAll(std::vector<sf::Int16> &samples);

  // Opens music on the file open() checked, which then stays open for it:
  // the music must be done with it (reopened or destroyed) before this
  // goes. 0 when it streams what was checked; -1 otherwise, with a line
  // when the file differs from what was checked.
  int openMusic(sf::Music &music);

  // Writes, once and as who, that the file changed while the music read it.
  void reportChange(const char *who);

  unsigned int getChannelCount() const;
  unsigned int getSampleRate() const;
};

} // namespace vx
