// The body editor of the info composer, behind the four operations the composer needs: get
// and set the document, clear it and save it to a file. Until the HTML editor is built the
// composer uses the least editor here, which keeps the HTML as text in a multi-line edit.
#pragma once

#include "platform/platform.h"

// The editor commands the composer sends.
enum : UINT {
  INFO_EDITOR_SAVE = 0x21,
  INFO_EDITOR_CLEAR = 0x100D,
};

class CInfoSendEditor {
 public:
  virtual ~CInfoSendEditor() = default;
  // Made as a child of the dialog over the rectangle (dialog client coordinates).
  virtual BOOL Create(CWnd* pParent, const CRect& rect, UINT nID) = 0;
  virtual CWnd* GetWindow() = 0;
  virtual CString GetDocument() = 0;
  virtual void SetDocument(const CString& strHtml) = 0;
  // INFO_EDITOR_CLEAR or INFO_EDITOR_SAVE; FALSE for another command or a failed save.
  virtual BOOL ExecCommand(UINT nCommand) = 0;
  // The commands of the editor's menu and tool bar; the least editor has none.
  virtual BOOL OnRangeCommand(UINT) { return FALSE; }
};

class CInfoSendTextEditor : public CInfoSendEditor {
 public:
  BOOL Create(CWnd* pParent, const CRect& rect, UINT nID) override;
  CWnd* GetWindow() override { return &m_edit; }
  CString GetDocument() override;
  void SetDocument(const CString& strHtml) override;
  BOOL ExecCommand(UINT nCommand) override;
  // Writes the document to a file; FALSE when it cannot be written.
  BOOL SaveTo(LPCSTR pszPath);

 private:
  CEdit m_edit;
};
