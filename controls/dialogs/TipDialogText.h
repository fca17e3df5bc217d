// The record handed to the suppressible tip dialog: a flag word, the key or title text, the
// message text, two further texts and a trailing value, all empty and zero at first.
#pragma once

#include "platform/platform.h"

struct TipDialogText {
  DWORD dwFlags = 0;
  CString strKey;
  CString strMessage;
  CString strFirst;
  CString strSecond;
  DWORD dwValue = 0;
};
