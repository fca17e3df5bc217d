// A cut: the pane container from which every chart page is built. It holds child objects
// (figures, titles, lists, drag splitters), gives them its view, routes mouse events to the
// child under the cursor, can show one child maximised, keeps an optional quote-table tip
// object and two marker objects, and formats time labels for its security.
//
// Children come in two kinds: own objects, which the cut owns but does not register with
// the view, and figures, which it owns and registers. Both are also children (routing,
// maximising, showing only one).
#pragma once

#include "chartlib/objects/KPDrawObj.h"
#include "chartlib/panes/CursorOverlays.h"

// The styles of the two cursor labels: the time label and the value label.
enum : DWORD {
  KPSTYLE_MARKER_A = 0x2000,
  KPSTYLE_MARKER_B = 0x4000,
};

// Bit of the first option word that puts the tip at the right edge.
constexpr DWORD OPTION_TIP_AT_RIGHT = 0x100000;

class CCutBase : public CKPDrawObj {
  DECLARE_SERIAL(CCutBase)

 public:
  CCutBase();
  CCutBase(const RECT& rect, int nReserved, CKPBase* pParent);
  ~CCutBase() override;

  // ---- Overrides ----
  // The drawable's form and the security record behind a flag byte; children not stored.
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  void Refresh() override;
  void UpdateData(CViewObject* pView, WPARAM a, LPARAM b) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;
  int AttachToView(CViewObject* pView, LPARAM bAddSelf) override;
  int TakePendingValue() override;
  int GetPendingState() override { return m_nPendingState; }
  // Places the tip object in the rectangle (left, top, right, bottom) and shows or hides it.
  void PlaceTip(LPARAM bShow, int left, int top, int right, int bottom) override;
  void SetPendingValue(LPARAM lValue) override { m_nPendingValue = (int)lValue; }
  // Types 3 and 4 "hh:mm", 1 "MM/dd-hh:mm", others "MMddhhmm"; empty when unknown.
  CString FormatTimeLabel(int nIndex, CString* pText, int nType) override;
  // Passed on to every figure's view link.
  void OnLinkNotify(WPARAM wParam, LPARAM lParam) override;
  void OnLinkNotifyEx(WPARAM wParam, LPARAM lParam) override;

  // ---- Own virtual operations ----
  // Lays the maximised child out in the rectangle; 1 when there is one.
  virtual int LayoutMaximised(const RECT& rect, CViewObject* pView);
  virtual BOOL IsMaximised() { return m_pMaximised != nullptr; }
  // Hides every other child; shows the child (every child for none).
  virtual void ShowOnly(CKPBase* pChild);
  virtual void ToggleMaximise(CKPBase* pChild);
  virtual void AttachChild(CKPBase* pChild);
  virtual void DetachFromView(CKPBase* pObject, BOOL bRemoveSelf);
  // Redraws every figure with pending changes; answers the number of figures.
  virtual int FlushPendingRedraws();
  virtual void SetFigureFlags(DWORD dwSet, DWORD dwClear);
  virtual int RoutePrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra);
  virtual void OnPendingValueTaken(int a, int b, CViewObject* pView);
  virtual BOOL HasStateValue() { return m_nStateValue != 0; }
  virtual void SetTip(LPARAM lData, int nKind, BOOL bReplace);
  virtual int ForwardCommand(LPARAM lArg);
  // The mouse moved with a button held (a code of 0 or more: the button flags) or a handle of
  // a figure is dragged (negative codes, the handle); the view calls them, the chart pages
  // that follow the mouse answer them. Nothing here.
  virtual int TrackMouse(int nCode, int x, int y, UINT nKeys, CViewObject* pView);
  // The button was let go at the end of a drag.
  virtual int EndTrackMouse(int nCode, int x, int y, CViewObject* pView);

  // ---- Children ----
  // The cut takes ownership; figures are registered with the view when it attaches.
  void AddOwnObject(CKPBase* pObject);
  void AddFigureObject(CKPBase* pFigure);
  BOOL ContainsChild(const CKPBase* pObject) const;
  // The first visible figure whose rectangle holds the point.
  CKPBase* ChildAtPoint(POINT point) const;
  CKPBase* GetMaximisedChild() const { return m_pMaximised; }
  int GetFigureCount() const { return (int)m_Figures.GetSize(); }
  CKPBase* GetFigureAt(int nIndex) const;
  // Takes an object out of the children and both arrays (and the view) without deleting it;
  // the caller owns it afterwards.
  void ReleaseChild(CKPBase* pObject);

  // With the flag the page gets its two cursor labels when it is attached to a view.
  void SetMarkerFlag(BOOL bOn) { m_cMarkerFlag = bOn ? 1 : 0; }
  // 0 the time label, 1 the value label; null before the page was attached with the flag.
  CCursorLabelBase* GetMarker(int nWhich) const { return nWhich == 0 ? m_pMarkerA : m_pMarkerB; }
  // The cursor mode (0 off, else the mode + 1), the last mouse point and the cross-hair's
  // position (-1 none), and the axis option (-1 until set).
  int GetCursorMode() const { return m_nCursorMode; }
  POINT GetLastMousePoint() const { return m_ptLastMouse; }
  POINT GetCursorLinePoint() const { return m_ptCursorLine; }
  int GetAxisOption() const { return m_nAxisOption; }
  CKPDrawObj* GetTip() const { return m_pTip; }
  int GetTipKind() const { return m_nTipKind; }
  void SetTipKind(int nKind) { m_nTipKind = nKind; }
  void SetStateValue(int nValue) { m_nStateValue = nValue; }

 protected:
  // The first visible child holding the point that passes the flag test (any flags for 0).
  CKPBase* RouteTarget(int x, int y, SHORT nFlagsA, SHORT nFlagsB);
  void CreateMarkers();
  void CreateTip();
  void ForgetChild(CKPBase* pObject);
  void FreeOwned();

  CCursorLabelBase* m_pMarkerA = nullptr;
  CCursorLabelBase* m_pMarkerB = nullptr;
  int m_nCursorMode = 0;
  POINT m_ptLastMouse{-1, -1};
  POINT m_ptCursorLine{-1, -1};
  int m_nAxisOption = -1;
  CKPDrawObj* m_pTip = nullptr;
  int m_nStateValue = 0;
  CKPBase* m_pMaximised = nullptr;
  int m_nPendingState = -1;
  int m_nPendingValue = 0;
  BYTE m_cMarkerFlag = 0;
  int m_nTipKind = 0;
  CPtrArray m_OwnObjects;
  CPtrArray m_Figures;
};
