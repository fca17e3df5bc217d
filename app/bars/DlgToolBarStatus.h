// CDlgToolBarStatus: the main window's status bar. It hosts the status window (20 pixels) and,
// when FilterMenu.cfg asks for one, a hypertext strip of that height above it: a top title bar
// in its web-page form, whose HTML pane turns the page's links into terminal commands.
#pragma once

#include "app/bars/DlgToolBarBase.h"

class CStatusWnd;
class CMainFrmTopTitle;

class CDlgToolBarStatus : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDlgToolBarStatus)
 public:
  // Keeps the holder (cleared when the bar goes), creates the strip when configured and the
  // status window (child 1001), lays them out; the status window, or null.
  CStatusWnd* InitStatusBar(CStatusWnd** ppHolder);
  // Kind 2 only: the strip, made on first use when its height option is positive.
  CMainFrmTopTitle* CreateHypertextStrip(int nKind);
  // The strip shows the configured address with "%msgid%" replaced by the number.
  void ShowHypertextMessage(int nMsgId);
  // The strip shows an address.
  void NavigateStrip(LPCSTR pszUrl);

  void DestroyChildren() override;
  void LayoutChildren() override;
  CSize GetDefaultSize() override;

  CStatusWnd* m_pStatusWnd = nullptr;
  CStatusWnd** m_ppHolder = nullptr;
  CMainFrmTopTitle* m_pStrip = nullptr;
};

// The strip's options in FilterMenu.cfg: its height (0: none), its address and whether it
// shows large (the default when the option is missing).
int GetStatusStripHeight();
CString GetStatusStripUrl();
BOOL IsStatusStripLarge(int nDefault);
void SetStatusStripLarge(BOOL bLarge);
