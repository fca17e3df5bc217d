// The kind of a configured link (a menu item, a tab, an info item or a page key names its
// target with a keyword before the address).
#pragma once

#include "platform/platform.h"

// "url" 1, "urlie" 2, "txt" 3, "xiadan" 4, "urlnotBar" 5, else 0 (case ignored).
int GetLinkKind(LPCSTR pszKeyword);
