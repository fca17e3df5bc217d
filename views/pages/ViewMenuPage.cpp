/*
 * Shows a menu resource as a page: a title above a list whose rows are the items of one menu
 * level. Item 0 of a level is a header giving columns, rows, style and title; the later items
 * become rows. Opening a row goes down into a submenu, sends a command id to a frame, or runs the
 * command text behind the item's last "?", which is turned into a page target and opened. The root
 * menu owns the handles, the current menu borrows one of them, and the path of positions lets Back
 * find the level above.
 */
#include "views/pages/ViewMenuPage.h"

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "blocks/DlgSelectStock.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/DrawList.h"
#include "core/securities/StockManager.h"
#include "formula/values/ColorItem.h"
#include "formula/values/FontItem.h"
#include "frames/KPChildFrame.h"
#include "views/pageview/ViewCutPage.h"
#include "views/res/PageManageIds.h"

namespace {
constexpr char kMainMenuTitle[] = "\xD6\xF7\xB2\xCB\xB5\xA5";  // 主菜单
// Gap above the title text; it is also part of the height by which the list is moved down.
constexpr int kTitleTop = 10;
constexpr int kMultiChartTemplate = 29856;
constexpr int kReportTemplate = 26201;
constexpr int kInfoTemplate = 28491;
// A byte of a scroll code that matches no SB_ value, so that axis does not move.
constexpr BYTE kNoScroll = 0xFF;

struct HeaderFlag {
  const char* letters;
  DWORD bit;
};
// Marks are looked for anywhere in the upper-cased flag field, so "curcen" sets two bits, with or
// without separators. A new mark must not turn up by chance where two others meet.
constexpr HeaderFlag kHeaderFlags[] = {
    {"CUR", LISTSTYLE_MARKER_ICON}, {"INV", LISTSTYLE_ALTERNATE}, {"CDF", LISTSTYLE_FIT_TEXT},
    {"MUL", LISTSTYLE_MULTI},       {"COL", LISTSTYLE_BY_COLUMN}, {"CEN", LISTSTYLE_CENTRE},
    {"VCE", LISTSTYLE_VCENTRE},     {"RHF", LISTSTYLE_COMPACT},
};

// Looked up by position because an item that opens a submenu has no command id to search for.
CString ItemText(CMenu& menu, int nPosition) {
  CString text;
  menu.GetMenuString(UINT(nPosition), text, MF_BYPOSITION);
  return text;
}

// The shown part of an item text and its command text (after the last "?").
void SplitItemText(const CString& text, CString& shown, CString& command) {
  // "Report?130;5" is shown as "Report" and carries the command "130;5". An item without "?" has
  // an empty command, which makes OpenSelectedItem fall back to the menu id.
  const int n = text.ReverseFind('?');
  shown = n >= 0 ? text.Left(n) : text;
  command = n >= 0 ? text.Mid(n + 1) : CString();
}

// Null without public data, so users of the result test it and fall back to the font already in
// the device context or a fixed colour.
FontItem* PublicFont(short id) { return GetPublicData() ? GetPublicData()->FindListEntry(id) : nullptr; }
ColorItem* PublicColour(short id) { return GetPublicData() ? GetPublicData()->FindFieldEntry(id) : nullptr; }

// Opens (or activates) the page of a template and hands it the page parameters.
int OpenTargetPage(const MenuPageTarget& target) {
  CKPChildFrame* pFrame = OpenPageByTemplate(target.nTemplate, TRUE);
  CViewCutPage* pView = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  if (!pView) return 0;
  // A copy, since CreateCutPage takes a pointer to non-const and the target is const here.
  PageParams params = target.params;
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  pView->Layout(CRect(0, 0, 0, 0), -1);
  if (target.bRequest) pView->Redraw();
  pView->SetFocus();
  return 1;
}

INT_PTR ChooseSecurity(UINT nFlags, PageParams& params) {
  CDlgSelectStock dialog(GetActiveChildFrame());
  dialog.m_flags = WORD(nFlags);
  // The dialog works on the caller's own parameters through this pointer, so they must live until
  // DoModal returns.
  dialog.m_pPageParams = &params;
  return dialog.DoModal();
}
}  // namespace

// Splits at semicolons: "2;10;CEN;Quotes" gives 2 columns, 10 rows, centred text and the title
// "Quotes". Null or empty text still makes one empty field, so columns and rows both come out 0.
MenuPageHeader ParseMenuPageHeader(LPCSTR pszText) {
  MenuPageHeader header;
  CStringArray fields;
  CString text = pszText ? pszText : "";
  for (int start = 0;;) {
    const int n = text.Find(';', start);
    fields.Add(n < 0 ? text.Mid(start) : text.Mid(start, n - start));
    if (n < 0) break;
    start = n + 1;
  }
  header.nColumns = fields.GetSize() > 0 ? atoi(fields[0]) : 1;
  header.nRows = fields.GetSize() > 1 ? atoi(fields[1]) : 0;
  // A third field, even an empty one, means the page has a title. Without a fourth the title is
  // three blanks, which is not an empty string and so replaces the previous title in BuildPage.
  if (fields.GetSize() > 2) {
    CString flags = fields[2];
    flags.MakeUpper();
    for (const HeaderFlag& flag : kHeaderFlags)
      if (flags.Find(flag.letters) >= 0) header.dwFlags |= flag.bit;
    header.bHasTitle = TRUE;
    header.strTitle = fields.GetSize() > 3 ? fields[3] : CString("   ");
  }
  return header;
}

// Turns a kind and its optional parameter into page parameters, a template and the dialog to show
// first. The target is reset before the kind is checked, so its old content is lost even when the
// answer is FALSE.
BOOL MakeMenuPageTarget(int nKind, LPCSTR pszParameter, MenuPageTarget& target) {
  target = MenuPageTarget();
  PageParams& params = target.params;
  params.Clear();
  params.type = nKind;
  const BOOL bHasParameter = pszParameter && *pszParameter;
  const int nParameter = bHasParameter ? atoi(pszParameter) : 0;
  switch (nKind) {
    case 36:
    case 96:
      params.selector = bHasParameter ? nParameter : 48;
      target.nDialogFlags = SELECT_PICK_ONE;
      return TRUE;
    case 105:
      params.selector = bHasParameter ? nParameter : 48;
      target.nDialogFlags = SELECT_PICK_ONE;
      return TRUE;
    case 130:
      // The parameter is merged into the flag bits: "130;5" gives 0x8005, while "130" alone gives
      // 0x8100.
      params.selector = bHasParameter ? (nParameter | 0x8000) : 0x8100;
      params.stock.m_wMarketType = 0x1101;
      target.nDialogFlags = SELECT_DATA_SET;
      target.nTemplate = kReportTemplate;
      return TRUE;
    case 132:
      // Here the default is not the flag plus a number: "132;5" gives 0x105, but "132" alone gives
      // 0x84, without the 0x100 bit.
      params.selector = bHasParameter ? (nParameter | 0x100) : 0x84;
      params.stock.m_wMarketType = 0x1101;
      target.nTemplate = kMultiChartTemplate;
      return TRUE;
    case 256:
      params.selector = bHasParameter ? (nParameter | 0x8000) : 0x8100;
      params.stock.m_wMarketType = 0x1101;
      target.nDialogFlags = SELECT_DATA_SET;
      target.nTemplate = kMultiChartTemplate;
      // The chosen security's code is wiped after the dialog, while its market type stays.
      target.bClearCode = TRUE;
      return TRUE;
    case 272:
      params.selector = bHasParameter ? (nParameter | 0x100) : 0x140;
      params.stock.m_wMarketType = 0x1101;
      target.nDialogFlags = SELECT_DATA_SET;
      // The low byte decides the page: "272;74" gives 0x14A, whose low byte is 74, so the
      // multi-chart template; the default 0x140 has low byte 64 and takes the report template.
      target.nTemplate = (params.selector & 0xFF) == 74 ? kMultiChartTemplate : kReportTemplate;
      return TRUE;
    case 80:
      // This kind has no default selector, so without a parameter there is no page to open.
      if (!bHasParameter) return FALSE;
      params.selector = nParameter;
      target.nTemplate = kInfoTemplate;
      target.bRequest = FALSE;
      return TRUE;
    default:
      // These kinds name an index directly: its key is copied and no dialog is needed. An index
      // that is not found makes the command fail.
      if (nKind >= 16 && nKind <= 34) {
        StockRecord* pIndex = GetIndexStockOfKind(nKind);
        if (!pIndex) return FALSE;
        params.stock = pIndex->m_Key;
        return TRUE;
      }
      return FALSE;
  }
}

// Runs "kind;parameter" and returns 1 once a page is shown. It returns 0 for empty text, no active
// frame, an unknown kind, a cancelled dialog or a page that does not open.
int RunMenuCommandText(LPCSTR pszText) {
  if (!pszText || !*pszText || !GetActiveChildFrame()) return 0;
  const CString text = pszText;
  const int n = text.Find(';');
  const int nKind = atoi(n >= 0 ? text.Left(n) : text);
  const CString parameter = n >= 0 ? text.Mid(n + 1) : CString();
  MenuPageTarget target;
  if (!MakeMenuPageTarget(nKind, parameter, target)) return 0;
  // Asked before a page is opened, so cancelling leaves the current page as it was.
  if (target.nDialogFlags && ChooseSecurity(target.nDialogFlags, target.params) != IDOK) return 0;
  // Must follow the dialog, which works on these same parameters; clearing earlier would let a
  // chosen code survive.
  if (target.bClearCode) memset(target.params.stock.m_szCode, 0, sizeof target.params.stock.m_szCode);
  if (nKind == 130) {
    // A security with a page of its own market shows there.
    CString strName;
    // If any step down to the view fails, control falls through to the plain template page below.
    if (GetMarketPageName(&target.params.stock, kReportTemplate, strName) && !strName.IsEmpty()) {
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) {
        if (CKPChildFrame* pPage = pFrame->OpenPageWithStock(strName, &target.params.stock)) {
          if (CViewCutPage* pView = pPage->GetCurrentCutPage()) {
            PageParams params = target.params;
            pView->CreateCutPage(&params, 1, 1, 0, 0);
            pView->Layout(CRect(0, 0, 0, 0), -1);
            pView->Redraw();
            pView->SetFocus();
            return 1;
          }
        }
      }
    }
  }
  return OpenTargetPage(target);
}

// Packs the horizontal code into the low byte and the vertical one into the high byte, as OnScroll
// takes them. Page Down gives 0x03FF: no horizontal move, SB_PAGEDOWN vertically. Packed codes are
// never negative, so -1 can mean that the key does not scroll.
int MenuPageScrollCode(UINT nChar, BOOL bCtrl) {
  auto pack = [](BYTE horizontal, BYTE vertical) { return int(horizontal | (vertical << 8)); };
  switch (nChar) {
    case VK_PRIOR: return pack(kNoScroll, SB_PAGEUP);
    case VK_NEXT: return pack(kNoScroll, SB_PAGEDOWN);
    case VK_HOME: return pack(SB_TOP, bCtrl ? SB_TOP : kNoScroll);
    // Ctrl+End goes to the bottom at the left edge; End alone goes to the right edge and keeps the
    // height.
    case VK_END: return bCtrl ? pack(SB_TOP, SB_BOTTOM) : pack(SB_BOTTOM, kNoScroll);
    case VK_LEFT: return pack(SB_LINEUP, kNoScroll);
    case VK_UP: return pack(kNoScroll, SB_LINEUP);
    case VK_RIGHT: return pack(SB_LINEDOWN, kNoScroll);
    case VK_DOWN: return pack(kNoScroll, SB_LINEDOWN);
    default: return -1;
  }
}

// ---- The view ----

IMPLEMENT_DYNCREATE(CViewMenuPage, CKPBaseView)

BEGIN_MESSAGE_MAP(CViewMenuPage, CKPBaseView)
  QUELBO_ON_WM(WM_SIZE, Size, OnSizeMsg)
END_MESSAGE_MAP()

CViewMenuPage::CViewMenuPage() = default;

CViewMenuPage::~CViewMenuPage() {
  // The current menu holds a handle that belongs to the root's tree. CMenu destroys what it holds,
  // so without the detach that handle would be destroyed twice.
  m_CurrentMenu.Detach();
  m_RootMenu.DestroyMenu();
}

void CViewMenuPage::OnInitialUpdate() {
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  if (CWnd* pFrame = GetParentFrame()) pFrame->SetWindowText(kMainMenuTitle);
  m_CurrentMenu.Detach();
  m_RootMenu.DestroyMenu();
  // Stored positions belong to the tree just destroyed, and the new one starts at its root.
  m_Path.RemoveAll();
  m_RootMenu.LoadMenu(IDR_MENU_PAGE_MENU);
  BuildPage(0);
}

// Measured with the font DrawUnderObjects uses for the title, so the two must change together. A
// text height of 16 without leading gives a band of 26.
int CViewMenuPage::TitleBandHeight() {
  CClientDC dc(this);
  FontItem* pFont = PublicFont(2002);
  CFont* pOld = pFont && pFont->font ? dc.SelectObject(pFont->font) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (pOld) dc.SelectObject(pOld);
  return tm.tmHeight + tm.tmExternalLeading + kTitleTop;
}

// Null until BuildPage has added a list, so callers check.
CDrawList* CViewMenuPage::GetList() {
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;)
    if (auto* pList = dynamic_cast<CDrawList*>(static_cast<CKPBase*>(m_ObjectList.GetNext(pos)))) return pList;
  return nullptr;
}

// Replaces the page's objects with a new list for the current menu level and selects row nSelect,
// counted from 0. Pointers to the earlier list are dead afterwards. With no current level it
// starts at the root; with no root menu it changes nothing.
void CViewMenuPage::BuildPage(int nSelect) {
  if (!m_CurrentMenu.GetSafeHmenu()) m_CurrentMenu.Attach(m_RootMenu.GetSafeHmenu());
  if (!m_CurrentMenu.GetSafeHmenu()) return;
  const CString header = ItemText(m_CurrentMenu, 0).Left(127);
  const MenuPageHeader parsed = ParseMenuPageHeader(header);
  // A level whose header has no title keeps the one shown before it.
  if (parsed.bHasTitle) m_strText = parsed.strTitle;

  while (!m_ObjectList.IsEmpty()) delete static_cast<CKPBase*>(m_ObjectList.RemoveHead());
  RemoveAllObjects();

  CRect client;
  GetClientRect(&client);
  SetScrollSizes(MM_TEXT, client.Size());
  InvalidateRect(nullptr, FALSE);
  DPtoLP(&client);
  client.top += TitleBandHeight();
  // A window lower than the title band gets an empty list area instead of an inverted one.
  if (client.bottom < client.top) client.bottom = client.top;

  ListColours colours;
  colours.text = PublicColour(2);
  colours.alternate = PublicColour(2);
  colours.selectedText = PublicColour(3);
  colours.background = PublicColour(4);
  auto* pList = new CDrawList(client, parsed.nColumns, parsed.nRows, PublicFont(2000), colours, parsed.dwFlags);
  CStringArray items;
  // Starts after the header. Items without text are added too, because OpenSelectedItem relies on
  // row i being menu position i + 1.
  for (int i = 1, n = m_CurrentMenu.GetMenuItemCount(); i < n; ++i) {
    CString shown, command;
    SplitItemText(ItemText(m_CurrentMenu, i), shown, command);
    items.Add(shown);
  }
  // The view's object list now holds the pointer, and the next BuildPage deletes the object.
  AddObject(pList);
  pList->SetItems(items, this);
  pList->SelectItem(nSelect, this);
}

// Tries a submenu first, then the frame's own ids, the command text and finally the menu id. It
// returns 0 when no row is selected or no menu is attached; otherwise 1, even if no page opened.
int CViewMenuPage::OpenSelectedItem() {
  CDrawList* pList = GetList();
  const int nIndex = pList ? pList->GetCurrentItem() : -1;
  if (nIndex < 0 || !m_CurrentMenu.GetSafeHmenu()) return 0;
  const int nPosition = nIndex + 1;
  if (HMENU hSub = ::GetSubMenu(m_CurrentMenu.GetSafeHmenu(), nPosition)) {
    // Remembered for Back, which both retraces the levels and selects this item again.
    m_Path.Add(UINT(nPosition));
    m_CurrentMenu.Detach();
    m_CurrentMenu.Attach(hSub);
    BuildPage(0);
    return 1;
  }
  const UINT nId = m_CurrentMenu.GetMenuItemID(nPosition);
  // Windows reports id 0 for a separator; the row counts as handled but does nothing.
  if (nId == 0) return 1;
  CKPChildFrame* pFrame = GetActiveChildFrame();
  // Checked before the command text, so text after a "?" on these items is not run.
  if ((nId >= 28795 && nId <= 28825) || nId == 57665) {
    if (pFrame) pFrame->SendMessage(WM_COMMAND, nId, 0);
    return 1;
  }
  CString shown, command;
  SplitItemText(ItemText(m_CurrentMenu, nPosition), shown, command);
  if (!command.IsEmpty()) {
    RunMenuCommandText(command);
    return 1;
  }
  if (CKPChildFrame* pQuote = OpenPageByTemplate(-1, TRUE)) {
    pQuote->SendMessage(WM_COMMAND, nId, 0);
    pQuote->BringWindowToTop();
  }
  return 1;
}

// Goes up one level, or returns 0 at the root. A menu handle does not lead to its parent, so the
// way is walked again from the root: with path 3, 2 the 2 is taken off, the submenu at position 3
// is shown and row 1 is selected, the item that had been opened.
int CViewMenuPage::Back() {
  if (m_Path.GetSize() == 0) return 0;
  const UINT nPosition = m_Path[m_Path.GetSize() - 1];
  m_Path.RemoveAt(m_Path.GetSize() - 1);
  HMENU hMenu = m_RootMenu.GetSafeHmenu();
  for (INT_PTR i = 0; i < m_Path.GetSize() && hMenu; ++i) hMenu = ::GetSubMenu(hMenu, int(m_Path[i]));
  if (!hMenu) return 0;
  m_CurrentMenu.Detach();
  m_CurrentMenu.Attach(hMenu);
  BuildPage(int(nPosition) - 1);
  return 1;
}

int CViewMenuPage::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The list moves its selection first (its plain key handler would take every key).
  if (CDrawList* pList = GetList())
    if (pList->OnKey(nChar, nRepCnt, nFlags, reinterpret_cast<LPARAM>(static_cast<CViewObject*>(this)))) return 1;
  switch (nChar) {
    case VK_RETURN:
      // Without a frame to act on, Enter is still taken as handled.
      if (!GetActiveChildFrame()) return 1;
      return OpenSelectedItem();
    case VK_ESCAPE:
      return Back();
    default:
      break;
  }
  // The high bit of the key state tells that Ctrl is down.
  const int nCode = MenuPageScrollCode(nChar, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
  if (nCode < 0) return 0;
  OnScroll(UINT(nCode), 0, TRUE);
  return 1;
}

void CViewMenuPage::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // These keys go to the view of the page opened here and are not passed to the base class,
  // whereas F12 below sends its command and still goes on to the base.
  if (nChar == VK_F3 || nChar == VK_F4 || nChar == VK_F6) {
    CKPChildFrame* pQuote = OpenPageByTemplate(-1, TRUE);
    if (CWnd* pView = pQuote ? pQuote->GetCurrentView() : nullptr) pView->SendMessage(WM_KEYDOWN, nChar, 0);
    return;
  }
  if (nChar == VK_F12) {
    if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_COMMAND, 28912, 0);
  }
  CKPBaseView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// One click on a row both selects and opens it, provided the list is the page's sole object.
void CViewMenuPage::OnLButtonDown(UINT nFlags, CPoint point) {
  CKPBaseView::OnLButtonDown(nFlags, point);
  if (m_ObjectList.GetCount() != 1) return;
  CDrawList* pList = GetList();
  if (!pList) return;
  // The list's rectangle was built in logical units, so the mouse point is converted before the
  // hit test.
  CPoint logical = point;
  DPtoLP(&logical);
  // The cast to CViewObject comes first because that base may lie at another address than the view
  // itself, and an LPARAM loses the type that would correct it.
  if (pList->HitTestItems(logical.x, logical.y, this, TRUE)) pList->OnActivate(0, reinterpret_cast<LPARAM>(static_cast<CViewObject*>(this)));
}

void CViewMenuPage::DrawUnderObjects(CDC* pDC) {
  if (!pDC || m_strText.IsEmpty()) return;
  CRect client;
  GetClientRect(&client);
  pDC->DPtoLP(&client);
  FontItem* pFont = PublicFont(2002);
  CFont* pOld = pFont && pFont->font ? pDC->SelectObject(pFont->font) : nullptr;
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  // Starts kTitleTop below the top edge; DrawText centres the title in it both ways.
  CRect band(client.left, client.top + kTitleTop, client.right,
             client.top + kTitleTop + tm.tmHeight + tm.tmExternalLeading + kTitleTop);
  ColorItem* pColour = PublicColour(3);
  pDC->SetTextColor(pColour ? pColour->colour : RGB(255, 255, 0));
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(m_strText, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  pDC->SetBkMode(nOldMode);
  if (pOld) pDC->SelectObject(pOld);
}

BOOL CViewMenuPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nId = LOWORD(wParam);
  if (nId >= 28464 && nId <= 28489) {
    if (CKPChildFrame* pQuote = OpenPageByTemplate(-1, TRUE)) {
      pQuote->SendMessage(WM_COMMAND, nId, 0);
      pQuote->BringWindowToTop();
    }
    // Counts as handled even when no page opened, so the base class does not see these ids.
    return TRUE;
  }
  return CKPBaseView::OnCommand(wParam, lParam);
}

void CViewMenuPage::OnSizeMsg(UINT nType, int cx, int cy) {
  CKPBaseView::OnSize(nType, cx, cy);
  // A minimized window has no client area, and resizing to it would collapse the list.
  if (nType == SIZE_MINIMIZED) return;
  CRect rect(0, 0, cx, cy);
  DPtoLP(&rect);
  // Takes off the same band as BuildPage: a client height of 600 with a band of 26 leaves objects
  // 574 high. Heights below zero are cut to 0.
  rect.top += TitleBandHeight();
  for (POSITION pos = m_ObjectList.GetHeadPosition(); pos;)
    if (auto* pObject = dynamic_cast<CKPDrawObj*>(static_cast<CKPBase*>(m_ObjectList.GetNext(pos))))
      pObject->ResizeTo(CSize(rect.Width(), std::max(0L, long(rect.Height()))), this);
}
