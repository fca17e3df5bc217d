// The paged lists of the Hong Kong lower pane: a list base whose first row is a title band
// with page arrows, the broker queue of one side of the order book (seat codes or broker
// names, level by level, from the 0x0A05 push) and the securities related to a Hong Kong
// security (from its static data) with the note of that data.
#pragma once

#include <vector>

#include "charts/panels/tables/DrawRTable.h"

struct BrokerInfo;
struct DragData;

class CDrawRHKListBase : public CDrawRTable {
 public:
  explicit CDrawRHKListBase(CViewObject* pView);

  int InitTable(WORD wStyleBits, int nColumns, int nRowsPerGroup, int nGroups, FontItem* pFont, int nBorderPenStyle,
                int nVBorder, int nHBorder, const COLORREF* pHBorderColour, const COLORREF* pVBorderColour,
                const std::vector<RTableItem>& columns, const std::vector<RTableItem>& rows,
                CViewObject* pView) override;
  // pageCount grows by the pages n texts need; the texts are sized to the pages (at least one).
  void AddPages(int n);
  // A text at a list position: listColumn counts the columns across the pages.
  void SetListText(int nListColumn, int nListRow, LPCSTR pszText);
  // Copies a page's texts into the list cells (-1: the current page) and repaints.
  void ShowPage(int nPage);
  // -1 outside the cells, 0 for the page arrows (the page turned when it could), else the hit
  // cell's index + 1.
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  void Draw(CDC* pDC, int nFlags) override;

  // The cell whose rectangle holds the point, or -1.
  int CellAt(int x, int y) const;
  // The title band: the first cell row, the width of the table.
  BOOL GetTitleBand(RECT* pOut) const;

  int GetCurrentPage() const { return m_nCurrentPage; }
  int GetPageCount() const { return m_nPageCount; }
  int GetTextsPerPage() const { return m_nTextsPerPage; }
  const std::vector<CString>& GetPageTexts() const { return m_PageTexts; }
  const CString& GetTitle() const { return m_strTitle; }

 protected:
  void ClearList(int nRows);

  std::vector<CString> m_PageTexts;
  const COLORREF* m_pTitleBack = nullptr;
  const COLORREF* m_pTitleText = nullptr;
  CString m_strTitle;
  int m_nCurrentPage = 0;
  int m_nPageCount = 0;
  int m_nTextsPerPage = 0;
};

class CDrawRHKBrokerQueue : public CDrawRHKListBase {
 public:
  // nSide: 1 the bid queue, 0 the ask queue.
  CDrawRHKBrokerQueue(CViewObject* pView, int nSide);
  ~CDrawRHKBrokerQueue() override;

  // nNameMode: 0 seat codes in four columns, 1 Chinese and 2 English broker names in two.
  void SetupRows(CViewObject* pView, int nNameMode);
  // The language of the names of a by-name table (the columns stay); rebuilds the texts.
  void SetNameMode(int nNameMode);
  int GetNameMode() const { return m_nNameMode; }
  int GetSide() const { return m_nSide; }
  int GetListRows() const { return m_nListRows; }
  // The 0x0A05 subscription of the security; the security is not added to the quote list.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // Keeps a copy of the security's block of a push; FALSE when the push has none for it.
  BOOL StoreQueue(const BYTE* pPush, int nLength);
  // Takes another queue table's block (the same security only).
  void CopyQueueFrom(const CDrawRHKBrokerQueue* pOther);
  void BuildTexts();
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Hides the broker tip and gives the mouse back. 1.
  int OnLButtonUp(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  void Draw(CDC* pDC, int nFlags) override;

  BOOL HoldsCapture() const { return m_bCapture; }
  const BYTE* GetStoredBlock() const { return m_pBlock; }
  // The tip text of a broker (null: none found).
  static CString BrokerTipText(const BrokerInfo* pBroker);
  // The 4-byte seat code posted with the last double click.
  static const char* LastPostedSeat();

 private:
  void FreeBlock();
  BOOL CopyBlock(const BYTE* pBlock, int nLine);

  int m_nSide;
  int m_nNameMode = 0;
  int m_nListRows;  // of this table: a later table built under other display flags keeps it
  BYTE* m_pBlock = nullptr;
  BOOL m_bCapture = FALSE;
};

class CDrawRHKRelatedStocks : public CDrawRHKListBase {
 public:
  explicit CDrawRHKRelatedStocks(CViewObject* pView);
  void SetupRows(CViewObject* pView, int nRows);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void FillFromStaticData(const BYTE* pRecord);
  static CString GetNoteText(const BYTE* pRecord);
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  void Draw(CDC* pDC, int nFlags) override;
  const CString& GetNote() const { return m_strNote; }
  // The record posted with the last opened security.
  static const DragData* LastPostedDragData();

 private:
  CString m_strNote;
};
