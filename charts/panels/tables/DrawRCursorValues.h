// The small table a chart page lays over itself to list the values under the cursor: for each
// item a caption line ("日期", "开盘", "涨跌" ...) with its value on the line below. The page's
// data-window flags choose the captions. With a relay window set, the pairs go to that
// window as text instead of being drawn.
#pragma once

#include "chartlib/panes/CursorOverlays.h"
#include "charts/panels/tables/DrawRTable.h"
#include "platform/base/Array.h"

class CDrawRCursorValues : public CDrawRTable {
 public:
  explicit CDrawRCursorValues(const RECT& rect);

  // The captions of the flags (1 stock index, 2 security, 0x102 futures, 0x40 forex, 4 bars).
  int InitLayout(CViewObject* pView, int nFlags);
  // Writes the values under their captions and fits the width to the widest value + 8.
  void SetValueTexts(const CStringArray& values, CViewObject* pView, CDC* pDC);
  void Draw(CDC* pDC, int nFlags) override;

  // The page's side: the table of a kind, and the cursor texts handed to it (a CStringArray).
  void Init(int nKind, CViewObject* pView);
  void SetData(LPARAM lData);
  int GetKind() const { return m_nLayoutFlags; }
  int GetLayoutFlags() const { return m_nLayoutFlags; }
  LPARAM GetData() const { return m_lData; }
  const CStringArray& GetCaptions() const { return m_Captions; }
  // The captions a table of these flags shows, in order.
  static void CaptionsOfFlags(int nFlags, CStringArray* pCaptions);

 private:
  int m_nLayoutFlags = 1;
  CStringArray m_Captions;
  LPARAM m_lData = 0;
};

// Makes every chart page made afterwards lay this table over itself as its cursor values.
void InstallCursorValues();

