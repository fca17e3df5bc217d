// The title buttons of TopTitleButton.cfg and the top title bar under the menu bar.
//
// Every key of the sections Left, Middle, Right and Top is one button, in key order:
// "bitmap,flags,command[,text1[,text2[,tip[,text4]]]]". The bitmap is a skin picture of skin
// 3; its pressed picture is the same path with ".bmp" appended. The top title bar draws the
// Left, Middle and Right rows over "toolbar_back.bmp" with a web page (the web button, the
// address of [WebButton] Url) between the Middle and the Right row; the menu bar draws the
// Top row at its right end (MenuBarCaption.h).
#pragma once

#include <memory>
#include <vector>

#include "controls/bars/DialogBarBase.h"
#include "platform/platform.h"

class CHtmlInfoDlg;

// The file of the title buttons in the settings folder.
#define TOP_TITLE_FILE "TopTitleButton.cfg"
// The skin the title buttons' pictures come from.
constexpr int kTitleButtonSkin = 3;

// What a click on a title button does (its flags word).
enum : WORD {
  TITLE_HOVER = 0x01,        // the pointer is over it (never in the file)
  TITLE_MARKET_MENU = 0x02,  // the market-tab menu whose kind is the command id
  TITLE_TAB_GROUP = 0x04,    // the window-tab group named by text 1
  TITLE_WEB_LINK = 0x08,     // text 1 is an information link
  TITLE_INFO_BAR = 0x10,     // with 0x04 and command 28508: the info-tree bar too
  TITLE_LINK_CODE = 0x80,    // text 1 is a link code, text 2 its link
};

// The command that shows the info-tree bar (dialog bar 0x1005).
constexpr UINT kCmdShowInfoTreeBar = 28508;

class CTitleButton {
 public:
  WORD m_wFlags = 0;
  CRect m_rect;  // where it was drawn last
  int m_nCommand = 0;
  CBitmap m_bmpNormal;
  CBitmap m_bmpPressed;
  CString m_strText1, m_strText2, m_strTip, m_strText4;

  // True when the button reacts: a command above 0 and a place on the screen.
  bool Counts() const { return m_nCommand > 0 && !m_rect.IsRectEmpty(); }
  CSize GetSize() const;
  void Draw(CDC* pDC, int x, int y);
  // Hover tracking in pWnd's client coordinates: repaints the button when it changes.
  void OnMouseMove(CWnd* pWnd, CPoint point);
  // Clears the hover flag; true when it was set.
  bool ClearHover();
  // What a click does; pTarget: the frame that gets commands and menus, point: in screen
  // coordinates (where a menu opens).
  void Execute(CWnd* pTarget, CPoint point);
};

class CTitleButtonGroup {
 public:
  std::vector<std::unique_ptr<CTitleButton>> m_buttons;
  int m_cxMax = 0, m_cyMax = 0;
  int m_nGap = 1;
  int m_nOffset = 0;  // vertical centring of the buttons in the area
  CRect m_rcArea;

  // A button from its picture; false (nothing added) when the picture cannot be read.
  CTitleButton* AddButton(LPCSTR pszBitmap, WORD wFlags, int nCommand);
  // The area the buttons lie in; the buttons are centred vertically in it.
  void SetArea(const CRect& rc);
  int DrawFromLeft(CDC* pDC, int left, int top, int right);
  int DrawFromRight(CDC* pDC, int left, int top, int right);
  void OnMouseMove(CWnd* pWnd, CPoint point);
  // Clears every hover flag; true when one was set.
  bool ClearHover();
  CTitleButton* HitTest(CPoint point) const;
  bool IsEmpty() const { return m_buttons.empty(); }
};

// The buttons of one section of the file (a missing file gives none).
void LoadTitleButtonGroup(CTitleButtonGroup& group, LPCSTR pszSection, LPCSTR pszFile);
// The full path of TopTitleButton.cfg.
CString GetTopTitleFile();

// Shows the info-tree bar of the main frame (made when missing) and tells it to fill.
void ShowDialogBarFromTitle();

class CMainFrmTopTitle : public CDialogBarBase {
  DECLARE_DYNAMIC(CMainFrmTopTitle)
 public:
  // nKind 0: the button rows and the web button of the file named by pszConfig; 1: only a
  // web page at the address pszConfig.
  CMainFrmTopTitle(int nKind, LPCSTR pszConfig);
  ~CMainFrmTopTitle() override;

  // Shows another address in the web button.
  void SetWebButtonUrl(LPCSTR pszUrl);
  CHtmlInfoDlg* GetWebButton() const { return m_pWebButton; }
  CString GetWebButtonUrl() const { return m_strWebUrl; }

  int m_nKind;
  CString m_strConfig;
  CTitleButtonGroup m_groupLeft, m_groupMiddle, m_groupRight;

 protected:
  // The HTML pane: its links become terminal commands. It deletes itself when its window
  // goes and clears this pointer.
  CHtmlInfoDlg* m_pWebButton = nullptr;
  CString m_strWebUrl;
  bool m_bTracking = false;

  void CreateWebButton(LPCSTR pszUrl);
  // The web button over rc; with an empty rectangle it covers the parent's client area and
  // hides the page's scroll bar and top margin.
  void PlaceWebButton(const CRect& rc);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint() {}
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOpenLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
