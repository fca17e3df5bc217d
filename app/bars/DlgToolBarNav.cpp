/*
 * Builds a navigation bar: a strip with a close mark above a folder control that holds command
 * trees and a formula window. GetNavigationBar keeps the single bar in s_pNavBar, and
 * ShowNavigationBar creates it on demand, has FillFolders fill it once, lays it out and shows or
 * hides it. Menus serve as the source of the trees: AddMenuToTree copies them, storing each
 * command ID as item data. A double click in CNavTreeCtrl posts that ID to the main window; 0
 * marks a plain folder and kUserBlockKind the root whose blocks are read again.
 */
#include "app/bars/DlgToolBarNav.h"

#include <algorithm>

#include "app/mainframe/MainFrame.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/commands/MainCommandServices.h"
#include "reports/tables/RankingMenus.h"
#include "views/pagefiles/PageMenus.h"

namespace {

constexpr UINT kFolderBarId = 32800, kFunctionsTreeId = 32801, kStocksTreeId = 32802, kSpareTreeId = 32803;
constexpr UINT kTradingCommand = 28912;
constexpr UINT kUserBlockBase = 26237, kBlockCategoryBase = 26265;
// kUserBlockKind is also the item data of the user-block root, where other items hold command IDs;
// a tree command numbered 241 would be taken for that root.
constexpr int kUserBlockKind = 241, kUserCategoryKind = 242;
constexpr UINT kCloseMarkBitmap = 30999;
// A COLORREF holds blue, green, red from the high byte down: this is red 0xD6, green 0xD3, blue
// 0xCE. Pixels of this colour in the close mark are not drawn.
constexpr COLORREF kCloseMarkKey = 0xCED3D6;
constexpr int kImageTopFolder = 29, kImageFolder = 30, kImageCommand = 42, kImageCommandSelected = 65;
constexpr short kBackColour = 0, kTreeTextColour = 2;  // the public background and menu-page text
constexpr short kTreeFont = 2009;                      // the public info-browsing font

// The titles are written as byte escapes, so they do not depend on the encoding in which this
// source is saved.
#define TEXT_FUNCTIONS "\xb9\xa6\xc4\xdc"                 // 功能
#define TEXT_FORMULAS "\xb9\xab\xca\xbd"                  // 公式
#define TEXT_STOCKS "\xb9\xc9\xc6\xb1"                    // 股票
#define TEXT_TRADING "\xbd\xbb\xd2\xd7\xce\xaf\xcd\xd0"   // 交易委托
#define TEXT_MARKETS "\xcf\xb5\xcd\xb3\xb7\xd6\xc0\xe0"   // 系统分类
#define TEXT_SYS_BLOCKS "\xcf\xb5\xcd\xb3\xb0\xe5\xbf\xe9"  // 系统板块
#define TEXT_USER_BLOCKS "\xd7\xd4\xb6\xa8\xd2\xe5\xb0\xe5\xbf\xe9"  // 自定义板块
#define TEXT_CLOSE "\xb9\xd8\xb1\xd5"                     // 关闭
#define TEXT_NAV_TITLE "\xb5\xbc\xba\xbd\xcc\xf5"         // 导航条

LPCSTR FolderTitle(int nFolder) {
  switch (nFolder) {
    case NAV_FOLDER_FUNCTIONS: return TEXT_FUNCTIONS;
    case NAV_FOLDER_FORMULAS: return TEXT_FORMULAS;
    case NAV_FOLDER_STOCKS: return TEXT_STOCKS;
    default: return "";
  }
}

// The item data is what the double click later posts as a command. If the insertion fails, null is
// returned and nothing is stored.
HTREEITEM AddCommandItem(CTreeCtrl& tree, LPCSTR pszText, UINT nCommand, HTREEITEM hParent) {
  HTREEITEM hItem = tree.InsertItem(pszText, kImageCommand, kImageCommandSelected, hParent);
  if (hItem) tree.SetItemData(hItem, nCommand);
  return hItem;
}

// Does not own the bar: the window's end deletes the object, and the destructor clears this
// pointer.
CDlgToolBarNav* s_pNavBar = nullptr;

// The public background, tree text colour and tree font on a tree.
void ApplyTreeLook(CTreeCtrl* pTree) {
  CPublicData* pData = GetPublicData();
  if (!pData || !pTree || !pTree->GetSafeHwnd()) return;
  pTree->SetBkColor(pData->GetColorOf(kBackColour, 0xFFFFFF));
  pTree->SetTextColor(pData->GetColorOf(kTreeTextColour, 0));
  // The tree keeps its font when the public list has no such entry or the entry has no font.
  if (FontItem* pFont = pData->FindListEntry(kTreeFont); pFont && pFont->font) pTree->SetFont(pFont->font);
}

}  // namespace

// ---- CNavTreeCtrl ----

BEGIN_MESSAGE_MAP(CNavTreeCtrl, CNewsTreeCtrl)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

void CNavTreeCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The tree's own handling comes first, so that a double click still opens or closes a folder.
  Default();
  UINT nHit = 0;
  HTREEITEM hItem = HitTest(point, &nHit);
  const UINT nCommand = CommandOf(*this, hItem);
  // Must be tested before the post below, or the kind 241 would go out as a command.
  if (nCommand == kUserBlockKind) {
    // The user-block root: read the blocks again.
    CDlgToolBarNav::FillBlockFolder(*this, kUserBlockKind, hItem);
    return;
  }
  // Posted, so this handler has returned before the command runs; a command may rebuild or hide
  // the tree.
  if (nCommand != 0 && AfxGetMainWnd()) AfxGetMainWnd()->PostMessage(WM_COMMAND, nCommand, 0);
  (void)nFlags;
}

// ---- CDlgToolBarNav ----

BEGIN_MESSAGE_MAP(CDlgToolBarNav, CDlgToolBarBase)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_CTLCOLOR()
  ON_WM_GETMINMAXINFO()
  ON_MESSAGE(WM_USER + 1, OnFolderQuery)
END_MESSAGE_MAP()

CDlgToolBarNav::CDlgToolBarNav() { m_sizeDefault = CSize(180, 200); }

CDlgToolBarNav::~CDlgToolBarNav() {
  if (s_pNavBar == this) s_pNavBar = nullptr;
}

int CDlgToolBarNav::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CDlgToolBarBase::OnCreate(lpCreateStruct) == -1) return -1;
  // The tip is optional: if it cannot be created the bar goes on, and the later uses test its
  // window handle.
  if (m_wndTip.Create(this)) {
    m_wndTip.AddTool(this, TEXT_NAV_TITLE);
    m_wndTip.Activate(TRUE);
  }
  // Created without WS_VISIBLE; LayoutChildren shows it once it has a size. It must exist before
  // the trees, whose parent it is.
  m_wndFolders.Create(WS_CHILD, CRect(0, 0, 10, 10), this, kFolderBarId, 508);
  // Its notices (WM_USER+1) come to this bar, which answers them.
  if (CPublicData* pData = GetPublicData(); pData && pData->m_pPictureList) {
    m_wndFolders.SetImageList(pData->m_pPictureList, 0);
    m_wndFolders.SetImageList(pData->m_pPictureList, 1);
  }
  m_wndFolders.SetSmallIconView(TRUE);
  const DWORD dwTree = WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  m_treeSpare.Create(dwTree, CRect(0, 0, 10, 10), &m_wndFolders, kSpareTreeId);
  m_treeFunctions.Create(dwTree, CRect(0, 0, 10, 10), &m_wndFolders, kFunctionsTreeId);
  m_treeStocks.Create(dwTree, CRect(0, 0, 10, 10), &m_wndFolders, kStocksTreeId);
  // A tree view does not destroy its image list, so the three trees can share the public one.
  if (CPublicData* pData = GetPublicData(); pData && pData->m_pPictureList)
    for (CTreeCtrl* pTree : {&m_treeFunctions, &m_treeStocks, &m_treeSpare})
      pTree->SetImageList(pData->m_pPictureList, TVSIL_NORMAL);
  SetBorders(0, 0, 0, 0);
  return 0;
}

BOOL CDlgToolBarNav::PreTranslateMessage(MSG* pMsg) {
  // The tip control has to see the bar's mouse messages to know when to appear; they are relayed
  // before the usual translation.
  if (m_wndTip.GetSafeHwnd()) m_wndTip.RelayEvent(pMsg);
  return CDlgToolBarBase::PreTranslateMessage(pMsg);
}

// Copies a menu level by level: a submenu becomes a folder and is walked by recursion, a command
// becomes a leaf. A null menu adds nothing. The texts and IDs are copied, so the caller may
// destroy the menu afterwards.
void CDlgToolBarNav::AddMenuToTree(CTreeCtrl& tree, HMENU hMenu, HTREEITEM hParent) {
  const int nCount = hMenu ? ::GetMenuItemCount(hMenu) : 0;
  for (int i = 0; i < nCount; ++i) {
    char szText[1025] = {};
    ::GetMenuString(hMenu, UINT(i), szText, int(sizeof(szText)) - 1, MF_BYPOSITION);
    const UINT nID = ::GetMenuItemID(hMenu, i);
    if (nID == 0) continue;
    if (nID == UINT(-1)) {
      HMENU hSub = ::GetSubMenu(hMenu, i);
      if (!hSub) continue;  // a separator reads as -1 too, but has no submenu
      // The top picture is for folders directly under the root. Submenus of the market menu are
      // inserted below the market item, so they get the inner one.
      const int nImage = hParent == TVI_ROOT || !hParent ? kImageTopFolder : kImageFolder;
      HTREEITEM hFolder = tree.InsertItem(szText, nImage, nImage, hParent ? hParent : TVI_ROOT);
      if (hFolder) {
        // Zero means no command: a double click on the folder posts nothing.
        tree.SetItemData(hFolder, 0);
        AddMenuToTree(tree, hSub, hFolder);
      }
      continue;
    }
    AddCommandItem(tree, szText, nID, hParent ? hParent : TVI_ROOT);
  }
}

// Answers TRUE only for the call that does the filling; ShowNavigationBar selects the first folder
// on that answer. Without a main window nothing is marked, and a later call can still fill the
// bar.
BOOL CDlgToolBarNav::FillFolders() {
  if (m_bFilled || FindFolderWindow(NAV_FOLDER_FORMULAS) || !AfxGetMainWnd()) return FALSE;
  // Set before the work starts, so a call that comes in while the windows are being made returns
  // at once instead of adding the folders twice.
  m_bFilled = TRUE;
  AttachFolder(&m_treeFunctions, NAV_FOLDER_FUNCTIONS);
  CMenu menu;
  // If the menu cannot be loaded, the folder still gets the trading command added below.
  if (menu.LoadMenu(kNavFunctionsMenu)) AddMenuToTree(m_treeFunctions, menu.GetSafeHmenu(), TVI_ROOT);
  AddCommandItem(m_treeFunctions, TEXT_TRADING, kTradingCommand, TVI_ROOT);

  // The formula window of the formula component, when it is loaded.
  void* pResult = GetMainCommandServices().OpenFormulaWindow(1024, "", &m_wndFolders, 0);
  HWND hFormula = reinterpret_cast<HWND>(pResult);
  // The result is accepted only if it is a live window. Otherwise null goes to AttachFolder, which
  // adds the title alone, and the folders keep their order: functions, formulas, stocks.
  m_pFormulaWnd = pResult && ::IsWindow(hFormula) ? CWnd::FromHandle(hFormula) : nullptr;
  AttachFolder(m_pFormulaWnd, NAV_FOLDER_FORMULAS);

  AttachFolder(&m_treeStocks, NAV_FOLDER_STOCKS);
  BuildStockFolder();
  m_wndFolders.SetSelFolder(0);
  LayoutChildren();
  return TRUE;
}

// Starts from an empty tree, so a second call rebuilds the three roots instead of doubling them;
// if the tree cannot be emptied, it stops there.
void CDlgToolBarNav::BuildStockFolder() {
  if (!m_treeStocks.DeleteAllItems()) return;
  // Market classifications.
  HTREEITEM hMarkets = m_treeStocks.InsertItem(TEXT_MARKETS, kImageTopFolder, kImageTopFolder, TVI_ROOT);
  m_treeStocks.SetItemData(hMarkets, 0);
  // This popup is never shown: the menu builder fills it, AddMenuToTree copies it under the market
  // root, and its destructor frees it at the end of the method.
  CMenu markets;
  markets.CreatePopupMenu();
  for (WORD wMarket : {WORD(0x1100), WORD(0x1200), WORD(0x4000), WORD(0x1140)})
    AppendMarketSubTypeMenu(&markets, wMarket, -1, nullptr);
  AddMenuToTree(m_treeStocks, markets.GetSafeHmenu(), hMarkets);
  // System blocks of block.def: a folder per category, named by its section, with the
  // category's blocks numbered as the block commands resolve them.
  HTREEITEM hBlocks = m_treeStocks.InsertItem(TEXT_SYS_BLOCKS, kImageTopFolder, kImageTopFolder, TVI_ROOT);
  m_treeStocks.SetItemData(hBlocks, 0);
  CMenu blocks;
  blocks.CreatePopupMenu();
  CPtrArray made;
  AppendBlockMenu(nullptr, &blocks, kBlockCategoryBase, &made, 241, nullptr, 0, "", "block.def");
  AddMenuToTree(m_treeStocks, blocks.GetSafeHmenu(), hBlocks);
  // Must follow the copying: AddMenuToTree walks the submenus and needs their handles alive.
  DeleteMadeMenus(made);
  // User blocks; a double click on the root reads them again.
  HTREEITEM hUser = m_treeStocks.InsertItem(TEXT_USER_BLOCKS, kImageTopFolder, kImageTopFolder, TVI_ROOT);
  m_treeStocks.SetItemData(hUser, kUserBlockKind);
  FillBlockFolder(m_treeStocks, kUserBlockKind, hUser);
}

// Removes the old children first, so that reading again does not double them, and returns the
// number of blocks added, categories not counted. The category kind makes a folder per section of
// the file; other kinds give one flat list from the public data.
int CDlgToolBarNav::FillBlockFolder(CTreeCtrl& tree, int nKind, HTREEITEM hParent) {
  if (!tree.GetSafeHwnd() || !hParent) return 0;
  while (HTREEITEM hChild = tree.GetChildItem(hParent)) tree.DeleteItem(hChild);
  int nAdded = 0;
  if (nKind == kUserCategoryKind) {
    const CString strFile = GetPathOfType(PATH_BLOCK) + "UsrDefblock.def";
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, strFile);
    // The numbers run on across the categories, and an empty section uses none: sections of 3, 0
    // and 2 blocks get 26265 to 26267 and then 26268 and 26269. Another order of sections changes
    // the commands.
    UINT nCommand = kBlockCategoryBase;
    for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
      CStringArray blocks;
      ReadIniSectionKeys(sections[i], blocks, strFile);
      if (blocks.IsEmpty()) continue;
      HTREEITEM hCategory = tree.InsertItem(sections[i], kImageCommand, kImageCommand, hParent);
      tree.SetItemData(hCategory, 0);
      for (INT_PTR j = 0; j < blocks.GetSize(); ++j, ++nAdded) AddCommandItem(tree, blocks[j], nCommand++, hCategory);
    }
    return nAdded;
  }
  CStringArray names;
  if (CPublicData* pData = GetPublicData()) pData->GetBlockList(nKind, &names, nullptr, "");
  // The position in the list makes the command: the third name, index 2, gets 26237 + 2 = 26239.
  // Without public data the list is empty and the result 0.
  for (INT_PTR i = 0; i < names.GetSize(); ++i, ++nAdded)
    AddCommandItem(tree, names[i], kUserBlockBase + UINT(i), hParent);
  return nAdded;
}

// Looks a folder up by its stored number, not its position. A folder without a child window
// answers the folder control itself, so null means that the folder does not exist; FillFolders
// relies on this for a formula folder that has only a title.
CWnd* CDlgToolBarNav::FindFolderWindow(int nFolder) {
  if (!m_wndFolders.GetSafeHwnd()) return nullptr;
  for (int i = 0; i < m_wndFolders.GetFolderCount(); ++i) {
    if (int(m_wndFolders.GetFolderData(i)) != nFolder) continue;
    CWnd* pChild = m_wndFolders.GetFolderChild(i);
    return pChild ? pChild : &m_wndFolders;
  }
  return nullptr;
}

void CDlgToolBarNav::AttachFolder(CWnd* pWnd, int nFolder) {
  if (!m_wndFolders.GetSafeHwnd()) return;
  if (!pWnd) {
    m_wndFolders.AddFolder(FolderTitle(nFolder), DWORD(nFolder));
    return;
  }
  // The cast gives null for a window that is not a tree, and ApplyTreeLook then does nothing.
  ApplyTreeLook(dynamic_cast<CTreeCtrl*>(pWnd));
  m_wndFolders.AddFolderBar(FolderTitle(nFolder), pWnd, DWORD(nFolder));
}

// Both arguments are ignored: the look is read afresh from the public data. The formula window is
// only told to redraw itself.
BOOL CDlgToolBarNav::ApplyDisplaySettings(int, int) {
  if (!GetPublicData()) return FALSE;
  for (CTreeCtrl* pTree : {static_cast<CTreeCtrl*>(&m_treeFunctions), static_cast<CTreeCtrl*>(&m_treeStocks),
                           static_cast<CTreeCtrl*>(&m_treeSpare)})
    ApplyTreeLook(pTree);
  if (m_pFormulaWnd && m_pFormulaWnd->GetSafeHwnd()) m_pFormulaWnd->Invalidate();
  return TRUE;
}

int CDlgToolBarNav::RefreshDisplay() {
  ApplyDisplaySettings(0, 0);
  return 1;
}

void CDlgToolBarNav::LayoutChildren() {
  if (!m_wndFolders.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  // The folder control takes the area below the strip; in a client area lower than the strip its
  // height is held at 0 instead of going negative.
  m_wndFolders.MoveWindow(0, kNavStripHeight, rc.Width(), std::max(0, rc.Height() - kNavStripHeight));
  InvalidateRect(CRect(0, 0, rc.Width(), kNavStripHeight), TRUE);
  // SW_SHOWNA shows the control without activating it, so a layout does not take the focus from
  // the user's window.
  if (!m_wndFolders.IsWindowVisible()) m_wndFolders.ShowWindow(SW_SHOWNA);
}

// The one definition of the close area, shared by the click, the tip and the drawn cross. In a
// client area 180 pixels wide it covers x 159 to 172 and y 0 to 20, as PtInRect leaves out the
// right and bottom edges.
CRect CDlgToolBarNav::GetCloseRect() const {
  CRect rc;
  GetClientRect(&rc);
  return CRect(rc.right - 21, 0, rc.right - 7, 21);
}

// Reports the background as erased without drawing; OnPaint fills the strip itself, which avoids a
// flicker between the two.
BOOL CDlgToolBarNav::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgToolBarNav::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CRect rcStrip(0, 0, rc.Width(), 128);
  dc.FillSolidRect(&rcStrip, ::GetSysColor(COLOR_SCROLLBAR));
  CBitmap mark;
  BITMAP bm{};
  if (mark.LoadBitmap(kCloseMarkBitmap) && mark.GetBitmap(&bm)) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* pOld = mem.SelectObject(&mark);
    ::TransparentBlt(dc.GetSafeHdc(), rc.right - bm.bmWidth - 1, 1, bm.bmWidth, bm.bmHeight, mem.GetSafeHdc(), 0, 0,
                     bm.bmWidth, bm.bmHeight, kCloseMarkKey);
    // The old bitmap goes back in before the memory context and the mark are destroyed; a bitmap
    // still selected into a context cannot be deleted properly.
    mem.SelectObject(pOld);
  } else {
    // Without the picture: a white "X" at the strip's right end.
    const CRect rcClose = GetCloseRect();
    CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
    CPen* pOldPen = dc.SelectObject(&pen);
    dc.MoveTo(rcClose.left + 3, 5);
    dc.LineTo(rcClose.right - 3, kNavStripHeight - 5);
    dc.MoveTo(rcClose.right - 3, 5);
    dc.LineTo(rcClose.left + 3, kNavStripHeight - 5);
    dc.SelectObject(pOldPen);
  }
  // The grip: rows 4 to 7 of every second column up to 8 pixels before the right end.
  const COLORREF crGrip = ::GetSysColor(COLOR_BTNSHADOW);
  // With a width of 180 the columns run from x = 4 to 150, since the limit is 180 - 29 = 151; the
  // close area, from 159, stays free.
  for (int x = 4; x < rc.right - 8 - 21; x += 2)
    for (int y = 4; y <= 7; ++y) dc.SetPixel(x, y, crGrip);
}

void CDlgToolBarNav::OnLButtonDown(UINT nFlags, CPoint point) {
  if (GetCloseRect().PtInRect(point)) {
    // A click finds the bar visible and so passes 0, which hides it. The window and its filled
    // folders remain for the next showing.
    ShowNavigationBar(IsWindowVisible() ? 0 : 5);
    return;
  }
  CDlgToolBarBase::OnLButtonDown(nFlags, point);
}

void CDlgToolBarNav::OnMouseMove(UINT nFlags, CPoint point) {
  // The whole bar is one tool of the tip control, so the text is switched as the mouse enters or
  // leaves the close area.
  if (m_wndTip.GetSafeHwnd()) m_wndTip.UpdateTipText(GetCloseRect().PtInRect(point) ? TEXT_CLOSE : TEXT_NAV_TITLE, this);
  CDlgToolBarBase::OnMouseMove(nFlags, point);
}

// A system colour brush belongs to the system and is not deleted, so the same one can be returned
// at each call.
HBRUSH CDlgToolBarNav::OnCtlColor(CDC*, CWnd*, UINT) { return ::GetSysColorBrush(COLOR_BTNFACE); }

void CDlgToolBarNav::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  lpMMI->ptMinTrackSize.x = 120;
  lpMMI->ptMinTrackSize.y = 120;
  Default();
}

LRESULT CDlgToolBarNav::OnFolderQuery(WPARAM wParam, LPARAM) { return (wParam == 2 || wParam == 3) ? 1 : 0; }

// With bCreate FALSE this is a plain query that may answer null. A pointer whose window no longer
// exists is dropped before a new bar is made.
CDlgToolBarNav* GetNavigationBar(BOOL bCreate) {
  if (s_pNavBar && ::IsWindow(s_pNavBar->GetSafeHwnd())) return s_pNavBar;
  s_pNavBar = nullptr;
  CMainFrame* pMain = GetMainFrame();
  if (!bCreate || !pMain) return nullptr;
  auto* pBar = new CDlgToolBarNav;
  // MFC deletes an object with this flag when its window is destroyed, so code that holds the
  // pointer must not free it.
  pBar->m_bAutoDelete = TRUE;
  if (!pBar->Create(pMain, kNavBarTemplate, kNavBarStyle | WS_CHILD, kNavBarId)) {
    delete pBar;
    return nullptr;
  }
  // Stored only after the window exists, so other callers do not get a half-made bar.
  s_pNavBar = pBar;
  return pBar;
}

// The value 5 shows the bar and any other hides it. Even a call to hide creates and fills the bar
// if there is none yet.
void ShowNavigationBar(int nHow) {
  CDlgToolBarNav* pBar = GetNavigationBar(TRUE);
  CMainFrame* pMain = GetMainFrame();
  if (!pBar || !pMain) return;
  if (pBar->FillFolders()) pBar->m_wndFolders.SetSelFolder(0);
  pBar->LayoutChildren();
  pMain->ShowControlBar(pBar, nHow == 5, FALSE);
  // The main frame has to divide its client area again, as the bar has just taken or given up its
  // space.
  pMain->RecalcLayout();
}
