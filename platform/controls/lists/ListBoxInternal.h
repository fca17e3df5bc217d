// How a combo box and its drop-down list talk: the list tells its combo box when the user
// chose an item or left the list.
#pragma once

#include "platform/platform.h"

namespace qctl {

void ComboListDone(HWND combo, bool chosen);

// The height a text item of the font needs, and how far down in the item its text starts.
// Windows gives an item the font's cell height (tmHeight), whose glyphs leave a row clear;
// where the glyphs drawn fill the cell to its edge (the Chinese faces) or spill out of it,
// the item holds every row they cover and one clear row above them.
struct ItemFit {
  int height;
  int textTop;
};
ItemFit FitItems(HFONT font);

}  // namespace qctl
