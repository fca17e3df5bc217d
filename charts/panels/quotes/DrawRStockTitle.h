// The title strip at the top of the right-hand column: the code and name of the page's
// security and, for the exchanges' securities, up to four info-flag characters that come with
// its quote, framed in blue; a click on them explains each flag from "sjsxxn.ini". With the
// cost command four small boxes at the right end send page commands.
#pragma once

#include "charts/panels/tables/DrawRTable.h"

class CDrawRStockTitle : public CDrawRTable {
 public:
  explicit CDrawRStockTitle(const RECT& rect);

  int InitLayout(CViewObject* pView);
  void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;
  // nFlags is the pane's current command (40008 enables the boxes).
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;

  // The four flag characters, lowest byte first ('.' for none).
  DWORD GetInfoFlags() const { return m_dwInfoFlags; }
  void SetInfoFlags(DWORD dwFlags) { m_dwInfoFlags = dwFlags; }
  CRect GetInfoRect() const { return m_rcInfo; }
  // The explanation of the flags shown by a click on them: "[c] text\r\n" per flag.
  CString BuildInfoTip() const;

 private:
  CRect m_rcInfo;
  DWORD m_dwInfoFlags = 0;
};
