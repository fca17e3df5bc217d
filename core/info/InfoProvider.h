// The info provider currently chosen (which section of infopath.ini the info requests take
// their addresses from), the market names of the infopath.ini keys, the resolution of an info
// entry into an address and a local folder, and the four-field info key.
#pragma once

#include "platform/base/base.h"

struct StockKey;
struct InfoListEntry;

// The provider whose sections use the finer market names (bonds, warrants, funds).
#define INFO_DETAILED_PROVIDER "kpinfo"
// The configuration file that an info key names when its fourth field is missing.
#define INFO_DEFAULT_CONFIG_FILE "infopath.ini"
// The key formats of the five info kinds.
#define INFO_KEY_FEATURED "%s\xCC\xD8\xC9\xAB\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s特色资讯路径
#define INFO_KEY_REPORT "%s\xB1\xA8\xB1\xED\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s报表资讯路径
#define INFO_KEY_F10 "%sF10\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %sF10资讯路径
#define INFO_KEY_AFTER_HOURS "%s\xC5\xCC\xBA\xF3\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s盘后资讯路径
#define INFO_KEY_INTRADAY "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6"  // %s分时资讯路径

// The provider made current by the last SetInfoProviderConfig (empty at start).
CString GetCurrentInfoProvider();
// The current provider; at first use the one saved for the current quote server, else (or
// when infopath.ini has no such section) the first section of infopath.ini, saved for it.
CString GetInfoProviderConfig();
// Makes the provider current; with the save flag also writes it under the current quote
// server's name in the profile section "\xD7\xCA\xD1\xB6\xC9\xCC\xC5\xE4\xD6\xC3".  // 资讯商配置
void SetInfoProviderConfig(LPCSTR pszProvider, BOOL bSave);
// The current quote server: "Socket/Http/Https_Cur_Server" of "\xD0\xD0\xC7\xE9\xD5\xBE\xB5\xE3\xD0\xC5\xCF\xA2" in Communication.ini  // 行情站点信息
// when it is set, else the quotes server that the site block names.
CString GetCurrentQuoteServerName();

// The market word of the infopath.ini keys; the detailed provider's scheme names bonds,
// warrants and funds apart.
CString GetMarketName(WORD wMarketType);
// The template in lower case with "$jys" and "$code" filled from the key; a null key gives
// the template unchanged.
CString ExpandStockPlaceholders(LPCSTR pszTemplate, const StockKey* pKey);

// The address (field 0 of the value under the key in the provider's section of the
// configuration file), its extra text (field 2) and the local folder of an info kind. A key
// that the file lacks is written there with an empty value. TRUE when an address was made
// (or, with only the folder wanted, when the folder was).
BOOL ResolveInfoPath(const StockKey* pKey, LPCSTR pszKeyFormat, CString* pAddress, CString* pExtra, CString* pFolder,
                     LPCSTR pszProvider, LPCSTR pszKey, LPCSTR pszConfigFile);
// The same for an entry of an info list: field 1 of the value, "%s" filled with the entry's
// file (its name part when a configuration file is named; "%s;%s;html" without one).
BOOL ResolveInfoItemPath(const StockKey* pKey, const InfoListEntry* pEntry, LPCSTR pszKeyFormat, CString* pAddress,
                         CString* pFolder, LPCSTR pszProvider, LPCSTR pszKey, LPCSTR pszConfigFile, CString* pExtra);

// Folders below the info-data folder, created when missing (trailing backslash).
CString GetUsrDefInfoPath();
CString GetInfoSearchPath();
// The sub-folder, or "Favorites\" when it is empty.
CString GetFavoritesPath(LPCSTR pszSubFolder);

// Four fields joined by ";", an empty field written as one blank.
CString JoinInfoKeyFields(LPCSTR psz1, LPCSTR psz2, LPCSTR psz3, LPCSTR psz4);
// The inverse: missing fields are empty, a missing fourth field is "infopath.ini"; all trimmed.
void SplitInfoKeyFields(LPCSTR pszText, CString& str1, CString& str2, CString& str3, CString& str4);
// TRUE for the item names that the info menus reserve for themselves.
BOOL IsSystemInfoMenuName(LPCSTR pszText);

// Lower-cases the ASCII letters of a GBK text, leaving double-byte characters whole.
CString LowerGbkText(LPCSTR pszText);
