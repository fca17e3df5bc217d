// CReBar: a control bar over the rebar control ("ReBarWindow32") that holds other bars (tool
// bars, dialog bars) or any child window in bands, each with its gripper and text. The
// frame lays it out along its edge at the control's height; a change of that height (a band
// added, shown, hidden or broken into a new row) lays the frame out again. CReBarCtrl is the
// control's wrapper.
#pragma once

#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/ControlBar.h"
#include "platform/controls/bars/ReBarDefs.h"

class CBitmap;

class CReBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CReBarCtrl)
 public:
  UINT GetBandCount() const { return UINT(SendMessage(RB_GETBANDCOUNT)); }
  BOOL GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const {
    return BOOL(SendMessage(RB_GETBANDINFO, uBand, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL SetBandInfo(UINT uBand, REBARBANDINFO* prbbi) {
    return BOOL(SendMessage(RB_SETBANDINFO, uBand, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL InsertBand(UINT uIndex, REBARBANDINFO* prbbi) {
    return BOOL(SendMessage(RB_INSERTBAND, uIndex, reinterpret_cast<LPARAM>(prbbi)));
  }
  BOOL DeleteBand(UINT uBand) { return BOOL(SendMessage(RB_DELETEBAND, uBand)); }
  BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return BOOL(SendMessage(RB_SHOWBAND, uBand, fShow)); }
  UINT GetBarHeight() const { return UINT(SendMessage(RB_GETBARHEIGHT)); }
  UINT GetRowCount() const { return UINT(SendMessage(RB_GETROWCOUNT)); }
  UINT GetRowHeight(UINT uRow) const { return UINT(SendMessage(RB_GETROWHEIGHT, uRow)); }
  BOOL GetRect(UINT uBand, LPRECT prc) const { return BOOL(SendMessage(RB_GETRECT, uBand, reinterpret_cast<LPARAM>(prc))); }
  int IDToIndex(UINT uBandID) const { return int(SendMessage(RB_IDTOINDEX, uBandID)); }
  COLORREF SetBkColor(COLORREF clr) { return COLORREF(SendMessage(RB_SETBKCOLOR, 0, LPARAM(clr))); }
  COLORREF SetTextColor(COLORREF clr) { return COLORREF(SendMessage(RB_SETTEXTCOLOR, 0, LPARAM(clr))); }
};

class CReBar : public CControlBar {
  DECLARE_DYNAMIC(CReBar)
 public:
  CReBar();
  ~CReBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                      UINT nID = AFX_IDW_REBAR);
  CReBarCtrl& GetReBarCtrl() const;

  // A band at the end holding pBar, at the bar's own size (a control bar's fixed layout, else
  // its window's size); FALSE when pBar has no window or the control refuses the band.
  BOOL AddBar(CWnd* pBar, LPCSTR pszText = nullptr, CBitmap* pbmp = nullptr,
              DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
  BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText = nullptr,
              DWORD dwStyle = RBBS_GRIPPERALWAYS);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  BOOL AddBandFor(CWnd* pBar, REBARBANDINFO& rbbi);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnHeightChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
