// One entry of the option catalogue: a flag option names a bit of the first display-option
// flag word, a value option holds a setting as text under a numeric key.
#pragma once

#include "platform/base/base.h"

class OptionItem {
 public:
  enum : BYTE { KIND_FLAG = 1, KIND_VALUE = 2 };

  CString name;
  short id = -1;
  BYTE kind = 0;
  DWORD key = 0;          // the bit mask (flag option) or the option key (value option)
  CString defaultValue;   // the value text as registered

  OptionItem() = default;
  OptionItem(short i, LPCSTR n, DWORD k, BYTE kd, LPCSTR value)
      : name(n), id(i), kind(kd), key(k), defaultValue(value) {}

  // Writes the option as an entry of the target colour template (a value option first takes
  // the text); what the write answered.
  BOOL SaveToTemplate(int nEntryKind, const CString& strText);
  // Whether the option's text and the given text both have a first byte, the same one.
  BOOL FirstCharEquals(CString strText) const;
};
