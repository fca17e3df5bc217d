// CHtmlEditor: the WYSIWYG editor in which an info item's HTML body is composed. An HTML
// editing view that lives in a dialog, not a frame, with a rich edit control beside it for the
// HTML source and the document access object through which every operation reaches the
// document. It tells a notify window of its state with the idle-update message 0x0363 and one
// of the HTMLEDITOR_NOTIFY_ codes in wParam.
#pragma once

#include "htmleditor/DomDocument.h"
#include "platform/html/HtmlEditView.h"

enum : UINT {
  HTMLEDITOR_NOTIFY_MSG = 0x0363,
  HTMLEDITOR_NOTIFY_READY = 5000,       // sent once, when the document first is ready
  HTMLEDITOR_NOTIFY_UPDATEUI = 5001,    // posted: selection, formats or view mode changed
  HTMLEDITOR_NOTIFY_KILLFOCUS = 5002,   // sent: the document window lost the focus
  HTMLEDITOR_NOTIFY_CLEANED = 5003,     // sent after 5000 and after every tag clean-up
  HTMLEDITOR_NOTIFY_REFRESHED = 5004,   // posted whenever the refresh timer found it ready
};

// Bases of the per-editor identifiers; the editor's number is added to each.
enum : UINT {
  HTMLEDITOR_SOURCE_ID = 55553,
  HTMLEDITOR_EDITOR_ID = 55554,
  HTMLEDITOR_REFRESH_TIMER = 5006,
};

class CHtmlEditor;

// The browser's innermost document window, subclassed to watch its focus, paste, key and
// context-menu messages.
class CHyperServerWnd : public CWnd {
 public:
  // The editor's keyboard shortcuts, in design mode only.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CHtmlEditor* m_pEditor = nullptr;
};

// Writes one value under the root, making the key when it is missing; failures go unreported.
void WriteRegistryDword(HKEY root, const CString& subKey, const CString& valueName, DWORD value);
void WriteRegistryString(HKEY root, const CString& subKey, const CString& valueName, const CString& text);

// The rich edit control that shows the HTML source. It loads the newer rich edit library
// when it can and the older one otherwise, and frees them with the editor.
class CHyperSourceEdit : public CWnd {
 public:
  // Creates the control ("RichEdit20A", else "RICHEDIT"); FALSE when neither library loads.
  BOOL CreateSource(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL PreTranslateMessage(MSG* pMsg) override { return CWnd::PreTranslateMessage(pMsg); }
  void FreeLibraries();

  HMODULE m_hRichEdit32 = nullptr;
  HMODULE m_hRichEdit20 = nullptr;
};

class CHtmlEditor : public CHtmlEditView {
  DECLARE_DYNCREATE(CHtmlEditor)
 public:
  CHtmlEditor();
  ~CHtmlEditor() override;

  using CHtmlEditView::Create;
  // Creates the source and editing windows over the placeholder (which is hidden) as children
  // of `pParentWnd` and starts the blank document; FALSE when a window or the font cannot be
  // made.
  BOOL Create(CWnd* pPlaceholderWnd, CWnd* pNotifyWnd, CWnd* pParentWnd, int nCreateParam, BOOL bThemeCompatible,
              BOOL bDesignMode);
  // The display settings of the browser that the editor relies on, forced before each editor.
  static void ApplyBrowserSettings();
  // The empty start document.
  void ClearDocument();
  // Visual or source view, and design or browse mode; the content goes along.
  void SetViewMode(BOOL bSourceMode, BOOL bDesignMode);
  // Removes blank FONT elements after a key release, when asked to.
  void OnServerKeyUp();
  // The table shortcuts of the document window: Ctrl+O a column right of the current cell,
  // Ctrl+R a row below it, Ctrl+T a table of 2 × 2 at the selection.
  void OnTableShortcut(UINT nKey);

  CDomDocument& GetDocument() { return m_document; }
  // Repositions editor, source and placeholder; ignored until the first document was ready.
  void MoveEditor(int x, int y, int cx, int cy, UINT nFlags);
  // The editor (browser or source, by view) or, hidden, the placeholder in its place.
  void ShowEditor(BOOL bShow);
  // IDM_VIEWSOURCE, IDM_EDITMODE or IDM_BROWSEMODE.
  UINT GetEditMode() const;
  DWORD QueryCommandStatus(UINT nCmdID) const;
  // Marks a reload for the clean-up and polls, every 100 ms, for the document to be ready.
  void StartRefreshTimer();
  virtual BOOL IsReady() const;

  // Commands of the component and the pixel font size; the value is copied.
  BOOL ExecCommand(int nCommand, const VARIANT& value, BOOL bDefaultOption);
  BOOL GetCommandValue(int nCommand, CString& strText);
  // Copies the selection: the document window's own copy first, else as HTML and text.
  void CopySelection();
  // Saves through the component's save dialog; a message box when that fails.
  void SaveDocument();

  // The per-editor identifiers.
  UINT GetSourceId() const { return UINT(m_nIdBase) + HTMLEDITOR_SOURCE_ID; }
  UINT GetEditorId() const { return UINT(m_nIdBase) + HTMLEDITOR_EDITOR_ID; }
  UINT GetRefreshTimerId() const { return UINT(m_nIdBase) + HTMLEDITOR_REFRESH_TIMER; }
  // Takes the editor's number from the process-wide count of editors.
  void TakeIdBase();
  // Tells the notify window one of the HTMLEDITOR_NOTIFY_ codes, sent or posted.
  void Notify(UINT nCode, BOOL bPost);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT UpdateUI() override;
  void OnNavigateComplete2(LPCSTR strURL) override;
  void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCSTR lpszHeaders, BOOL* pbCancel) override;

  BOOL m_bSourceMode = FALSE;
  BOOL m_bEditorShown = TRUE;
  CDomDocument m_document;
  CHyperServerWnd m_wndServer;
  CHyperSourceEdit m_wndSource;
  CHtmlEditor* m_pSelf = nullptr;
  CWnd* m_pNotifyWnd = nullptr;
  CWnd* m_pPlaceholderWnd = nullptr;
  int m_nCreateParam = 0;
  BOOL m_bReady = FALSE;
  BOOL m_bReloadPending = FALSE;
  BOOL m_bDocumentInitialised = FALSE;
  BOOL m_bThemeCompatible = FALSE;
  BOOL m_bIsNT = FALSE;
  BOOL m_bFontCleanupPending = FALSE;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bDesignMode = TRUE;
  int m_nIdBase = 0;
  HFONT m_hFont = nullptr;  // the font of both windows, theirs as long as they live

 protected:
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
