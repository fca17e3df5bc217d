// The page list 页面设置.cfg in the page folder: one section per user page. The system
// pages are built in and have no section; each has a fixed template command id. This is
// the least form the page documents and frames need: it reads a page's record, tells
// system pages from user pages and deletes a user page.
#pragma once

#include "platform/platform.h"

class CPageRecord;

class CPageConfig {
 public:
  CPageConfig();
  // A page list at another path (tests).
  explicit CPageConfig(LPCSTR lpszPath);

  const CString& GetPath() const { return m_strPath; }
  // Fills the record for the name: -1 for a system page (name and template id only),
  // 1 for a user page, 0 for none (also for a null record or an empty name).
  int LoadPageInfo(LPCSTR lpszName, CPageRecord* pRecord);
  // -1 for a system page name, 1 for a page of the list, 0 otherwise.
  int PageNameUsed(LPCSTR lpszName);
  // Deletes a user page: its page file and its section. FALSE for a null record and for
  // the pages of groups 1 to 20, which stay.
  BOOL DeletePage(const CPageRecord* pRecord);
  // Writes a user page's record into its section; system pages have none (FALSE). A page
  // marked 不可覆盖 keeps its section unless bForce.
  BOOL SavePageInfo(const CPageRecord* pRecord, BOOL bForce);
  // The name of the first page of the list, or empty.
  CString GetFirstPageName();

 private:
  CString m_strPath;
};

// The process-wide page list.
CPageConfig* GetPageConfig();
// The template id of a system page name (an extension is ignored), 0 for other names.
int GetSystemPageTemplate(LPCSTR lpszName);
// TRUE when the record's page name is a system page name.
BOOL IsSystemPage(const CPageRecord* pRecord, int nReserved = 0);
// The start page: the profile value 缺省页面 of section 页面, else the first page of the
// page list, else 报价.
CString GetStartPageName();
