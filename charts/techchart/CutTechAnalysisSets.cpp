// The main-chart types and the indicator set of the technical-analysis page, and its text
// export of the shown bars.
#include <algorithm>

#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/KLineRecord.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

namespace {
// "日线初始指标组合": the profile section and key of the day-line indicator set.
constexpr const char* kSetSection = "\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF";
// "主图类型"
constexpr const char* kMainTypeKey = "\xD6\xF7\xCD\xBC\xC0\xE0\xD0\xCD";
// "内存分配错误"
constexpr const char* kNoObject = "\xC4\xDA\xB4\xE6\xB7\xD6\xC5\xE4\xB4\xED\xCE\xF3";
// "保存失败"
constexpr const char* kSaveFailed = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC";
// "股票名:%s\t股票代码:%s\r\n"
constexpr const char* kExportTitle = "\xB9\xC9\xC6\xB1\xC3\xFB:%s\t\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB:%s\r\n";
// "以下为叠加股票行情数据"
constexpr const char* kOverlayTitle =
    "\xD2\xD4\xCF\xC2\xCE\xAA\xB5\xFE\xBC\xD3\xB9\xC9\xC6\xB1\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD";
// "日期", "开盘价", "最高价", "最低价", "收盘价", "成交量", "成交额"
constexpr const char* kColumns[] = {"\xC8\xD5\xC6\xDA",         "\xBF\xAA\xC5\xCC\xBC\xDB", "\xD7\xEE\xB8\xDF\xBC\xDB",
                                    "\xD7\xEE\xB5\xCD\xBC\xDB", "\xCA\xD5\xC5\xCC\xBC\xDB", "\xB3\xC9\xBD\xBB\xC1\xBF",
                                    "\xB3\xC9\xBD\xBB\xB6\xEE"};

// Ends the last heading with a tab too, so indicator line names can follow directly. The order of
// kColumns has to match the order in which AppendBar writes its values.
void AppendColumns(CString& text) {
  for (const char* column : kColumns) {
    text += column;
    text += "\t";
  }
}

// One bar's date (as `dateFormat`), prices by the unit, volume and amount, each with a tab.
void AppendBar(CString& text, const KLineRecord& r, int nUnit, const char* dateFormat) {
  // A unit of zero or less counts as 1, which keeps the division defined. The double keeps the
  // fraction: a stored 12345 with unit 1000 comes out as 12.345.
  const double dUnit = nUnit > 0 ? nUnit : 1;
  CString one;
  // The caller's format brings its own tab and must hold exactly one integer conversion.
  one.Format(dateFormat, r.m_dwTime);
  text += one;
  for (INT32 v : {r.m_lOpen, r.m_lHigh, r.m_lLow, r.m_lClose}) {
    one.Format("%-.3f\t", v / dUnit);
    text += one;
  }
  // The amount is written in ten-thousands, so 1250000 becomes 125.000; the volume stays as
  // stored.
  one.Format("%-d\t%-.3f\t", r.m_lVolume, r.m_lAmount * 0.0001);
  text += one;
}
}  // namespace

void AllindicatorSave::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strText;
  else
    ar >> m_strText;
}

// ---- Main-chart types ----

void CCutTechAnalysis::ChooseMainChartType(LPCSTR pszName) {
  // The choice is stored here and not in ApplyMainChartType, so restoring a saved type does not
  // write that key again.
  ApplyMainChartType(pszName, m_pView);
  if (pszName && *pszName && AfxGetApp()) AfxGetApp()->WriteProfileString(kSetSection, kMainTypeKey, pszName);
}

// Puts the named type on the main figure and on those overlays that already show a K-line object.
// A null or empty name changes nothing, not even m_strMainKind.
void CCutTechAnalysis::ApplyMainChartType(LPCSTR pszName, CViewObject* pView) {
  if (!pszName || !*pszName) return;
  if (CDrawTechKLine* pMain = GetMainFigure()) {
    CTechAnalysisObj* pObject = CreateTechAnalysisObj(pszName, TRUE);
    if (!pObject)
      WriteChartLibError("CutTechAnalysisData", 3720, kNoObject);
    else
      ApplyAnalysisObject(pObject, pView, pMain);
  }
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (!pFigure->HasStyle(FIGSTYLE_OVERLAY) || !pFigure->GetTechObject() || !pFigure->GetTechObject()->IsKLineObject())
      continue;
    // A new object per figure, because ApplyAnalysisObject takes over the one it gets and two
    // figures must not share it.
    CTechAnalysisObj* pObject = CreateTechAnalysisObj(pszName, TRUE);
    if (!pObject)
      WriteChartLibError("CutTechAnalysisData", 3737, kNoObject);
    else
      ApplyAnalysisObject(pObject, pView, pFigure);
  }
  m_strMainKind = pszName;
}

// Takes ownership of pObject: when no figure is found or the figure refuses it, the object is
// deleted here, so a caller must not touch it after a 0. Without a given figure, a K-line object
// goes to the main figure and another kind to the selected one.
int CCutTechAnalysis::ApplyAnalysisObject(CTechAnalysisObj* pObject, CViewObject* pView, CDrawTechKLine* pFigure) {
  if (!pObject) return 0;
  if (!pView) pView = m_pView;
  if (pObject->IsKLineObject()) {
    if (!pFigure) pFigure = GetMainFigure();
  } else if (!pFigure) {
    pFigure = m_pSelected;
  }
  if (!pFigure) {
    delete pObject;
    return 0;
  }
  int nUnit = 1000, nDecimals = 2;
  if (m_pStock) nUnit = std::max(1, GetPriceUnit(m_pStock));
  // Comes after the stock's price unit so that it overrides it: volumes are shown undivided and
  // without decimals.
  if (pFigure->ContainsText("VOL")) nUnit = 1, nDecimals = 0;
  if (!pFigure->SetAnalysisObject(pObject, pView, nUnit, nDecimals)) {
    delete pObject;
    return 0;
  }
  // Values are computed before the redraw so that the repaint finds them. The set is saved last,
  // as its text is read back from the figures; switching the main type with two K-line overlays
  // therefore saves up to three times.
  pFigure->CalcIndicatorValues();
  if (pView) pView->RedrawObject(this);
  SaveInitialIndicators();
  return 1;
}

void CCutTechAnalysis::ApplySavedMainChartType(LPCSTR pszName) {
  // A name passed in wins over the profile; with neither, the chart keeps its present type.
  CString strName = pszName ? pszName : "";
  if (strName.IsEmpty() && AfxGetApp()) strName = AfxGetApp()->GetProfileString(kSetSection, kMainTypeKey, "");
  if (!strName.IsEmpty()) ApplyMainChartType(strName, m_pView);
}

// ---- Indicator sets ----

BOOL CCutTechAnalysis::BuildIndicatorSetText() {
  // On FALSE m_IndicatorSet keeps its former text, and SaveInitialIndicators leaves the profile
  // alone.
  if (m_pView && m_pView->TestHostStyleEx(0x1000000)) return FALSE;
  CString text;
  for (int b = 0; b < GetGroupCount(); ++b) {
    CFigureGroup* pGroup = GetGroup(b);
    CString band;
    // Figures of one group are joined by commas and the group closed by a semicolon: A and B in
    // the first group and C in the second give "A,B;C;".
    for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
      auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
      if (!pGroup->ContainsMember(pFigure->GetId()) || pFigure->GetIndicator().IsEmpty()) continue;
      if (!band.IsEmpty()) band += ",";
      band += pFigure->GetIndicator();
    }
    // A group without indicators leaves no empty place, so a part's position in the text is not
    // its group number.
    if (band.IsEmpty()) continue;
    text += band + ";";
  }
  if (text.IsEmpty()) return FALSE;
  m_IndicatorSet.m_strText = text;
  return TRUE;
}

int CCutTechAnalysis::SaveInitialIndicators() {
  if (!BuildIndicatorSetText() || !AfxGetApp()) return 0;
  return AfxGetApp()->WriteProfileString(kSetSection, kSetSection, m_IndicatorSet.m_strText) ? 1 : 0;
}

// ---- Export ----

CString CCutTechAnalysis::BuildExportText() {
  CString text;
  FigureDataRecord* pMain = GetRecord(0);
  CDrawTechKLine* pFirst = GetFigure(0);
  if (!m_pStock || !pMain || !pFirst) return text;
  const int nUnit = std::max(1, GetPriceUnit(m_pStock));
  text.Format(kExportTitle, m_pStock->GetName().GetString(), m_pStock->m_Key.GetCode().GetString());
  // The shown window as a half-open index range, cut to the bars present: first 100 and count 50
  // with 120 bars give rows 100 to 119.
  const int nFrom = std::max(0, pFirst->GetDataFirst());
  const int nTo = std::min(pMain->GetCount(), nFrom + pFirst->GetDataCount());
  AppendColumns(text);
  // Goes through the figures in the same order as the value loop below and skips the same ones,
  // which keeps names above their values.
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i)
    if (CTechAnalysisObj* pObject = static_cast<CDrawTechKLine*>(m_FigureList[i])->GetTechObject())
      text += pObject->GetLineNames("\t");
  text += "\r\n";
  // A failed lock leaves the headings without rows, and the unlock is reached only after a
  // successful lock.
  if (const KLineRecord* p = pMain->LockKLines()) {
    for (int n = nFrom; n < nTo; ++n) {
      AppendBar(text, p[n], nUnit, "%u\t");
      for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i)
        if (CTechAnalysisObj* pObject = static_cast<CDrawTechKLine*>(m_FigureList[i])->GetTechObject())
          text += pObject->GetValuesText(n, "\t");
      text += "\r\n";
    }
    pMain->UnlockKLines();
  }
  if (GetRecordCount() > 1) {
    text += "\r\n";
    text += kOverlayTitle;
    for (int r = 1; r < GetRecordCount(); ++r) {
      FigureDataRecord* pOverlay = GetRecord(r);
      const StockRecord* pStock = FindStockByCode(&pOverlay->GetKey(), FALSE);
      // An overlay whose stock is not found is left out whole, title included.
      if (!pStock) continue;
      CString title;
      title.Format(kExportTitle, pStock->GetName().GetString(), pStock->m_Key.GetCode().GetString());
      text += "\r\n" + title;
      AppendColumns(text);
      text += "\r\n";
      const int nOverlayUnit = std::max(1, GetPriceUnit(pStock));
      if (const KLineRecord* p = pOverlay->LockKLines()) {
        // Overlay rows use the main record's index range, ended earlier if the overlay has fewer
        // bars. Indicator values are not written for them.
        for (int n = nFrom; n < std::min(nTo, pOverlay->GetCount()); ++n) {
          AppendBar(text, p[n], nOverlayUnit, "%d\t");
          text += "\r\n";
        }
        pOverlay->UnlockKLines();
      }
    }
  }
  return text;
}

int CCutTechAnalysis::ExportToFile(CString strPath, int nFormat, LPARAM lArg) {
  if (nFormat == 2) return CCutBase::ExportToFile(strPath, nFormat, lArg);
  HWND hOwner = m_pView ? m_pView->GetSafeHwnd() : nullptr;
  if (!m_pStock) {
    ::MessageBox(hOwner, kSaveFailed, nullptr, MB_OK);
    return -1;
  }
  const CString text = BuildExportText();
  CFile file;
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) {
    ::MessageBox(hOwner, kSaveFailed, nullptr, MB_OK);
    return -1;
  }
  // Close stays inside the try because it can throw as well as Write, and 1 must mean that both
  // succeeded.
  try {
    file.Write(text.GetString(), (UINT)text.GetLength());
    file.Close();
  } catch (CFileException* e) {
    // MFC exceptions caught by pointer are released through Delete, not the delete operator.
    e->Delete();
    ::MessageBox(hOwner, kSaveFailed, nullptr, MB_OK);
    return -1;
  }
  return 1;
}
