// The body editor of the info composer, behind the operations the composer needs: get and
// set the document, clear it, save it and run the commands of its tool bar. The composer edits
// in the HTML editor with its formatting bar; the plain editor keeps the HTML as text in a
// multi-line edit.
#pragma once

#include "platform/platform.h"

class CHtmlEditor;
class CHyperToolBar;

// The editor commands the composer sends.
enum : UINT {
  INFO_EDITOR_SAVE = 0x21,
  INFO_EDITOR_CLEAR = 0x100D,
};

class CInfoSendEditor {
 public:
  virtual ~CInfoSendEditor() = default;
  // Made as a child of the dialog over the rectangle (dialog client coordinates), where the
  // placeholder lies.
  virtual BOOL Create(CWnd* pParent, CWnd* pPlaceholder, const CRect& rect, UINT nID) = 0;
  virtual CWnd* GetWindow() = 0;
  virtual void Move(const CRect& rect);
  // The HTML editor behind it; null for the plain editor.
  virtual CHtmlEditor* GetHtmlEditor() { return nullptr; }
  virtual CString GetDocument() = 0;
  virtual void SetDocument(const CString& strHtml) = 0;
  // INFO_EDITOR_CLEAR or INFO_EDITOR_SAVE; FALSE for another command or a failed save.
  virtual BOOL ExecCommand(UINT nCommand) = 0;
  // The commands of the editor's menu and tool bar; the least editor has none.
  virtual BOOL OnRangeCommand(UINT) { return FALSE; }
};

class CInfoSendTextEditor : public CInfoSendEditor {
 public:
  BOOL Create(CWnd* pParent, CWnd* pPlaceholder, const CRect& rect, UINT nID) override;
  CWnd* GetWindow() override { return &m_edit; }
  CString GetDocument() override;
  void SetDocument(const CString& strHtml) override;
  BOOL ExecCommand(UINT nCommand) override;
  // Writes the document to a file; FALSE when it cannot be written.
  BOOL SaveTo(LPCSTR pszPath);

 private:
  CEdit m_edit;
};

// The HTML editor over the placeholder, with the composer's formatting bar carrying out its
// commands. The editor view deletes itself with its window.
class CInfoSendHtmlEditor : public CInfoSendEditor {
 public:
  explicit CInfoSendHtmlEditor(CHyperToolBar* pBar) : m_pBar(pBar) {}
  ~CInfoSendHtmlEditor() override;
  BOOL Create(CWnd* pParent, CWnd* pPlaceholder, const CRect& rect, UINT nID) override;
  CWnd* GetWindow() override;
  void Move(const CRect& rect) override;
  CHtmlEditor* GetHtmlEditor() override { return m_pEditor; }
  // The whole document, from "<HTML" to "</HTML>".
  CString GetDocument() override;
  void SetDocument(const CString& strHtml) override;
  // An editor command number of the bar (INFO_EDITOR_CLEAR and INFO_EDITOR_SAVE among them).
  BOOL ExecCommand(UINT nCommand) override;
  BOOL OnRangeCommand(UINT nID) override;

 private:
  CHyperToolBar* m_pBar;
  CHtmlEditor* m_pEditor = nullptr;
};
