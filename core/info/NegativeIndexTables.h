// Per-market value tables: NegativeIndex.ini ([SHOWVALUE]) names for each market a value
// file whose [INFO] section holds pairs a=b separated by 0x02; the report table shows the
// values of a market while it shows that market.
#pragma once

#include <map>
#include <memory>

#include "platform/platform.h"

class CNegativeIndexTables {
 public:
  CNegativeIndexTables() = default;
  CNegativeIndexTables(const CNegativeIndexTables&) = delete;
  CNegativeIndexTables& operator=(const CNegativeIndexTables&) = delete;

  // Reads the listed markets of NegativeIndex.ini and frees every loaded table.
  void LoadSettings();
  // Loads (or with 0 unloads) one market's table; the number of loaded tables.
  int LoadInfo(WORD wMarketType, BOOL bLoad);
  // The value of "<key>-<a>" in the market's loaded table, else empty.
  void GetValue(WORD wMarketType, LPCSTR pszName, CString& strValue) const;
  // A value file of that name has arrived: the market listed under the name (without a
  // ".ini"), and every market whose file is that name + ".ini" (any case), are marked to be
  // loaded afresh.
  void MarkAvailable(LPCSTR pszName);

 private:
  void Unload(const CString& market);

  CMapStringToString m_state;  // market key -> "1" listed, "0" loaded
  CMapStringToString m_files;  // market key -> value file
  std::map<CString, std::unique_ptr<CMapStringToString>> m_tables;
};

// The market key: the type without its sub-type bits in lower-case hexadecimal (sign-extended),
// its first 4 characters upper-cased ("1100"; "FFFF" from 0x8000 up).
CString GetNegativeIndexMarketKey(WORD wMarketType);

// The process-wide tables.
void LoadNegativeIndexSettings();
int LoadNegativeIndexInfo(WORD wMarketType, BOOL bLoad);
void GetNegativeIndexValue(WORD wMarketType, LPCSTR pszName, CString& strValue);
void MarkNegativeIndexAvailable(LPCSTR pszName);
