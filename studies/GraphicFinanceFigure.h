// The finance bar figure: the history of one finance field of one security as a row of
// three-dimensional bars, one per report record, under a title strip with the field's name
// and display unit; the scaled value above each bar, the report year (or the whole date of a
// half-year report) below it, and a tip for the bar under the mouse.
#pragma once

#include <vector>

#include "chartlib/objects/KPDrawObj.h"
#include "platform/platform.h"

class CFont;
class StockRecord;

#pragma pack(push, 1)
// One report as the finance answer carries it: the date, then the fields 1 to 39.
struct FinanceReportRecord {
  INT32 date;          // YYYYMMDD
  float values[39];    // field n at values[n - 1]
};
static_assert(sizeof(FinanceReportRecord) == 160);

// The stored unit of a field: how many yuan (or shares) one stored unit holds, and its text.
struct FinanceFieldBlock {
  INT32 base;
  char unit[32];  // GBK, zero-terminated
};
static_assert(sizeof(FinanceFieldBlock) == 36);
#pragma pack(pop)

constexpr int FINANCE_REPORT_FIELDS = 39;

// The name of field n (1..39) and its block; null outside the table.
LPCSTR GetFinanceFieldName(int n);
const FinanceFieldBlock* GetFinanceFieldBlock(int n);

// One bar of the figure.
struct FinanceBar {
  double value = 0;
  INT32 date = 0;
  SHORT depthY = 0;  // height of the top face; not positive: the depth x
  SHORT depthX = 0;  // depth of the side face; not positive: the slot width / 8
  COLORREF barColour = 0x00C000;
  COLORREF valueColour = 0x00D400;
  CFont* valueFont = nullptr;  // none: the figure's text font
  COLORREF dateColour = 0x808000;
  CFont* dateFont = nullptr;
  COLORREF labelBack = 0xFF000000;
};

// "__" for 0; else |value| / divisor with five decimals below 1, two above, "-" in front of a
// negative value.
CString FormatFinanceValue(double dValue, int nDivisor);
// The label of a report date: the year alone for a report after June, else the whole date.
CString FormatFinanceDate(INT32 nDate);
// A colour with each of R, G and B replaced by 255 minus itself.
COLORREF InverseColour(COLORREF cr);

class CKPGraphicFinanceFigure : public CKPDrawObj {
  DECLARE_SERIAL(CKPGraphicFinanceFigure)

 public:
  CKPGraphicFinanceFigure();
  ~CKPGraphicFinanceFigure() override;

  void Serialize(CArchive& ar) override;
  void DeleteContents() override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  void Draw(CDC* pDC, int nFlags) override;
  virtual void DrawBar(CDC* pDC, int nBar);

  void SetStock(const StockRecord* pStock);
  void SetValueIndex(int nIndex) { m_nValueIndex = nIndex; }
  int GetValueIndex() const { return m_nValueIndex; }
  // Copies the block and takes its unit as the display unit; null changes nothing.
  void SetFieldBlock(const FinanceFieldBlock* pBlock);
  // One bar per record, up to the first null one.
  void SetData(const FinanceReportRecord* const* pRecords, int nCount);
  void SetTitle(LPCSTR pszTitle);
  // Bar nBar, or every bar for -1.
  void SetBarColour(int nBar, COLORREF crColour, BOOL bRedraw);
  void InvalidateIn(CWnd* pWnd);
  // The tip of a point: empty and 0 outside; the title inside on no bar; else the bar's.
  int GetTipText(CString* pText, POINT point);
  CRect SlotRect(int nBar) const;
  using CKPDrawObj::HitTest;
  // The slot under the point; -1 inside on none, -2 outside the figure.
  int HitTest(POINT point) const;
  // The divisor and display unit of the bars' smallest non-zero magnitude; 0 without bars.
  int GetUnitDivisor(int* pDivisor);

  void SetOwnerWindow(CWnd* pWnd) { m_pOwnerWnd = pWnd; }
  void SetOwnerView(CViewObject* pView) { m_pOwnerView = pView; }
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetDisplayUnit() const { return m_strDisplayUnit; }
  const std::vector<FinanceBar>& GetBars() const { return m_Bars; }
  int GetTitleHeight() const { return m_nTitleHeight; }
  const CRect& GetFigureRect() const { return m_rcFigure; }

 private:
  // The bar in the area; the area's top becomes the top face's upper edge.
  void DrawSolidBar(CDC* pDC, const FinanceBar& bar, CRect& rcArea, double dMax);
  void DrawTitleStrip(CDC* pDC, CRect& rc);
  CFont* TextFont(CDC* pDC, CFont* pOwn);

  CFont m_TextFont;
  CRect m_rcFigure;
  COLORREF m_crBack = 0xFF000000;
  COLORREF m_crFrame = 0x000080;
  CString m_strTitle;
  CFont m_TitleFont;
  COLORREF m_crTitle = 0x00C081;
  COLORREF m_crTitleBack = 0x000080;
  int m_nTitleHeight = 0;
  CWnd* m_pOwnerWnd = nullptr;
  std::vector<FinanceBar> m_Bars;
  int m_nValueIndex = -1;
  const StockRecord* m_pSecurity = nullptr;
  FinanceFieldBlock m_Block{};
  CString m_strDisplayUnit;
  CViewObject* m_pOwnerView = nullptr;
};

// Helpers of other windows kept with the figure.
// A pair record: a 32-bit value and a text.
struct ValueTextPair {
  INT32 value = 0;
  CString text;
};
// The 32 characters that start 5 bytes into a record, with blanks removed at both ends.
CString GetTrimmedName(const void* pRecord);
// Splits the text at every "\r\n" into the array; the count.
int SplitLines(const CString& text, CStringArray* pLines);
