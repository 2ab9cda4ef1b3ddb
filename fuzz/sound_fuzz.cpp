// libFuzzer target for sound and music files: each input is written to a
// file and loaded as a sound and as music. A loaded sound plays and stops;
// a loaded music plays looping, seeks, stops, plays again and is let go
// while it plays. Everything happens within the input's run, so a hang of
// the audio library (a seek that never ends) trips libFuzzer's -timeout.
// What loads must hold what can be played.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <SFML/Audio.hpp>

#include "InputFile.h"
#include "core/LogManager.h"
#include "display/Music.h"
#include "display/Sound.h"
#include "display/SoundFile.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool playable(unsigned int channels, unsigned int rate) {
  return channels >= 1 && channels <= 8 && rate >= 1 && rate <= vx::SoundFile::MAX_SAMPLE_RATE;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("VEXMOOR_LOG", "/dev/null", 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  fuzz::makeInputFile("sound-fuzz");
  vx::LogManager &log = vx::LogManager::getInstance();
  log.startUp();
  log.setLogLevel(5);  // the play, stop and pause lines too
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzz::writeInput(data, size)) return 0;
  const std::string &path = fuzz::inputPath();

  {
    vx::Sound sound;
    if (sound.loadSound(path) == 0) {
      sf::Sound copy = sound.getSound();
      const sf::SoundBuffer *p = copy.getBuffer();
      check(p && playable(p->getChannelCount(), p->getSampleRate()));
      check(p->getSampleCount() > 0 && p->getSampleCount() % p->getChannelCount() == 0);
      sound.play(false);
      sound.stop();
    }
  }

  vx::Music music;
  if (music.loadMusic(path) == 0) {
    sf::Music *p = music.getMusic();
    check(p && playable(p->getChannelCount(), p->getSampleRate()));
    music.play(true);
    // A place taken from the input, past the end too.
    uint8_t at = size > 0 ? data[size - 1] : 0;
    p->setPlayingOffset(sf::microseconds(p->getDuration().asMicroseconds() / 128 * at));
    music.stop();
    music.play(false);
  }
  return 0;  // the music is let go while it plays
}
