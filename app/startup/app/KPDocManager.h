// The program's document manager: page file dialogs, the start page and the opening of pages
// by template command id. The program installs it before its first template:
//   m_pDocManager = new CKPDocManager;  then AddDocTemplate and RegisterDocTemplateId per
// template, the split page (26043) first.
#pragma once

#include "platform/platform.h"

class CKPChildFrame;
class CKPMultiDocTemplate;

class CKPDocManager : public CDocManager {
  DECLARE_DYNAMIC(CKPDocManager)
 public:
  CKPDocManager();
  ~CKPDocManager() override;

  // Remembers the name as the last opened page, cleans it (quotes, relative path, shortcut)
  // and opens it with the split-page template 26043; null without that template.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  // The file dialog with the templates' filters, then "页面文件 (*.qte)" and "所有文件 (*.*)".
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate) override;
  void OnFileOpen() override;
  // The start page: the default page, else the report page (26201) with its start category.
  void OnFileNew() override;

  // Opens the page of the name (empty: the start page name) unless it is "动态显示牌";
  // TRUE when a page frame came up (stored into *ppFrame when given).
  virtual BOOL OpenStartPage(LPCSTR lpszName, CKPChildFrame** ppFrame);
  // The page frame of a template id: found among the template's open pages or opened; an
  // unknown id uses the first template (26043).
  virtual CKPChildFrame* OpenPageById(int nId, BOOL bOpen, void* p, void* q);
  virtual CKPChildFrame* FindOrOpenTemplatePage(CKPMultiDocTemplate* pTemplate, int nId, BOOL bOpen, void* p,
                                                void* q);
};
