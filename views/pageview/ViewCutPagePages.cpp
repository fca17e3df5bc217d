// The page view's page kinds per market: the standard page names, the technical-analysis
// and intraday commands, the switch of page kind and security, and the index page rings.
#include <cctype>
#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "core/info/InfoProvider.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/SmallTables.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "charts/intraday/CutStockTrend.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"

namespace {

// These command ids select the page kind throughout the file, both for page names and for page
// types.
constexpr UINT kTechCommand = 30012;
constexpr UINT kIntradayCommand = 30013;
constexpr UINT kStarFieldCommand = 30024;
constexpr UINT kTickCommand = 30038;
constexpr UINT kSpecialFirst = 30074;
// Closes the special range but opens no page: OnPageKindCommand passes it to the figure already
// shown.
constexpr UINT kSpecialParams = 30080;
constexpr UINT kTodayTrendCommand = 29858;
constexpr UINT kChooseStockCommand = 29878;
// InstallSwitchedPage treats this style and the tick style below as exclusive: where it sets one,
// it removes the other.
constexpr DWORD kStyleMultiDay = 0x200000;
constexpr DWORD kStyleTicks = 0x400000;

// Matches type 0x4501 and nothing else, since both the base and the low digit are fixed; gold
// below is 0x4401 in the same way.
BOOL IsIndexFutures(WORD t) { return (t & 0xFFF0) == 0x4500 && (t & 0xF) == 1; }
BOOL IsGoldFutures(WORD t) { return (t & 0xFFF0) == 0x4400 && (t & 0xF) == 1; }
// Both ends count, which makes eleven commands.
BOOL IsMultiDayCommand(UINT c) { return c >= 29937 && c <= 29947; }

// The naming style of the standard pages: 4 names ending in 图, 2 in 页, 1 none, 0 plain.
int NamingStyle() {
  CPublicData* pData = GetPublicData();
  if (!pData) return 0;
  // Several styles may be set at once; the first hit in the order 4, 2, 1 decides.
  if (pData->TestPageStyle(4)) return 4;
  if (pData->TestPageStyle(2)) return 2;
  if (pData->TestPageStyle(1)) return 1;
  return 0;
}

// The security that stands for none: code 000001 without a name.
BOOL IsPlaceholder(const StockRecord* pRecord) {
  // The record must not be null. Both conditions are needed, because a real security may also have
  // code 000001 but then has a name.
  return pRecord->m_Key.GetCode() == "000001" && pRecord->GetName().IsEmpty();
}

// The page-kind word of a technical page: the top byte and the second byte stay, 3 in the
// third, period 6 (day) in the low byte.
int TechPageWord(int nWord) { return int((DWORD(nWord) & 0xFF00FF00) | 0x00030006); }

// The caption of a period ("日线", "5分" ...), empty for an unknown one.
CString GetPeriodName(int nPeriod) {
  CString strName;
  int nMultiplier = 0, nMultiKind = 0;
  WORD wKind = 0;
  // The text is cleared on failure, so nothing that the lookup may have written gets through.
  if (!GetPeriodInfo(nPeriod, &nMultiplier, &wKind, &strName, &nMultiKind)) strName.Empty();
  return strName;
}

}  // namespace

// Gives the standard page's name for a command and market, with result 1. Result 0 leaves strName
// empty and means that there is no named page; callers then open a template frame instead. Indices
// get no name.
int GetMarketPageName(const StockKey* pKey, UINT nCommand, CString& strName) {
  strName.Empty();
  if (pKey && IsStockIndexType(pKey->m_wMarketType)) return 0;
  // A null key is allowed: each market flag below is then false, and the last alternative of every
  // choice applies.
  const WORD t = pKey ? pKey->m_wMarketType : 0;
  const WORD g = t & 0xF000;
  const BOOL bHongKong = pKey && g == 0x2000;
  // The market group is in the top digit, so 0x2003 counts as a Hong Kong warrant and 0x2300 as a
  // Hong Kong index.
  const BOOL bWarrant = bHongKong && (t & 0xF) == 3;
  const BOOL bHkIndex = bHongKong && (t & 0x0F00) == 0x300;
  const BOOL bStock = pKey && g == 0x1000;
  const BOOL bForex = pKey && t >= 0x8000 && t <= 0x8FFF;
  const BOOL bFutures = pKey && (g == 0x4000 || g == 0x5000);
  const BOOL bIndexFutures = pKey && IsIndexFutures(t);
  const BOOL bGold = pKey && IsGoldFutures(t);
  LPCSTR name = nullptr;
  switch (NamingStyle()) {
    case 4:
      switch (nCommand) {
        case 26201: name = "\xB1\xA8\xBC\xDB\xCD\xBC"; break;
        case 28402: name = "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8\xCD\xBC"; break;
        case 28407: name = "\xB7\xD6\xBC\xDB\xCD\xBC"; break;
        case kTechCommand: name = "\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6\xCD\xBC"; break;
        case kIntradayCommand:
          // The warrant test comes before the index test, so a type that meets both gets the
          // warrant name. The same order holds in the other styles.
          name = bHongKong  ? (bWarrant ? "\xB9\xC9\xD6\xA4\xB4\xF3\xC0\xFB\xCA\xD0" : bHkIndex ? "\xB8\xDB\xB9\xC9\xD6\xB8\xCA\xFD" : "\xB8\xDB\xB9\xC9\xB4\xF3\xC0\xFB\xCA\xD0")
                 : bFutures ? "\xC6\xDA\xBB\xF5\xB4\xF3\xC0\xFB\xCA\xD0"
                 : bForex   ? "\xCD\xE2\xBB\xE3\xB4\xF3\xC0\xFB\xCA\xD0"
                            : "\xB9\xC9\xC6\xB1\xB4\xF3\xC0\xFB\xCA\xD0";
          break;
        case 30014: name = "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF\xCD\xBC"; break;
        default: break;
      }
      break;
    case 2:
      switch (nCommand) {
        case 26201: name = "\xB1\xA8\xBC\xDB\xD2\xB3"; break;
        case 28402: name = "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8\xD2\xB3"; break;
        case 28407: name = "\xB7\xD6\xBC\xDB\xD2\xB3"; break;
        case kTechCommand:
          // Index futures and gold have no names of their own in this style; they take the last
          // alternative like other futures.
          name = bHongKong ? (bWarrant ? "\xB9\xC9\xD6\xA4\xBC\xBC\xCA\xF5\xD2\xB3" : bHkIndex ? "\xB8\xDB\xB9\xC9\xD6\xB8\xCA\xFD" : "\xB8\xDB\xB9\xC9\xBC\xBC\xCA\xF5\xD2\xB3")
                 : bStock  ? "\xB9\xC9\xC6\xB1\xBC\xBC\xCA\xF5\xD2\xB3"
                 : bForex  ? "\xCD\xE2\xBB\xE3\xBC\xBC\xCA\xF5\xD2\xB3"
                           : "\xC6\xDA\xBB\xF5\xBC\xBC\xCA\xF5\xD2\xB3";
          break;
        case kIntradayCommand:
          name = bHongKong ? (bWarrant ? "\xB9\xC9\xD6\xA4\xB7\xD6\xCA\xB1\xD2\xB3" : bHkIndex ? "\xB8\xDB\xB9\xC9\xD6\xB8\xCA\xFD" : "\xB8\xDB\xB9\xC9\xB7\xD6\xCA\xB1\xD2\xB3")
                 : bStock  ? "\xB9\xC9\xC6\xB1\xB7\xD6\xCA\xB1\xD2\xB3"
                 : bForex  ? "\xCD\xE2\xBB\xE3\xB7\xD6\xCA\xB1\xD2\xB3"
                           : "\xC6\xDA\xBB\xF5\xB7\xD6\xCA\xB1\xD2\xB3";
          break;
        case 30014: name = "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF\xD2\xB3"; break;
        default: break;
      }
      break;
    case 1:
      // This style has no standard pages, so every command reports 0.
      return 0;
    default:
      switch (nCommand) {
        case 26201: name = "\xB1\xA8\xBC\xDB"; break;
        case 28402: name = "\xB3\xC9\xBD\xBB\xC3\xF7\xCF\xB8"; break;
        case 28407: name = "\xB7\xD6\xBC\xDB"; break;
        // Index futures and gold are tested first; otherwise they would get the general futures
        // name.
        case kTechCommand:
          // Gold futures have one page for both commands: the gold page.
          name = bIndexFutures ? "\xB9\xC9\xD6\xB8\xC6\xDA\xBB\xF5\xBC\xBC\xCA\xF5"
                 : bGold       ? "\xBB\xC6\xBD\xF0\xC6\xDA\xBB\xF5\xB7\xD6\xCA\xB1"
                 : bHongKong   ? "\xB8\xDB\xB9\xC9\xBC\xBC\xCA\xF5"
                 : bStock      ? "\xB9\xC9\xC6\xB1\xBC\xBC\xCA\xF5"
                 : bForex      ? "\xCD\xE2\xBB\xE3\xBC\xBC\xCA\xF5"
                               : "\xC6\xDA\xBB\xF5\xBC\xBC\xCA\xF5";
          break;
        case kIntradayCommand:
          // The two special futures must precede bFutures, which is also true for them: 0x4501 and
          // 0x4401 both lie in group 0x4000.
          name = bHongKong       ? (bWarrant ? "\xB9\xC9\xD6\xA4\xCA\xB5\xCA\xB1" : bHkIndex ? "\xB8\xDB\xB9\xC9\xD6\xB8\xCA\xFD" : "\xB8\xDB\xB9\xC9\xCA\xB5\xCA\xB1")
                 : bIndexFutures ? "\xB9\xC9\xD6\xB8\xC6\xDA\xBB\xF5\xB7\xD6\xCA\xB1"
                 : bGold         ? "\xBB\xC6\xBD\xF0\xC6\xDA\xBB\xF5\xB7\xD6\xCA\xB1"
                 : bFutures      ? "\xC6\xDA\xBB\xF5\xB7\xD6\xCA\xB1"
                 : bForex        ? "\xCD\xE2\xBB\xE3\xB7\xD6\xCA\xB1"
                                 : "\xB9\xC9\xC6\xB1\xB7\xD6\xCA\xB1";
          break;
        case 30014: name = "\xD7\xCA\xC1\xCF"; break;
        default: break;
      }
      break;
  }
  if (!name) return 0;
  strName = name;
  return 1;
}

// Copies the letters that name the commodity from the start of a futures code. The number of
// characters depends on the market base, and FALSE leaves an empty string when the buffer is
// valid.
BOOL GetFuturesCommodityCode(const StockKey* pKey, char* pOut, int nSize) {
  if (!pOut || nSize <= 0) return FALSE;
  // The buffer is filled with zeros and put writes at most nSize - 1 characters, so the result is
  // terminated even when it is cut short.
  memset(pOut, 0, size_t(nSize));
  if (!pKey || (pKey->m_wMarketType & 0xF000) != 0x4000) return FALSE;
  const CString strCode = pKey->GetCode();
  const WORD wBase = pKey->m_wMarketType & 0xFFF0;
  auto put = [&](int n) {
    // Three limits apply: the wanted length, the buffer and the code itself. With nSize 3 and n 5,
    // two characters are copied.
    for (int i = 0; i < n && i < nSize - 1 && i < strCode.GetLength(); ++i) pOut[i] = strCode[i];
  };
  // The cast to BYTE matters: isalpha is undefined for the negative values that a signed char can
  // hold.
  auto letter = [&](int i) { return i < strCode.GetLength() && isalpha(BYTE(strCode[i])); };
  // This market uses one letter, so a code like A0501 gives "A".
  if (wBase == 0x4100) {
    if (!letter(0)) return FALSE;
    put(1);
    return TRUE;
  }
  // These markets use two characters: CU0501 gives "CU". Gold futures are left out and end at the
  // final FALSE.
  if (wBase == 0x4200 || wBase == 0x4300 || wBase == 0x4500 || (wBase == 0x4400 && !IsGoldFutures(pKey->m_wMarketType))) {
    if (!letter(0) && !letter(1)) return FALSE;
    put(2);
    return TRUE;
  }
  if (wBase >= 0x4600 && wBase <= 0x4630) {
    if (strCode.GetLength() < 2) return FALSE;
    // Here the name runs up to the first digit, so HSI0501 gives "HSI".
    int n = 0;
    while (n < strCode.GetLength() && !isdigit(BYTE(strCode[n]))) ++n;
    // Base 0x4600 takes at least two characters; the length test above makes sure that they exist.
    if (wBase == 0x4600 && n < 2) n = 2;
    put(n);
    return TRUE;
  }
  return FALSE;
}

// ---- Installing a switched page ----

void CViewCutPage::InstallSwitchedPage(const PageParams& params, UINT nCommand, BOOL bTrendStyles, BOOL bAllowTick) {
  // The page factory empties the security list the page steps through: it is given back.
  CPtrArray stocks;
  // The copy must be taken before CreateCutPage, which empties the list.
  stocks.Copy(*GetStockList(0));
  CreateCutPage(&params, 1, 1, 0, 0);
  // Read from the view after creation, not from the argument, so the styles below follow the type
  // that the view actually has.
  const int t = m_PageParams.type;
  if (bTrendStyles && m_pCurrentPage && (t == 96 || (bAllowTick && t == 113))) {
    if (IsMultiDayCommand(nCommand)) {
      // The style is set before the command, so the page already has it when it handles the number
      // of days.
      AddPageStyle(kStyleMultiDay, TRUE);
      m_pCurrentPage->OnCommand(nCommand, 0);
      RemovePageStyle(kStyleTicks, TRUE);
    } else if (nCommand == kTodayTrendCommand) {
      // The page object handles this command itself; of the two styles only the tick style is
      // removed here.
      m_pCurrentPage->OnCommand(nCommand, 0);
      RemovePageStyle(kStyleTicks, TRUE);
    } else if (nCommand == kTickCommand) {
      AddPageStyle(kStyleTicks, TRUE);
      RemovePageStyle(kStyleMultiDay, TRUE);
    } else {
      // Any other command returns the page to the plain view, with neither ticks nor several days.
      RemovePageStyle(kStyleTicks | kStyleMultiDay, TRUE);
    }
  }
  Layout(CRect(0, 0, 0, 0), -1);
  // The earlier days go out with the page's own requests (its column's among them), as the
  // Down key sends them: a refresh of the view leaves them out.
  auto* pTrend = dynamic_cast<CCutStockTrend*>(m_pCurrentPage);
  if (pTrend && IsMultiDayCommand(nCommand))
    pTrend->RequestData();
  else
    RefreshData();
  // Given back after the requests above; an empty list is not set, so whatever CreateCutPage left
  // stays.
  if (!stocks.IsEmpty()) SetStockList(&stocks, &m_PageParams);
  if (m_pDataProvider) m_pDataProvider->SetDefaultView(this);
}

// Opens a listed page for the security and returns its frame. Null after a message means that the
// page could not be opened; a view without a page frame gives null silently.
CKPChildFrame* CViewCutPage::OpenNamedPage(const CString& strName, const StockKey& key) {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame) return nullptr;
  // A page that the list does not know is reported here once, not by the frame as well.
  CPageRecord record;
  // The record is loaded just to learn whether the page exists. An unknown name never reaches the
  // frame, which would report it too.
  CKPChildFrame* pOpened = GetPageConfig()->LoadPageInfo(strName, &record) ? pFrame->OpenPageWithStock(strName, &key) : nullptr;
  if (!pOpened) {
    CString text;
    text.Format("\xD2\xB3\xC3\xE6\xCE\xC4\xBC\xFE [%s] \xB2\xBB\xB4\xE6\xD4\xDA,\xC7\xEB\xD6\xD8\xD0\xC2\xBD\xA8\xC1\xA2\xA3\xA1", strName.GetString());
    ShowPageMessage(text, MB_OK);
  }
  return pOpened;
}

// ---- Technical analysis (30012) ----

int CViewCutPage::OpenPageFile(StockRecord* pRecord) {
  // Taken before any page is opened, since opening one can change the active frame and the
  // comparison below needs the earlier one.
  CKPChildFrame* pActive = GetActiveChildFrame();
  if (!pRecord) pRecord = GetCurrentStock();
  if (!pRecord || IsPlaceholder(pRecord)) return 0;
  // A copy, so the later steps do not depend on the record once pages are being opened.
  const StockKey key = pRecord->m_Key;
  CKPChildFrame* pTarget = nullptr;
  CString strName;
  if (GetMarketPageName(&key, kTechCommand, strName)) {
    if (!GetPageFrame()) return 0;
    pTarget = OpenNamedPage(strName, key);
    if (!pTarget) return 0;
  }
  if (IsAuxiliaryView()) {
    CKPChildFrame* pFrame = GetPageFrame();
    CViewCutPage* pCur = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
    // An auxiliary view lets the frame's current page show its own security. The test against this
    // view prevents endless recursion.
    if (IsLiveWnd(pCur) && pCur != this) pCur->OpenPageFile(nullptr);
    return 0;
  }
  if (!pTarget) pTarget = OpenTemplateFrame(-1, TRUE);
  CViewCutPage* pView = this;
  // If the page goes into another frame, that frame's current view does the work; otherwise this
  // view does.
  if (pTarget && pTarget != pActive) pView = pTarget->GetCurrentCutPage();
  if (!pView) return 0;
  // Starting from the view's own parameters keeps the fields that are not set here.
  PageParams params = pView->m_PageParams;
  params.stock = key;
  // An index has its own technical page type, 36; other securities use 105.
  params.type = IsStockIndexType(key.m_wMarketType) ? 36 : 105;
  // For example, 0x12345678 becomes 0x12035606.
  params.selector = TechPageWord(params.selector);
  pView->InstallSwitchedPage(params, kTechCommand, FALSE, FALSE);
  // The other frame comes to the front after its page is installed, so it does not appear with the
  // old one.
  if (pView != this) pTarget->ActivateFrame(-1);
  return 1;
}

// ---- Intraday and the other page kinds ----

void CViewCutPage::OnIntradayCommand() {
  StockRecord* pRecord = GetCurrentStock();
  if (!pRecord || IsPlaceholder(pRecord)) return;
  // Remembered before OpenNamedPage can change it; SwitchStockPageFrom uses it to tell whether the
  // page lands in another frame.
  CKPChildFrame* pActive = GetActiveChildFrame();
  CKPChildFrame* pTarget = nullptr;
  CString strName;
  if (GetMarketPageName(&pRecord->m_Key, kIntradayCommand, strName)) {
    const StockKey key = pRecord->m_Key;
    pTarget = OpenNamedPage(strName, key);
    if (!pTarget) return;
  }
  // The null record makes the switch use this view's current security.
  SwitchStockPageFrom(nullptr, kIntradayCommand, pTarget, pActive);
}

// Entry for callers that have opened nothing yet, so the frame active now is the right one to
// compare with.
BOOL CViewCutPage::SwitchStockPage(StockRecord* pRecord, UINT nCommand, CKPChildFrame* pFrame) {
  return SwitchStockPageFrom(pRecord, nCommand, pFrame, GetActiveChildFrame());
}

// The page type of a page-kind command for the parameters' security.
static void SetPageTypeOfCommand(PageParams& params, UINT nCommand, BOOL bOtherFrame) {
  if (nCommand == kStarFieldCommand) {
    params.type = 114;
  } else if (nCommand >= kSpecialFirst && nCommand <= kSpecialParams) {
    params.type = 116;
    // The command becomes the low word: 30074 gives 112 (0x70) and 30079 gives 117 (0x75). The
    // high word stays.
    params.selector = int((DWORD(params.selector) & 0xFFFF0000) | (nCommand - 29962));
  } else {
    params.type = QueryIndexKind(&params.stock);
    // Replaces just the low byte, so 0x30006 becomes 0x30030.
    params.selector = int((DWORD(params.selector) & ~0xFFu) | 0x30);
  }
  // In the view's own frame the type stays as set above, and ticks or several days are shown
  // through styles in InstallSwitchedPage.
  if (!bOtherFrame) return;
  // Ticks apply to the plain intraday type alone; an index type keeps its page.
  if (nCommand == kTickCommand && params.type == 96) params.type = 113;
  if (IsMultiDayCommand(nCommand)) params.type = 115;
}

// Switches either the current page of another frame or this view, depending on whether pFrame
// differs from pActive. The caller must have taken pActive before opening pFrame. TRUE means that
// a page was installed or the request was passed on.
BOOL CViewCutPage::SwitchStockPageFrom(StockRecord* pRecord, UINT nCommand, CKPChildFrame* pFrame,
                                       CKPChildFrame* pActive) {
  if (IsAuxiliaryView()) {
    CKPChildFrame* pPageFrame = GetPageFrame();
    CViewCutPage* pCur = pPageFrame ? pPageFrame->GetCurrentCutPage() : nullptr;
    // The frame's current page must be a different, living view, or the call would come back here.
    if (!IsLiveWnd(pCur) || pCur == this) return FALSE;
    pCur->OnIntradayCommand();
    return TRUE;
  }
  if (!pRecord) pRecord = GetCurrentStock();
  if (!pRecord || IsPlaceholder(pRecord)) return FALSE;
  if (!pFrame) pFrame = OpenTemplateFrame(-1, TRUE);
  StockKey key = pRecord->m_Key;
  // The star field needs a security of group 0x1000 that is not an index; for anything else 000001
  // takes its place.
  if (nCommand == kStarFieldCommand && (IsStockIndexType(key.m_wMarketType) || (key.m_wMarketType & 0xF000) != 0x1000)) {
    StockRecord* pStock = FindStock("000001", 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock) {
      // Without a security to show the star field for, the user chooses one.
      if (CKPChildFrame* pTo = pFrame ? pFrame : pActive) pTo->SendMessage(WM_COMMAND, kChooseStockCommand, 0);
      return FALSE;
    }
    key = pStock->m_Key;
  }
  if (pFrame && pFrame != pActive) {
    CViewCutPage* pCur = pFrame->GetCurrentCutPage();
    if (!pCur) return FALSE;
    // The other frame's page supplies the parameters, so its settings survive and only the
    // security and the page kind change.
    PageParams params = pCur->m_PageParams;
    params.stock = key;
    SetPageTypeOfCommand(params, nCommand, TRUE);
    pCur->InstallSwitchedPage(params, nCommand, TRUE, TRUE);
    // Activated last, when the new page is already in place.
    pFrame->ActivateFrame(-1);
    return TRUE;
  }
  PageParams params = m_PageParams;
  // This tests the type before the switch: a view leaving the star field page keeps the security
  // stored in its parameters.
  if (params.type != 114) params.stock = key;
  SetPageTypeOfCommand(params, nCommand, FALSE);
  // Ticks are not allowed as a page type here, because the view stays in its own frame.
  InstallSwitchedPage(params, nCommand, TRUE, FALSE);
  return TRUE;
}

void CViewCutPage::OnPageKindCommand(UINT nID) {
  // This command changes a figure on the present page, so it must not reach the page switch; with
  // any other page shown it does nothing.
  if (nID == kSpecialParams) {
    // The parameters of the special-indicator figure shown, when there is one.
    if (m_PageParams.type == 116 && m_pCurrentPage) m_pCurrentPage->OnCommand(nID, 0);
    return;
  }
  SwitchStockPage(nullptr, nID, nullptr);
}

// ---- Another security ----

int CViewCutPage::ChangeStock(StockRecord* pRecord, DWORD dwFlags, int, CPtrArray* pStocks) {
  if (IsTableShown() || !pRecord) return 0;
  // A reference: the changes below go straight into the view's parameters.
  PageParams& params = m_PageParams;
  const BOOL bIndex = IsStockIndexType(pRecord->m_Key.m_wMarketType);
  const BOOL bIndexOnly = HIWORD(dwFlags) == 1;
  const int t = params.type;
  BOOL bSetKey = TRUE;
  if (t == 96) {
    if (bIndexOnly && bIndex) {
      // An intraday page keeps its security here and is merely rebuilt.
      bSetKey = FALSE;
    } else if (bIndex) {
      params.type = QueryIndexKind(&pRecord->m_Key);
      // 48 is the 0x30 of SetPageTypeOfCommand, but here it replaces the whole word.
      params.selector = 48;
    }
  } else if ((t >= 16 && t <= 34) || t == 40) {
    if (bIndexOnly) {
      // Under the index-only flag an index page ignores ordinary securities and stays on its
      // index.
      bSetKey = bIndex;
      if (bIndex) params.type = QueryIndexKind(&pRecord->m_Key);
    } else {
      // Without the flag the page follows the security: an ordinary one turns an index page into
      // the intraday type 96.
      params.type = bIndex ? QueryIndexKind(&pRecord->m_Key) : 96;
      params.selector = 48;
    }
  } else if (t == 36 || t == 105 || t == 117) {
    // only the security
  } else if ((t >= 160 && t <= 163) || t < 0) {
    // These types accept the security only when the high word of the flags is zero.
    bSetKey = dwFlags <= 0xFFFF;
  } else if (t == 0) {
    params.type = QueryIndexKind(&pRecord->m_Key);
    params.selector = 48;
  } else {
    // Every type not named above falls back to the intraday page.
    params.type = 96;
    params.selector = 48;
  }
  if (bSetKey) params.stock = pRecord->m_Key;
  // CreateCutPage gets a copy, because its argument would otherwise be the very member that holds
  // the view's parameters.
  PageParams installed = params;
  CreateCutPage(&installed, 1, 1, 0, 0);
  Layout(CRect(0, 0, 0, 0), -1);
  if (LOWORD(dwFlags)) Redraw();
  // Set after the page is created, since creation empties the list.
  if (pStocks) SetStockList(pStocks, &m_PageParams);
  return 1;
}

// ---- Periods (F7, F8) ----

// The period that the process asked for last; 0 when none.
static int& CurrentPeriodRequest() {
  static int nPeriod = 0;
  return nPeriod;
}

// The technical page of the view's security with the low half of the page-kind word: the top
// half 1 in a view with its own data box, else 3 with its top byte kept.
static void SetTechPeriodWord(PageParams& params, int nLow, BOOL bOwnBox) {
  // With selector 0x02031105 and period 6 the result is 0x02030006, or 0x10006 with an own data
  // box.
  const DWORD dwHigh = bOwnBox ? 0x10000 : ((DWORD(params.selector) & 0xFF000000) | 0x30000);
  params.type = 105;
  params.selector = int(dwHigh | (DWORD(nLow) & 0xFFFF));
}

// Only sets the parameters for the previous period; no page is created here. Without a current
// security the stored one stays and the result is still 1.
int CViewCutPage::MakeTechPageParamsPrev(int, int a, int b) {
  PageParams& params = m_PageParams;
  // The low half is worked out before the type is overwritten, since it depends on whether the
  // page was intraday. From there the selector 0x30030 gives 1; the next-period method gives 2.
  const int nLow = b != 0 && a == b         ? b
                   : params.type == 96      ? int((DWORD(params.selector) & 0xFF00) | 1)
                                            : PrevPeriod(-1);
  SetTechPeriodWord(params, nLow, IsLocked());
  if (StockRecord* pStock = GetCurrentStock()) params.stock = pStock->m_Key;
  return 1;
}

// Counterpart for the next period. It returns 0 when the view has no current security.
int CViewCutPage::MakeTechPageParamsNext(int, int a, int b) {
  PageParams& params = m_PageParams;
  const int nLow = b != 0 && a == CurrentPeriodRequest() ? b
                   : params.type == 96                   ? int((DWORD(params.selector) & 0xFF00) | 2)
                                                         : NextPeriod(-1);
  SetTechPeriodWord(params, nLow, IsLocked());
  StockRecord* pStock = GetCurrentStock();
  if (!pStock) return 0;
  params.stock = pStock->m_Key;
  return 1;
}

// ---- Index pages ----

// The index page after (bNext) or before a page type of 16-34, skipping the kinds that have
// no page of their own.
static int StepIndexType(int t, BOOL bNext) {
  // Going forward the ring is 16, 17, 19, 20, 24, 25, 26, 28, 29, 33, 34 and back to 16. A skipped
  // type still finds its way: 21 leads to 24.
  if (bNext) {
    if (t == 17) return 19;
    if (t >= 20 && t <= 22) return 24;
    if (t == 26) return 28;
    if (t >= 29 && t <= 31) return 33;
    return t + 1 > 34 ? 16 : t + 1;
  }
  // The exact reverse of the ring above; from the skipped type 22 it goes back to 20.
  if (t == 19) return 17;
  if (t >= 22 && t <= 24) return 20;
  if (t == 28) return 26;
  if (t >= 31 && t <= 33) return 29;
  return t - 1 < 16 ? 34 : t - 1;
}

// The step starts from pView's page when one is given, but the result is written to pSelf.
static int StepIndexPage(CViewCutPage* pSelf, CViewCutPage* pView, BOOL bNext) {
  const PageParams* pFrom = pView ? pView->GetPageParams() : pSelf->GetPageParams();
  const int t = pFrom->type;
  // Type 272 is reported as done without any change; other types outside 16 to 34 are refused.
  if (t == 272) return 1;
  if (t < 16 || t > 34) return 0;
  const int nType = StepIndexType(t, bNext);
  // The qualified call bypasses any override and reaches the view's own parameters, which are to
  // be written.
  PageParams* pOwn = pSelf->CViewObject::GetPageParams();
  pOwn->type = nType;
  // Each index page type has its own index security, so the security must change together with the
  // type.
  StockRecord* pIndex = GetIndexStockOfKind(nType);
  if (!pIndex) return 0;
  pOwn->stock = pIndex->m_Key;
  return 1;
}

// This and the next method just move the parameters on; neither creates a page.
int CViewCutPage::NextIndexPage(CViewCutPage* pView) { return StepIndexPage(this, pView, TRUE); }
int CViewCutPage::PrevIndexPage(CViewCutPage* pView) { return StepIndexPage(this, pView, FALSE); }

// Steps within the five index pages of one exchange, chosen by the security's market. The security
// stays the same, unlike in StepIndexPage.
static int StepExchangePage(PageParams& params, BOOL bNext) {
  static const int kShanghai[] = {17, 18, 21, 22, 23};
  static const int kShenzhen[] = {26, 27, 30, 31, 32};
  if (params.type < 16 || params.type > 34) return 0;
  // Dropping the low digit lets every kind of security of the exchange match, so 0x1101 counts as
  // 0x1100.
  const WORD wExchange = params.stock.m_wMarketType & 0xFFF0;
  const int* pCycle = wExchange == 0x1100 ? kShanghai : wExchange == 0x1200 ? kShenzhen : nullptr;
  if (!pCycle) return 0;
  for (int i = 0; i < 5; ++i)
    if (pCycle[i] == params.type) {
      // Adding 4 modulo 5 is one step back: from 17 at index 0 it leads to 23 at index 4. Forward,
      // 23 wraps to 17.
      params.type = pCycle[(i + (bNext ? 1 : 4)) % 5];
      return 1;
    }
  // A type outside the cycle, such as 20, stays unchanged.
  return 0;
}

int CViewCutPage::NextExchangePage(CViewCutPage*) { return StepExchangePage(m_PageParams, TRUE); }

// Stricter than the forward step: it needs a view without state flag 0x10000.
int CViewCutPage::PrevExchangePage(CViewCutPage* pView) {
  if (!pView || pView->TestStateFlags(0x10000)) return 0;
  const WORD t = m_PageParams.stock.m_wMarketType;
  if (!((t >= 0x1100 && t <= 0x110F) || (t >= 0x1200 && t <= 0x120F))) return 0;
  return StepExchangePage(m_PageParams, FALSE);
}

// ---- Title ----

CString CViewCutPage::GetTitle() {
  // Builds " name-code market+page " for the window title, and falls back to the base class
  // without a named security.
  StockRecord* pStock = GetCurrentStock();
  // A page without a security of its own holds a nameless stand-in record: there is no
  // security to name (the title is the page's).
  if (!pStock || pStock->GetName().IsEmpty()) return CKPBaseView::GetTitle();
  CString strPage;
  // Kinds not listed leave the page part empty, so the title ends with the market name.
  switch (GetPageKind(nullptr)) {
    case 1: strPage = "\xB1\xA8\xBC\xDB\xB1\xED"; break;
    case 2: strPage = "\xC5\xC5\xC3\xFB\xB1\xA8\xBC\xDB\xB1\xED"; break;
    case 3: strPage = "\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"; break;
    case 4: strPage = GetPeriodName(GetPeriod()); break;
    case 5: strPage = CString("\xB4\xF3\xC5\xCC") + GetPeriodName(GetPeriod()); break;
    case 6: case 9: strPage = "\xB4\xF3\xC5\xCC\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"; break;
    // The literal is split because a hex escape takes in all hex digits that follow, and the A and
    // D of "ADM" are such digits.
    case 7: strPage = "\xB4\xF3\xC5\xCC" "ADM\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"; break;
    case 15: strPage = "\xD0\xC7\xBF\xD5\xCD\xBC"; break;
    default: break;
  }
  CString strTitle;
  // Format takes variable arguments, so the strings are passed as plain pointers; the joined
  // temporary lives until the call ends.
  strTitle.Format(" %s-%s %s ", pStock->GetName().GetString(), pStock->m_Key.GetCode().GetString(),
                  (GetMarketName(pStock->m_Key.m_wMarketType) + strPage).GetString());
  return strTitle;
}

// Shows the technical page of a given security from cleared parameters, so nothing of the previous
// page's settings carries over. A null record is ignored.
void CViewCutPage::ShowTechPageForStock(const StockRecord* pRecord) {
  if (!pRecord) return;
  PageParams params;
  params.Clear();
  params.type = 105;
  // The word that TechPageWord gives for 0: page kind 3 and the day period.
  params.selector = 0x30006;
  params.stock = pRecord->m_Key;
  CreateCutPage(&params, 1, 1, 0, 0);
  Layout(CRect(0, 0, 0, 0), -1);
}
