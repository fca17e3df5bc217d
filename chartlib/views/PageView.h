// A page view as the content it hosts sees it: the grid, the table windows and the report
// dialogs inside a page ask their page view for its parameters, its menu and its state
// through this, and never name the shell's view class. The shell's page view implements it.
#pragma once
#include "platform/platform.h"

class CArchive;
class CPtrArray;
class CViewObject;
class StockRecord;
struct InfoItemRecord;
struct PageParams;
struct StockKey;

class IPageView {
 public:
  // The view's own window and its view object.
  virtual CWnd* GetPageWnd() = 0;
  virtual CViewObject* GetPageObject() = 0;
  virtual PageParams* GetPageParams() = 0;
  // The page's context menu at a screen point.
  virtual void OnContextMenuAt(CPoint point) = 0;
  // The unit that holds the keyboard among the page's units.
  virtual BOOL IsActiveUnit() = 0;
  // Lays out and repaints the view around a point of its client area.
  virtual void RefreshView(CPoint point) = 0;
  virtual void Redraw() = 0;
  // The table window the view hosts, or null.
  virtual CWnd* GetTableWindow() = 0;
  // The view linked to this one (the other half of a linked pair), or null.
  virtual IPageView* GetLinkedPageView() = 0;
  // The page's title strip names a security with a text (not while the strip is in its button mode).
  virtual void SetViewTitle(LPCSTR pszText, const StockKey* pKey) = 0;
  // The title strip window above the view, or null.
  virtual CWnd* GetTitleStrip() = 0;
  // Data for the view's content (a kind and a record); -2 when nothing takes it.
  virtual int OnDataPacket(WPARAM wValue, LPARAM lRecord) = 0;
  // The view shows another security, stepping through the list of securities when given.
  virtual int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) = 0;
  // The technical-analysis page of a security (null: the view's).
  virtual int OpenPageFile(StockRecord* pRecord) = 0;
  // The page of a security (null: the view's) of the kind the view's page shows.
  virtual BOOL ShowStockPage(StockRecord* pRecord) = 0;
  // The client area less the tab bar and the reserved top.
  virtual void GetViewClientRect(CRect* pRect) = 0;
  // The view is a unit of a split view that shows one unit zoomed.
  virtual BOOL IsZoomedSplitUnit() = 0;
  // The page window of a tab-bar item's data when the view keeps its tabs' pages, else null.
  virtual CWnd* GetTabPageWnd(DWORD_PTR dwData) = 0;
  // Stores a tab's page (pTab) or, loading, makes the tab again and reads its page; FALSE when the view keeps no tab pages.
  virtual BOOL SerializeTabPage(CArchive& ar, CWnd* pTab, LPCSTR pszCaption) = 0;
  // An info page shows its content in full (its list pane collapsed): TRUE; FALSE for a view without such panes.
  virtual BOOL CollapseListPane() = 0;
  // Lays the page out again over the view's whole client area.
  virtual void Relayout() = 0;
  // A title-list node of the info tree was opened while this view is the page's current one:
  // TRUE when the view lists the node's titles itself (the tree then opens nothing more).
  virtual BOOL TakeInfoTreeNode(const InfoItemRecord* pNode) {
    (void)pNode;
    return FALSE;
  }

 protected:
  ~IPageView() = default;
};

// The page view of a window, or null when the window is no page view.
inline IPageView* PageViewOf(CWnd* pWnd) { return dynamic_cast<IPageView*>(pWnd); }
// The page view a window lies in (its nearest page-view ancestor), or null.
inline IPageView* GetOwnerPageView(CWnd* pWnd) {
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return nullptr;
  for (CWnd* pParent = pWnd->GetParent(); pParent; pParent = pParent->GetParent())
    if (IPageView* pView = PageViewOf(pParent)) return pView;
  return nullptr;
}
