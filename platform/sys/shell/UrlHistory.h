// The URL history store: every page the web browser control shows is recorded with its title
// and times (last visited, last updated, expiry 20 days on); the store keeps one row per
// address in the order the addresses were first seen. It is a text file of the installation
// ("AppData\UrlHistory.txt"), read and written whole under a lock, so every browser of the
// process shares it.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ole/Ole.h"
#include "platform/base/base.h"

// One row of the history. Texts are in the system's code page.
struct STATURL {
  DWORD cbSize = sizeof(STATURL);
  CString pwcsUrl;
  CString pwcsTitle;
  FILETIME ftLastVisited{};
  FILETIME ftLastUpdated{};
  FILETIME ftExpires{};
  DWORD dwFlags = 0;
};

// The rows of the store as they were when the enumeration began.
class CEnumStatUrl {
 public:
  explicit CEnumStatUrl(std::vector<STATURL> rows) : m_Rows(std::move(rows)) {}
  // The next row: S_OK with one fetched, S_FALSE at the end.
  HRESULT Next(ULONG celt, STATURL* rgelt, ULONG* pceltFetched);
  HRESULT Reset() {
    m_nNext = 0;
    return S_OK;
  }

 private:
  std::vector<STATURL> m_Rows;
  size_t m_nNext = 0;
};

class CUrlHistory {
 public:
  // Records a visit now: a new row, or the row of the address with its times (and a
  // non-empty title) renewed. Addresses of "about:" pages are not recorded.
  HRESULT AddUrl(LPCSTR pszUrl, LPCSTR pszTitle, DWORD dwFlags = 0);
  // Records a row as given (for imports and the tests).
  HRESULT AddRow(const STATURL& row);
  HRESULT EnumUrls(std::unique_ptr<CEnumStatUrl>* ppEnum);
  HRESULT ClearHistory();
};
