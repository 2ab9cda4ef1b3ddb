#pragma once

// The scratch file a fuzz target writes each input to, for the engine to
// read as a file; removed when the target exits.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace fuzz {

inline std::string &inputPath() {
  static std::string path;
  return path;
}

// Makes the file, named after the target (once, at initialisation).
inline void makeInputFile(const char *target) {
  std::string name = std::string("/tmp/vx-") + target + "-XXXXXX";
  int fd = mkstemp(&name[0]);
  if (fd >= 0) close(fd);
  inputPath() = name;
  atexit([] { unlink(inputPath().c_str()); });
}

// Writes an input over the file: false when it cannot be written.
inline bool writeInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(inputPath().c_str(), "wb");
  if (!f) return false;
  if (size > 0) fwrite(data, 1, size, f);
  fclose(f);
  return true;
}

} // namespace fuzz
