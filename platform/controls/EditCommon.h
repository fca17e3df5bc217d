// What the edit and the rich edit control share, whatever they keep their text in.
#pragma once

#include <string>

#include "platform/platform.h"

namespace qctl {

// EM_GETSEL: the selection's ends into the DWORDs that wParam and lParam point to (when they
// do), and both in the answer's words, 0xFFFF for an end beyond a word.
LRESULT AnswerGetSel(DWORD from, DWORD to, WPARAM wParam, LPARAM lParam);

// EM_GETLINE: copies `line` into the buffer whose first word holds its size in bytes, whole
// characters only and with no terminating zero; the bytes copied.
LRESULT CopyLineOut(const std::string& line, LPSTR buffer);

// The horizontal scroll offset that shows x (a client coordinate while scrolled by `offset`)
// between left and right. It jumps a quarter of the width further, so that typing at an edge
// does not scroll at every character.
int OffsetShowing(int x, int left, int right, int offset);

}  // namespace qctl
