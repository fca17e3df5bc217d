// The page styles of windowstyle.ini: the current style's name, and for each style its
// colour and hot-key templates, default page, default security and index-bar market.
#pragma once

#include "core/settings/IniSettings.h"
#include "core/securities/StockKey.h"

struct WindowStyleRecord {
  CString strName;
  CString strColorTemplate;
  CString strHotKeyTemplate;
  CString strDefaultPage;
  StockKey defaultStock{};
  WORD wIndexBarMarket = 0;
};

class CWindowStyleConfig : public CIniSettings {
 public:
  // An empty or null file means windowstyle.ini in the settings folder.
  explicit CWindowStyleConfig(LPCSTR lpszFile = nullptr);
  ~CWindowStyleConfig() override;

  CString GetFileName() override;
  CString GetCurrentStyle();
  // FALSE for an empty name, and when the style's default page is empty (the fields read
  // before it stay filled). The default security is taken only when stored as exactly
  // 8 bytes; otherwise the record keeps its own.
  BOOL ReadStyle(LPCSTR lpszName, WindowStyleRecord& record);
  BOOL ReadCurrentStyle(WindowStyleRecord& record);

 private:
  CString m_strFile;
};

// The process-wide instance over the default file, made on first use.
CWindowStyleConfig* GetWindowStyleConfig();

// Looks at a page-style file before it is read: a damaged one is told once for each form of it
// and copied aside, and what can be read of it is read. TRUE when it is damaged, so that no
// default is written into it.
BOOL CheckWindowStyleFile(LPCSTR pszPath);
