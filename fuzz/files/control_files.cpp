// Files the controls read: the first byte picks the reader, the rest is the file. The status
// bar's animated picture (Setting\home.gif, or any picture there) is loaded as the status bar
// loads it, and each frame of a GIF drawn and disposed of once, as the player's loop does,
// without its thread (a single picture is drawn); the colour palette's file is loaded.
#include <cstdint>
#include <string>

#include "controls/buttons/DropColorPaletteControl.h"
#include "controls/periphery/AnimPicture.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"

namespace {

void ShowPicture(const fuzz::Input& in) {
  const std::string path = fuzz::WriteFile("Setting/home.gif", in.data, in.size);
  CAnimPicture picture;
  if (picture.LoadFromFile(path.c_str())) {
    CAnimPicture::Shared& s = *picture.m_shared;
    for (int i = 0; i < static_cast<int>(s.frames.size()); ++i) {
      CAnimPicture::DrawFrame(s, i);
      CAnimPicture::DisposeFrame(s, i);
    }
    if (s.frames.size() < 2) picture.Draw();
  }
  picture.Unload();
}

void LoadPalette(const fuzz::Input& in) {
  const std::string path = fuzz::WriteFile("Setting/palette.dat", in.data, in.size);
  CDropColorPaletteControl palette;
  palette.LoadFile(path.c_str());
}

}  // namespace

QUELBO_FUZZ_TARGET(control_files)(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Home(), true);
  (void)ready;
  fuzz::Input in{data, size};
  if (in.Byte() % 2 == 0)
    ShowPicture(in);
  else
    LoadPalette(in);
  return 0;
}
