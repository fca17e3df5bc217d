#include "quarn/kestrom/KestromComponent.h"

#include "core/base/Paths.h"
#include "quarn/kestrom/AlarmMonitorWnd.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/KestromShell.h"
#include "quarn/kestrom/FormulaFindWnd.h"
#include "quarn/kestrom/FormulaFolderWnd.h"
#include "quarn/kestrom/FormulaStore.h"
#include "quarn/kestrom/FormulaManagerWnd.h"
#include "quarn/kestrom/IndicatorChooserWnd.h"
#include "quarn/kestrom/IndicatorItemWnd.h"
#include "quarn/kestrom/KeyWizardWnd.h"
#include "quarn/kestrom/ProgramLink.h"
#include "quarn/kestrom/StockSelectWnd.h"
#include "quarn/kestrom/SystemTestWnd.h"

namespace {

enum : DWORD {
  WINDOW_EDIT_INDICATOR = 0x100,   // a chart indicator's 修改指标公式
  WINDOW_INDICATOR_NOTE = 0x200,   // its 指标用法注释
  WINDOW_INDICATOR_PARAMS = 0x300, // its 调整指标参数
  WINDOW_FORMULA_FOLDER = 0x400,   // the navigation bar's formula folder
  WINDOW_KEY_WIZARD_LIST = 0x500,  // the market groups, or a page announcement
  WINDOW_KEY_WIZARD = 0x600,
  WINDOW_FORMULA_CHOOSER = 0x700,  // 0x701-0x73F: the low four bits are the formula kinds (0x72x and
                                   // 0x73x: an analysis report changes or adds its indicator)
  WINDOW_STOCK_SELECT = 0x900,     // the selection commands (综合选股, 定制选股, 指标选股)
  WINDOW_CUSTOM_SELECT = 0x910,    // an analysis report's 定制选股 (a text instead is a file to import)
  WINDOW_INDICATOR_SELECT = 0x920, // its 指标选股
  WINDOW_SMART_SELECT = 0x930,     // its 智能选股
  WINDOW_SYSTEM_TEST = 0x950,      // 系统测试
  WINDOW_FORMULA_FIND = 0xD00,     // 公式查找
  WINDOW_ALARM_MONITOR = 0xE00,    // 条件预警
  WINDOW_QUICK_FORMULA = 0xF00,    // the indicator menu's 快速新建公式 (调整指标参数...)
};

}  // namespace

CKestromComponent& CKestromComponent::Get() {
  static CKestromComponent component;
  return component;
}

CKestromComponent::~CKestromComponent() {
  if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
}

void* CKestromComponent::OpenExpress(void* /*pFirst*/, void* pSecond) {
  const auto* pInfo = static_cast<const KestromOpenInfo*>(pSecond);
  if (!pInfo) return nullptr;
  switch (pInfo->windowType & 0xFFFF) {
    case WINDOW_KEY_WIZARD_LIST:
      if (!pInfo->text) {
        // The ordered market groups of the security list.
        const auto* pList = static_cast<const WizardGroupList*>(pInfo->window);
        if (!pList) return nullptr;
        m_index.SetGroups(pList->pEntries, pList->nCount);
      } else {
        // A page: the text points to the operation, the record is the entry.
        const int nOperation = *reinterpret_cast<const int*>(pInfo->text);
        const auto* pEntry = static_cast<const CKeyWizardEntry*>(pInfo->window);
        if (!pEntry) return nullptr;
        if (nOperation == KEY_WIZARD_REMOVE)
          m_index.RemovePage(pEntry->text, pEntry->name);
        else
          m_index.AddPage(pEntry->text, pEntry->name);
      }
      return reinterpret_cast<void*>(1);
    case KESTROM_SAVE_MARKS:
      return reinterpret_cast<void*>(CProgramLink::Get().SaveMarks() ? 1 : 0);
    case WINDOW_KEY_WIZARD: {
      const auto* pWindowInfo = static_cast<const KestromWindowInfo*>(pInfo->window);
      const CString strText = pInfo->text ? *pInfo->text : CString();
      return CKeyWizardWnd::Open(m_index, pWindowInfo, strText);
    }
    case WINDOW_STOCK_SELECT:
    case WINDOW_INDICATOR_SELECT:
    case WINDOW_SMART_SELECT: return CStockSelectWnd::Open(*pInfo);
    case WINDOW_CUSTOM_SELECT: {
      static_assert(DWORD(WINDOW_CUSTOM_SELECT) == DWORD(KESTROM_IMPORT_FILE));
      // The report's selection commands give no text: they want the selection window.
      if (!pInfo->text) return CStockSelectWnd::Open(*pInfo);
      CString strError;
      if (CFormulaStore::Get().ImportFile(*pInfo->text, strError)) return reinterpret_cast<void*>(1);
      WriteQuelboError("KestromComponent", __LINE__, strError);
      return nullptr;
    }
    case WINDOW_FORMULA_FIND: return CFormulaFindWnd::Open(m_hMainWnd);
    case WINDOW_SYSTEM_TEST: return CSystemTestWnd::Open(*pInfo);
    case WINDOW_ALARM_MONITOR: return CAlarmMonitorWnd::Open(*pInfo);
    case WINDOW_EDIT_INDICATOR: return OpenIndicatorEditor(*pInfo);
    case WINDOW_INDICATOR_PARAMS: {
      CFormulaEditorWnd* pEditor = OpenIndicatorEditor(*pInfo);
      if (pEditor) pEditor->FocusParams();
      return pEditor;
    }
    case WINDOW_INDICATOR_NOTE: return CIndicatorNoteWnd::Open(*pInfo);
    case WINDOW_QUICK_FORMULA: return OpenQuickFormulaEditor(*pInfo);
    case WINDOW_FORMULA_FOLDER: {
      // The bar takes the folder's window handle.
      CFormulaFolderWnd* pFolder = CFormulaFolderWnd::Open(*pInfo);
      return pFolder ? static_cast<void*>(pFolder->GetSafeHwnd()) : nullptr;
    }
    default:
      // The indicator chooser (0x701, 0x711, 0x704, 0x708, 0x70E): its window.
      if ((pInfo->windowType & 0xFFC0) == WINDOW_FORMULA_CHOOSER) return CIndicatorChooserWnd::Open(*pInfo);
      return nullptr;
  }
}

int CKestromComponent::OpenCompile(void* pWindow, void* /*pSecond*/, void* pMode) {
  const HWND hWnd = static_cast<HWND>(pWindow);
  if (reinterpret_cast<INT_PTR>(pMode) == 2) {
    m_hMainWnd = hWnd && ::IsWindow(hWnd) ? hWnd : nullptr;
    if (m_hMainWnd) CProgramLink::Get().Connect(m_hMainWnd);
    return m_hMainWnd ? 1 : 0;
  }
  return CFormulaManagerWnd::Open(hWnd) ? 1 : 0;
}

int CKestromComponent::OnMessage(UINT /*nMessage*/, WPARAM wCode, LPARAM lParam) {
  if (wCode != KESTROM_FORMULA_CHANGED) return 0;
  CProgramLink::Get().NoteMark(reinterpret_cast<const CExpression*>(lParam));
  return 1;
}

int CKestromComponent::CloseCompile(void* /*pArg*/) {
  // The windows go first: they show the index, the formulas and the colours.
  CKeyWizardWnd::CloseOpen();
  CFormulaManagerWnd::CloseOpen();
  CIndicatorChooserWnd::CloseOpen();
  CStockSelectWnd::CloseOpen();
  CFormulaFindWnd::CloseOpen();
  CSystemTestWnd::CloseOpen();
  CAlarmMonitorWnd::CloseOpen();
  CIndicatorNoteWnd::CloseOpen();
  CFormulaFolderWnd::CloseOpen();
  m_index = CKeyWizardIndex();
  m_hMainWnd = nullptr;
  // The program's block belongs to the program, which is ending: it is only let go.
  CProgramLink::Get().Reset();
  // The user's formulas leave the catalogue while it still exists (it ends with the process).
  CFormulaStore::Get().Unload();
  m_bColorsSet = FALSE;
  m_crBack = RGB(255, 255, 255);
  m_crText = RGB(0, 0, 0);
  if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
  m_hBackBrush = nullptr;
  return 1;
}

void CKestromComponent::SetControlColor(int /*nKind*/, const void* pBlock) {
  if (!pBlock) return;
  const auto* pColors = static_cast<const ControlColorBlock*>(pBlock);
  m_crBack = pColors->entries[0].crFirst;
  m_crText = pColors->entries[0].crSecond;
  m_bColorsSet = TRUE;
  if (m_hBackBrush) ::DeleteObject(m_hBackBrush);
  m_hBackBrush = nullptr;
  if (CKeyWizardWnd* pWizard = CKeyWizardWnd::GetOpen()) pWizard->Invalidate();
  if (CIndicatorChooserWnd* pChooser = CIndicatorChooserWnd::GetOpen()) pChooser->Invalidate();
}

HBRUSH CKestromComponent::PaintControl(CDC* pDC) {
  pDC->SetTextColor(m_crText);
  pDC->SetBkColor(m_crBack);
  return GetBackBrush();
}

HBRUSH CKestromComponent::GetBackBrush() {
  if (!m_hBackBrush) m_hBackBrush = ::CreateSolidBrush(m_crBack);
  return m_hBackBrush;
}
