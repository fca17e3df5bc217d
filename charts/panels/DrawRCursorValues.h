// The cursor value table: the small one-column table a chart page lays over itself to list the
// values under its cursor, each as a caption line ("日期", "开盘", "涨跌" ...) with its value on
// the line below. The page's data-window flags choose the captions: 1 a stock index, 2 an
// ordinary security, 0x102 futures and 0x40 foreign exchange on the intraday pages; 4 (with
// 0x10, 0x20, 0x40, 0x100 or 0x200 added) the bars of the technical-analysis page.
#pragma once

#include "charts/panels/DrawRTable.h"

class CStringArray;

class CDrawRCursorValues : public CDrawRTable {
 public:
  explicit CDrawRCursorValues(const RECT& rect);
  ~CDrawRCursorValues() override;

  // Lays the table out for the flags: one column, a caption line and a value line per
  // caption. Answers what the table set-up answers.
  int InitLayout(CViewObject* pView, int nFlags);
  // Writes the values under their captions and fits the width to the widest value plus 8
  // pixels (growing to the left when the table stands at a bar page's right edge), then
  // draws the table with the device context, or through the view without one.
  void SetValueTexts(const CStringArray& values, CViewObject* pView, CDC* pDC);
  // Nothing while hidden.
  void Draw(CDC* pDC, int nFlags) override;

  int GetLayoutFlags() const { return m_nLayoutFlags; }
  const CStringArray& GetCaptions() const { return m_Captions; }
  // The captions a table of these flags shows, in order.
  static void CaptionsOfFlags(int nFlags, CStringArray* pCaptions);

 private:
  int m_nLayoutFlags = 1;
  CStringArray m_Captions;
};
