// The web browser control: a child window ("Shell Embedding", with "Shell DocObject View"
// and the document window "Internet Explorer_Server" inside it) that loads and shows web
// pages, follows links and forms, keeps a history and tells its listeners what happens, in
// the order the hosts expect: BeforeNavigate2 (cancellable), DownloadBegin,
// CommandStateChange, NavigateComplete2, TitleChange, DownloadComplete, DocumentComplete;
// NavigateError (cancellable) when a page cannot be had.
//
// Pages load asynchronously: local files and resources on the next turn of the message
// loop, web addresses on a worker thread. A reload (Refresh) tells only DownloadBegin,
// CommandStateChange, TitleChange and DownloadComplete. Addresses and texts are in the
// system's code page. Scripts are not run: "javascript:" addresses are ignored.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/ole/OleAuto.h"
#include "platform/platform.h"

// Event numbers of the browser's events.
#define DISPID_STATUSTEXTCHANGE 102
#define DISPID_DOWNLOADCOMPLETE 104
#define DISPID_COMMANDSTATECHANGE 105
#define DISPID_DOWNLOADBEGIN 106
#define DISPID_PROGRESSCHANGE 108
#define DISPID_TITLECHANGE 113
#define DISPID_BEFORENAVIGATE2 250
#define DISPID_NEWWINDOW2 251
#define DISPID_NAVIGATECOMPLETE2 252
#define DISPID_DOCUMENTCOMPLETE 259
#define DISPID_NAVIGATEERROR 271

#define CSC_UPDATECOMMANDS (-1)
#define CSC_NAVIGATEFORWARD 1
#define CSC_NAVIGATEBACK 2

// Navigate flags.
#define navOpenInNewWindow 0x1
#define navNoHistory 0x2
#define navNoReadFromCache 0x4
#define navNoWriteToCache 0x8

#define REFRESH_NORMAL 0
#define REFRESH_IFEXPIRED 1
#define REFRESH_COMPLETELY 3

#define READYSTATE_UNINITIALIZED 0
#define READYSTATE_LOADING 1
#define READYSTATE_LOADED 2
#define READYSTATE_INTERACTIVE 3
#define READYSTATE_COMPLETE 4

typedef int OLECMDID;
typedef int OLECMDEXECOPT;
#define OLECMDID_SAVEAS 4
#define OLECMDID_PRINT 6
#define OLECMDID_COPY 12
#define OLECMDID_SELECTALL 17
#define OLECMDID_REFRESH 22
#define OLECMDID_STOP 23
#define OLECMDID_ZOOM 19

// What the context menu of a page is asked for.
#define CONTEXT_MENU_DEFAULT 0
#define CONTEXT_MENU_CONTROL 2
#define CONTEXT_MENU_TEXTSELECT 4
#define CONTEXT_MENU_ANCHOR 5

// Status codes NavigateError reports besides the HTTP statuses.
#define INET_E_CANNOT_CONNECT ((HRESULT)0x800C0004L)

// The arguments of ExecWB are VARIANTs: a number, or a text (a file name for Save As).

class CWebBrowser2;

// A listener of the browser's events; every event has an empty default.
class CWebBrowserEvents {
 public:
  virtual ~CWebBrowserEvents() = default;
  virtual void BeforeNavigate2(CWebBrowser2* /*pBrowser*/, LPCSTR /*lpszURL*/, DWORD /*nFlags*/, LPCSTR /*lpszTargetFrameName*/, const CByteArray& /*baPostedData*/, LPCSTR /*lpszHeaders*/, BOOL* /*pbCancel*/) {}
  virtual void NavigateComplete2(CWebBrowser2* /*pBrowser*/, LPCSTR /*lpszURL*/) {}
  virtual void DocumentComplete(CWebBrowser2* /*pBrowser*/, LPCSTR /*lpszURL*/) {}
  // Answer with another browser to have the page open there, or cancel it.
  virtual void NewWindow2(CWebBrowser2** /*ppBrowser*/, BOOL* /*pbCancel*/) {}
  virtual void NavigateError(CWebBrowser2* /*pBrowser*/, LPCSTR /*lpszURL*/, LPCSTR /*lpszFrame*/, DWORD /*dwStatusCode*/, BOOL* /*pbCancel*/) {}
  virtual void TitleChange(LPCSTR /*lpszText*/) {}
  virtual void StatusTextChange(LPCSTR /*lpszText*/) {}
  virtual void CommandStateChange(long /*nCommand*/, BOOL /*bEnable*/) {}
  virtual void DownloadBegin() {}
  virtual void DownloadComplete() {}
  virtual void ProgressChange(long /*nProgress*/, long /*nProgressMax*/) {}
  // Before the page's context menu opens at a screen point: S_OK when the listener took
  // care of it (no menu), S_FALSE for the browser's own menu.
  virtual HRESULT ShowContextMenu(DWORD /*dwID*/, POINT /*ptScreen*/) { return S_FALSE; }
  // The edited document's selection or formats changed (the host's UpdateUI callback).
  virtual void UpdateUI() {}
};

class CWebBrowser2 {
 public:
  // Makes the control as a child of `parent` with the given id; the control lives as long
  // as its window (it is deleted when the window is destroyed). Null on failure.
  static CWebBrowser2* Create(DWORD dwStyle, const RECT& rect, HWND hParent, UINT nID);
  // The control of a "Shell Embedding" window (or of any window inside it), or null.
  static CWebBrowser2* FromHandle(HWND hWnd);

  HWND GetSafeHwnd() const;      // "Shell Embedding"
  HWND GetDocumentWnd() const;   // "Internet Explorer_Server"

  void Advise(CWebBrowserEvents* pSink);
  void Unadvise(CWebBrowserEvents* pSink);

  void Navigate(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr, LPCSTR lpszHeaders = nullptr,
                const void* lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                 LPCSTR lpszHeaders = nullptr, const void* lpvPostData = nullptr, DWORD dwPostDataLen = 0) {
    Navigate(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
  }
  void GoBack();
  void GoForward();
  void GoHome();
  void Stop();
  void Refresh();
  void Refresh2(int nLevel);
  // Shows the HTML resource `nRes` of the program ("res://<program>/<id>").
  BOOL LoadFromResource(UINT nRes);
  BOOL LoadFromResource(LPCSTR lpszResource);

  CString GetLocationURL() const;
  CString GetLocationName() const;  // the document's title, else the address
  CString GetDocumentTitle() const;
  BOOL GetBusy() const;
  long GetReadyState() const;
  // The layer keeps no cache: offline is a setting the hosts read back, loads go on.
  BOOL GetOffline() const;
  void SetOffline(BOOL bOffline);
  CString GetHomePage() const;
  void SetHomePage(LPCSTR lpszURL);

  void ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut);
  long QueryStatusWB(OLECMDID cmdID) const;
  int GetZoom() const;

  // The element with the keyboard focus: its tag in upper case ("BODY" when no field has
  // it) and its type ("text", "password", "textarea" ...).
  CString GetActiveElementTag() const;
  CString GetActiveElementType() const;
  // The page's text and the selected text.
  CString GetDocumentText() const;
  CString GetSelectedText() const;
  // The raw bytes of the page as loaded (what Save As writes).
  std::string GetDocumentSource() const;
  // Form fields by name: for hosts that fill in a page.
  BOOL SetFieldValue(LPCSTR lpszName, LPCSTR lpszValue);
  CString GetFieldValue(LPCSTR lpszName) const;
  // Submits the form of the named field, as its submit button would.
  BOOL SubmitForm(LPCSTR lpszFieldName);
  // The size of the laid-out page in pixels.
  SIZE GetDocumentSize() const;

  // The page as an editable document (IHTMLDocument2, IHTMLDocument3, IPersistStreamInit,
  // IOleCommandTarget: platform/html/MsHtml.h), with a reference. While its designMode is
  // "On" the document window edits it: caret, selection, keys, mouse and the clipboard.
  IDispatch* GetDocument();
  // Where the control sits in its parent, in pixels.
  HRESULT put_Top(long v);
  HRESULT put_Left(long v);
  HRESULT put_Width(long v);
  HRESULT put_Height(long v);

  struct Impl;

 private:
  CWebBrowser2();
  ~CWebBrowser2();
  std::unique_ptr<Impl> m;
  friend struct Impl;
};
