/*
 * Keeps one ordered map of formula holders shared by its callers, and a separate list of recently
 * used names in the program's profile. Changes arrive through IndicatorListCommand, which updates
 * the map and its order array together; readers then take names by position until an empty one
 * ends the list. When nothing is listed, a fixed set of names stands in, so stepping to a
 * neighbour always has a list to walk. BuildSharedBlock puts the address of that command function,
 * along with formula maps, colours and pictures, into an array that is filled once and then
 * reused.
 */
#include "platform/platform.h"
#include "chartlib/panes/IndicatorListMap.h"

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "platform/afx/controls/ImageList.h"
#include "platform/sys/settings/Profile.h"

namespace {
// "日线分析" and its key "底部技术指标列表"
constexpr const char* kSection = "\xC8\xD5\xCF\xDF\xB7\xD6\xCE\xF6";
constexpr const char* kRecentKey = "\xB5\xD7\xB2\xBF\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA\xC1\xD0\xB1\xED";
// The style bit of a formula listed at the bottom of the page.
constexpr DWORD STYLE_LISTED = 0x2;
// The formula type of indicators.
constexpr BYTE FORMULA_INDICATOR = 1;
// The picture list of the formula component.
constexpr UINT IDB_FORMULA_PICTURES = 28601;

CExpression* FormulaOf(CExpValue* pHolder) { return pHolder ? pHolder->GetExpression() : nullptr; }

// An empty string covers a null order, an index outside it and a holder without a formula, so a
// reader that stops at the first empty name also stops at such a holder.
CString NameAt(CPtrArray* pOrder, INT_PTR nIndex) {
  if (!pOrder || nIndex < 0 || nIndex >= pOrder->GetSize()) return CString();
  CExpression* pFormula = FormulaOf(static_cast<CExpValue*>(pOrder->GetAt(nIndex)));
  return pFormula ? pFormula->GetName() : CString();
}
}  // namespace

// ---- The ordered map ----

void CIndicatorListMap::SetAtOrdered(const CString& strKey, CExpValue* pHolder) {
  // Storing a present key again moves it to the end: with the order A, B, storing A gives B, A.
  // The old holder has to be looked up first, because the order array knows holders and not keys.
  CExpValue* pOld;
  if (m_Map.Lookup(strKey, pOld)) {
    RemoveFromOrder(pOld);
    m_Map.RemoveKey(strKey);
  }
  m_Map.SetAt(strKey, pHolder);
  if (!m_pOrder) m_pOrder = new CPtrArray;
  m_pOrder->Add(pHolder);
}

void CIndicatorListMap::RemoveFromOrder(CExpValue* pHolder) {
  // Runs from the back so that RemoveAt does not shift entries still to be visited. It takes out
  // each occurrence and leaves the map alone.
  for (INT_PTR i = m_pOrder ? m_pOrder->GetSize() - 1 : -1; i >= 0; --i)
    if (m_pOrder->GetAt(i) == pHolder) m_pOrder->RemoveAt(i);
}

// Touches the map only; the caller must also take the holder out of the order, as the '-' command
// does.
void CIndicatorListMap::RemoveName(const CString& strKey) { m_Map.RemoveKey(strKey); }

BOOL CIndicatorListMap::ReplaceHolder(const CString& strKey, CExpValue* pOld, CExpValue* pNew) {
  CExpValue* pHeld = nullptr;
  // All checks come before the first change, so a refusal leaves map and order as they were.
  // Unlike SetAtOrdered, success keeps the position.
  if (!pOld || !pNew || !m_Map.Lookup(strKey, pHeld) || pHeld != pOld) return FALSE;
  m_Map.SetAt(strKey, pNew);
  for (INT_PTR i = 0; m_pOrder && i < m_pOrder->GetSize(); ++i)
    if (m_pOrder->GetAt(i) == pOld) m_pOrder->SetAt(i, pNew);
  return TRUE;
}

// Frees the order array but not the holders, which the map does not own. The order is null again
// until the next store.
void CIndicatorListMap::ClearAll() {
  m_Map.RemoveAll();
  delete m_pOrder;
  m_pOrder = nullptr;
}

BOOL CIndicatorListMap::Lookup(const CString& strKey, CExpValue*& pHolder) const { return m_Map.Lookup(strKey, pHolder); }

CIndicatorListMap* GetIndicatorListMap() {
  static CIndicatorListMap s_Map;
  return &s_Map;
}

// ---- Commands ----

int IndicatorListCommand(CExpValue* pHolder, char cCommand, LPCSTR) {
  CIndicatorListMap* pMap = GetIndicatorListMap();
  CExpression* pFormula = FormulaOf(pHolder);
  const CString strProfile = GetProgramProfilePath();
  switch (cCommand) {
    // A null key name makes the profile call remove the whole section, not just the recent list.
    case '!':
      ::WritePrivateProfileString(kSection, nullptr, nullptr, strProfile);
      break;
    // Rebuilds the list without the name and then appends it: "MA;KDJ;WR;" with KDJ becomes
    // "MA;WR;KDJ;". A holder without a formula changes nothing and still answers 1.
    case '&': {
      if (!pHolder) return 0;
      if (!pFormula) break;
      const CString strName = pFormula->GetName();
      char szList[4096] = {};
      ::GetPrivateProfileString(kSection, kRecentKey, "", szList, sizeof szList, strProfile);
      CString strList, strOld = szList;
      int nStart = 0;
      while (nStart < strOld.GetLength()) {
        int nEnd = strOld.Find(';', nStart);
        // The last name may lack its semicolon; it then runs to the end of the string.
        if (nEnd < 0) nEnd = strOld.GetLength();
        const CString strPart = strOld.Mid(nStart, nEnd - nStart);
        if (!strPart.IsEmpty() && strPart.CompareNoCase(strName) != 0) strList += strPart + ";";
        nStart = nEnd + 1;
      }
      strList += strName + ";";
      ::WritePrivateProfileString(kSection, kRecentKey, strList, strProfile);
      break;
    }
    case '+': {
      if (!pFormula || pFormula->type != FORMULA_INDICATOR) break;
      // The style bit is set even when the key is already listed. In that case the first holder
      // and its position stay.
      pFormula->SetStyle(STYLE_LISTED);
      const CString strKey = pFormula->GetKey();
      CExpValue* pHeld;
      if (!pMap->Lookup(strKey, pHeld)) pMap->SetAtOrdered(strKey, pHolder);
      break;
    }
    case '-': {
      if (!pFormula) break;
      const CString strKey = pFormula->GetKey();
      CExpValue* pHeld;
      // The order must lose the holder that the map had, which can be another one than pHolder if
      // both formulas share the key.
      if (pMap->Lookup(strKey, pHeld)) {
        pFormula->ClearStyle(STYLE_LISTED);
        pMap->RemoveName(strKey);
        pMap->RemoveFromOrder(pHeld);
      }
      break;
    }
    case 'd':
      pMap->ClearAll();
      break;
    default:
      break;
  }
  return 1;
}

void GetIndicatorListName(CString& strName, int nIndex) { strName = NameAt(GetIndicatorListMap()->GetOrder(), nIndex); }

void GetListedIndicatorNames(CStringArray& names) {
  names.RemoveAll();
  CString strName;
  for (int i = 0;; ++i) {
    GetIndicatorListName(strName, i);
    if (strName.IsEmpty()) break;
    names.Add(strName);
  }
  // Until the user marks indicators as common, the pages list (and step through) these.
  static const char* const kDefaultIndicators[] = {"VOL", "MACD", "KDJ", "RSI", "BOLL", "WR", "DMI", "OBV"};
  if (names.IsEmpty())
    for (const char* pszName : kDefaultIndicators) names.Add(pszName);
}

void GetAdjacentIndicatorName(CString& strName, LPCSTR pszName, BOOL bForward) {
  strName.Empty();
  CStringArray names;
  GetListedIndicatorNames(names);
  // The default names keep the list from being empty, so nLast is at least 0. With the eight
  // defaults, forward from OBV (7) gives VOL (0), back from VOL gives OBV, and an unknown or null
  // name going forward gives OBV.
  const INT_PTR nLast = names.GetSize() - 1;
  INT_PTR nAt = -1;
  for (INT_PTR i = 0; i <= nLast && nAt < 0; ++i)
    if (pszName && names[i].CompareNoCase(pszName) == 0) nAt = i;
  INT_PTR nAnswer;
  if (nAt < 0)
    nAnswer = bForward ? nLast : 0;
  else if (bForward)
    nAnswer = nAt == nLast ? 0 : nAt + 1;
  else
    nAnswer = nAt == 0 ? nLast : nAt - 1;
  strName = names[nAnswer];
}

// ---- The shared block ----

int BuildSharedBlock(CPublicData* pData, void* const* ppExtras) {
  if (!pData) return 0;
  CPtrArray& block = *pData->GetSharedBlock();
  // A filled block is returned as it is, so the extras of later calls have no effect.
  if (block.GetSize() > 0) return (int)block.GetSize();
  // The reference to the pointer stores a newly made map in the public data as well as in the
  // block.
  for (CExpressionMap*& pMap : pData->m_pFormulaMaps) {
    if (!pMap) pMap = new CExpressionMap;
    block.Add(pMap);
  }
  block.Add(reinterpret_cast<void*>(&IndicatorListCommand));
  block.Add(pData->m_pDataSource);
  block.Add(&pData->m_DefaultLineColors);
  if (!pData->m_pPictureList) pData->m_pPictureList = new CImageList;
  if (!pData->m_pPictureList->GetSafeHandle() &&
      !pData->m_pPictureList->Create(IDB_FORMULA_PICTURES, 16, 0, RGB(0, 0x80, 0x80))) {
    // "图片装入不成功,和图片相关的显示将无法进行!" goes to the run log, not a modal box: the block
    // is built while the first page frame is being made, and a box there stops the start-up.
    WriteQuelboError("IndicatorListMap", __LINE__,
                     "\xCD\xBC\xC6\xAC\xD7\xB0\xC8\xEB\xB2\xBB\xB3\xC9\xB9\xA6,\xBA\xCD\xCD\xBC\xC6\xAC\xCF\xE0\xB9\xD8\xB5\xC4"
                     "\xCF\xD4\xCA\xBE\xBD\xAB\xCE\xDE\xB7\xA8\xBD\xF8\xD0\xD0!");
    // An empty list of the same picture size still has a valid handle, so the block keeps its
    // element at the expected place.
    pData->m_pPictureList->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0);
  }
  block.Add(pData->m_pPictureList);
  for (void* const* pp = ppExtras; pp && *pp; ++pp) block.Add(*pp);
  return (int)block.GetSize();
}
