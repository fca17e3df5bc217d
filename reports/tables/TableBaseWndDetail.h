// CTableBaseWndDetail: the table window of the detail lists of one security (trade details,
// price table, minute and daily trade details, index trade details, historical bid/ask). Its
// one tab is the current list; F1 and F2 switch between the lists that suit the security.
#pragma once

#include "reports/tables/TableBaseWnd.h"

// Detail kinds of the page parameters.
enum : int {
  DETAIL_KIND_TICKS = 0x61,
  DETAIL_KIND_PRICE_TABLE = 0x62,
  DETAIL_KIND_MINUTE_TICKS = 0x63,
  DETAIL_KIND_NONE = 0x64,
  DETAIL_KIND_DAILY = 0x65,
  DETAIL_KIND_INDEX_MINUTE = 0x66,
  DETAIL_KIND_INDEX_FIVE_MINUTES = 0x67,
  DETAIL_KIND_BID_ASK = 0x68,
  DETAIL_KIND_BLOCK_REPORT = 0x90,
};

class CTableBaseWndDetail : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndDetail)
 public:
  // The detail kind for F1 (0x70), F2 (0x71) or, for any other key, the kind that suits the
  // security: stored in the parameters, 1; 0 (nothing changed) for null or kind 0x90.
  static int SwitchDetailKind(PageParams* pp, UINT nKey);
  // The kind a security shows for a kind asked for (the "other key" column of the switch).
  static int NormalDetailKind(int nKind, BOOL bIndex);
  // The caption of a detail kind, empty for kinds without one.
  static CString DetailCaption(int nKind);

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  CKPGridTable* CreateGridForTab(LPCSTR name, const PageParams* pp, ReportTabRecord* pRecord, int nId, int nUnused1,
                                 int nUnused2, LPCSTR caption) override;
  // The kind is normalised for the security and written back into the parameters.
  CString TabCaptionOf(const PageParams* pp, CString* pName) override;
  ReportTabRecord* FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex) override;
  LRESULT OnTabRightClick(WPARAM wParam, LPARAM lParam) override;
  int ShowDetail(const PageParams* pp, int a, int b, int c, BOOL bShow) override;
  // The kind-switch popup of a tab's kind: its item text and key (0 for none).
  static UINT SwitchMenuItem(int nKind, BOOL bIndex, CString& strText);

  // The title of the list shown (the bid/ask list's day) with its security.
  void SetDetailTitle(LPCSTR text, const StockKey& key);
  CString GetTitle() override;
  const StockKey& GetTitleKey() const { return m_TitleKey; }
  // The window's own menu at a screen point: the bid/ask list of a share and, while it is
  // shown, its day commands. The command chosen runs; 0 when none was.
  virtual UINT ShowHostMenu(int nUnused, CPoint point);
  // Builds that menu; the commands it offers in order (separators as 0).
  void BuildHostMenu(CMenu& menu, CUIntArray* pCommands);
  // Runs one of its commands; FALSE when it was not one.
  BOOL RunHostCommand(UINT nCommand);

 protected:
  CString m_strDetailTitle;
  StockKey m_TitleKey{};
};

// Deletes a table window's grid (its window first); FALSE when the window stayed.
BOOL DestroyTableGrid(CTableBaseWnd* pTable);
// Creates the grid of a run-time class name hosted by a table window, with the steps every
// table window takes (window, page parameters, tab key, headings, columns); null when the
// class is not in the program or its window failed.
CKPGridTable* CreateHostedGrid(CTableBaseWnd* pTable, LPCSTR pszClass, LPCSTR name, const PageParams* pp,
                               ReportTabRecord* pRecord, int nId);
