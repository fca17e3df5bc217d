// How a combo box and its drop-down list talk: the list tells its combo box when the user
// chose an item or left the list.
#pragma once

#include "platform/platform.h"

namespace qctl {

void ComboListDone(HWND combo, bool chosen);

}  // namespace qctl
