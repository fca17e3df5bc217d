// The least form of the markets' per-code information texts (a market's info file, section
// "INFO", keys "<code>-<column id>"): no info file is read yet, so every text is empty. The
// security list's own implementation replaces this file when it lands.
#pragma once

#include "platform/platform.h"

// Makes sure a market's texts are loaded.
void LoadMarketInfoTexts(WORD wMarketType, int nMode);
// The text under a key, empty when there is none.
void GetMarketInfoText(WORD wMarketType, LPCSTR pszKey, CString& strText);
// Whether a market has any texts (loaded first): the quote fillers look no key up without.
BOOL HasMarketInfoTexts(WORD wMarketType);
// The display name a market keeps for a code, or null: no market keeps display names yet.
LPCSTR GetMarketDisplayName(LPCSTR pszCode, WORD wMarketType);
