/*
 * Resolves a security, an info kind and a provider into a filled address and a local folder, and
 * keeps the provider choice those lookups use. The choice is one string shared between threads;
 * while it is empty, GetInfoProviderConfig fills it from the profile entry of the current quote
 * server or from the first section of infopath.ini. Both resolvers settle provider and key first,
 * then split a value at ";", fill its placeholders and make the folder last, so a failed lookup
 * makes no folder.
 */
#include "core/info/InfoProvider.h"

#include <mutex>

#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/base/Folders.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/securities/StockKey.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoListEntry.h"

namespace {
// Held only while g_strProvider is copied or assigned. The mutex is not recursive, so calling the
// getter or setter with it held would deadlock.
std::mutex g_providerLock;  // the server-settings worker resets it off the UI thread
CString g_strProvider;

const char kProfileSection[] = "\xD7\xCA\xD1\xB6\xC9\xCC\xC5\xE4\xD6\xC3";  // 资讯商配置

// The first section of infopath.ini, or empty.
CString FirstInfoPathSection(BOOL* pHasSections, CStringArray* pNames) {
  CStringArray local;
  CStringArray& names = pNames ? *pNames : local;
  ReadIniSectionKeys(nullptr, names, GetPathOfType(PATH_SETTING) + INFO_DEFAULT_CONFIG_FILE);
  if (pHasSections) *pHasSections = names.GetSize() > 0;
  return names.GetSize() > 0 ? names[0] : CString();
}

CString TrimmedCode(const StockKey* pKey) {
  if (!pKey) return CString();
  CString code = pKey->GetCode();
  code.Trim();
  return code;
}

// Provider, key and configuration names come from info lists, requests and server answers and
// are joined below the installation's folders: a ".." part among them would reach past those
// folders, so such a name is refused with a line in the run log.
BOOL NameStaysInside(LPCSTR pszName) {
  const CString name(pszName ? pszName : "");
  int start = 0;
  // Runs one step past the last character so that the final part is tested too. "a\..\b" gives the
  // parts "a", ".." and "b" and is refused; "..x" passes, since a part must equal ".." after
  // trimming.
  for (int i = 0; i <= name.GetLength(); ++i) {
    if (i < name.GetLength() && name[i] != '\\' && name[i] != '/') continue;
    if (name.Mid(start, i - start).Trim() == "..") {
      CString line;
      line.Format("\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6\xC3\xFB\xBA\xAC\xC9\xCF\xBC\xB6\xC4\xBF\xC2\xBC,\xB2\xBB\xD3\xC3:%s", pszName);  // 资讯路径名含上级目录,不用:%s
      WriteRunLog(line);
      return FALSE;
    }
    start = i + 1;
  }
  return TRUE;
}

// Reads the value under the key; a missing or empty value is written back empty so that the
// file shows which keys the program asked for.
BOOL ReadInfoPathValue(LPCSTR pszProvider, LPCSTR pszKey, LPCSTR pszConfigFile, CString& value) {
  if (!NameStaysInside(pszConfigFile)) return FALSE;
  const CString file = GetPathOfType(PATH_SETTING) + pszConfigFile;
  value = GetIniString(pszProvider, pszKey, "", file);
  if (!value.IsEmpty()) return TRUE;
  WriteIniString(pszProvider, pszKey, "", file);
  return FALSE;
}

CString FileNamePart(const CString& path) {
  // ReverseFind gives -1 for a missing separator, so the larger result is the last separator of
  // either sort: "a/b\c.txt" gives "c.txt", and a path without one comes back whole.
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

// Steps shared by both resolvers: the provider, the key, and the folder.
BOOL ResolveProviderAndKey(const StockKey* pKey, LPCSTR pszKeyFormat, LPCSTR pszProvider, LPCSTR pszKey,
                           CString& provider, CString& key) {
  provider = pszProvider && *pszProvider ? CString(pszProvider) : GetInfoProviderConfig();
  if (provider.IsEmpty()) return FALSE;
  key = pszKey ? pszKey : "";
  // The format may come from a file or a server: only its "%s" is filled, never used as a
  // format string.
  if (key.IsEmpty() && pKey && pszKeyFormat && *pszKeyFormat) {
    key = pszKeyFormat;
    key.Replace("%s", GetMarketName(pKey->m_wMarketType));
  }
  return !key.IsEmpty() && NameStaysInside(provider) && NameStaysInside(key);
}

void MakeInfoFolder(const CString& provider, const CString& key, CString* pFolder) {
  // A null pointer means that the folder is not wanted, and nothing is created on disk.
  if (!pFolder) return;
  *pFolder = GetPathOfType(PATH_INFO_DATA) + provider + "\\" + key + "\\";
  CreatePathFolders(*pFolder, TRUE);
}

CString InfoDataSubFolder(LPCSTR pszSub) {
  CString folder = GetPathOfType(PATH_INFO_DATA) + pszSub;
  if (folder.Right(1) != "\\") folder += "\\";
  CreatePathFolders(folder, TRUE);
  return folder;
}
}  // namespace

CString GetCurrentInfoProvider() {
  std::lock_guard<std::mutex> lock(g_providerLock);
  return g_strProvider;
}

CString GetCurrentQuoteServerName() {
  CString key;
  key.Format("%s_Cur_Server", GetIniKeyPrefix());
  CIniSettings settings;
  const CString name =
      GetIniString("\xD0\xD0\xC7\xE9\xD5\xBE\xB5\xE3\xD0\xC5\xCF\xA2", key, "", settings.GetFileName());  // 行情站点信息
  if (!name.IsEmpty()) return name;
  // Only the communication library's server pages name a current entry there; an installation
  // that connects through its server records alone would keep no provider choice at all. Its
  // quotes server is the one its site block names.
  SiteBlock site = {};
  // The block is zeroed before the read. If the read fails the name is empty, which callers take
  // to mean that no saved choice can be looked up or stored.
  return settings.ReadSiteBlock(&site) ? GetSiteServerName(&site, CONNECTION_QUOTES) : CString();
}

void SetInfoProviderConfig(LPCSTR pszProvider, BOOL bSave) {
  CString provider(pszProvider ? pszProvider : "");
  {
    // The lock ends with this block, before the ini lookups and the write below, so that file
    // access does not hold up threads asking for the provider.
    std::lock_guard<std::mutex> lock(g_providerLock);
    g_strProvider = provider;
  }
  if (!bSave) return;
  const CString server = GetCurrentQuoteServerName();
  if (!server.IsEmpty()) WriteIniString(kProfileSection, server, provider, GetProgramProfileFile());
}

CString GetInfoProviderConfig() {
  CString current = GetCurrentInfoProvider();
  if (!current.IsEmpty()) return current;
  const CString server = GetCurrentQuoteServerName();
  const CString saved =
      server.IsEmpty() ? CString() : GetIniString(kProfileSection, server, "", GetProgramProfileFile());
  CStringArray sections;
  BOOL hasSections = FALSE;
  const CString first = FirstInfoPathSection(&hasSections, &sections);
  if (!saved.IsEmpty()) {
    // The saved provider is made current before the check, so it stands when infopath.ini yields
    // no sections. When there are sections and none matches it, case ignored, the first replaces
    // it in memory and in the profile: saved "c" with sections "a" and "b" becomes "a".
    SetInfoProviderConfig(saved, FALSE);
    BOOL listed = FALSE;
    for (INT_PTR i = 0; i < sections.GetSize() && !listed; ++i) listed = sections[i].CompareNoCase(saved) == 0;
    if (!listed && hasSections) SetInfoProviderConfig(first, TRUE);
  } else if (hasSections) {
    SetInfoProviderConfig(first, TRUE);
  }
  // Empty when nothing was saved and no section exists; the next call then searches again.
  return GetCurrentInfoProvider();
}

CString GetMarketName(WORD wMarketType) {
  // For 0x1103 the group is 0x1000, the exchange 0x1100 and the sub-type 3. The exchange keeps the
  // third digit as well, so 0x1110 matches neither exchange and gets the general stock word.
  const WORD group = wMarketType & 0xF000;
  const WORD exchange = wMarketType & 0xFFF0;
  const int sub = wMarketType & 0xF;
  const BOOL detailed = GetInfoProviderConfig() == INFO_DETAILED_PROVIDER;
  switch (group) {
    case 0x1000:
      if (exchange == 0x1100) {
        if (!detailed) return "\xC9\xCF\xD6\xA4";  // 上证
        if (sub == 3) return "\xC9\xCF\xD6\xA4\xD5\xAE\xC8\xAF";  // 上证债券
        if (sub == 10) return "\xC9\xCF\xD6\xA4\xC8\xA8\xD6\xA4";  // 上证权证
        if (sub == 4) return "\xC9\xCF\xD6\xA4\xBB\xF9\xBD\xF0";  // 上证基金
        return "\xC9\xCF\xD6\xA4";  // 上证
      }
      if (exchange == 0x1200) {
        if (!detailed) return "\xC9\xEE\xD6\xA4";  // 深证
        if (sub == 3) return "\xC9\xEE\xD6\xA4\xD5\xAE\xC8\xAF";  // 深证债券
        if (sub == 10) return "\xC9\xEE\xD6\xA4\xC8\xA8\xD6\xA4";  // 深证权证
        // Shenzhen funds have no keys of their own in the provider's sections: they take the
        // exchange's general info.
        return "\xC9\xEE\xD6\xA4";  // 深证
      }
      return "\xB9\xC9\xC6\xB1";  // 股票
    case 0x2000:
      return "\xB8\xDB\xB9\xC9";  // 港股
    case 0x4000:
      return "\xC6\xDA\xBB\xF5";  // 期货
    case 0x5000:
      return "\xCD\xE2\xC5\xCC";  // 外盘
    case 0x8000:
      return "\xCD\xE2\xBB\xE3";  // 外汇
    default:
      return "\xCE\xB4\xD6\xAA";  // 未知
  }
}

CString LowerGbkText(LPCSTR pszText) {
  CString text(pszText ? pszText : "");
  const int n = text.GetLength();
  LPSTR p = text.GetBuffer(n);
  for (int i = 0; i < n; ++i) {
    const BYTE ch = static_cast<BYTE>(p[i]);
    // Only a lead byte that has a follower skips ahead. In the pair 0x81 0x41 the second byte
    // equals 'A' and must stay, or the character would change; a lead byte at the very end is left
    // as it is.
    if (ch >= 0x81 && ch <= 0xFE && i + 1 < n) {
      ++i;  // a double-byte character: its trail byte may look like a capital letter
    } else if (ch >= 'A' && ch <= 'Z') {
      p[i] = static_cast<char>(ch - 'A' + 'a');
    }
  }
  text.ReleaseBuffer(n);
  return text;
}

CString ExpandStockPlaceholders(LPCSTR pszTemplate, const StockKey* pKey) {
  if (!pKey) return CString(pszTemplate ? pszTemplate : "");
  // Lower-casing the whole template lets "$JYS" and "$Code" match the replacements below; the rest
  // of the address becomes lower case with it. Type 0x1100 and code 600000 turn "$jys/$code" into
  // "shase/600000".
  CString text = LowerGbkText(pszTemplate);
  const WORD type = pKey->m_wMarketType;
  CString exchange;
  if ((type & 0xF000) == 0x1000) {
    // This mask ignores the third digit, unlike the one in GetMarketName: 0x1110 counts as "shase"
    // here. Other groups, such as 0x2000, leave the name empty, and "$jys" vanishes from the text.
    if ((type & 0xFF00) == 0x1100) exchange = "shase";
    else if ((type & 0xFF00) == 0x1200) exchange = "sznse";
  } else if ((type & 0xF000) == 0x4000) {
    exchange = "future";
  } else if ((type & 0xF000) == 0x8000) {
    exchange = "exchange";
  }
  text.Replace("$jys", exchange);
  text.Replace("$code", TrimmedCode(pKey));
  return text;
}

BOOL ResolveInfoPath(const StockKey* pKey, LPCSTR pszKeyFormat, CString* pAddress, CString* pExtra, CString* pFolder,
                     LPCSTR pszProvider, LPCSTR pszKey, LPCSTR pszConfigFile) {
  CString provider, key;
  if (!ResolveProviderAndKey(pKey, pszKeyFormat, pszProvider, pszKey, provider, key)) return FALSE;
  if (pAddress || pExtra) {
    if (!pszConfigFile || !*pszConfigFile) return FALSE;
    CString value;
    if (!ReadInfoPathValue(provider, key, pszConfigFile, value)) return FALSE;
    CStringArray fields;
    SplitString(value, ";", fields);
    if (fields.GetSize() < 1) return FALSE;
    if (pAddress) {
      // With code 600000 the value "list/%s;item/%s;x" gives the address "list/600000" and the
      // extra text "x". A null key fills "%s" with nothing.
      CString address = ExpandStockPlaceholders(fields[0], pKey);
      if (address.Find("%s") >= 0) address.Replace("%s", TrimmedCode(pKey));
      *pAddress = address;
    }
    // With fewer than three fields the caller's extra text keeps its earlier content.
    if (pExtra && fields.GetSize() > 2) *pExtra = fields[2];
  }
  MakeInfoFolder(provider, key, pFolder);
  return TRUE;
}

BOOL ResolveInfoItemPath(const StockKey* pKey, const InfoListEntry* pEntry, LPCSTR pszKeyFormat, CString* pAddress,
                         CString* pFolder, LPCSTR pszProvider, LPCSTR pszKey, LPCSTR pszConfigFile, CString* pExtra) {
  CString provider, key;
  if (!ResolveProviderAndKey(pKey, pszKeyFormat, pszProvider, pszKey, provider, key)) return FALSE;
  const BOOL named = pszConfigFile && *pszConfigFile;
  if (pAddress || pExtra) {
    // Stands in as the value when no configuration file is named, so the address is the entry's
    // path and the extra text is "html".
    CString value = "%s;%s;html";
    if (named && !ReadInfoPathValue(provider, key, pszConfigFile, value)) return FALSE;
    CStringArray fields;
    SplitString(value, ";", fields);
    if (fields.GetSize() < 2) return FALSE;
    if (pAddress) {
      if (!pEntry) return FALSE;
      CString address = ExpandStockPlaceholders(fields[1], pKey);
      if (address.Find("%s") >= 0) {
        // Filled in after the lower-casing, so the entry's path keeps its case. For the path
        // "d\N.txt", the field "item/%s" of a named configuration file gives "item/N.txt", while
        // the built-in "%s" gives "d\N.txt".
        const CString path = pEntry->GetPath();
        address.Replace("%s", named ? FileNamePart(path) : path);
      }
      *pAddress = address;
    }
    if (pExtra && fields.GetSize() > 2) *pExtra = fields[2];
  }
  MakeInfoFolder(provider, key, pFolder);
  return TRUE;
}

CString GetUsrDefInfoPath() { return InfoDataSubFolder("UsrDefInfo\\"); }
CString GetInfoSearchPath() { return InfoDataSubFolder("Search\\"); }
CString GetFavoritesPath(LPCSTR pszSubFolder) {
  return InfoDataSubFolder(pszSubFolder && *pszSubFolder ? pszSubFolder : "Favorites\\");
}

CString JoinInfoKeyFields(LPCSTR psz1, LPCSTR psz2, LPCSTR psz3, LPCSTR psz4) {
  // An empty field becomes a blank so that it keeps its place between the separators: "a", null,
  // "b", "" gives "a; ;b; ".
  auto field = [](LPCSTR p) { return p && *p ? CString(p) : CString(" "); };
  return field(psz1) + ";" + field(psz2) + ";" + field(psz3) + ";" + field(psz4);
}

void SplitInfoKeyFields(LPCSTR pszText, CString& str1, CString& str2, CString& str3, CString& str4) {
  CStringArray fields;
  SplitString(CString(pszText ? pszText : ""), ";", fields);
  const INT_PTR n = fields.GetSize();
  str1 = n > 0 ? fields[0] : CString();
  str2 = n > 1 ? fields[1] : CString();
  str3 = n > 2 ? fields[2] : CString();
  // The default applies only when fewer than four fields came; a fourth field holding just the
  // blank from JoinInfoKeyFields trims to empty instead.
  str4 = n > 3 ? fields[3] : CString(INFO_DEFAULT_CONFIG_FILE);
  str1.Trim();
  str2.Trim();
  str3.Trim();
  str4.Trim();
}

BOOL IsSystemInfoMenuName(LPCSTR pszText) {
  if (!pszText) return FALSE;
  static const char* const kReserved[] = {"\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5", "\xCC\xED\xBC\xD3\xD7\xCA\xC1\xCF\xD7\xD3\xB2\xCB\xB5\xA5", "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_", "$$$$$$"};  // 添加主菜单 添加资料子菜单 _系统信息_
  // Only the prefix is compared, so longer names that begin with a reserved one match too.
  for (const char* prefix : kReserved)
    if (std::strncmp(pszText, prefix, std::strlen(prefix)) == 0) return TRUE;
  return FALSE;
}
