// CBarFolder: one folder of the outlook bar, with its name, user data, own image lists (none:
// the bar's), its items and, for a folder that shows a window, that child window.
#pragma once

#include <memory>
#include <vector>

#include "platform/platform.h"

class CBarFolder {
 public:
  struct CBarItem {
    int iImageIndex = -1;
    CString strText;
    DWORD dwData = 0;
  };

  CBarFolder(const char* name, DWORD exData);
  virtual ~CBarFolder() = default;
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int InsertItem(int index, const char* text, int image, DWORD exData);

  CString m_strName;
  DWORD m_dwData;
  CImageList* m_pLargeImageList = nullptr;
  CImageList* m_pSmallImageList = nullptr;
  std::vector<std::unique_ptr<CBarItem>> m_items;
  CWnd* m_pChild = nullptr;
};
