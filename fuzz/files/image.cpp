// Images: the input decoded by its first bytes, as every frame of a GIF and as an icon.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/ImageCodecs.h"

#include "fuzz/FuzzTarget.h"

QUELBO_FUZZ_TARGET(image)(const uint8_t* data, size_t size) {
  std::string error;
  gdi::Picture picture;
  gdi::DecodeAny(data, size, picture, error);
  std::vector<gdi::Picture> frames;
  gdi::DecodeGif(data, size, frames, error);
  gdi::Picture icon;
  int count = 0;
  gdi::DecodeIco(data, size, 32, 32, icon, error, &count);
  return 0;
}
