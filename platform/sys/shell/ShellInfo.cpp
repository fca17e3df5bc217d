/*
 * Answers file information queries about a path with icons painted in memory, and reports the
 * drive string. SHGetFileInfo learns from the disk, or from the caller's attributes, whether the
 * path is a folder, then picks an icon index from that and the path's text. The image list the
 * index refers to is built on first request and shared afterwards. The SHELL_ICON constants serve
 * both as drawing positions and as returned indexes, so the two must stay in step.
 */
#include "platform/sys/shell/ShellInfo.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/ImageApi.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/PathMap.h"

namespace {

constexpr int kIcon = 16;
// Magenta has equal red and blue, so this 0x00RRGGBB value matches RGB(255, 0, 255) in
// ImageList_AddMasked despite the swapped byte order.
constexpr DWORD kMask = 0x00FF00FF;  // magenta, the transparent colour

// The five small icons drawn as pixels (0x00RRGGBB), side by side.
HBITMAP MakeShellIcons() {
  const int width = kIcon * 5;
  std::vector<DWORD> pixels(size_t(width) * kIcon, kMask);
  // Right and bottom are exclusive. In the 80-pixel-wide strip, x = 2, y = 6 of the folder icon
  // (index 1) is element 6 * 80 + 16 + 2 = 498. Later calls paint over earlier ones, so outlines
  // come before interiors.
  auto fill = [&](int icon, int left, int top, int right, int bottom, DWORD colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels[size_t(y) * width + icon * kIcon + x] = colour;
  };
  // Drive: a grey box with a green light.
  fill(SHELL_ICON_DRIVE, 1, 5, 15, 12, 0x404040);
  fill(SHELL_ICON_DRIVE, 2, 6, 14, 11, 0xC0C0C0);
  fill(SHELL_ICON_DRIVE, 11, 9, 13, 10, 0x00C000);
  // Folder: a yellow body under a tab.
  fill(SHELL_ICON_FOLDER, 1, 3, 7, 5, 0x806000);
  fill(SHELL_ICON_FOLDER, 1, 5, 15, 14, 0x806000);
  fill(SHELL_ICON_FOLDER, 2, 6, 14, 13, 0xF0D060);
  // Open folder: the body with its lid folded forward.
  fill(SHELL_ICON_FOLDER_OPEN, 1, 3, 7, 5, 0x806000);
  fill(SHELL_ICON_FOLDER_OPEN, 1, 5, 13, 14, 0x806000);
  fill(SHELL_ICON_FOLDER_OPEN, 3, 8, 15, 14, 0xF8E080);
  // Internet shortcut: a blue globe on a page.
  fill(SHELL_ICON_SHORTCUT, 3, 1, 13, 15, 0x606060);
  fill(SHELL_ICON_SHORTCUT, 4, 2, 12, 14, 0xFFFFFF);
  fill(SHELL_ICON_SHORTCUT, 5, 5, 11, 11, 0x2060D0);
  fill(SHELL_ICON_SHORTCUT, 7, 5, 9, 11, 0x60C060);
  // File: a white page.
  fill(SHELL_ICON_FILE, 3, 1, 13, 15, 0x606060);
  fill(SHELL_ICON_FILE, 4, 2, 12, 14, 0xFFFFFF);
  fill(SHELL_ICON_FILE, 5, 5, 11, 6, 0x808080);
  fill(SHELL_ICON_FILE, 5, 8, 11, 9, 0x808080);
  return CreateBitmap(width, kIcon, 1, 32, pixels.data());
}

HIMAGELIST SystemSmallImageList() {
  static HIMAGELIST list = nullptr;
  static std::once_flag once;
  // Creation is tried once; if it fails, later calls return null too.
  std::call_once(once, [] {
    list = ImageList_Create(kIcon, kIcon, ILC_COLOR32 | ILC_MASK, 5, 0);
    if (!list) return;
    if (HBITMAP icons = MakeShellIcons()) {
      ImageList_AddMasked(list, icons, RGB(255, 0, 255));
      DeleteObject(icons);
    }
  });
  return list;
}

bool IsDriveRoot(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

}  // namespace

DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD attributes, SHFILEINFO* info, UINT, UINT flags) {
  if (!path) return 0;
  std::string text(path);
  bool isFolder = false, exists = true;
  if (flags & SHGFI_USEFILEATTRIBUTES) {
    isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  } else {
    struct stat st {};
    exists = stat(QMapPath(path).c_str(), &st) == 0;
    isFolder = exists && S_ISDIR(st.st_mode);
  }
  if (!exists) return 0;
  while (text.size() > 3 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  int icon = SHELL_ICON_FILE;
  // Tested before the folder case, as a root is also a directory. The trimming above stops at
  // three characters, so "C:\" keeps its separator while "C:\Docs\" becomes "C:\Docs".
  if (IsDriveRoot(text)) {
    icon = SHELL_ICON_DRIVE;
  } else if (isFolder) {
    icon = (flags & SHGFI_OPENICON) ? SHELL_ICON_FOLDER_OPEN : SHELL_ICON_FOLDER;
  } else if (text.size() >= 4 && strcasecmp(text.c_str() + text.size() - 4, ".url") == 0) {
    icon = SHELL_ICON_SHORTCUT;
  }
  if (info) {
    std::memset(info, 0, sizeof *info);
    info->iIcon = icon;
    info->dwAttributes = isFolder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    const size_t slash = text.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // The memset above supplies the terminator when a long name is cut.
    std::strncpy(info->szDisplayName, name.c_str(), sizeof info->szDisplayName - 1);
  }
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemSmallImageList());
  return 1;
}

DWORD GetLogicalDriveStrings(DWORD size, LPSTR buffer) {
  static const char kDrives[] = "C:\\\0";  // with the array's own zero: two at the end
  // The array holds five bytes, three characters and two zeros: success gives 4, a missing or
  // short buffer 5.
  const DWORD length = sizeof kDrives - 1;  // without the last zero
  if (!buffer || size < sizeof kDrives) return sizeof kDrives;
  std::memcpy(buffer, kDrives, sizeof kDrives);
  return length;
}
