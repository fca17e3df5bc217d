// CStatusWnd: the strip along the bottom of the main window, inside the status bar. From left
// to right: the info box and the status title, up to four index tickers (name, price, change
// and turnover of a security, rotating through six groups), the zone of the scrolling news
// ticker, the market breadth of the Shanghai and Shenzhen indices, the icon strip with the
// connection icon, and the clock, which doubles as the connection activity indicator.
#pragma once

#include "platform/platform.h"

class CAnimPicture;
class CBitmap;

// The breadth of one index: W20, W22, W24, W26, W28, W30 of its last push record, then the
// previous W26 and W28; and its last eight states (oldest first).
struct MarketBreadth {
  SHORT nWords[8] = {};
  SHORT nStates[8] = {3, 3, 3, 3, 3, 3, 3, 3};
};

// 1-3 when the W24 is at least W26 (W26 rose, unchanged, fell), else 5, 6, 4 by W28.
int CompareBreadthState(int w24, int w26, int w28, int prevW26, int prevW28);

class CStatusWnd : public CWnd {
 public:
  CStatusWnd();
  ~CStatusWnd() override;

  // Creates the window as a visible child.
  BOOL Create(CWnd* pParent, UINT nID, const RECT& rect);

  // The push answer's index records (null: the ticker area is repainted only).
  void UpdateMarketBreadth(const BYTE* pAnswer, int nLength);
  // -1 disconnected, 0 request sent, 0-1 receiving, 1 connected.
  void SetConnectionActivity(float fValue);
  float GetConnectionActivity() const { return m_fActivity; }
  // Draws the ticker fields into the rectangle; with bMeasureOnly the boundaries stay and
  // the left edge ends where the text ends; otherwise x1-x4 are updated and the left edge
  // becomes 1 when x4 changed, else 0.
  void DrawIndexTickers(CDC* pDC, CRect& rect, BOOL bMeasureOnly);
  void SetBarHeight(int nHeight);
  void LayoutFields();
  void ShowMainMenu(CPoint ptScreen);
  // 0, 1, 2: the name of ticker 1, 2, 3; 3: left of the tickers; -1 elsewhere.
  int HitTestTickerName(CPoint point);

  // The connection menu at a screen point: the chosen command, 0 for none (tests replace it).
  virtual UINT TrackConnectionMenu(HMENU hMenu, CPoint ptScreen);
  // Carries out a command of the connection menu.
  virtual void RunConnectionCommand(UINT nCommand, HMENU hMenu);

  const MarketBreadth& GetBreadth(int nIndex) const { return m_Breadth[nIndex]; }
  CRect m_rcTickers, m_rcBreadth, m_rcNews, m_rcIcons, m_rcClock, m_rcTitle, m_rcInfo;
  CRect m_rcMenu;  // "菜单" at the left end while the program is full screen
  int m_nBreadthWidth = 125;
  CString m_strClock;

 protected:
  void DrawMarketBreadth(CDC* pDC, int x, int y);
  void DrawStatusIcons(CDC* pDC);
  void DrawClockBox(CDC* pDC);
  void DrawInfoBox(CDC* pDC);
  // The 6 x 6 pictures of the breadth states (six side by side).
  static CBitmap* BreadthStatePictures();
  void OnConnectionIcon(CPoint ptScreen);
  void OpenTickerSecurity(CPoint point);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  // Subscribes the default indices once the security list knows them (clock timer).
  void SubscribeDefaultTickers();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  afx_msg UINT OnGetDlgCode() { return 0; }
  afx_msg void OnEnable(BOOL) {}
  afx_msg LRESULT OnCompileData(WPARAM, LPARAM) { return 0; }
  // The connection menu in the look of the page views' menus.
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  DECLARE_MESSAGE_MAP()

  MarketBreadth m_Breadth[2];  // 0 Shanghai (index kind 18), 1 Shenzhen (kind 27)
  float m_fActivity = -1.0f;
  UINT_PTR m_nClockTimer = 0, m_nRotationTimer = 0;
  int m_nMenuMarket = 0;       // the page market and the market groups of the main menu last applied
  DWORD m_dwMenuGroups = 0;
  CBitmap* m_pInfoMax = nullptr;
  CBitmap* m_pInfoMin = nullptr;
};

// The ticker boundaries: right ends of tickers 1-3 and the end of the last drawn field.
extern SHORT g_nTickerX[4];
// The client title (the caption's) and the status title (the strip's).
extern CString g_strClientTitle, g_strStatusTitle;
// The home animation, or null.
extern CAnimPicture* g_pHomeAnimation;
// The main window's status window, or null.
extern CStatusWnd* g_pStatusWnd;

// Copies the items of a menu into another: mode -1 first empties the owner list; sub-menus
// become new CQevMenu objects kept in the list. Without bKeepFutures a CQevMenu source loses
// the items whose text holds "期货".
void CopyMenuItems(CPtrArray* pOwners, CMenu* pTarget, CMenu* pSource, int nMode, BOOL bKeepFutures);
void RectClientToScreen(CWnd* pWnd, CRect& rect);
// Copies the whole bitmap to (x, y); its size into pSize when given.
void BlitBitmap(CSize* pSize, CBitmap* pBitmap, CDC* pDC, int x, int y);
