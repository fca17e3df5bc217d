// The star-field pane: the page, the request and its answers, the stars, keys, commands, the
// cross-hair and readouts, and the text export.
#include "studies/StarField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/ReportFieldValue.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/ClassNames.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/SmallTables.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

// Holds the securities of a page as stars, asks the server for the two chosen columns and keeps
// the picture current from answers and pushes. LoadPage fills the security list, RequestData sends
// the request, and OnAnswer passes the reply to BuildStars or ApplyPush. New values are sorted by
// X before the figure's UpdateLayout runs, and the repaint comes last. The cross-hair position in
// m_ptCross links mouse, keys and painting: it is drawn in XOR, so the stored point must match
// what is on the screen.
IMPLEMENT_DYNCREATE(CCutStarField, CCutBase)

namespace {

constexpr WORD kStarRequest = 0x0202;
constexpr WORD kStarPush = 0x0A01;
constexpr int kStarKeyStep = 80;
// Same size as the figure's inset, so the cross-hair moved by keys stops exactly at the ends of
// the value range.
constexpr int kStarEdgeInset = 8;
constexpr int kStarLabelSize = 100;
// The linked chart asks for its quote table's data with the chosen star's security.
constexpr int kLinkedChartRequestOption = 40000;

constexpr char kStarSectionX[] = "\xD0\xC7\xBF\xD5\xCD\xBCX";  // 星空图X
constexpr char kStarSectionY[] = "\xD0\xC7\xBF\xD5\xCD\xBCY";  // 星空图Y
constexpr char kStarCurrentKey[] = "Current";
constexpr char kStarPaneName[] = "[\xD0\xC7\xBF\xD5\xCD\xBC]";  // [星空图]
constexpr char kStarTitle[] = "\xD0\xC7\xBF\xD5\xCD\xBC";   // 星空图
constexpr char kStarAllPrefix[] = "\xCB\xF9\xD3\xD0";           // 所有
constexpr char kStarNoData[] = "\xC3\xBB\xD3\xD0\xC8\xCE\xBA\xCE%s\xCA\xFD\xBE\xDD";  // 没有任何%s数据
constexpr char kStarCursorLine[] = "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF";          // 移动光标线

// Default columns for the first ten menu entries of each axis; WriteDefaultStarItems stores them
// under the command id as key.
constexpr int kStarDefaultX[10] = {11151, 11172, 11174, 11173, 11181, 11182, 11182, 11190, 11192, 11199};
constexpr int kStarDefaultY[10] = {10055, 10056, 10050, 10057, 10051, 10052, 10067, 10070, 10071, 10072};

int ReadStarProfileInt(LPCSTR pszSection, LPCSTR pszKey, int nDefault) {
  return (int)::GetPrivateProfileInt(pszSection, pszKey, nDefault, GetProgramProfilePath());
}

void WriteStarProfileInt(LPCSTR pszSection, LPCSTR pszKey, int nValue) {
  CString value;
  value.Format("%d", nValue);
  ::WritePrivateProfileString(pszSection, pszKey, value, GetProgramProfilePath());
}

int CountStarSectionKeys(LPCSTR pszSection) {
  std::vector<char> buffer(8192, 0);
  const DWORD n = ::GetPrivateProfileSection(pszSection, buffer.data(), (DWORD)buffer.size(), GetProgramProfilePath());
  int nKeys = 0;
  // The section arrives as strings that each end in a zero byte, so the loop jumps by string
  // length plus one. The count n leaves out the final extra zero, and the zero-filled buffer keeps
  // strlen inside it.
  for (DWORD i = 0; i < n; i += (DWORD)std::strlen(buffer.data() + i) + 1)
    if (buffer[i]) ++nKeys;
  return nKeys;
}

template <class T>
T LoadStarValue(const BYTE* p) {
  // Copying through memcpy allows reading at any packet offset, whatever alignment the type needs.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The list kind of a page: bits 8-11 of its kind word.
int StarListKind(const PageParams& params) { return params.selector & 0xF00; }

// The high bit of the key state means the key is down, which makes the signed result negative.
BOOL StarKeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

}  // namespace

// Fills an axis's column list in the profile if the user has none, and returns how many entries
// were written: 0, 10 or 20. Entry i is stored under the key first + i, the command id that
// OnCommand and PrepareMenu read back.
int WriteDefaultStarItems() {
  int nWritten = 0;
  const struct {
    LPCSTR section;
    int first;
    const int* columns;
  } lists[2] = {{kStarSectionX, 29190, kStarDefaultX}, {kStarSectionY, 29211, kStarDefaultY}};
  for (const auto& list : lists) {
    // A section may hold just the "Current" key, which counts as one and is not a list yet; from
    // two keys on, it is left untouched.
    if (CountStarSectionKeys(list.section) > 1) continue;
    for (int i = 0; i < 10; ++i) {
      CString key;
      key.Format("%d", list.first + i);
      WriteStarProfileInt(list.section, key, list.columns[i]);
      ++nWritten;
    }
  }
  return nWritten;
}

// ---- Construction ----

CCutStarField::CCutStarField() {
  ReadFields();
  SetName(kStarPaneName);
  m_Params.Clear();
}

// The shared constructor runs first, so the columns are known before a figure is made. The owner
// is set before the figure, and either pointer may be null.
CCutStarField::CCutStarField(CViewObject* pView, const StockRecord* pStock, int nMode) : CCutStarField() {
  m_nMode = nMode;
  if (pView) {
    SetOwner(pView);
    CreateFigure(pView);
  }
  if (pStock) SetStockRecord(pStock);
}

// The figure is not deleted here: CreateFigure handed it to AddFigureObject, and the pane merely
// drops its pointer.
CCutStarField::~CCutStarField() { m_pFigure = nullptr; }

void CCutStarField::ReadFields() {
  m_nXField = ReadStarProfileInt(kStarSectionX, kStarCurrentKey, STAR_COLUMN_FLOAT_A);
  m_nYField = ReadStarProfileInt(kStarSectionY, kStarCurrentKey, STAR_COLUMN_PRICE);
  WriteDefaultStarItems();
}

void CCutStarField::CreateFigure(CViewObject* pView) {
  // A second call must not add another figure to the pane.
  if (m_pFigure) return;
  m_pFigure = new CDrawTStarField(this);
  if (CFigurePainter* pPainter = PainterOf(m_pFigure)) pPainter->SetFlags(0x30190, 0x40000);
  m_pFigure->SetOwner(pView);
  m_pFigure->SetParent(this);
  AddFigureObject(m_pFigure);
}

// Passes the rectangle on to the figure, whose plot area the cross-hair and the readouts are
// measured against. A null rectangle reaches the base class alone.
int CCutStarField::SetRect(const RECT* pRect, CViewObject* pView) {
  CKPDrawObj::SetRect(pRect, pView);
  if (pRect) {
    m_rcDrawn = *pRect;
    if (m_pFigure) m_pFigure->SetRect(pRect, pView);
  }
  return 1;
}

void CCutStarField::Repaint() {
  if (m_pView) m_pView->RedrawObject(nullptr);
}

// ---- The page ----

void CCutStarField::FillSecurities(const PageParams& params) {
  // Empties the list and sets its growth step to the former count, at least 64, so refilling needs
  // few reallocations. Without a data provider the list stays empty.
  m_Securities.SetSize(0, std::max<INT_PTR>(m_Securities.GetSize(), 64));
  CDataProvider* pProvider = m_pView ? GetDataProvider(m_pView) : nullptr;
  if (!pProvider) return;
  int nCount = 0;
  pProvider->GetStockSet(&params, &nCount, &m_Securities, nullptr);
}

// Starts a page: takes the given parameters, else the view's, else the ones already held. The
// stars are cleared and come back with the next answer; no request is sent from here, so the
// caller follows with RequestData, as OnCommand does.
void CCutStarField::LoadPage(const PageParams* pParams) {
  m_Stars.clear();
  m_Securities.RemoveAll();
  PageParams params = m_Params;
  if (pParams)
    params = *pParams;
  else if (m_pView && m_pView->GetPageParams())
    params = *m_pView->GetPageParams();
  FillSecurities(params);
  for (INT_PTR i = 0; i < m_Securities.GetSize(); ++i) {
    auto* pStock = static_cast<StockRecord*>(m_Securities.GetAt(i));
    // Makes the page's own security the current one. There are no stars to mark yet, but
    // BuildStars later looks for the star of m_pStock and marks that one.
    if (pStock && pStock->m_Key == params.stock) {
      SelectStar(pStock, nullptr);
      break;
    }
  }
  m_Params = params;
  if (m_pFigure) m_pFigure->UpdateLayout();
  CString title;
  // Kinds 0x200 and 0x300 carry their own name; other pages are named by their class list, with a
  // prefix if bit 0x40 of the market type is set.
  const int nKind = StarListKind(params);
  if (nKind == 0x200 || nKind == 0x300)
    title = params.GetName();
  else if (params.stock.m_wMarketType & 0x40)
    title = CString(kStarAllPrefix) + GetClassListName(&params);
  else
    title = GetClassListName(&params);
  if (m_pFigure) m_pFigure->SetTitle(title);
  Repaint();
}

// ---- Request ----

BYTE* CCutStarField::BuildStarRequest(BYTE cSequence, int* pLength) {
  if (pLength) *pLength = 0;
  // The field list is passed without a count, so it closes with a zero. If the columns cannot be
  // mapped to data flags, the result is null.
  const int fields[3] = {m_nXField, m_nYField, 0};
  DWORD dwMask = 0, dwExtMask = 0;
  if (!MapFieldsToDataFlags(&dwMask, &dwExtMask, fields)) return nullptr;
  // The last price is needed even when neither axis shows it, because ComputeStar derives the
  // trend from it.
  dwMask |= QUOTE_NEED_LAST;
  const int nKind = StarListKind(m_Params);
  const int nCodes = (int)m_Securities.GetSize();
  // The record keeps the size the servers expect; the bytes after its fields stay zero.
  int nLength = 44;
  // A list of codes adds 8 bytes for each key, so 100 securities give 100 * 8 + 44 = 844 bytes.
  // The fixed 468 bytes of a named page must hold 36 bytes and the whole name field.
  if (nKind == 0x300) nLength = nCodes * 8 + 44;
  else if (nKind == 0x200) nLength = 468;
  BYTE* p = NewRequestPacket(nLength);
  if (!p) {
    WriteChartLibError("StarField", __LINE__, "\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6\xB4\xED\xCE\xF3");  // 分配内存错误
    return nullptr;
  }
  auto put16 = [p](int at, WORD v) { std::memcpy(p + at, &v, 2); };
  auto put32 = [p](int at, DWORD v) { std::memcpy(p + at, &v, 4); };
  put16(0, kStarRequest);
  p[2] = cSequence;
  // The pane's id goes to offset 4, the same place where OnAnswer looks for it to recognise its
  // own answers.
  put32(4, GetId());
  if (m_pStock) std::memcpy(p + 8, &m_pStock->m_Key, 8);
  put32(20, dwMask);
  put32(24, dwExtMask);
  if (nKind == 0x300) {
    put16(16, 1);
    put16(28, 0x800);
    put16(30, (WORD)nCodes);
    // Keys stand from offset 32 on in list order. An empty list entry keeps its slot, so the count
    // at offset 30 still fits.
    for (int i = 0; i < nCodes; ++i)
      if (auto* pStock = static_cast<StockRecord*>(m_Securities.GetAt(i))) std::memcpy(p + 32 + 8 * i, &pStock->m_Key, 8);
  } else if (nKind == 0x200) {
    put16(16, 56);
    put16(28, 0x400);
    put16(30, 44);
    put32(32, 0);
    std::memcpy(p + 36, m_Params.name, sizeof m_Params.name);
  } else {
    const WORD wMarket = m_Params.stock.m_wMarketType;
    put16(16, 3);
    // With bit 0x40 set, that bit and the high byte are dropped and 0x1300 is put in: 0x1041
    // becomes 0x01 | 0x1300 = 0x1301. The key copied to offset 32 keeps the original market type.
    put16(28, (wMarket & 0x40) ? WORD((wMarket & 0xBF) | 0x1300) : wMarket);
    put16(30, 0);
    std::memcpy(p + 32, &m_Params.stock, 8);
  }
  if (pLength) *pLength = nLength;
  return p;
}

// Adds one packet with its length to the caller's arrays and returns 1, or returns 0 and adds
// nothing. The two arrays stay parallel, so both entries must be added together.
int CCutStarField::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  if (!pPackets || !pLengths || !m_pView) return 0;
  int nLength = 0;
  BYTE* p = BuildStarRequest((BYTE)nSequence, &nLength);
  if (!p) {
    // If no request can be built, the listed securities still become stars, computed without a
    // quote.
    BuildStars(nullptr, 0, 0, 0);
    return 0;
  }
  pPackets->Add(p);
  pLengths->Add((WORD)nLength);
  // The block's securities are subscribed so that their pushes move the stars.
  if (pStocks)
    for (INT_PTR i = 0; i < m_Securities.GetSize(); ++i) pStocks->Add(m_Securities.GetAt(i));
  if (pCount) *pCount = 1;
  return 1;
}

void CCutStarField::RequestData() {
  if (!m_pView) return;
  // The same sequence number goes into the packet and to the dispatcher, so the two must not be
  // drawn separately.
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  if (BuildRequest(&packets, cSequence, nullptr, &lengths, &stocks, 0, 0) == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 2);
}

// ---- Answers ----

void CCutStarField::OnAnswer(const CommNotify* pNotice, CViewObject*) {
  // Takes completed packets alone, and tells pushes from answers by the type word at the start.
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  // Twenty bytes are the least both branches need: the id lies at offset 4, and ApplyPush reads
  // its record count at offsets 16 to 19.
  if (nLength < 20) return;
  const WORD wType = LoadStarValue<WORD>(p);
  if (wType == kStarPush) {
    if (!m_Stars.empty() && !IsBigOrderPushPacket(p) && ApplyPush(p, nLength)) Repaint();
    return;
  }
  // An answer counts only if it carries this pane's id and IsCurrentPacket accepts it; otherwise
  // it would replace the stars with another request's data.
  if (wType != kStarRequest || LoadStarValue<INT32>(p + 4) != (INT32)GetId() || !IsCurrentPacket(p)) return;
  if (nLength < 28) {
    WriteChartLibError("StarField", __LINE__, "star-field answer shorter than its head; dropped");
    return;
  }
  const DWORD dwMask = LoadStarValue<DWORD>(p + 16), dwExtMask = LoadStarValue<DWORD>(p + 20);
  INT32 nData = LoadStarValue<INT32>(p + 24);
  // The announced size is held to what arrived: a 128-byte packet that announces 200 bytes of
  // records is read for 128 - 28 = 100. A negative size becomes 0.
  if (nData < 0 || nData > nLength - 28) {
    CString text;
    text.Format("star-field answer of %d bytes announces %d bytes of records; the held ones are read", nLength, nData);
    WriteChartLibError("StarField", __LINE__, text);
    nData = std::max(0, std::min(nData, nLength - 28));
  }
  // The previous answer cut the security list down to the records it accepted. It is refilled here
  // because BuildStars takes the list's size as the upper limit for new stars.
  FillSecurities(m_Params);
  BuildStars(p + 28, nData, dwMask, dwExtMask);
}

// Updates stars from pushed quotes and returns 1 if anything visible changed. A record has an
// 8-byte key, 24 bytes of extra values and, at offset 32, a quote whose size depends on the
// market. The caller guarantees at least 20 bytes.
int CCutStarField::ApplyPush(const BYTE* pPacket, int nLength) {
  const INT32 nCount = LoadStarValue<INT32>(pPacket + 16);
  int nAt = 20, nChanged = 0;
  for (INT32 i = 0; i < nCount && nAt + 32 <= nLength; ++i) {
    const StockKey key = LoadStarValue<StockKey>(pPacket + nAt);
    const int nQuote = GetRealTimeDataSize(&key, 0);
    // Without a valid quote size the start of the next record is unknown, so reading ends here;
    // updates already made are kept.
    if (nQuote <= 0 || nAt + 32 + nQuote > nLength) break;
    INT32 extra[6];
    std::memcpy(extra, pPacket + nAt + 8, sizeof extra);
    // The quote starts zeroed and takes no more than its own size, so a shorter market record
    // leaves the remaining fields at zero.
    ReportQuoteData quote{};
    std::memcpy(&quote, pPacket + nAt + 32, std::min<size_t>(sizeof quote, (size_t)nQuote));
    for (StarRecord& star : m_Stars) {
      if (!star.stock || !(star.stock->m_Key == key)) continue;
      const double x = star.x.value, y = star.y.value;
      const BYTE trend = star.trend;
      // Only values, trend and stock are written; the flags stay, so the current star keeps its
      // ring through a push.
      ComputeStar(&star, &quote, reinterpret_cast<const ReportQuoteExtra*>(extra), star.stock);
      if (x != star.x.value || y != star.y.value || trend != star.trend) ++nChanged;
    }
    nAt += 32 + nQuote;
  }
  // A changed X can break the order that the search near a point needs, and a changed value can
  // move the ranges. Both are put right once, after the last record.
  if (nChanged) {
    SortStars();
    if (m_pFigure) m_pFigure->UpdateLayout();
  }
  return nChanged ? 1 : 0;
}

// Looks up the price unit itself, or uses 1 without a stock. BuildStars calls the other overload
// with a unit it already has, to save that lookup for each record.
void CCutStarField::ComputeStar(StarRecord* pStar, const ReportQuoteData* pQuote, const ReportQuoteExtra* pExtra,
                                StockRecord* pStock) {
  ComputeStar(pStar, pQuote, pExtra, pStock, pStock ? GetPriceUnit(pStock) : 1);
}

void CCutStarField::ComputeStar(StarRecord* pStar, const ReportQuoteData* pQuote, const ReportQuoteExtra* pExtra,
                                StockRecord* pStock, int nUnit) {
  if (!pStar) return;
  pStar->x.value = GetReportFieldValue(pQuote, pExtra, pStock, nUnit, m_nXField);
  pStar->y.value = GetReportFieldValue(pQuote, pExtra, pStock, nUnit, m_nYField);
  // Zero stands for up and also for unknown, as when the quote or the stock is absent. A last
  // price of 990 against a previous close of 1000 gives 1, equal prices give 2.
  pStar->trend = 0;
  if (pQuote && pStock) {
    if (pQuote->m_lLast < pStock->m_lPrevClose) pStar->trend = 1;
    else if (pQuote->m_lLast == pStock->m_lPrevClose) pStar->trend = 2;
  }
  pStar->stock = pStock;
}

void CCutStarField::BuildStars(const BYTE* pData, int nLength, DWORD dwMask, DWORD dwExtMask) {
  const int nSecurities = (int)m_Securities.GetSize();
  // With no securities the method leaves the stars and the picture as they are.
  if (nSecurities < 1) return;
  // The stars are rebuilt in the storage of the last ones: an answer comes every few seconds
  // and the list keeps its size.
  std::vector<StarRecord>& stars = m_Stars;
  stars.clear();
  // Room is made for the full count, and the unused tail is cut off after reading. As the list was
  // cleared first, these are fresh records without an old current mark.
  stars.resize((size_t)nSecurities);
  int nTaken = 0;
  if (!pData) {
    for (int i = 0; i < nSecurities; ++i)
      ComputeStar(&stars[(size_t)nTaken++], nullptr, nullptr, static_cast<StockRecord*>(m_Securities.GetAt(i)));
  } else {
    // Room for every record at once: the list is refilled with each answer.
    m_Securities.SetSize(0, nSecurities);
    const BOOL bProvider = m_pView && GetDataProvider(m_pView);
    const BYTE* p = pData;
    const BYTE* pEnd = pData + nLength;
    // The price unit belongs to the market type: asked once for each run of one type.
    WORD wUnitType = 0;
    int nUnit = 1;
    while (p < pEnd && nTaken < nSecurities) {
      // The slots are zeroed for each record, so a field absent from this one cannot keep the
      // value of the one before.
      INT32 slots[QUOTE_SLOT_COUNT] = {}, extension[QUOTE_EXTENSION_COUNT] = {};
      DWORD header[2] = {0, 0};
      const BYTE* pNext = UnpackMaskedFields(p, (size_t)(pEnd - p), dwMask, dwExtMask, slots, extension, header);
      if (!pNext) {
        WriteChartLibError("StarField", __LINE__, "star-field answer ends inside a record; the rest is dropped");
        break;
      }
      StockKey key;
      std::memcpy(&key, p, sizeof key);
      // Moves on before the tests below, whose continue would otherwise read the same record again
      // without end. The key was copied first, as it stands at the record's start.
      p = pNext;
      const WORD t = key.m_wMarketType;
      // Stocks only; a record left out leaves no star, so that it neither sits at (0, 0)
      // nor pulls the ranges there.
      const BOOL bStock = (t & 0xF000) == 0x1000 && ((t & 0x0F00) == 0 || ((t & 0xF) != 0 && (t & 0xF) != 14));
      // By this test 0x1001 passes, 0x2001 fails on its top digit, and 0x110E fails because its
      // low digit is 14.
      if (!bStock || !bProvider) continue;
      StockRecord* pStock = FindStockByCodeText(&key);
      if (!pStock) continue;
      // The test on nTaken forces a lookup for the first star, whatever its market type. A run of
      // types A, A, B asks twice.
      if (nTaken == 0 || pStock->m_Key.m_wMarketType != wUnitType) {
        wUnitType = pStock->m_Key.m_wMarketType;
        nUnit = GetPriceUnit(pStock);
      }
      ComputeStar(&stars[(size_t)nTaken++], reinterpret_cast<const ReportQuoteData*>(slots),
                  reinterpret_cast<const ReportQuoteExtra*>(extension), pStock, nUnit);
      // The list is rebuilt alongside the stars, so it ends up holding the accepted securities
      // alone; the export prints its size as the total.
      m_Securities.Add(pStock);
    }
  }
  stars.resize((size_t)nTaken);
  const StarRecord* pOwn = FindStar(m_pStock);
  // The stock pointer is taken out before sorting, because SortStars moves the records and pOwn
  // would then point at a different star.
  StockRecord* pCurrent = pOwn ? pOwn->stock : nullptr;
  // If the current security has no star in this page, the first one in the list takes its place.
  if (!pCurrent && m_Securities.GetSize() > 0) pCurrent = static_cast<StockRecord*>(m_Securities.GetAt(0));
  SortStars();
  // Selecting comes before UpdateLayout because it sets the figure's value decimals, which the Y
  // range is computed with.
  if (pCurrent) SelectStar(pCurrent, nullptr);
  if (m_pFigure) m_pFigure->UpdateLayout();
  Repaint();
}

void CCutStarField::SortStars() {
  // The order is found on the bare X values and the stars are moved once: sorting the stars
  // themselves copies every value record many times over. The same stable sort with the same
  // comparison gives the same order.
  std::vector<std::pair<double, int>>& order = m_SortOrder;
  order.resize(m_Stars.size());
  // Pairs of X and old index are sorted in place of the records: X values 3, 1, 1 give the index
  // order 1, 2, 0. Equal values keep their former order.
  for (size_t i = 0; i < m_Stars.size(); ++i) order[i] = {m_Stars[i].x.value, (int)i};
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first < b.first; });
  m_SortedStars.resize(m_Stars.size());
  for (size_t i = 0; i < order.size(); ++i) m_SortedStars[i] = m_Stars[(size_t)order[i].second];
  // The swap trades storage between the two lists, so both buffers are used again next time.
  // Pointers and indices to stars taken before the call no longer lead to the same star.
  m_Stars.swap(m_SortedStars);
}

// Compares the security keys, not the record pointers, and returns the first match. The pointer
// holds until the stars are sorted or rebuilt.
StarRecord* CCutStarField::FindStar(const StockRecord* pStock) {
  if (!pStock) return nullptr;
  for (StarRecord& star : m_Stars)
    if (star.stock && star.stock->m_Key == pStock->m_Key) return &star;
  return nullptr;
}

// Makes a security the current one for the pane, the figure and the linked view. The star may be
// left null and is then searched for; a security without a star is still selected, just without a
// ring.
void CCutStarField::SelectStar(StockRecord* pStock, StarRecord* pStar) {
  if (!m_pView || !pStock) return;
  if (!pStar) pStar = FindStar(pStock);
  // The mark is removed from all stars first, so at most one of them carries it afterwards.
  for (StarRecord& star : m_Stars) star.flags &= (WORD)~STAR_CURRENT;
  if (pStar) pStar->flags |= STAR_CURRENT;
  SetStockRecord(pStock);
  if (m_pFigure) m_pFigure->SetValueDecimals(GetPriceDecimals(&pStock->m_Key));
  // The pane's security is the view's current one (the view asks its current page): the
  // page's commands (intraday, technical analysis, company profile) open the chosen star's
  // security. The page parameters stay as they are, as they name the block or category.
  // The chart of the linked main view shows the star's security and asks for its data.
  m_pView->PassStockToLinkedView(pStock);
  RequestLinkedChart();
  Repaint();
}

void CCutStarField::RequestLinkedChart() {
  CViewObject* pMain = m_pView ? m_pView->GetLinkedMainView() : nullptr;
  CKPBase* pPage = pMain ? pMain->GetCurrentPage() : nullptr;
  // The pane must not ask itself: when its own request cannot be built, BuildRequest leads through
  // BuildStars and SelectStar back to this method and would repeat without end.
  if (!pPage || pPage == this || !GetDataProvider(m_pView)) return;
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT nCount = 0;
  pPage->BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, kLinkedChartRequestOption, 0);
  if (packets.GetSize() == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, stocks.IsEmpty() ? nullptr : &stocks, 1);
}

int CCutStarField::OnNotify(WPARAM wParam, LPARAM lParam) {
  if (wParam == 13 && lParam) {
    // The message parameter is taken as a StockRecord pointer, so a sender of notification 13 must
    // pass exactly that.
    SelectStar(reinterpret_cast<StockRecord*>(lParam), nullptr);
    return 1;
  }
  return 0;
}

// Shows the texts that the last HitTest left in the tip members; an empty title is replaced by the
// pane's own.
void CCutStarField::ShowTip() {
  if (m_strTipTitle.IsEmpty()) m_strTipTitle = kStarTitle;
  if (!m_pView) return;
  TipDialogText tip;
  tip.strKey = m_strTipTitle;
  tip.strMessage = m_strTipText;
  m_pView->ExecutePanelCommand(30010, &tip);
}

// ---- Commands and menus ----

int CCutStarField::OnCommand(WPARAM wParam, LPARAM) {
  const int nId = (int)LOWORD(wParam);
  CString key;
  key.Format("%d", nId);
  if (nId >= 29190 && nId <= 29209) {
    // The command id is also the profile key: command 29192 reads the entry "29192". A missing
    // entry reads as 0 and leaves the column unchanged.
    const int nColumn = ReadStarProfileInt(kStarSectionX, key, 0);
    if (nColumn != 0) {
      m_nXField = nColumn;
      WriteStarProfileInt(kStarSectionX, kStarCurrentKey, nColumn);
    }
  } else if (nId >= 29211 && nId <= 29230) {
    const int nColumn = ReadStarProfileInt(kStarSectionY, key, 0);
    if (nColumn != 0) {
      m_nYField = nColumn;
      WriteStarProfileInt(kStarSectionY, kStarCurrentKey, nColumn);
    }
  } else if (nId == 29179 || nId == 29180) {
    // These two commands set both axes at once and store the choice, which ReadFields takes up
    // when the next pane is made.
    m_nXField = STAR_COLUMN_FLOAT_A;
    m_nYField = nId == 29179 ? STAR_COLUMN_PRICE : STAR_COLUMN_CHANGE_PCT;
    WriteStarProfileInt(kStarSectionX, kStarCurrentKey, m_nXField);
    WriteStarProfileInt(kStarSectionY, kStarCurrentKey, m_nYField);
  } else {
    return 0;
  }
  // LoadPage must come first: it fills the security list, and the request is built from that list
  // and the new columns.
  LoadPage(nullptr);
  RequestData();
  return 1;
}

int CCutStarField::PrepareMenu(CMenu* pMenu) {
  if (!pMenu) return 0;
  for (int i = 0; i < 20; ++i) {
    CString key;
    key.Format("%d", 29190 + i);
    // Entries missing from the profile read as 0, so a column of 0 must not match them. The first
    // match ends the search, since a radio group shows one mark.
    if (ReadStarProfileInt(kStarSectionX, key, 0) == m_nXField && m_nXField != 0) {
      pMenu->CheckMenuRadioItem(29190, 29210, UINT(29190 + i), MF_BYCOMMAND);
      break;
    }
  }
  for (int i = 0; i < 20; ++i) {
    CString key;
    key.Format("%d", 29211 + i);
    const BOOL bOn = ReadStarProfileInt(kStarSectionY, key, 0) == m_nYField;
    // Y entries are checked or unchecked one by one, so marks from an earlier column are cleared
    // as well.
    pMenu->CheckMenuItem(UINT(29211 + i), MF_BYCOMMAND | (bOn ? MF_CHECKED : MF_UNCHECKED));
  }
  const BOOL bFloat = m_nXField == STAR_COLUMN_FLOAT_A;
  pMenu->CheckMenuItem(29179, MF_BYCOMMAND | (bFloat && m_nYField == STAR_COLUMN_PRICE ? MF_CHECKED : MF_UNCHECKED));
  pMenu->CheckMenuItem(29180,
                       MF_BYCOMMAND | (bFloat && m_nYField == STAR_COLUMN_CHANGE_PCT ? MF_CHECKED : MF_UNCHECKED));
  return 1;
}

int CCutStarField::ShowContextMenu(CViewObject*, int x, int y) {
  return m_pFigure && m_pFigure->GetPlotArea().PtInRect(CPoint(x, y)) ? 26039 : -1;
}

// ---- Keys, cross-hair and readouts ----

int CCutStarField::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!m_pView) return 0;
  switch (nChar) {
    case VK_RETURN:
      // Enter acts as a double click at the cross-hair and selects the star nearest to it.
      if (m_pFigure) m_pFigure->OnLButtonDblClk(0, m_ptCross.x, m_ptCross.y, 0);
      return 1;
    case VK_PRIOR:
    case VK_NEXT: {
      StockRecord* pNext = m_pView->NextStock(m_pStock, nChar == VK_NEXT);
      if (pNext) SelectStar(pNext, nullptr);
      return 1;
    }
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Movement keys leave the switch and are handled below; keys not listed return 0 as not
      // handled.
      break;
    default:
      return 0;
  }
  POINT pt = m_ptCross;
  const int nStep = StarKeyHeld(VK_SHIFT) ? kStarKeyStep : 1;
  CRect rc;
  if (m_pFigure) {
    rc = m_pFigure->GetPlotArea();
    rc.DeflateRect(kStarEdgeInset, kStarEdgeInset);
    // Negative coordinates mean that the cross-hair has not been placed yet, so the first key
    // press starts from the middle.
    if (pt.x < 0 || pt.y < 0) pt = rc.CenterPoint();
  }
  switch (nChar) {
    case VK_END: pt.x = rc.right; break;
    case VK_HOME: pt.x = rc.left; break;
    case VK_LEFT: pt.x -= nStep; break;
    case VK_RIGHT: pt.x += nStep; break;
    case VK_UP: pt.y -= nStep; break;
    case VK_DOWN: pt.y += nStep; break;
    default: break;
  }
  if (m_pFigure) {
    // Keeps the cross-hair on the value range: with the right end at 208, a Shift step of 80 from
    // 200 stops at 208, not 280.
    pt.x = std::min<LONG>(std::max<LONG>(pt.x, rc.left), rc.right);
    pt.y = std::min<LONG>(std::max<LONG>(pt.y, rc.top), rc.bottom);
  }
  // Moving first stores the new point, so the two calls after it do not draw the cross-hair again.
  // HitTest is called directly because OnMouseMove skips it when the point equals the stored one.
  MoveCrossHair(pt);
  HitTest(pt.x, pt.y, m_pView, 0, 0);
  OnMouseMove(0, pt.x, pt.y, 0);
  return 1;
}

// Draws both lines in XOR, so a second call with the same point and pen removes them. A point
// outside the plot draws nothing but is still stored, which makes a later erase of it draw nothing
// either.
void CCutStarField::DrawCrossHair(CDC* pDC, POINT point) {
  if (pDC && m_pFigure) {
    const CRect rc = m_pFigure->GetPlotArea();
    if (rc.PtInRect(point)) {
      const ColorItem* pItem = FindPainterColour(kStarCursorLine);
      CPen pen(pItem ? pItem->penStyle : PS_SOLID, pItem ? std::max(1, pItem->penWidth) : 1,
               pItem ? pItem->colour : (COLORREF)0x808080);
      CPen* pOld = pDC->SelectObject(&pen);
      const int nRop = pDC->SetROP2(R2_XORPEN);
      pDC->MoveTo(point.x, rc.top + 1);
      pDC->LineTo(point.x, rc.bottom - 1);
      pDC->MoveTo(rc.left + 1, point.y);
      pDC->LineTo(rc.right - 1, point.y);
      pDC->SetROP2(nRop);
      pDC->SelectObject(pOld);
    }
  }
  m_ptCross = point;
}

void CCutStarField::MoveCrossHair(POINT point) {
  CWnd* pWnd = m_pView ? m_pView->GetWindow() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd()) {
    m_ptCross = point;
    return;
  }
  CClientDC dc(pWnd);
  // The first call erases the lines at the old point, the second draws them at the new one. This
  // holds only while the screen really shows the cross-hair at m_ptCross.
  DrawCrossHair(&dc, m_ptCross);
  DrawCrossHair(&dc, point);
}

int CCutStarField::HitTest(int x, int y, CViewObject*, int, LPARAM) {
  const CPoint pt(x, y);
  CKPBase* pChild = ChildAtPoint(pt);
  if (pChild != m_pFigure || !m_pFigure) {
    // Outside the figure the Y text is emptied, and Draw then leaves out the Y readout.
    m_strTipY.Empty();
    return 0;
  }
  if (pt != CPoint(m_ptCross)) MoveCrossHair(pt);
  // Fills the member texts that Draw shows in the axis strips and ShowTip in its dialog.
  m_pFigure->GetStarTip(&m_strTipTitle, &m_strTipText, &m_strTipX, &m_strTipY, pt);
  return 1;
}

int CCutStarField::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  CCutBase::OnMouseMove(nFlags, x, y, lExtra);
  if (!m_pFigure) return 0;
  if (CPoint(x, y) != CPoint(m_ptCross)) HitTest(x, y, m_pView, 0, 0);
  CRect rcFigure;
  m_pFigure->GetRect(&rcFigure);
  const CRect rcPlot = m_pFigure->GetPlotArea();
  // The X readout in the bottom axis strip, the Y readout in the left one.
  CRect rcX(x, rcPlot.bottom + 1, x + kStarLabelSize, rcFigure.bottom);
  // A label that would pass the figure's right side goes to the left of the point: with x = 950
  // and the side at 1000, it covers 850 to 950. The next line then keeps it from entering the left
  // strip.
  if (x + kStarLabelSize > rcFigure.right) rcX.SetRect(x - kStarLabelSize, rcX.top, x, rcX.bottom);
  if (rcX.left < rcPlot.left) rcX.OffsetRect(rcPlot.left - rcX.left, 0);
  CRect rcY(rcFigure.left, y, rcPlot.left - 1, y + kStarLabelSize);
  if (y + kStarLabelSize > m_rcCurrent.bottom) rcY.SetRect(rcY.left, y - kStarLabelSize, rcY.right, y);
  if (rcY.top < rcPlot.top) rcY.OffsetRect(0, rcPlot.top - rcY.top);
  // The strips are repainted only if a label has moved, which spares painting when the mouse
  // reports the same place again.
  if (rcX != m_rcXLabel || rcY != m_rcYLabel) {
    if (CWnd* pWnd = m_pView ? m_pView->GetWindow() : nullptr) {
      if (pWnd->GetSafeHwnd()) {
        // Whole strips are invalidated, so the label at the old place disappears along with the
        // new one appearing.
        CRect strips[2] = {CRect(rcPlot.left, rcPlot.bottom + 1, rcFigure.right, rcFigure.bottom),
                           CRect(rcFigure.left, rcFigure.top, rcPlot.left, rcFigure.bottom)};
        for (CRect& r : strips) {
          // InvalidateRect expects device coordinates, whereas the layout is kept in logical ones.
          m_pView->LPtoDP(&r);
          pWnd->InvalidateRect(&r, FALSE);
        }
      }
    }
  }
  m_rcXLabel = rcX;
  m_rcYLabel = rcY;
  return 1;
}

void CCutStarField::Draw(CDC* pDC, int) {
  if (!pDC) return;
  // The readouts of the cross-hair's values in the two axis strips.
  if (!m_rcXLabel.IsRectEmpty() || !m_rcYLabel.IsRectEmpty()) {
    const int nMode = pDC->SetBkMode(OPAQUE);
    const COLORREF crBack = pDC->SetBkColor(RGB(0, 0, 128));
    const COLORREF crText = pDC->SetTextColor(RGB(255, 255, 255));
    // A readout needs both a place from OnMouseMove and a text from HitTest; with either one empty
    // it is left out.
    if (!m_rcXLabel.IsRectEmpty() && !m_strTipX.IsEmpty()) {
      pDC->FillSolidRect(&m_rcXLabel, RGB(0, 0, 128));
      pDC->DrawText(m_strTipX, -1, &m_rcXLabel, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    if (!m_rcYLabel.IsRectEmpty() && !m_strTipY.IsEmpty()) {
      CRect r = m_rcYLabel;
      // The rectangle is 100 high for placing it, but the painted box is limited to 18, about one
      // line of text.
      r.bottom = std::min<LONG>(r.bottom, r.top + 18);
      pDC->FillSolidRect(&r, RGB(0, 0, 128));
      pDC->DrawText(m_strTipY, -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SetTextColor(crText);
    pDC->SetBkColor(crBack);
    pDC->SetBkMode(nMode);
  }
  // The view paints the figure first; the cross-hair goes over it in XOR, as the moves erase it.
  const POINT pt = m_ptCross;
  // After a repaint the cross-hair has to be there again, or the next move would draw the old
  // lines instead of erasing them. It is left out before it is first placed and on printed pages.
  if (pt.x >= 0 && pt.y >= 0 && !pDC->IsPrinting()) DrawCrossHair(pDC, pt);
}

// ---- Export ----

int CCutStarField::ExportToFile(CString strPath, int nMode, LPARAM lArg) {
  // Mode 2 is left to the base class; other modes write the text file. Without stars a message is
  // shown and the result is -1.
  if (nMode == 2) return CKPBase::ExportToFile(strPath, nMode, lArg);
  if (m_Stars.empty() || !m_pFigure) {
    CString text;
    text.Format(kStarNoData, kStarTitle);
    CWnd* pWnd = m_pView ? m_pView->GetWindow() : nullptr;
    ::MessageBox(pWnd ? pWnd->GetSafeHwnd() : nullptr, text, kStarTitle, MB_OK | MB_ICONERROR);
    return -1;
  }
  return WriteTextExport(strPath);
}

int CCutStarField::WriteTextExport(LPCSTR pszPath) {
  // Binary mode keeps the written "\r\n" as it is; text mode would add a second carriage return.
  FILE* f = std::fopen(pszPath, "wb");
  if (!f) return -1;
  char szTime[64] = "";
  const std::time_t now = std::time(nullptr);
  std::strftime(szTime, sizeof szTime, "%Y-%m-%d %A %H:%M", std::localtime(&now));
  CString header;
  // The X caption is asked for with FALSE, so a float column appears here under its resource text
  // and not under the fixed axis caption.
  header.Format("\xB1\xEA    \xCC\xE2:\xD0\xC7\xBF\xD5\xCD\xBC\xCA\xFD\xBE\xDD\xCE\xC4\xB1\xBE\xB5\xBC\xB3\xF6\xCE\xC4\xBC\xFE\r\n"
                "\xB5\xBC\xB3\xF6\xCA\xB1\xBC\xE4:%s\r\n"
                "\xB7\xD6\xC0\xE0\xC3\xFB\xB3\xC6:%s; \xD7\xDC:%d\xB8\xF6\r\n"
                "\xBA\xE1\xD6\xE1(X) :%s\r\n"
                "\xD7\xDD\xD6\xE1(Y) :%s\r\n\r\n"
                "\xB4\xFA\xC2\xEB   \t\xC3\xFB\xB3\xC6   \t\t\xBA\xE1\xD6\xE1\xCA\xFD\xD6\xB5\t\xD7\xDD\xD6\xE1\xCA\xFD\xD6\xB5\r\n",
                szTime, (LPCSTR)m_pFigure->GetTitle(), (int)m_Securities.GetSize(),
                (LPCSTR)StarColumnCaption(m_nXField, FALSE), (LPCSTR)StarColumnCaption(m_nYField, FALSE));
  // 标    题:星空图数据文本导出文件 / 导出时间 / 分类名称 ... 总 ... 个 / 横轴(X) / 纵轴(Y) / 代码 名称 横轴数值 纵轴数值
  std::fwrite((LPCSTR)header, 1, (size_t)header.GetLength(), f);
  // Rows follow the order of the stars, which is ascending X, and stars without a stock are left
  // out.
  for (const StarRecord& star : m_Stars) {
    if (!star.stock) continue;
    CString line;
    // Values are written with two decimals whatever the figure displays.
    line.Format("%s\t%s\t%.2f\t%.2f\r\n", (LPCSTR)star.stock->m_Key.GetCode(), (LPCSTR)star.stock->GetName(),
                star.x.value, star.y.value);
    std::fwrite((LPCSTR)line, 1, (size_t)line.GetLength(), f);
  }
  std::fclose(f);
  return 1;
}
