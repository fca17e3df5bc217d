// The "msctls_hotkey32" control's messages and modifier flags.
#pragma once

#include "platform/controls/basic/CommCtrl.h"

#define HOTKEY_CLASS "msctls_hotkey32"
#define HOTKEY_CLASSA HOTKEY_CLASS

#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08

// Combinations HKM_SETRULES may refuse.
#define HKCOMB_NONE 0x0001
#define HKCOMB_S 0x0002
#define HKCOMB_C 0x0004
#define HKCOMB_A 0x0008
#define HKCOMB_SC 0x0010
#define HKCOMB_SA 0x0020
#define HKCOMB_CA 0x0040
#define HKCOMB_SCA 0x0080

// wParam: the virtual key in the low byte, the HOTKEYF_ flags in the next one.
#define HKM_SETHOTKEY (WM_USER + 1)
// The same word as the answer.
#define HKM_GETHOTKEY (WM_USER + 2)
// wParam: HKCOMB_ combinations that are not allowed; lParam: the HOTKEYF_ flags used instead.
#define HKM_SETRULES (WM_USER + 3)
