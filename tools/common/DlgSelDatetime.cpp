/*
 * Edits the settings record and the stock range of an analysis, holding back every change until
 * OK. The constructor copies the caller's range into m_ownRange, and the frame's range messages
 * touch only that copy. OnOK then writes dates and switches into the record, notes in m_bChanged
 * whether anything differs, and hands the copied entries to the caller's array. With a record
 * present, that flag decides between IDOK and IDCANCEL.
 */
#include "tools/common/DlgSelDatetime.h"

#include "core/base/ComponentRecords.h"
#include "tools/common/CommonDialogs.h"
#include "formula/batch/StockRangeCopy.h"
#include "tools/common/res/CommonIds.h"

IMPLEMENT_DYNAMIC(CDlgSelDatetime, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgSelDatetime, CQevBaseDialog)
  ON_BN_CLICKED(IDC_RANGE_CHOOSE, OnChooseRange)
  ON_REGISTERED_MESSAGE(g_nCommonCompileDataMsg, OnCompileData)
END_MESSAGE_MAP()

CDlgSelDatetime::CDlgSelDatetime(CWnd* pParent, AnalysisSettingsRecord* pSettings, CPtrArray* pRange)
    : CQevBaseDialog(IDD_SEL_DATETIME, pParent), m_pCallerRange(pRange), m_pSettings(pSettings) {
  if (pRange) CopyStockRange(*pRange, m_ownRange, "DlgSelDatetime");
}

// Frees the copies after Cancel; after an OK that handed them over the array is already empty.
CDlgSelDatetime::~CDlgSelDatetime() { FreeStockRange(m_ownRange); }

BOOL CDlgSelDatetime::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetPickerRange(this, IDC_SELDT_CALC_DATE);
  SetPickerRange(this, IDC_SELDT_START_DATE);
  const int nCalc = m_pSettings ? m_pSettings->nCalcDate : 0;
  const int nStart = m_pSettings ? m_pSettings->nStartDate : 0;
  if (nCalc) SetPickerDate(this, IDC_SELDT_CALC_DATE, nCalc);
  if (nStart) {
    SetPickerDate(this, IDC_SELDT_START_DATE, nStart);
  } else {
    // One date only: the calculation date takes the place of "从".
    CWnd* pFrom = GetDlgItem(IDC_SELDT_FROM);
    CWnd* pCalc = GetDlgItem(IDC_SELDT_CALC_DATE);
    if (pFrom && pCalc) {
      CRect from, calc;
      pFrom->GetWindowRect(&from);
      pCalc->GetWindowRect(&calc);
      // GetWindowRect gives screen coordinates, but a child window is placed in its parent's
      // client coordinates.
      ScreenToClient(&from);
      ScreenToClient(&calc);
      // A label at top 40 puts the picker at 37. The zero width and height are ignored because of
      // SWP_NOSIZE.
      pCalc->SetWindowPos(nullptr, from.left, from.top - 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    for (int nId : {IDC_SELDT_FROM, IDC_SELDT_TO, IDC_SELDT_START_DATE})
      if (CWnd* pItem = GetDlgItem(nId)) pItem->ShowWindow(SW_HIDE);
  }
  ShowRange();
  // The switches show what the record holds.
  m_bPrecise = m_pSettings ? (m_pSettings->cFlags0 & ANALYSIS_PRECISE_EXRIGHTS) != 0 : 1;
  CheckDlgButton(IDC_SELDT_PRECISE, m_bPrecise ? BST_CHECKED : BST_UNCHECKED);
  // The && reduces the masked bit, here 0x10, to 1, which is BST_CHECKED.
  CheckDlgButton(IDC_SELDT_ALL_MATCHES, m_pSettings && (m_pSettings->cFlags1 & ANALYSIS_ALL_MATCHES));
  CheckDlgButton(IDC_SELDT_TOGETHER, m_pSettings && (m_pSettings->cFlags1 & ANALYSIS_TOGETHER));
  return TRUE;
}

void CDlgSelDatetime::ShowRange() { SetDlgItemText(IDC_RANGE_TEXT, JoinStockRange(m_ownRange)); }

void CDlgSelDatetime::OnChooseRange() {
  if (CWnd* pFrame = GetActiveFrameWindow())
    pFrame->SendMessage(GetCompileDataMsg(), 2, reinterpret_cast<LPARAM>(this));
}

LRESULT CDlgSelDatetime::OnCompileData(WPARAM wParam, LPARAM lParam) {
  // Without a caller's range there is nothing to edit, so range messages get 0.
  if (!m_pCallerRange) return 0;
  if (wParam == 3) return reinterpret_cast<LRESULT>(&m_ownRange);
  if (wParam == 1 && lParam) {
    // The copy is emptied before it is refilled, so the sender must not pass back the array it got
    // for value 3.
    FreeStockRange(m_ownRange);
    CopyStockRange(*reinterpret_cast<const CPtrArray*>(lParam), m_ownRange, "DlgSelDatetime");
    ShowRange();
    return 1;
  }
  return 0;
}

void CDlgSelDatetime::OnOK() {
  if (!m_pSettings) {
    EndDialog(IDOK);
    return;
  }
  m_bChanged = 0;
  const int nCalc = GetPickerDate(this, IDC_SELDT_CALC_DATE);
  const int nStart = GetPickerDate(this, IDC_SELDT_START_DATE);
  // Taken from the record, as in OnInitDialog: with a start date of 0 the start picker is hidden
  // and its value is neither checked nor stored.
  const BOOL bPeriod = m_pSettings->nStartDate > 0;
  // The period must begin before the calculation date.
  if (bPeriod && nStart >= nCalc) {
    CommonMessageBox(this, "\xC6\xF0\xCA\xBC\xCA\xB1\xBC\xE4\xC9\xE8\xD6\xC3\xB4\xED\xCE\xF3\xA1\xA3", "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 起始时间设置错误。, 提示
    return;
  }
  // Each comparison must come before its assignment, or the change would go unnoticed.
  if (m_pSettings->nCalcDate != nCalc) m_bChanged = 1;
  m_pSettings->nCalcDate = nCalc;
  if (bPeriod) {
    if (m_pSettings->nStartDate != nStart) m_bChanged = 1;
    m_pSettings->nStartDate = nStart;
  }
  // The switches are written here, so that Cancel keeps the record as it was.
  const struct {
    int nId;
    BYTE* pByte;
    BYTE cBit;
  } kSwitches[] = {
      {IDC_SELDT_PRECISE, &m_pSettings->cFlags0, ANALYSIS_PRECISE_EXRIGHTS},
      {IDC_SELDT_ALL_MATCHES, &m_pSettings->cFlags1, ANALYSIS_ALL_MATCHES},
      {IDC_SELDT_TOGETHER, &m_pSettings->cFlags1, ANALYSIS_TOGETHER},
  };
  for (const auto& s : kSwitches) {
    // Only the switch's own bit may change: 0x21 with bit 0x20 cleared becomes 0x01 and counts as
    // a change, while 0x01 stays 0x01 and does not.
    const BYTE cOld = *s.pByte;
    if (IsDlgButtonChecked(s.nId))
      *s.pByte |= s.cBit;
    else
      *s.pByte &= BYTE(~s.cBit);
    if (cOld != *s.pByte) m_bChanged = 1;
  }
  if (m_pCallerRange) {
    // Ranges are compared by size and entry text, not by order: A, B against B, A is no change, A,
    // B against A, C is one. Searching in one direction relies on the texts within a range being
    // distinct.
    BOOL bDiffers = m_pCallerRange->GetSize() != m_ownRange.GetSize();
    for (INT_PTR i = 0; !bDiffers && i < m_pCallerRange->GetSize(); ++i) {
      const auto* pEntry = static_cast<const StringIntPair*>(m_pCallerRange->GetAt(i));
      BOOL bFound = FALSE;
      for (INT_PTR j = 0; pEntry && !bFound && j < m_ownRange.GetSize(); ++j)
        bFound = static_cast<const StringIntPair*>(m_ownRange.GetAt(j))->text == pEntry->text;
      if (!bFound) bDiffers = TRUE;
    }
    if (bDiffers) m_bChanged = 1;
    // This must follow the comparison, which still reads the caller's entries.
    FreeStockRange(*m_pCallerRange);
    // Append copies pointers only, so the entries now belong to the caller. RemoveAll drops them
    // here without freeing; otherwise the destructor would free them a second time.
    m_pCallerRange->Append(m_ownRange);
    m_ownRange.RemoveAll();
  }
  // IDCANCEL here means that OK was pressed but nothing differed.
  EndDialog(m_bChanged ? IDOK : IDCANCEL);
}
