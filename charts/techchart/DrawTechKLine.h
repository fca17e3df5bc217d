// An indicator pane of the technical-analysis page: a figure that shows one indicator
// formula. Here it carries what figure groups ask of it: whether it is fixed, its formula
// object, the flag byte of its indicator line record and its command operation; the
// technical-analysis chart computes and draws the lines.
#pragma once

#include "chartlib/panes/KPMinuteFigure.h"

class FigureDataRecord;

class CDrawTechKLine : public CKPMinuteFigure {
  DECLARE_SERIAL(CDrawTechKLine)

 public:
  CDrawTechKLine() = default;
  CDrawTechKLine(const RECT& rect, LPCSTR pszIndicator, CKPMinuteFigure* pMainFigure);

  // The command operation that pane groups broadcast; the chart's panes act on it.
  virtual int OnTechCommand(LPARAM lObject, LPARAM lValue, int nCommand);
  // Computes the indicator lines over the shown range.
  virtual void CalcIndicatorValues() {}
  // Takes what the page forwards to its selected figure; 0 when not taken.
  virtual int OnForwardedCommand(LPARAM) { return 0; }
  // The price-axis kind: 0 normal, 4 proportional, 5 logarithmic, 7 golden section, 8 equal
  // parts.
  int GetPriceAxis() const { return m_nPriceAxis; }
  void SetPriceAxis(int nKind) { m_nPriceAxis = nKind; }

  BOOL IsFixed() const { return m_bFixed; }
  void SetFixed(BOOL bFixed) { m_bFixed = bFixed; }
  // The indicator's formula object; its style word's bit 8 tells formulas of one kind apart.
  const void* GetExpression() const { return m_pExpression; }
  WORD GetExpressionStyle() const { return m_wExpressionStyle; }
  void SetExpression(const void* pExpression, WORD wStyle) {
    m_pExpression = pExpression;
    m_wExpressionStyle = wStyle;
  }
  BYTE GetLineFlags() const { return m_cLineFlags; }
  void SetLineFlags(BYTE cFlags) { m_cLineFlags = cFlags; }
  WORD GetDisplayState() const { return m_wDisplayState; }
  void SetDisplayState(WORD w) { m_wDisplayState = w; }
  const CString& GetIndicator() const { return m_strIndicator; }
  // The data record the figure draws and its id.
  void SetRecord(FigureDataRecord* pRecord, SHORT nId) {
    m_pRecord = pRecord;
    m_nRecordId = nId;
  }
  FigureDataRecord* GetRecord() const { return m_pRecord; }
  // The main bars of the figure's page (overlays are laid on their dates), else its own.
  const KLineRecord* LockKLineData(int* pCount) override;
  void UnlockKLineData() override;
  SHORT GetRecordId() const { return m_nRecordId; }

 private:
  CString m_strIndicator;
  CKPMinuteFigure* m_pMainFigure = nullptr;
  BOOL m_bFixed = FALSE;
  const void* m_pExpression = nullptr;
  WORD m_wExpressionStyle = 0;
  BYTE m_cLineFlags = 0;
  WORD m_wDisplayState = 0;
  FigureDataRecord* m_pRecord = nullptr;
  SHORT m_nRecordId = 0;
  int m_nPriceAxis = 0;
  FigureDataRecord* m_pLocked = nullptr;
};
