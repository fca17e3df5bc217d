/*
 * Fills a tree control with the folders on disk one level at a time, and hands back the path of
 * the folder selected. FillRoot builds the top level; a deeper level is read only when its parent
 * is expanded or selected, both of which go through FillOnce. ChildrenOf decides what lies under a
 * node, and FillChildren turns the result into tree items. Each item owns a heap record reached
 * through its lParam, which lives until OnDeleteItem frees it, so the pointer DataOf gives must
 * not outlast the item.
 */
#include "controls/lists/ShellFolderTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/base/Folders.h"

namespace {

// The values double as positions in the image list, so FolderImages must add the pictures in this
// same order.
enum { kImageFolder, kImageOpenFolder, kImageComputer };

const char* const kHomeName = "\xD6\xF7\xCE\xC4\xBC\xFE\xBC\xD0";   // 主文件夹
const char* const kComputerName = "\xBC\xC6\xCB\xE3\xBB\xFA";       // 计算机

// The subfolders of a folder on disk, by name.
std::vector<FolderItemData> SubFolders(const CString& strPath) {
  std::vector<FolderItemData> folders;
  std::error_code ec;
  std::filesystem::path dir(QMapPath(strPath));
  // The error_code forms don't throw: a folder that can't be opened, or fails midway, ends the
  // loop and gives the names read so far, possibly none.
  for (std::filesystem::directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    // Names starting with a dot are left out. is_directory follows symbolic links, so a link to a
    // folder is listed, while a dangling one is skipped.
    if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
    FolderItemData data;
    data.strName = QUtf8ToGbk(name).c_str();
    data.strPath = QToSystemPath(it->path().string()).c_str();
    folders.push_back(data);
  }
  std::sort(folders.begin(), folders.end(),
            [](const FolderItemData& a, const FolderItemData& b) { return strcmp(a.strName, b.strName) < 0; });
  return folders;
}

// Decides whether an item gets an expand button, stopping at the first match. Its filter has to
// stay the same as in SubFolders, or a button could open onto nothing.
bool HasSubFolders(const FolderItemData& folder) {
  if (folder.kind == FolderItemData::kComputer) return true;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(QMapPath(folder.strPath),
                                              std::filesystem::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code typeError;
    if (!name.empty() && name[0] != '.' && it->is_directory(typeError)) return true;
  }
  return false;
}

FolderItemData FolderOf(const std::string& linuxPath, const CString& strName) {
  FolderItemData data;
  data.strPath = QToSystemPath(linuxPath).c_str();
  data.strName = strName;
  return data;
}

CString LastComponent(CString strPath) {
  strPath.TrimRight('\\');
  int slash = strPath.ReverseFind('\\');
  return slash >= 0 ? strPath.Mid(slash + 1) : strPath;
}

// A null folder means the top level, not an empty result. The nOrder values 1, 2 and 3 set there
// are what CompareItems sorts by; home is left out when HOME is unset or empty.
std::vector<FolderItemData> ChildrenOf(const FolderItemData* pFolder) {
  if (!pFolder) {
    std::vector<FolderItemData> desktop;
    if (const char* home = std::getenv("HOME"); home && *home) {
      desktop.push_back(FolderOf(home, kHomeName));
      desktop.back().nOrder = 1;
    }
    CString strApp = GetAppDirectory();
    strApp.TrimRight('\\');
    if (!strApp.IsEmpty()) {
      FolderItemData app;
      app.strPath = strApp;
      app.strName = LastComponent(strApp);
      app.nOrder = 2;
      desktop.push_back(app);
    }
    FolderItemData computer;
    computer.kind = FolderItemData::kComputer;
    computer.strName = kComputerName;
    computer.nOrder = 3;
    desktop.push_back(computer);
    return desktop;
  }
  if (pFolder->kind == FolderItemData::kComputer) return {FolderOf("/", "/")};
  return SubFolders(pFolder->strPath);
}

// A 16 x 16 picture drawn once: a folder (open or closed) or a computer.
HBITMAP DrawIconBitmap(int nImage) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 16, 16};
  // Magenta is the colour FolderImages passes as the mask, so whatever the drawing leaves
  // uncovered turns transparent.
  HBRUSH mask = ::CreateSolidBrush(RGB(255, 0, 255));
  ::FillRect(dc, &all, mask);
  ::DeleteObject(mask);
  HPEN outline = ::CreatePen(PS_SOLID, 1, RGB(128, 96, 0));
  HGDIOBJ oldPen = ::SelectObject(dc, outline);
  if (nImage == kImageComputer) {
    HBRUSH screenBrush = ::CreateSolidBrush(RGB(0, 96, 160));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(LTGRAY_BRUSH));
    ::Rectangle(dc, 1, 2, 15, 12);
    RECT glass{3, 4, 13, 10};
    ::FillRect(dc, &glass, screenBrush);
    ::Rectangle(dc, 5, 12, 11, 15);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(screenBrush);
  } else {
    HBRUSH body = ::CreateSolidBrush(nImage == kImageOpenFolder ? RGB(255, 236, 139) : RGB(240, 200, 80));
    HGDIOBJ oldBrush = ::SelectObject(dc, body);
    ::Rectangle(dc, 1, 3, 7, 6);  // the tab
    ::Rectangle(dc, 1, 5, 15, 14);
    if (nImage == kImageOpenFolder) {
      POINT flap[] = {{3, 8}, {15, 8}, {13, 14}, {1, 14}};
      ::Polygon(dc, flap, 4);
    }
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(body);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(outline);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // The bitmap has been selected out of the DC by now, and the caller must delete it.
  return bitmap;
}

HIMAGELIST FolderImages() {
  // Built on the first call and then shared by every tree, so no single tree may destroy it.
  static HIMAGELIST images = [] {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    for (int i : {kImageFolder, kImageOpenFolder, kImageComputer}) {
      HBITMAP bitmap = DrawIconBitmap(i);
      ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
      ::DeleteObject(bitmap);
    }
    return list;
  }();
  return images;
}

FolderItemData* DataOf(const CTreeCtrl& tree, HTREEITEM hItem) {
  return hItem ? reinterpret_cast<FolderItemData*>(tree.GetItemData(hItem)) : nullptr;
}

}  // namespace

void CShellFolderTree::SetSystemImageList() {
  SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FolderImages()));
}

void CShellFolderTree::FillRoot() {
  // Deleting the old items sends the notices through which OnDeleteItem frees their records.
  DeleteAllItems();
  FillChildren(nullptr, TVI_ROOT);
  SortChildren(TVI_ROOT);
  if (HTREEITEM hFirst = GetRootItem()) {
    Expand(hFirst, TVE_EXPAND);
    SelectItem(hFirst);
  }
}

void CShellFolderTree::FillChildren(const FolderItemData* pFolder, HTREEITEM hParent) {
  for (const FolderItemData& child : ChildrenOf(pFolder)) {
    // The item gets its own copy because child dies with the loop's temporary list. If the insert
    // fails, no item exists to release the copy, so it is deleted here.
    auto* pData = new FolderItemData(child);
    bool computer = child.kind == FolderItemData::kComputer;
    TVINSERTSTRUCT insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<LPSTR>(pData->strName.GetString());
    insert.item.lParam = reinterpret_cast<LPARAM>(pData);
    insert.item.iImage = computer ? kImageComputer : kImageFolder;
    insert.item.iSelectedImage = computer ? kImageComputer : kImageOpenFolder;
    // Shows the expand button before any child item exists, which is what lets the filling wait.
    insert.item.cChildren = HasSubFolders(child) ? 1 : 0;
    if (!InsertItem(&insert)) delete pData;
  }
}

void CShellFolderTree::SortChildren(HTREEITEM hItem) {
  TVSORTCB sort{};
  sort.hParent = hItem;
  sort.lpfnCompare = &CShellFolderTree::CompareItems;
  SortChildrenCB(&sort);
}

// Folders by name; the desktop's items in their own order.
int CALLBACK CShellFolderTree::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  auto* a = reinterpret_cast<const FolderItemData*>(lParam1);
  auto* b = reinterpret_cast<const FolderItemData*>(lParam2);
  if (!a || !b) return 0;
  // Differing orders win over names: home with 1 against the application folder with 2 gives -1,
  // so home comes first whatever the two are called.
  if (a->nOrder != b->nOrder) return a->nOrder < b->nOrder ? -1 : 1;
  return strcmp(a->strName, b->strName);
}

void CShellFolderTree::FillOnce(HTREEITEM hItem) {
  // Children already present, or the expanded-once state, mean the level was read before; reading
  // it again would insert duplicates. This also makes the call harmless when the notice is for a
  // collapse.
  if (!hItem || (GetItemState(hItem, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) || GetChildItem(hItem)) return;
  FillChildren(DataOf(*this, hItem), hItem);
  SortChildren(hItem);
}

LRESULT CShellFolderTree::OnItemExpanding(NMHDR* pNMHDR) {
  auto* pTree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  FillOnce(pTree->itemNew.hItem);
  return 0;
}

LRESULT CShellFolderTree::OnDeleteItem(NMHDR* pNMHDR) {
  auto* pTree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  // For a deletion the control fills in itemOld, not itemNew.
  delete reinterpret_cast<FolderItemData*>(pTree->itemOld.lParam);
  return 0;
}

LRESULT CShellFolderTree::OnRightClick(NMHDR*) {
  DWORD pos = ::GetMessagePos();
  // The coordinates are signed 16-bit values, negative on a monitor left of or above the primary
  // one: 0xFFF6 must become -10, not 65526.
  CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
  ScreenToClient(&point);
  if (HTREEITEM hItem = HitTest(point)) SelectItem(hItem);
  return 0;
}

// Gives TRUE and sets strPath only for a real folder with a path; otherwise strPath is left
// untouched. The computer node still gets its children filled before FALSE is returned.
BOOL CShellFolderTree::OnSelChanged(NMHDR* pNMHDR, CString& strPath) {
  auto* pTree = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  HTREEITEM hItem = pTree->itemNew.hItem;
  FolderItemData* pData = DataOf(*this, hItem);
  if (!pData) return FALSE;
  TVITEM item{};
  item.mask = TVIF_CHILDREN | TVIF_STATE;
  item.hItem = hItem;
  item.stateMask = TVIS_EXPANDEDONCE;
  if (GetItem(&item) && item.cChildren && !(item.state & TVIS_EXPANDEDONCE)) {
    // Filling must come before the state is set: FillOnce turns away items already marked, and the
    // control stops sending expanding notices for them.
    FillOnce(hItem);
    SetItemState(hItem, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
  }
  if (pData->kind != FolderItemData::kFolder || pData->strPath.IsEmpty()) return FALSE;
  strPath = pData->strPath;
  return TRUE;
}
