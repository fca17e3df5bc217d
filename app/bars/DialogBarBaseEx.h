// The info-tab bar: a dialog bar that shows info pages of the page's security in tabs
// ("信息地雷", "分类资料" and the user's pages of "InfoTabPage"), hosted by a split view whose
// tab bar carries the tabs' menu "^" and the bar's own menu "操".
#pragma once

#include "app/bars/DlgToolBarBase.h"
#include "core/base/ComponentRecords.h"
#include "views/info/KPSplitViewBase.h"

class CViewCutPage;
struct StockRecord;

// One tab of the info-tab bar.
struct InfoTabDesc {
  CString strTitle;
  CString strParam;            // the info view's parameter text (a page address); may be empty
  KestromWindowInfo block{};   // the opening block: page type, page id and the security
  int nCommand = -1;
  CRuntimeClass* pClass = nullptr;
};

class CQevSplitViewInfo : public CKPSplitViewBase {
  DECLARE_DYNCREATE(CQevSplitViewInfo)
 public:
  // Creates the tab's view, opens it with the block and refreshes it; the view, or null.
  CWnd* AddInfoTab(const InfoTabDesc& desc, BOOL bActivate);
  void BindPage(CViewCutPage* pPage) { m_pBoundPage = pPage; }
  CViewCutPage* GetBoundPage() const { return m_pBoundPage; }
  // The owning info-tab bar (the parent), or null.
  CDlgToolBarBase* GetOwnerBar() const;

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;

 protected:
  afx_msg LRESULT OnTabNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void OnTabIndex(int nIndex, int nCode);
  CViewCutPage* m_pBoundPage = nullptr;
};

class CDialogBarBaseEx : public CDlgToolBarBase {
  DECLARE_DYNAMIC(CDialogBarBaseEx)
 public:
  // Passes a query on to the hosted view's page objects; without a view the out-value is 0
  // and so is the answer.
  virtual int QueryHostedView(UINT nCode, WPARAM wParam, LPARAM lParam, int nArg1, int nArg2, int nArg3, WORD* pOut);
  // Hands a security to the hosted view; nothing without a view.
  void SetViewSecurity(DWORD dwValue, StockRecord* pRecord);
  CQevSplitViewInfo* GetView() const { return m_pView; }

  void LayoutChildren() override;
  void DestroyChildren() override;
  CSize GetDefaultSize() override { return CSize(200, 200); }
  BOOL ApplyDisplaySettings(int a, int b) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CQevSplitViewInfo* m_pView = nullptr;
};

// Opens a page view from an opening block: the block's first two values are the page type and
// the page id, its security the page's security.
void OpenViewFromBlock(CViewCutPage* pView, const KestromWindowInfo& block);
