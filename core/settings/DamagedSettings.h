// Settings files of ini form that are damaged (cut short, overwritten with other bytes,
// emptied) are named in the run log with what the program does about them, and a copy of the
// damaged file is kept beside it, "<file>.damaged", for a look later.
#pragma once

#include <string>

#include "platform/platform.h"

// Why these bytes cannot be a settings file as the program writes it: empty, holding bytes no
// text holds, settings before the first section, or a line that is neither a section, a
// setting, a comment nor blank. "" when they can.
CString FindIniDamage(const std::string& bytes);

enum class DamagedFileAction {
  kCopyAside,  // the file stays in use: what can be read of it is read
  kMoveAside,  // the file is taken out of use
};

// Looks at the settings file at pszPath (a missing file is no damage). A damaged one is copied
// or moved to "<file>.damaged" (an older copy there is replaced) and the run log names it,
// says why and what is done with it (pszWhatNow). Returns that text, "" when nothing was
// found. pfnFind judges the bytes.
CString CheckSettingsFile(LPCSTR pszPath, DamagedFileAction action, LPCSTR pszWhatNow,
                          CString (*pfnFind)(const std::string&) = FindIniDamage);

// CheckSettingsFile for a file that is read again and again (by every window that shows it, at
// every login that edits it): the file is judged, and told when damaged, again only once its
// bytes have changed. TRUE when the file as it is now is damaged.
BOOL CheckSettingsFileOnce(LPCSTR pszPath, DamagedFileAction action, LPCSTR pszWhatNow,
                           CString (*pfnFind)(const std::string&) = FindIniDamage);
