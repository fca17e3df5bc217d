// The page frame as the features see it: the MDI child window that hosts a page's views,
// provides their data and sends their requests. The shell's page frame derives from it; the
// grids, reports, tools and info windows reach "the active page" through this and never name
// the shell's frame class.
#pragma once
#include "chartlib/data/DataProvider.h"
#include "platform/platform.h"

class IPageView;
class StockRecord;
struct CommNotify;
struct StockKey;

class CPageFrame : public CMDIChildWnd, public CDataProvider {
  DECLARE_DYNAMIC(CPageFrame)
 public:
  // The page view that holds the page's current security and keys, or null.
  virtual IPageView* GetCurrentPageView() = 0;
  // The current view's window (a page view, or a view of another kind), or null.
  virtual CWnd* GetCurrentView() = 0;
  virtual StockRecord* GetCurrentStock() = 0;
  // The page template the frame was opened from.
  virtual int GetTemplateId() const = 0;
  virtual void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE) = 0;
  virtual void SetActiveViewQuiet(CView* pView) = 0;
  // The view that holds the page's focus, while its window lives.
  virtual CWnd* GetFocusView() const = 0;
  virtual void SetFocusView(CWnd* pView) = 0;
  virtual BOOL IsSplitFrame() = 0;
  // Asks again for the data of the current page.
  virtual void RefreshPageData() = 0;
  // A command of the main command switch; FALSE for an id outside it.
  virtual BOOL OnMainCommand(UINT nID) = 0;
  // Opens the page of a name for a security: the frame that shows it, this one, or null.
  virtual CPageFrame* OpenPageWithStock(LPCSTR pszName, const StockKey* pKey) = 0;
  // The split items of the page context menu; FALSE when splitting is not permitted.
  virtual BOOL AppendPageSplitMenu(CMenu* pMenu, CWnd* pView, BOOL bForce) = 0;
  // The answer is the local data store's, not a server's.
  virtual BOOL IsLocalAnswer(const CommNotify* pNotify) = 0;
  // The page's views (page views), in the order they were added.
  virtual CPtrArray* GetFrameViews() const = 0;
  // The group of the page's record (0: none).
  virtual int GetPageGroup() const = 0;
  // A key of the page's own section in the page list; FALSE for a page without a name.
  virtual BOOL WritePageValue(LPCSTR pszKey, LPCSTR pszValue) = 0;
  // The comma-separated items of such a key (the list emptied first); their number.
  virtual int ReadPageList(LPCSTR pszKey, CStringArray& list) = 0;
  // Opens a configured link ("target;kind") of a profile section and key.
  virtual void OpenWebLink(const CString& strValue, const CString& strSection, const CString& strKey) = 0;
};

// The page frame that takes what goes to the active page while the main window has no
// active page frame: the newest page frame (its constructor stores it, its destruction clears it).
extern CPageFrame* g_pFallbackPageFrame;

// The active page frame of a frame window (null: the main window), else the fallback frame;
// null without a main window.
CPageFrame* GetActivePageFrame(CFrameWnd* pFrame = nullptr);
// The page frame a window lies in (its nearest page-frame ancestor), or null.
CPageFrame* GetOwnerPageFrame(CWnd* pWnd);

// 0 while a page is being opened: the page frames send no request then (1 at the start).
int IsPageReady();
void SetPageReadyFlag(int nReady);
