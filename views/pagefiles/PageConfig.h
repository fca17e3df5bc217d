// The page list 页面设置.cfg in the SelfDir folder: one section per user page, named after
// the page. The seventeen system pages are built in and have no section; each has a fixed
// template command id. The page list is read and written key by key on every call: nothing
// is cached, so every window sees the file as it stands.
#pragma once

#include "core/settings/IniSettings.h"
#include "platform/platform.h"

class CPageRecord;
struct CKeyWizardEntry;
struct DragData;

class CPageConfig : public CIniSettings {
 public:
  CPageConfig();
  // A page list at another path (tests).
  explicit CPageConfig(LPCSTR lpszPath);

  CString GetFileName() override { return m_strPath; }
  const CString& GetPath() const { return m_strPath; }

  // Fills the record for the name: -1 for a system page (name and template id only), 1 for a
  // user page, 0 for none (also for a null record or an empty name) and for a broken page
  // (no template id, or a split page without its document). A broken page stays in the list
  // with its document; the run log names it.
  int LoadPageInfo(LPCSTR lpszName, CPageRecord* pRecord);
  // Writes the record's shortcut, description, template id, 不可覆盖, fixed tab name and
  // fixed-size keys. FALSE without writing for a null record, an empty name, and a page
  // marked 不可覆盖 unless bForce.
  BOOL SavePageInfo(const CPageRecord* pRecord, BOOL bForce);
  // Deletes a user page: its document and its section. FALSE for a null record and for the
  // pages of groups 1 to 20, which stay. A document that cannot be removed does not keep the
  // section.
  BOOL DeletePage(const CPageRecord* pRecord);
  BOOL DeletePageByName(LPCSTR lpszName);
  // Renames a user page with its document; the refusals go to the user in a message box.
  // The pages of groups 1 to 20 are not renamed (their section could not be removed).
  BOOL RenamePage(LPCSTR lpszOldName, LPCSTR lpszNewName);
  // -1 for a system page name, 1 when the list has a section of the name, 0 otherwise.
  int PageExists(const CPageRecord* pRecord);
  int PageExists(LPCSTR lpszName);
  // The first page of the current record's group (group 1 without one, or for group 2) that
  // suits the security of the record's data field: by its open codes, else by its open
  // market types. TRUE with the out record filled.
  BOOL FindPageForSecurity(const DragData* pData, CPageRecord* pOut, const CPageRecord* pCurrent);
  // Announces one page, or without a record every user page, to the keyboard wizard. FALSE
  // when the page list cannot be read.
  BOOL RegisterPagesWithKeyWizard(const CPageRecord* pRecord);
  // A key of the section of the page a frame shows (null: the active page frame).
  BOOL WritePageValue(LPCSTR lpszKey, LPCSTR lpszValue, CWnd* pFrame);
  // The comma-separated items of such a key; their number.
  int ReadPageList(LPCSTR lpszKey, CStringArray& list, CWnd* pFrame);

 private:
  // The section names of the file, in file order; FALSE when it is missing or empty.
  BOOL ReadPageNames(CStringArray& names);
  CString m_strPath;
};

// The process-wide page list.
CPageConfig* GetPageConfig();
// The SelfDir folder, the record's name and the extension, without separators between.
CString GetPagePath(const CPageRecord* pRecord, LPCSTR lpszExtension);
// The template id of a system page name (an extension is ignored), 0 for other names.
int GetSystemPageId(LPCSTR lpszName);
// The name of a system page's template id, or "".
CString GetSystemPageName(int nTemplateId);
// TRUE for a system page name (any case); with a list text, the text receives the numbered
// list of the system page names.
BOOL IsSystemPageName(LPCSTR lpszName, CString* pList = nullptr);
BOOL IsSystemPage(const CPageRecord* pRecord);
// The run-time class of a page view's class name, or null.
CRuntimeClass* GetViewClassByName(LPCSTR lpszClassName);
// The start page: the profile value 缺省页面 of section 页面, else the start page of the
// current page style, else 报价; "" without an application object.
CString GetDefaultPageName();
// Adds (operation 0) or removes (1) a page entry of the keyboard wizard; FALSE without an
// entry, a shortcut or the formula component.
BOOL SendToKeyWizard(const CKeyWizardEntry* pEntry, int nOperation);
// Whether a record's market types accept a market type: an empty list accepts every type;
// an entry accepts a type when its group, exchange and low byte are each 0 or equal.
BOOL PageAcceptsMarketType(const CPageRecord* pRecord, WORD wMarketType);
