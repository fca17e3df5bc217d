// The public-data object: construction and destruction, lookups, option words, the font zoom
// and its registry value, and the small GDI helpers.
#include "chartlib/display/PublicData.h"

#include <algorithm>
#include <cmath>

#include "core/base/GlobalGdi.h"
#include "core/securities/StockManager.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/ExpressionMap.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"

DWORD g_DefaultOptionFlags[2] = {0, 0};

namespace {

const char kFontSettingsKey[] =
    "Software\\Vossel Corp\\Client Software\\Vkr\xB9\xC9\xC6\xB1\xB7\xD6\xCE\xF6\xC8\xED\xBC\xFE\\Font Settings";  // Software\Vossel Corp\Client Software\Vkr股票分析软件\Font Settings
const char kFontZoomValue[] = "Font Zoom";

template <class T>
void DeleteAll(CArray<T*, T*>& array) {
  for (INT_PTR i = 0; i < array.GetSize(); ++i) delete array[i];
  array.RemoveAll();
}

}  // namespace

CPublicData::CPublicData() : m_OptionMap(10) {
  m_OptionMap.InitHashTable(17, FALSE);
  m_pDataSource = new CKPDataSource(nullptr, 0);
  // The static object hands the engine the address of its data-source member (the engine reads
  // the current main source through it); any other instance (a test's) leaves the hook alone.
  void* hook = GetEngineDataHook();
  m_pEngineHelper = SetEngineDataHook(hook ? hook : &m_pDataSource);
  m_strOwnBlockName = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
  // The font zoom is read at first use: this object is built before the program starts, and
  // most starts never need it.
}

CPublicData::~CPublicData() {
  for (CExpressionMap*& map : m_pFormulaMaps) {
    delete map;
    map = nullptr;
  }
  delete m_pOwnedObject;
  m_pOwnedObject = nullptr;
  delete m_pPictureList;
  m_pPictureList = nullptr;
  FreeCatalogue();
  if (m_bFontZoomRead) SaveFontZoom();
  if (GetEngineDataHook() == &m_pDataSource) SetEngineDataHook(nullptr);
  delete m_pDataSource;
  m_pDataSource = nullptr;
}

void CPublicData::FreeCatalogue() {
  DeleteAll(m_DefaultColors);
  DeleteAll(m_DefaultFonts);
  DeleteAll(m_DefaultOptions);
  DeleteAll(m_DefaultLineColors);
  m_ColorList.RemoveAll();
  m_FontList.RemoveAll();
  m_OptionMap.RemoveAll();
  DeleteAll(m_OptionList);
  // The cursors are the shared ones of the resources (two slots hold the same one): they are
  // let go, not destroyed.
  for (HCURSOR& cursor : m_hCursors) cursor = nullptr;
  for (CString& sound : m_strSounds) sound.Empty();
}

// ---- Lookups ----------------------------------------------------------------------------

ColorItem* CPublicData::FindFieldEntry(short id) const {
  const INT_PTR n = m_ColorList.GetSize();
  if (id >= 0 && id < n && m_ColorList[id]->id == id) return m_ColorList[id];
  for (INT_PTR i = 0; i < n; ++i)
    if (m_ColorList[i]->id == id) return m_ColorList[i];
  return nullptr;
}

FontItem* CPublicData::FindListEntry(short id) const {
  for (INT_PTR i = 0; i < m_FontList.GetSize(); ++i)
    if (m_FontList[i]->id == id) return m_FontList[i];
  return nullptr;
}

OptionItem* CPublicData::FindKeyedEntry(short id) const {
  for (INT_PTR i = 0; i < m_OptionList.GetSize(); ++i)
    if (m_OptionList[i]->id == id) return m_OptionList[i];
  return nullptr;
}

OptionItem* CPublicData::FindCommandEntry(DWORD key) const {
  OptionItem* item = nullptr;
  return m_OptionMap.Lookup(key, item) ? item : nullptr;
}

ColorItem* CPublicData::GetEntryAt(int index) const {
  if (index < 0 || index >= m_DefaultLineColors.GetSize()) return nullptr;
  return m_DefaultLineColors[index];
}

COLORREF CPublicData::GetColorOf(short id, COLORREF fallback) const {
  const ColorItem* item = FindFieldEntry(id);
  return item ? item->colour : fallback;
}

CExpressionMap* CPublicData::GetFormulaMap() const {
  // The shared block leaves the first map made but empty until a component fills it: the
  // program's own formulas are then the library's.
  if (m_pFormulaMaps[0] && m_pFormulaMaps[0]->GetCount() > 0) return m_pFormulaMaps[0];
  return GetFormulaCatalogue();
}

void* CPublicData::FindNamedItem(const CString& name, int type) const {
  CExpressionMap* map = GetFormulaMap();
  if (!map) return nullptr;
  CString upper = name;
  upper.MakeUpper();
  CExpValue* value = nullptr;
  if (!map->Lookup(upper, type, value) || !value) return nullptr;
  return value->GetCompiledExpression();
}

void* CPublicData::FindNamedItemData(const CString& name, int type) const {
  CExpression* formula = static_cast<CExpression*>(FindNamedItem(name, type));
  return formula ? formula->lines : nullptr;
}

OptionItem* RegisterOptionKey(CMap<DWORD, DWORD, OptionItem*, OptionItem*>& map, DWORD key, OptionItem* item) {
  OptionItem* stored = nullptr;
  if (map.Lookup(key, stored)) return stored;
  map.SetAt(key, item);
  return item;
}

// ---- Font zoom ----------------------------------------------------------------------------
// The zoom moves in tenths; the comparisons allow for the float's rounding so that 1.3 and
// 0.7 themselves stay reachable.

namespace {
constexpr float kZoomStep = 0.1f;
constexpr float kZoomSlack = 1e-4f;
}  // namespace

float CPublicData::GetFontZoom() const {
  if (!m_bFontZoomRead) const_cast<CPublicData*>(this)->ReadFontZoom();
  return m_fFontZoom;
}

BOOL CPublicData::IsZoomAtLimit(int direction) const {
  const float zoom = GetFontZoom();
  if (direction == 0) return zoom - kZoomStep <= FONT_ZOOM_MIN + kZoomSlack;
  return zoom + kZoomStep >= FONT_ZOOM_MAX - kZoomSlack;
}

BOOL CPublicData::StepZoom(int steps) {
  const float old = GetFontZoom();
  if (steps == 0) {
    m_fFontZoom = 1.0f;
  } else {
    const float zoom = std::round((m_fFontZoom + steps * kZoomStep) * 10.0f) / 10.0f;
    if (zoom < FONT_ZOOM_MIN - kZoomSlack || zoom > FONT_ZOOM_MAX + kZoomSlack) return FALSE;
    m_fFontZoom = zoom;
  }
  return std::fabs(m_fFontZoom - old) > kZoomSlack;
}

void CPublicData::ReadFontZoom() {
  m_bFontZoomRead = true;
  m_fFontZoom = 1.0f;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kFontSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  float zoom = 0.0f;
  DWORD size = sizeof(zoom);
  DWORD type = 0;
  if (RegQueryValueEx(key, kFontZoomValue, nullptr, &type, reinterpret_cast<BYTE*>(&zoom), &size) == ERROR_SUCCESS &&
      size == sizeof(zoom) && std::isfinite(zoom))
    m_fFontZoom = zoom;
  RegCloseKey(key);
  if (m_fFontZoom == 0.0f) m_fFontZoom = 1.0f;
  // A value written by hand or by another version must not make the text unreadable.
  m_fFontZoom = std::clamp(m_fFontZoom, FONT_ZOOM_MIN, FONT_ZOOM_MAX);
}

void CPublicData::SaveFontZoom() const {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kFontSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  const float zoom = m_fFontZoom;
  RegSetValueEx(key, kFontZoomValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&zoom), sizeof(zoom));
  RegCloseKey(key);
}

// ---- GDI helpers ----------------------------------------------------------------------------

CFont* CPublicData::CreateFont(LPCSTR face, int height, int style) {
  HFONT font = CreateFontByStyle(face, height, style);
  if (!font) return nullptr;
  CFont* result = new CFont;
  result->Attach(font);
  return result;
}

CBrush* CPublicData::GetSolidBrush(COLORREF colour) {
  m_SolidBrush.DeleteObject();
  return m_SolidBrush.CreateSolidBrush(colour) ? &m_SolidBrush : nullptr;
}

CSize CPublicData::GetTextExtent(CDC* pDC, LPCSTR text, int length) {
  if (!pDC || !text) return CSize(0, 0);
  return pDC->GetTextExtent(text, length < 0 ? int(strlen(text)) : length);
}

int CPublicData::QueryMarketTypeValue(WORD marketType, WORD subType) { return GetSubTypeCommand(marketType, subType); }

int CPublicData::QueryMarketValue(int value) { return GetSubTypeOfCommand(value); }

// ---- The static object ----------------------------------------------------------------------

CPublicData* GetPublicData() {
  static CPublicData data;
  return &data;
}

namespace {
// Builds the object during static initialisation, before the application starts.
CPublicData* const g_publicDataAtStart = GetPublicData();
}  // namespace
