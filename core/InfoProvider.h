// The info provider currently chosen: which section of infopath.ini the info requests take
// their addresses from. Each quote server remembers its provider in the program profile.
#pragma once

#include "platform/base/base.h"

// The provider made current by the last SetInfoProviderConfig (empty at start).
CString GetCurrentInfoProvider();
// Makes the provider current; with the save flag also writes it under the current quote
// server's name in the profile section "资讯商配置".
void SetInfoProviderConfig(LPCSTR pszProvider, BOOL bSave);
