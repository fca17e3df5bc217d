// The properties of a drawing object on a chart view: its pen in a line-style page and, when
// it has levels, its levels in a second page. Nothing changes unless the sheet ends with OK.
#include <algorithm>
#include <cstring>

#include "app/views/KPBaseView.h"
#include "chartlib/display/PublicData.h"
#include "controls/dialogs/KPPropertySheetBase.h"
#include "studies/DrawLineStudy.h"
#include "tools/settings/LineStyleDialogs.h"

// Reads a list of tagged items that ends with kind 0; a null list is taken as empty. Kinds 2 and 4
// are dropped when their size is too small, 96 bytes for the twelve levels. The result is 0 after
// OK as well as after Cancel.
int CKPBaseView::ShowObjectProperties(const ObjectPropertyItem* pItems) {
  CKPBase* pObject = nullptr;
  LineStudyPen* pPen = nullptr;
  const char* pszKind = nullptr;
  double* pLevels = nullptr;
  CDrawLineStudy* pStudy = nullptr;
  for (const ObjectPropertyItem* p = pItems; p && p->kind != 0; ++p) {
    switch (p->kind) {
      case 1: pObject = static_cast<CKPBase*>(p->data); break;
      case 2: if (p->size >= int(sizeof(LineStudyPen))) pPen = static_cast<LineStudyPen*>(p->data); break;
      case 3: pszKind = static_cast<const char*>(p->data); break;
      case 4: if (p->size >= int(12 * sizeof(double))) pLevels = static_cast<double*>(p->data); break;
      case 32: pStudy = static_cast<CDrawLineStudy*>(p->data); break;
      default: break;
    }
  }
  CLineStylePage stylePage;
  CLineStatPage levelPage;
  if (pPen) stylePage.SetStyle({pPen->style, pPen->width, pPen->width2, COLORREF(pPen->colour)});
  if (pStudy) {
    stylePage.m_bExtendLeft = (pStudy->GetStyleBits() & STUDY_OPEN_LEFT) != 0;
    stylePage.m_bExtendRight = (pStudy->GetStyleBits() & STUDY_OPEN_RIGHT) != 0;
  } else {
    // Without a study there are no style bits to hold the line extensions, so the page doesn't
    // offer them.
    stylePage.m_bExtensionEnabled = 0;
  }
  // The page edits a copy, so Cancel leaves the caller's levels alone.
  if (pLevels) std::copy(pLevels, pLevels + CLineStatPage::kLevelCount, levelPage.m_Levels);
  CKPPropertySheetBase sheet("\xCA\xF4\xD0\xD4", this);  // 属性
  sheet.AddPage(&stylePage);
  if (pLevels) sheet.AddPage(&levelPage);
  if (sheet.DoModal() != IDOK) return 0;
  if (pPen) {
    const LineStyleRecord record = stylePage.GetStyle();
    pPen->style = record.penStyle;
    pPen->width = record.penWidth;
    pPen->width2 = record.reserved;
    pPen->colour = record.colour;
  }
  if (pLevels) {
    // Slots that GetActiveLevels doesn't fill end as 0 instead of keeping an old level.
    std::fill(pLevels, pLevels + CLineStatPage::kLevelCount, 0.0);
    levelPage.GetActiveLevels(pLevels, CLineStatPage::kLevelCount);
  }
  if (pStudy) {
    // Only the two extension bits are cleared and set anew; the study's other style bits pass
    // through.
    DWORD dwStyle = pStudy->GetStyleBits() & ~DWORD(STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT);
    if (stylePage.m_bExtendLeft) dwStyle |= STUDY_OPEN_LEFT;
    if (stylePage.m_bExtendRight) dwStyle |= STUDY_OPEN_RIGHT;
    pStudy->SetStyleBits(dwStyle);
    // The pen, and the levels when there are any, become the defaults of the study's kind.
    if (pszKind && *pszKind) {
      pStudy->SaveSettings(pszKind);
      if (pLevels) {
        CString strLevels;
        // Writes every slot, zeros included, joined by semicolons: 23.6, 38.2 and 0 become
        // 23.6;38.2;0.
        for (int i = 0; i < CLineStatPage::kLevelCount; ++i) strLevels.AppendFormat(i ? ";%g" : "%g", pLevels[i]);
        CPublicData::WriteProfileString(pszKind, "Percent", strLevels, "", "");
      }
    }
  }
  if (pObject) InvalidateObject(pObject);
  return 0;
}
