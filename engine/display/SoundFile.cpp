#include "display/SoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/LogManager.h"

namespace vx {

namespace {

// Samples read at a time.
const unsigned long long READ_SAMPLES = 1 << 16;

// The sub-format of an extensible WAV holding PCM.
const unsigned char PCM_SUBFORMAT[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
const unsigned int PCM = 1;
const unsigned int EXTENSIBLE = 0xfffe;

// The first page of an Ogg Vorbis stream: a page header of one segment and
// the 30 bytes of the identification header.
const size_t OGG_FIRST_PAGE = 27 + 1 + 30;
// The library looks for an Ogg's last page back from its end a chunk at a
// time, reading each time to the end: bytes after the last page cost it
// their square. Its last page must lie within a chunk of the end; so many
// places that could start one are checked at most.
const unsigned long long OGG_END_CHUNK = 65536;
const int OGG_END_TRIES = 64;
// "fLaC", a metadata block header and the 34 bytes of STREAMINFO.
const size_t FLAC_START = 4 + 4 + 34;

bool playableChannels(unsigned int count) {
  switch (count) {
    case 1: case 2: case 4: case 6: case 7: case 8: return true;
    default: return false;
  }
}

unsigned int le16(const unsigned char *p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
unsigned long long le32(const unsigned char *p) {
  return static_cast<unsigned long long>(le16(p)) | static_cast<unsigned long long>(le16(p + 2)) << 16;
}

// The checksum of an Ogg page, taken with its own field as zeros.
unsigned long long oggCrc(const unsigned char *page, size_t bytes) {
  uint32_t crc = 0;
  for (size_t i = 0; i < bytes; i++) {
    crc ^= uint32_t(i >= 22 && i < 26 ? 0 : page[i]) << 24;
    for (int bit = 0; bit < 8; bit++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

} // namespace

SoundFile::SoundFile(const std::string &caller)
    : m_file(), m_copy(), m_p_check_stream(), m_p_play_stream(), m_p_input(), m_filename(), m_caller(caller),
      m_bytes(0), m_change_reported(false) {}

int SoundFile::refuse(const char *why) const {
  LogManager::getInstance().writeLog("%s: Error! '%s' %s.", m_caller.c_str(), m_filename.c_str(), why);
  return -1;
}

int SoundFile::refuseChanged() {
  m_change_reported = true;
  return refuse("changed while it was read");
}

bool SoundFile::readChecked(unsigned long long at, unsigned char *to, unsigned long long count) {
  if (!m_copy.hold(m_file, at, count)) return false;
  m_copy.get(at, to, count);
  return true;
}

// Walks the chunks as the audio library does: back to back with no
// padding, each format chunk before the data read in turn (the last one
// counts), the data chunk's size in whole samples. Whatever the library
// would misread or refuse is refused here.
int SoundFile::readWavHeader(WavHeader &header) {
  char why[96];
  unsigned long long at = 12;
  unsigned long long width = 0;
  bool odd = false;  // the chunk before has an odd size
  for (int chunk = 0;; chunk++) {
    unsigned char head[8];
    if (at >= m_bytes) return refuse("has no data chunk");
    if (m_bytes - at < 8) return refuse("has a chunk running past its end");
    if (!readChecked(at, head, sizeof(head))) return refuseChanged();
    // The library takes the pad byte after an odd-sized chunk for the
    // start of the next one.
    if (odd && head[0] == 0)
      return refuse("has a pad byte after an odd-sized chunk before its data, which the audio library misreads");
    unsigned long long size = le32(head + 4);
    at += 8;
    if (std::memcmp(head, "data", 4) == 0) {
      // Without a format the library would divide by zero.
      if (width == 0) return refuse("has its data before its format");
      header.samples = size / width;
      header.data_end = at + size;
      return 0;
    }
    if (chunk == MAX_WAV_CHUNKS) {
      std::snprintf(why, sizeof(why), "has more than %d chunks before its data", MAX_WAV_CHUNKS);
      return refuse(why);
    }
    if (size > m_bytes - at) return refuse("has a chunk running past its end");
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // The library reads 16 bytes of any format and 40 of an extensible
      // one, beyond the chunk when it is shorter.
      unsigned char fmt[40];
      if (size < 16) return refuse("has a format chunk too short for its format");
      if (!readChecked(at, fmt, std::min<unsigned long long>(size, sizeof(fmt)))) return refuseChanged();
      unsigned int format = le16(fmt), bits = le16(fmt + 14);
      if (format != PCM && format != EXTENSIBLE) {
        std::snprintf(why, sizeof(why), "is in WAV format %u; only PCM can be read", format);
        return refuse(why);
      }
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        std::snprintf(why, sizeof(why), "has %u-bit samples; only 8, 16, 24 or 32 can be read", bits);
        return refuse(why);
      }
      if (format == EXTENSIBLE) {
        if (size < sizeof(fmt)) return refuse("has a format chunk too short for its format");
        if (std::memcmp(fmt + 24, PCM_SUBFORMAT, 16) != 0) return refuse("is in a WAV format other than PCM");
        if (le16(fmt + 18) != bits) {
          std::snprintf(why, sizeof(why), "has %u valid bits in %u-bit samples", le16(fmt + 18), bits);
          return refuse(why);
        }
      }
      header.channels = le16(fmt + 2);
      header.rate = static_cast<unsigned int>(le32(fmt + 4));
      width = bits / 8;
    }
    odd = size % 2 == 1;
    at += size;
  }
}

// The library reads no Ogg but Vorbis, whose first page holds its
// identification header alone; its fields are those the library checks.
int SoundFile::checkOgg(unsigned long long at) {
  unsigned char page[OGG_FIRST_PAGE];
  if (m_bytes - at < sizeof(page))
    return refuse("has no Vorbis identification header on its first Ogg page");
  if (!readChecked(at, page, sizeof(page))) return refuseChanged();
  const unsigned char *id = page + 28;
  unsigned int small_block = id[28] & 15, large_block = id[28] >> 4;
  // Version 0, the first page of its stream continuing no packet, one
  // segment holding the whole packet, and the page's own checksum.
  bool page_ok = std::memcmp(page, "OggS", 4) == 0 && page[4] == 0 && (page[5] & 3) == 2 && page[26] == 1 &&
                 page[27] == 30 && le32(page + 22) == oggCrc(page, sizeof(page));
  bool id_ok = id[0] == 1 && std::memcmp(id + 1, "vorbis", 6) == 0 && le32(id + 7) == 0 && id[11] > 0 &&
               le32(id + 12) > 0 && small_block >= 6 && small_block <= large_block && large_block <= 13 &&
               (id[29] & 1) == 1;
  if (!page_ok || !id_ok) return refuse("has no Vorbis identification header on its first Ogg page");

  unsigned long long from = m_bytes - at > OGG_END_CHUNK ? m_bytes - OGG_END_CHUNK : at;
  std::vector<unsigned char> end(size_t(m_bytes - from));
  if (!readChecked(from, end.data(), end.size())) return refuseChanged();
  int tries = 0;
  for (size_t p = end.size() - 27 + 1; p-- > 0 && tries < OGG_END_TRIES;) {
    const unsigned char *q = &end[p];
    if (std::memcmp(q, "OggS", 4) != 0 || q[4] != 0 || end.size() - p < 27u + q[26]) continue;
    size_t bytes = 27u + q[26];
    for (unsigned int s = 0; s < q[26]; s++) bytes += q[27 + s];
    if (bytes > end.size() - p) continue;
    tries++;
    if (le32(q + 22) == oggCrc(q, bytes)) return 0;
  }
  return refuse("has no Ogg page in the last 64 KiB of its file");
}

int SoundFile::checkFlac(unsigned long long at) {
  unsigned char start[FLAC_START];
  const char *why = "does not begin its FLAC stream with a STREAMINFO block";
  if (m_bytes - at < sizeof(start)) return refuse(why);
  if (!readChecked(at, start, sizeof(start))) return refuseChanged();
  // The block's type (its last-block flag aside) is 0, its length 34.
  if (std::memcmp(start, "fLaC", 4) != 0 || (start[4] & 0x7f) != 0 || start[5] != 0 || start[6] != 0 ||
      start[7] != 34)
    return refuse(why);
  return 0;
}

// An ID3 tag: "ID3", its version and flags, and its size in four bytes of
// seven bits each; the stream it tags follows right after it.
int SoundFile::checkTagged() {
  const char *why = "has an ID3 tag followed by neither Ogg Vorbis nor FLAC";
  unsigned char tag[10];
  if (m_bytes < sizeof(tag)) return refuse(why);
  if (!readChecked(0, tag, sizeof(tag))) return refuseChanged();
  if ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) return refuse("has an ID3 tag whose size is not syncsafe");
  unsigned long long end = sizeof(tag) + (static_cast<unsigned long long>(tag[6]) << 21 | tag[7] << 14 |
                                          tag[8] << 7 | tag[9]);
  unsigned char magic[4];
  if (end > m_bytes || m_bytes - end < sizeof(magic)) return refuse(why);
  if (!readChecked(end, magic, sizeof(magic))) return refuseChanged();
  if (std::memcmp(magic, "OggS", 4) == 0) return checkOgg(end);
  if (std::memcmp(magic, "fLaC", 4) == 0) return checkFlac(end);
  return refuse(why);
}

// Called once for each SoundFile.
int SoundFile::open(const std::string &filename, bool whole) {
  m_filename = filename;
  int opened = m_file.open(filename);
  if (opened == platform::RegularFile::NOT_REGULAR) return refuse("is not a regular file");
  if (opened != 0) return -1;
  m_bytes = m_file.size();
  unsigned char head[12] = {};
  unsigned long long got = std::min<unsigned long long>(sizeof(head), m_bytes);
  if (!readChecked(0, head, got)) return refuseChanged();
  bool wav = got == sizeof(head) && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
  // The library's probe of the formats can read a file through: what it
  // would refuse is refused first.
  WavHeader header;
  unsigned long long load = m_bytes;  // bytes a sound loaded whole is read from
  if (wav) {
    if (readWavHeader(header) != 0 || check(header.channels, header.rate, header.samples, wav, whole) != 0)
      return -1;
    load = std::min(load, header.data_end);
  } else if (got >= 4 && std::memcmp(head, "OggS", 4) == 0) {
    if (checkOgg(0) != 0) return -1;
  } else if (got >= 4 && std::memcmp(head, "fLaC", 4) == 0) {
    if (checkFlac(0) != 0) return -1;
  } else if (got >= 3 && std::memcmp(head, "ID3", 3) == 0) {
    if (checkTagged() != 0) return -1;
  } else {
    return refuse("is not a WAV, Ogg or FLAC file");
  }
  if (whole) {
    if (load > MAX_WHOLE_BYTES) {
      char why[120];
      std::snprintf(why, sizeof(why), "has %llu bytes to load; at most %llu are loaded whole", load,
                    MAX_WHOLE_BYTES);
      return refuse(why);
    }
    // Read once, and what was checked must be in it: the library reads
    // this copy, not the file.
    std::string bytes(size_t(load), '\0');
    if (m_file.readAt(0, &bytes[0], load) != int64_t(load) || !m_copy.take(std::move(bytes))) return refuseChanged();
  }

  m_p_check_stream.reset(new SoundStream(whole ? nullptr : &m_file, m_copy, whole ? load : m_bytes));
  m_p_input.reset(new sf::InputSoundFile());
  bool input_opened = m_p_input->openFromStream(*m_p_check_stream);
  if (m_p_check_stream->changed()) return refuseChanged();
  if (!input_opened) return -1;
  unsigned int channels = m_p_input->getChannelCount(), rate = m_p_input->getSampleRate();
  unsigned long long samples = m_p_input->getSampleCount();
  // The library picks its reader by what it finds anywhere in the file.
  if (wav && (channels != header.channels || rate != header.rate || samples != header.samples)) {
    char why[200];
    std::snprintf(why, sizeof(why),
                  "opens as %llu samples of %u channels at %u Hz, where its header gives %llu of %u at %u", samples,
                  channels, rate, header.samples, header.channels, header.rate);
    return refuse(why);
  }
  return check(channels, rate, samples, wav, whole);
}

int SoundFile::check(unsigned int channels, unsigned int rate, unsigned long long samples, bool wav,
                     bool whole) const {
  LogManager &lm = LogManager::getInstance();
  const char *who = m_caller.c_str();
  const char *name = m_filename.c_str();
  if (!playableChannels(channels)) {
    lm.writeLog("%s: Error! '%s' has %u channels; only 1, 2, 4, 6, 7 or 8 can be played.", who, name, channels);
    return -1;
  }
  if (rate < 1 || rate > MAX_SAMPLE_RATE) {
    lm.writeLog("%s: Error! '%s' has a sample rate of %u Hz; only 1 to %u can be played.", who, name, rate,
                MAX_SAMPLE_RATE);
    return -1;
  }
  // Every sample of a WAV file takes at least a byte of it.
  if (wav && samples > m_bytes) {
    lm.writeLog("%s: Error! '%s' claims %llu samples in %llu bytes.", who, name, samples, m_bytes);
    return -1;
  }
  if (!whole) return 0;
  // Fewer samples than channels make no frame to play.
  if (samples < channels) {
    lm.writeLog("%s: Error! '%s' holds no samples.", who, name);
    return -1;
  }
  if (samples > MAX_WHOLE_SAMPLES) {
    lm.writeLog("%s: Error! '%s' claims %llu samples; at most %llu are loaded whole.", who, name, samples,
                MAX_WHOLE_SAMPLES);
    return -1;
  }
  return 0;
}

int SoundFile::readAll(std::vector<sf::Int16> &samples) {
  if (!m_p_input) return -1;
  unsigned long long claimed = m_p_input->getSampleCount();
  samples.clear();
  samples.reserve(size_t(std::min(claimed, m_bytes)));
  while (samples.size() < claimed) {
    size_t have = samples.size();
    size_t piece = size_t(std::min(READ_SAMPLES, claimed - have));
    samples.resize(have + piece);
    unsigned long long got = m_p_input->read(&samples[have], piece);
    samples.resize(have + size_t(got));
    if (got == 0) break;
  }
  if (samples.size() < claimed) {
    LogManager::getInstance().writeLog("%s: Error! '%s' ends after %llu of its %llu samples.", m_caller.c_str(),
                                       m_filename.c_str(), static_cast<unsigned long long>(samples.size()),
                                       claimed);
    return -1;
  }
  // The library plays whole frames only: it would take a last one missing
  // some of its channels for a sound of no channels at all.
  samples.resize(samples.size() - samples.size() % m_p_input->getChannelCount());
  return 0;
}

int SoundFile::openMusic(sf::Music &music) {
  if (!m_p_input) return -1;
  m_p_play_stream.reset(new SoundStream(&m_file, m_copy, m_bytes));
  bool opened = music.openFromStream(*m_p_play_stream);
  // Samples, tags and the last pages are read from the file again: they
  // must be what the first reading found.
  bool same = opened && music.getChannelCount() == m_p_input->getChannelCount() &&
              music.getSampleRate() == m_p_input->getSampleRate() &&
              music.getDuration() == m_p_input->getDuration();
  m_p_input.reset();
  m_p_check_stream.reset();
  if (m_p_play_stream->changed() || (opened && !same)) return refuseChanged();
  return opened ? 0 : -1;
}

void SoundFile::reportChange(const char *who) {
  if (m_change_reported || !m_p_play_stream || !m_p_play_stream->changed()) return;
  m_change_reported = true;
  LogManager::getInstance().writeLog("%s: Error! '%s' changed while it was read.", who, m_filename.c_str());
}

unsigned int SoundFile::getChannelCount() const { return m_p_input ? m_p_input->getChannelCount() : 0; }
unsigned int SoundFile::getSampleRate() const { return m_p_input ? m_p_input->getSampleRate() : 0; }

} // namespace vx
