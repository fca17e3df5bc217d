/*
 * Keeps one text-to-text table per market, parsed from ini files, in a single process-wide
 * instance that the free functions forward to. LoadSettings must run first: it fills a state map
 * and a file map keyed by market. LoadInfo then reads the file of a market in state "1" and sets
 * the state to "0", and GetValue answers from loaded tables without touching the disk.
 * MarkAvailable sets the state back to "1", so the next LoadInfo reads the file again.
 */
#include "core/info/NegativeIndexTables.h"

#include <cstdio>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
CNegativeIndexTables g_tables;
const char kPairSeparator[] = "\x02";
}  // namespace

CString GetNegativeIndexMarketKey(WORD wMarketType) {
  // The type's hex digits in capitals, the first four of them (a report asks for every cell).
  char key[16];
  // The cast through SHORT sign-extends the type: 0x1101 is masked to 0x1100 and gives "1100",
  // while 0x8100 prints as "FFFF8100" and is cut to "FFFF".
  std::snprintf(key, sizeof key, "%X", (unsigned int)(int)(SHORT)(wMarketType & 0xFFF0));
  key[4] = 0;
  return key;
}

void CNegativeIndexTables::LoadSettings() {
  m_state.RemoveAll();
  m_files.RemoveAll();
  const CString file = GetPathOfType(PATH_SETTING) + "NegativeIndex.ini";
  CStringArray keys;
  if (ReadIniSectionKeys("SHOWVALUE", keys, file)) {
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      const CString value = GetIniString("SHOWVALUE", keys[i], "", file);
      m_state.SetAt(keys[i], "1");
      m_files.SetAt(keys[i], value.IsEmpty() ? keys[i] + ".ini" : value);
    }
  }
  m_tables.clear();
}

void CNegativeIndexTables::Unload(const CString& market) { m_tables.erase(market); }

int CNegativeIndexTables::LoadInfo(WORD wMarketType, BOOL bLoad) {
  const CString market = GetNegativeIndexMarketKey(wMarketType);
  CString state;
  if (bLoad) {
    // An unlisted market, or one already in state "0", costs no file access, so repeated calls are
    // cheap.
    if (!m_state.Lookup(market, state) || state == "0") return (int)m_tables.size();
    CString name;
    if (!m_files.Lookup(market, name)) name = market + ".ini";
    const CString file = GetPathOfType(PATH_SETTING) + name;
    // The old table goes before the file is looked at, so a missing or empty file leaves no stale
    // values behind.
    Unload(market);
    CStringArray keys;
    if (PathExists(file) && ReadIniSectionKeys("INFO", keys, file) && keys.GetSize() > 0) {
      auto table = std::make_unique<CMapStringToString>();
      table->InitHashTable((UINT)keys.GetSize());
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString value;
        if (!ReadIniString("INFO", keys[i], value, file)) continue;
        CStringArray pairs;
        SplitString(value, kPairSeparator, pairs);
        for (INT_PTR k = 0; k < pairs.GetSize(); ++k) {
          const int eq = pairs[k].Find('=');
          // Skips pairs without "=" or with nothing before it. Under key K, "a=1" and "b=2" become
          // "K-a" with "1" and "K-b" with "2"; a further "=" stays in the value.
          if (eq <= 0) continue;
          table->SetAt(keys[i] + "-" + pairs[k].Left(eq), pairs[k].Mid(eq + 1));
        }
      }
      m_tables[market] = std::move(table);
    }
    // Set even when no file was found, so that it is not searched for again at each call.
    m_state.SetAt(market, "0");
  } else if (m_state.GetCount() > 0 && m_state.Lookup(market, state)) {
    Unload(market);
    m_state.SetAt(market, "1");
  }
  return (int)m_tables.size();
}

void CNegativeIndexTables::GetValue(WORD wMarketType, LPCSTR pszName, CString& strValue) const {
  strValue.Empty();
  const auto it = m_tables.find(GetNegativeIndexMarketKey(wMarketType));
  if (it == m_tables.end() || !pszName) return;
  it->second->Lookup(pszName, strValue);
}

void CNegativeIndexTables::MarkAvailable(LPCSTR pszName) {
  if (pszName == nullptr || *pszName == 0) return;
  // "1100" and "1100.ini" both name the value file 1100.ini of the market listed as 1100.
  CString title = pszName;
  if (title.GetLength() > 4 && title.Right(4).CompareNoCase(".ini") == 0) title = title.Left(title.GetLength() - 4);
  CString state;
  // Only a listed market is marked. Its loaded table stays in use until LoadInfo replaces it.
  if (m_state.Lookup(title, state)) m_state.SetAt(title, "1");
  const CString file = title + ".ini";
  for (POSITION pos = m_files.GetStartPosition(); pos != nullptr;) {
    CString key, value;
    m_files.GetNextAssoc(pos, key, value);
    if (value.CompareNoCase(file) == 0) m_state.SetAt(key, "1");
  }
}

void LoadNegativeIndexSettings() { g_tables.LoadSettings(); }
int LoadNegativeIndexInfo(WORD wMarketType, BOOL bLoad) { return g_tables.LoadInfo(wMarketType, bLoad); }
void GetNegativeIndexValue(WORD wMarketType, LPCSTR pszName, CString& strValue) {
  g_tables.GetValue(wMarketType, pszName, strValue);
}
void MarkNegativeIndexAvailable(LPCSTR pszName) { g_tables.MarkAvailable(pszName); }
