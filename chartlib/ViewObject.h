// The interface of a view that hosts chart objects, and the state every such view keeps:
// the page parameters of the open page, the list of chart objects shown, the current chart
// page, state flags, the view rectangle and the view's data provider. It is the second base
// of every page view; the window-related operations are empty here and implemented by the
// page view base.
#pragma once

#include "formula/PageParams.h"
#include "platform/base/List.h"

class CDataProvider;
class CKPBase;
class CMenu;
class CWnd;
class StockRecord;

class CViewObject {
 public:
  CViewObject();
  virtual ~CViewObject();
  CViewObject(const CViewObject&) = delete;
  CViewObject& operator=(const CViewObject&) = delete;

  // Coordinate conversion, device to logical and back, for a point and a rectangle.
  virtual void DPtoLP(LPPOINT pPoint);
  virtual void DPtoLP(LPRECT pRect);
  virtual void LPtoDP(LPPOINT pPoint);
  virtual void LPtoDP(LPRECT pRect);
  // Copies 72 bytes into the page parameters (nothing for null).
  virtual void SetPageParams(const PageParams* pParams);
  virtual PageParams* GetPageParams();
  // The client rectangle less the view's bars; 0 in the base.
  virtual BOOL GetClientArea(LPRECT pRect);
  virtual void TrackContextMenu(POINT point);
  // Repaints the drawn rectangle of one object (the page view invalidates it).
  virtual void RedrawObject(CKPBase* pObject);
  // Appends an object unless it is listed; stores GetHostValue in it and answers it.
  virtual int AddObject(CKPBase* pObject);
  virtual void RemoveObject(CKPBase* pObject);
  virtual void RemoveAllObjects();
  virtual CPtrList* GetObjectList();
  // The two tests of the hosting frame (split panes); 0 in the base.
  virtual BOOL IsSplitPane();
  virtual BOOL IsInSplitView();
  virtual int GetHostValue();
  virtual HWND GetSafeHwnd();
  virtual CWnd* GetWindow();
  virtual UINT TrackPopupMenu(CWnd* pFrom, POINT point, CMenu* pMenu, CWnd* pOwner);
  virtual CWnd* GetDataTipOwner();
  // The current page's security, else the security of the page parameters' key (the
  // default security when the list does not hold it).
  virtual StockRecord* FindCurrentStock();
  virtual StockRecord* GetCurrentStock();
  virtual CKPBase* GetCurrentPage();
  // The hosting view's style tests; 0 in the base.
  virtual BOOL TestHostStyle(DWORD dwStyle);
  virtual BOOL TestHostStyleEx(DWORD dwStyle);
  // TestHostStyle (2) or TestHostStyleEx (0x1000000).
  virtual BOOL IsLocked();
  // The view's settings sheet; 0 in the base.
  virtual int ShowSettings();
  // State flags: test (AND), set (OR) and clear (AND NOT), redrawing when asked.
  virtual DWORD TestStateFlags(DWORD dwFlags);
  virtual void SetStateFlags(DWORD dwFlags, BOOL bRedraw);
  virtual void ClearStateFlags(DWORD dwFlags, BOOL bRedraw);
  // Stores the rectangle and redraws when it differs.
  virtual void SetViewRect(const RECT* pRect);
  // Hands a changed security record to every object of the list; answers 1.
  virtual int NotifyObjects(const StockRecord* pRecord);

  void SetDataProvider(CDataProvider* pProvider) { m_pDataProvider = pProvider; }
  CDataProvider* GetDataProvider() const { return m_pDataProvider; }
  void SetCurrentPage(CKPBase* pPage) { m_pCurrentPage = pPage; }
  const RECT& GetViewRect() const { return m_rcView; }

 protected:
  PageParams m_PageParams{};
  CPtrList m_ObjectList;
  CPtrList m_SecondList;
  CViewObject* m_pHost;
  CKPBase* m_pCurrentPage = nullptr;
  DWORD m_dwStateFlags = 0x30;
  RECT m_rcView{};
  BYTE m_bEnabled = 1;
  CDataProvider* m_pDataProvider = nullptr;
};
