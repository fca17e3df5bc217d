// The open and save-as dialogs and the folder picker: pop-up dialogs laid out in code with
// the layer's controls. Paths are the system's (GBK, backslashes).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Mbcs.h"
#include "platform/controls/basic/ControlDefs.h"
#include "platform/dialogs/CommonDialogKit.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/dialogs/FileDialogApi.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/FindFile.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

// Runs modal pickers for files and folders: an empty template makes the window, WM_INITDIALOG adds
// the controls, and a state object on the caller's stack is reached through DWLP_USER. In the file
// dialog, Accept turns the name box into a folder change, a filter, a warning or a final path, and
// RunFileDialog copies that path to the caller's structure once the box has returned IDOK. The
// folder picker moves through OpenFolder and reports each listing to the caller's callback. Both
// keep the current folder without a trailing separator, which Join and Parent rely on. The
// picker's result is this struct on the heap, holding the path.
struct _ITEMIDLIST {
  char path[MAX_PATH];
};

namespace {

// One value per thread. RunFileDialog clears it first, so 0 after a FALSE result means the user
// cancelled.
thread_local DWORD t_lastError = 0;

// ---- Paths ----

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The last separator of a GBK path, or npos: the second byte of a character (籠 is BB 5C)
// may look like a backslash and is not one.
size_t LastSeparator(const std::string& p) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    // Only a scan from the front can tell a trail byte from a separator, so a lead byte takes its
    // follower along. Searching backwards for 5C would cut characters in half.
    if (IsDBCSLeadByte(static_cast<BYTE>(p[i])) && i + 1 < p.size()) ++i;
    else if (IsSeparator(p[i])) last = i;
  }
  return last;
}

// The empty test is needed: for "" both LastSeparator and size() - 1 are npos, and the comparison
// alone would say yes.
bool EndsWithSeparator(const std::string& p) { return !p.empty() && LastSeparator(p) == p.size() - 1; }

// A single character is left alone, so the root "\" survives. "C:\" becomes "C:", and Join puts
// the backslash back when a name is added.
std::string WithoutTrailingSeparator(std::string p) {
  while (p.size() > 1 && EndsWithSeparator(p)) p.pop_back();
  return p;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return EndsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

// A leading separator or a colon in second place is enough. GBK trail bytes start at 0x40, so a
// colon (0x3A) is never half of a character.
bool IsAbsolute(const std::string& p) {
  return (!p.empty() && IsSeparator(p[0])) || (p.size() > 1 && p[1] == ':');
}

// Goes up one level: "C:\a\b" gives "C:\a", then "C:", and "\a" gives "\". With nothing above, the
// folder itself comes back, which FillFolders uses to recognise the top.
std::string Parent(const std::string& folder) {
  std::string f = WithoutTrailingSeparator(folder);
  size_t at = LastSeparator(f);
  if (at == std::string::npos) return f;
  return at == 0 ? f.substr(0, 1) : f.substr(0, at);
}

bool IsFolder(const std::string& p) {
  DWORD a = GetFileAttributes(p.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& p) {
  DWORD a = GetFileAttributes(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string CurrentFolder() {
  char buf[MAX_PATH] = "";
  GetCurrentDirectory(sizeof buf, buf);
  return buf;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// '*' and '?' against a name, ASCII letters in any case.
bool Matches(const char* pattern, const char* name) {
  if (!*pattern) return !*name;
  if (*pattern == '*') {
    // The star tries to take nothing, then one byte more each time, and the rest of the pattern
    // must fit what is left. "*.c" on "a.b.c" fails until the star has taken "a.b". The end of the
    // name is tried too, before giving up, so a final star matches an empty rest.
    for (const char* n = name;; ++n) {
      if (Matches(pattern + 1, n)) return true;
      if (!*n) return false;
    }
  }
  if (!*name) return false;
  if (*pattern != '?' && Fold(*pattern) != Fold(*name)) return false;
  return Matches(pattern + 1, name + 1);
}

// "*.a;*.b": any of them; "*.*" and "*" take everything.
bool MatchesAny(const std::string& patterns, const std::string& name) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    while (!p.empty() && p.back() == ' ') p.pop_back();
    // "*.*" has to be caught by itself: Matches would ask for a dot and drop names such as
    // "Makefile".
    if (p == "*.*" || p == "*" || Matches(p.c_str(), name.c_str())) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

struct Entry {
  std::string name;
  // Kept apart from the name; the brackets are added only when the entry is shown.
  bool folder;
};

// Patterns apply to files alone, so folders stay reachable under any filter. A folder that cannot
// be searched gives an empty list.
std::vector<Entry> List(const std::string& folder, const std::string& patterns, bool withFiles) {
  std::vector<Entry> out;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(Join(folder, "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      // The entries for the folder itself and its parent are dropped; FillFolders adds its own
      // "[..]" where there is a parent.
      if (n == "." || n == "..") continue;
      bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (dir || (withFiles && MatchesAny(patterns, n))) out.push_back({n, dir});
    } while (FindNextFile(h, &fd));
    FindClose(h);
  }
  // Folders come before files, and names within each group are ordered without regard to ASCII
  // case.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  return out;
}

std::string TextOf(HWND h) {
  char buf[MAX_PATH * 2] = "";
  GetWindowText(h, buf, sizeof buf);
  return buf;
}

std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  // Text of blanks alone gives "", so Accept treats it like an empty box.
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// ---- Building the dialogs ----

// A control at a place given in dialog units.
HWND Add(HWND dialog, const char* cls, const char* text, DWORD style, int id, int x, int y, int cx, int cy,
         DWORD exStyle = 0) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dialog, &r);
  // For a child window the menu parameter carries the control id, which GetDlgItem and WM_COMMAND
  // use later.
  HWND h = CreateWindowEx(exStyle | WS_EX_NOPARENTNOTIFY, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, dialog,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  // Controls created by hand do not get the dialog's font from the dialog manager, so it is passed
  // on here.
  if (h) SendMessage(h, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), FALSE);
  return h;
}

// ---- The file dialog ----

struct FileDialog {
  // Borrowed from the caller, who keeps it alive while the modal box runs.
  LPOPENFILENAME ofn = nullptr;
  bool save = false;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
  // Replaced by the patterns of the selected type, or by a wildcard typed in the name box. It
  // stays in force across folder changes.
  std::string patterns = "*.*";
  // Set by Accept just before it ends the dialog with IDOK; empty until then.
  std::string chosen;
  // Counted from 0, whereas nFilterIndex in the caller's structure counts from 1.
  int filterIndex = 0;
};

void FillList(HWND dialog, FileDialog& fd) {
  SetDlgItemText(dialog, IDC_FILEDLG_FOLDER, fd.folder.c_str());
  HWND list = GetDlgItem(dialog, IDC_FILEDLG_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const Entry& e : List(fd.folder, fd.patterns, true)) {
    // The brackets are the list's only mark of a folder, and FolderOfItem takes them off again.
    // The list box has no LBS_SORT, so the order made by List is kept.
    std::string shown = e.folder ? "[" + e.name + "]" : e.name;
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  }
}

// On failure neither the state nor the controls change, so a caller can put the old folder text
// back from fd.folder.
bool Goto(HWND dialog, FileDialog& fd, const std::string& folder) {
  if (!IsFolder(folder)) return false;
  fd.folder = WithoutTrailingSeparator(folder);
  FillList(dialog, fd);
  return true;
}

std::string SelectedListText(HWND dialog, int listId) {
  HWND list = GetDlgItem(dialog, listId);
  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
  // LB_ERR is negative and means that nothing is selected.
  if (sel < 0) return "";
  LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0);
  if (n <= 0) return "";
  // LB_GETTEXTLEN does not count the ending 0, hence one byte more. Returning through c_str()
  // drops that byte from the result.
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf.data()));
  return buf.c_str();
}

// A list entry "[name]" is a folder: its name, or "" for a file.
std::string FolderOfItem(const std::string& item) {
  return item.size() > 2 && item.front() == '[' ? item.substr(1, item.size() - 2) : std::string();
}

bool HasExtension(const std::string& name) {
  size_t dot = name.find_last_of('.'), sep = LastSeparator(name);
  // The dot must come after the last separator: "a.b\c" has no extension. A name ending in a dot
  // counts as having one, so Accept adds no default to it.
  return dot != std::string::npos && (sep == std::string::npos || dot > sep);
}

// The file name box says what to do: a folder opens, a pattern filters, a file is chosen
// (after the checks the flags ask for).
void Accept(HWND dialog, FileDialog& fd) {
  std::string name = Trim(TextOf(GetDlgItem(dialog, IDC_FILEDLG_NAME)));
  if (name.empty()) {
    // With no name typed, OK opens the folder selected in the list; with a file or nothing
    // selected it does nothing.
    std::string folder = FolderOfItem(SelectedListText(dialog, IDC_FILEDLG_LIST));
    if (!folder.empty()) Goto(dialog, fd, Join(fd.folder, folder));
    return;
  }
  // Wildcards are looked for before any path is built, since such text is a filter and not a name.
  if (name.find_first_of("*?") != std::string::npos) {
    fd.patterns = name;
    FillList(dialog, fd);
    return;
  }
  std::string path = IsAbsolute(name) ? name : Join(fd.folder, name);
  if (name == "..") path = Parent(fd.folder);
  // This comes before the default extension is added, or a typed folder "docs" would turn into
  // "docs.txt" and not open.
  if (IsFolder(path)) {
    Goto(dialog, fd, path);
    SetDlgItemText(dialog, IDC_FILEDLG_NAME, "");
    return;
  }
  // When saving, a name without extension gets the default one: "notes" with "txt" becomes
  // "notes.txt". When opening, a file that exists under the bare name is preferred.
  if (!HasExtension(name) && fd.ofn->lpstrDefExt && *fd.ofn->lpstrDefExt &&
      (fd.save || !IsFile(path)))
    path += std::string(".") + fd.ofn->lpstrDefExt;
  const char* title = fd.save ? "\xC1\xED\xB4\xE6\xCE\xAA" : "\xB4\xF2\xBF\xAA";  // 另存为 打开
  if (fd.ofn->lpstrTitle) title = fd.ofn->lpstrTitle;
  DWORD flags = fd.ofn->Flags;
  // OFN_FILEMUSTEXIST implies the path check, and it runs first so that a missing folder is
  // reported as such and not as a missing file.
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(Parent(path))) {
    std::string text = path + "\n\xC2\xB7\xBE\xB6\xB2\xBB\xB4\xE6\xD4\xDA\xA1\xA3\n\xC7\xEB\xBC\xEC\xB2\xE9\xC2\xB7\xBE\xB6\xCA\xC7\xB7\xF1\xD5\xFD\xC8\xB7\xA1\xA3";  // \n路径不存在。\n请检查路径是否正确。
    MessageBox(dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!fd.save && (flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
    std::string text = path + "\n\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\xA1\xA3\n\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC\xFE\xC3\xFB\xCA\xC7\xB7\xF1\xD5\xFD\xC8\xB7\xA3\xAC\xC8\xBB\xBA\xF3\xD6\xD8\xCA\xD4\xA1\xA3";  // \n找不到文件。\n请检查文件名是否正确，然后重试。
    MessageBox(dialog, text.c_str(), title, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (fd.save && (flags & OFN_OVERWRITEPROMPT) && IsFile(path)) {
    std::string text = path + " \xD2\xD1\xB4\xE6\xD4\xDA\xA1\xA3\n\xD2\xAA\xCC\xE6\xBB\xBB\xCB\xFC\xC2\xF0\xA3\xBF";  //  已存在。\n要替换它吗？
    // Any answer but Yes leaves the dialog open for another name.
    if (MessageBox(dialog, text.c_str(), title, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return;
  }
  fd.chosen = path;
  EndDialog(dialog, IDOK);
}

// Creation order is tab order, and HandleMnemonic passes a label's letter to the next usable
// control. Each label must therefore be created right before the control it names.
void LayoutFileDialog(HWND dialog, FileDialog& fd) {
  Add(dialog, "Static", "\xB2\xE9\xD5\xD2\xB7\xB6\xCE\xA7(&I):", 0, -1, 7, 8, 50, 8);  // 查找范围(&I):
  Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_FILEDLG_FOLDER, 58, 6, 150, 12);
  Add(dialog, "Button", "\xC9\xCF\xD2\xBB\xBC\xB6", WS_TABSTOP, IDC_FILEDLG_UP, 212, 5, 40, 14);  // 上一级
  Add(dialog, "ListBox", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, IDC_FILEDLG_LIST, 7, 24, 245, 90);
  Add(dialog, "Static", "\xCE\xC4\xBC\xFE\xC3\xFB(&N):", 0, -1, 7, 122, 50, 8);  // 文件名(&N):
  Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_FILEDLG_NAME, 58, 120, 140, 12);
  Add(dialog, "Static", "\xCE\xC4\xBC\xFE\xC0\xE0\xD0\xCD(&T):", 0, -1, 7, 139, 50, 8);  // 文件类型(&T):
  HWND type = Add(dialog, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, IDC_FILEDLG_TYPE, 58, 137, 140,
                  80);
  Add(dialog, "Button", fd.save ? "\xB1\xA3\xB4\xE6(&S)" : "\xB4\xF2\xBF\xAA(&O)", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, 204, 119,  // 保存(&S) 打开(&O)
      48, 14);
  Add(dialog, "Button", "\xC8\xA1\xCF\xFB", WS_TABSTOP, IDCANCEL, 204, 136, 48, 14);  // 取消
  for (const auto& f : fd.filters) SendMessage(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
  // The guard also protects the clamp, whose upper bound would be -1 without filters. With three
  // filters an nFilterIndex of 0 selects the first and 5 the last.
  if (!fd.filters.empty()) {
    fd.filterIndex = std::clamp<int>(static_cast<int>(fd.ofn->nFilterIndex) - 1, 0,
                                     static_cast<int>(fd.filters.size()) - 1);
    SendMessage(type, CB_SETCURSEL, static_cast<WPARAM>(fd.filterIndex), 0);
    fd.patterns = fd.filters[static_cast<size_t>(fd.filterIndex)].second;
  }
  SendMessage(dialog, DM_SETDEFID, IDOK, 0);
  // Must follow the choice of filter, because the list is filled with fd.patterns.
  FillList(dialog, fd);
  // The name box takes the focus with its name selected, ready to be typed over.
  if (QDialogState* s = QFindDialogState(dialog)) {
    s->savedFocus = GetDlgItem(dialog, IDC_FILEDLG_NAME);
    s->selectSavedFocus = true;
  }
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* fd = QDialogObject<FileDialog>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG: {
      LayoutFileDialog(dialog, *fd);
      if (fd->ofn->lpstrFile && *fd->ofn->lpstrFile) {
        std::string first = fd->ofn->lpstrFile;
        size_t sep = LastSeparator(first);
        // Only the name goes in the box: "C:\a\b.txt" has its last separator at 4, so the text
        // starts at 5. RunFileDialog has already weighed the folder part as a starting folder.
        SetDlgItemText(dialog, IDC_FILEDLG_NAME, sep == std::string::npos ? first.c_str() : first.c_str() + sep + 1);
      }
      return FALSE;
    }
    case WM_COMMAND: {
      if (!fd) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        // Enter in the folder box opens the folder typed there.
        if (GetFocus() == GetDlgItem(dialog, IDC_FILEDLG_FOLDER)) {
          std::string f = Trim(TextOf(GetDlgItem(dialog, IDC_FILEDLG_FOLDER)));
          // A path that is no folder is replaced by the current one. Either way the dialog stays
          // open.
          if (!Goto(dialog, *fd, f)) SetDlgItemText(dialog, IDC_FILEDLG_FOLDER, fd->folder.c_str());
          return TRUE;
        }
        Accept(dialog, *fd);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if (id == IDC_FILEDLG_UP && code == BN_CLICKED) {
        Goto(dialog, *fd, Parent(fd->folder));
      } else if (id == IDC_FILEDLG_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        std::string item = SelectedListText(dialog, IDC_FILEDLG_LIST);
        std::string folder = FolderOfItem(item);
        // Selecting a folder leaves the name box as it was; selecting a file copies its name
        // there, where Accept reads it on a double click.
        if (code == LBN_SELCHANGE && folder.empty()) SetDlgItemText(dialog, IDC_FILEDLG_NAME, item.c_str());
        if (code == LBN_DBLCLK) {
          if (!folder.empty()) Goto(dialog, *fd, Join(fd->folder, folder));
          else Accept(dialog, *fd);
        }
      } else if (id == IDC_FILEDLG_TYPE && code == CBN_SELCHANGE) {
        LRESULT sel = SendDlgItemMessage(dialog, IDC_FILEDLG_TYPE, CB_GETCURSEL, 0, 0);
        // The range test also covers CB_ERR, which is negative. Without filters the box is empty
        // and the patterns stay as they are.
        if (sel >= 0 && sel < static_cast<LRESULT>(fd->filters.size())) {
          fd->filterIndex = static_cast<int>(sel);
          fd->patterns = fd->filters[static_cast<size_t>(sel)].second;
          FillList(dialog, *fd);
        }
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
  t_lastError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  FileDialog fd;
  fd.ofn = ofn;
  fd.save = save;
  // Walks the pairs up to the empty text that ends them: "Text\0*.txt\0\0" gives one pair. If the
  // last text has no pattern, "*.*" is used and p stays on the final 0, which ends the loop.
  for (const char* p = ofn->lpstrFilter; p && *p;) {
    std::string text = p;
    p += text.size() + 1;
    std::string patterns = *p ? p : "*.*";
    if (*p) p += patterns.size() + 1;
    fd.filters.emplace_back(text, patterns);
  }
  std::string first = ofn->lpstrFile;
  size_t sep = LastSeparator(first);
  // The starting folder is the caller's initial folder if it exists, else the folder of the first
  // name, else the current one.
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && IsFolder(ofn->lpstrInitialDir))
    fd.folder = ofn->lpstrInitialDir;
  else if (sep != std::string::npos && IsFolder(first.substr(0, sep)))
    fd.folder = first.substr(0, sep);
  else
    fd.folder = CurrentFolder();
  fd.folder = WithoutTrailingSeparator(fd.folder);

  std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "\xC1\xED\xB4\xE6\xCE\xAA" : "\xB4\xF2\xBF\xAA";  // 另存为 打开
  // The vector owns the template memory and has to live until the modal call returns.
  std::vector<WORD> t = QEmptyDialogTemplate(title, commdlg::kBoxStyle, 0, 260, 158);
  INT_PTR r = DialogBoxIndirectParam(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATE>(t.data()), ofn->hwndOwner,
                                     FileDialogProc, reinterpret_cast<LPARAM>(&fd));
  if (r != IDOK) {
    // A negative result means the box could not be run, as opposed to IDCANCEL, which leaves the
    // error at 0.
    if (r < 0) t_lastError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The ending 0 counts: a buffer of 260 takes a path of up to 259 bytes.
  if (fd.chosen.size() + 1 > ofn->nMaxFile) {
    t_lastError = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 2) {
      // The size needed, in the first two bytes.
      WORD need = static_cast<WORD>(std::min<size_t>(fd.chosen.size() + 1, 0xFFFF));
      memcpy(ofn->lpstrFile, &need, 2);
    }
    return FALSE;
  }
  memcpy(ofn->lpstrFile, fd.chosen.c_str(), fd.chosen.size() + 1);
  size_t nameAt = LastSeparator(fd.chosen);
  nameAt = nameAt == std::string::npos ? 0 : nameAt + 1;
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  size_t dot = fd.chosen.find_last_of('.');
  // For "C:\a\b.txt" the name is at 5 and the extension at 7. A dot in a folder name is ignored,
  // and without an extension the offset points at the ending 0.
  ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : fd.chosen.size());
  ofn->nFilterIndex = static_cast<DWORD>(fd.filterIndex + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string name = fd.chosen.substr(nameAt);
    // A title that is too long is cut without an error; one byte is kept for the ending 0.
    size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

// ---- The folder picker ----

struct FolderPicker {
  LPBROWSEINFO bi;
  std::string folder;
};

void FillFolders(HWND dialog, FolderPicker& fp) {
  SetDlgItemText(dialog, IDC_FOLDERDLG_PATH, fp.folder.c_str());
  HWND list = GetDlgItem(dialog, IDC_FOLDERDLG_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  // The top folder gets no such entry, as Parent returns it unchanged.
  if (Parent(fp.folder) != fp.folder) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
  for (const Entry& e : List(fp.folder, "", false))
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("[" + e.name + "]").c_str()));
  if (fp.bi->lpfn) {
    // The id list lives on the stack, so the callback may use it only during the call. It is sent
    // on every fill, the first one coming before BFFM_INITIALIZED.
    ITEMIDLIST id{};
    snprintf(id.path, sizeof id.path, "%s", fp.folder.c_str());
    fp.bi->lpfn(dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&id), fp.bi->lParam);
  }
}

bool OpenFolder(HWND dialog, FolderPicker& fp, const std::string& folder) {
  if (!IsFolder(folder)) return false;
  fp.folder = WithoutTrailingSeparator(folder);
  FillFolders(dialog, fp);
  return true;
}

INT_PTR CALLBACK FolderProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* fp = QDialogObject<FolderPicker>(dialog, msg, lp);
  switch (msg) {
    case WM_INITDIALOG:
      Add(dialog, "Static", fp->bi->lpszTitle ? fp->bi->lpszTitle : "", SS_NOPREFIX, IDC_FOLDERDLG_TITLE, 7, 6,
          186, 18);
      Add(dialog, "Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_FOLDERDLG_PATH, 7, 26, 186, 12);
      Add(dialog, "ListBox", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, IDC_FOLDERDLG_LIST, 7, 42, 186, 90);
      Add(dialog, "Button", "\xC8\xB7\xB6\xA8", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, 88, 138, 50, 14);  // 确定
      Add(dialog, "Button", "\xC8\xA1\xCF\xFB", WS_TABSTOP, IDCANCEL, 143, 138, 50, 14);  // 取消
      SendMessage(dialog, DM_SETDEFID, IDOK, 0);
      FillFolders(dialog, *fp);
      // Sent once the controls exist and the list is filled, so a BFFM_SETSELECTION the callback
      // sends from here can replace the starting folder.
      if (fp->bi->lpfn) fp->bi->lpfn(dialog, BFFM_INITIALIZED, 0, fp->bi->lParam);
      if (QDialogState* s = QFindDialogState(dialog)) s->savedFocus = GetDlgItem(dialog, IDC_FOLDERDLG_LIST);
      return FALSE;
    case BFFM_SETSELECTION:
      // Only a path is taken, which the sender marks with a nonzero wParam. A path that is no
      // folder leaves the picker where it is.
      if (fp && wp && lp) OpenFolder(dialog, *fp, reinterpret_cast<LPCSTR>(lp));
      return TRUE;
    case WM_COMMAND: {
      if (!fp) return FALSE;
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK) {
        // A folder typed in the box is opened first; OK on the shown folder chooses it.
        std::string typed = Trim(TextOf(GetDlgItem(dialog, IDC_FOLDERDLG_PATH)));
        // Both conditions matter: typed text counts only while its box has the focus, and an
        // unchanged path goes on to close the dialog. The result is fp->folder, not the text of
        // the box.
        if (GetFocus() == GetDlgItem(dialog, IDC_FOLDERDLG_PATH) && typed != fp->folder) {
          if (!OpenFolder(dialog, *fp, typed)) SetDlgItemText(dialog, IDC_FOLDERDLG_PATH, fp->folder.c_str());
          return TRUE;
        }
        EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      } else if (id == IDC_FOLDERDLG_LIST && code == LBN_DBLCLK) {
        std::string item = FolderOfItem(SelectedListText(dialog, IDC_FOLDERDLG_LIST));
        if (item.empty()) return TRUE;
        // ".." comes from the "[..]" entry and is resolved by Parent, so the stored path never
        // gains a ".." from the list.
        OpenFolder(dialog, *fp, item == ".." ? Parent(fp->folder) : Join(fp->folder, item));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_lastError; }
void QSetCommDlgError(DWORD error) { t_lastError = error; }  // for the other common dialogs

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO bi) {
  if (!bi) return nullptr;
  FolderPicker fp{bi, WithoutTrailingSeparator(CurrentFolder())};
  std::vector<WORD> t = QEmptyDialogTemplate("\xE4\xAF\xC0\xC0\xCE\xC4\xBC\xFE\xBC\xD0", commdlg::kBoxStyle, 0, 200, 158);  // 浏览文件夹
  INT_PTR r = DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.data()), bi->hwndOwner, FolderProc,
                                     reinterpret_cast<LPARAM>(&fp));
  // Cancelling and failing to open the box look the same to the caller, and the common dialog
  // error is not touched.
  if (r != IDOK) return nullptr;
  if (bi->pszDisplayName) {
    std::string f = WithoutTrailingSeparator(fp.folder);
    size_t sep = LastSeparator(f);
    // "C:\a" gives "a"; a bare "C:" has no separator and is given whole.
    std::string name = sep == std::string::npos ? f : f.substr(sep + 1);
    snprintf(bi->pszDisplayName, MAX_PATH, "%s", name.c_str());
  }
  // The caller owns the block. NULL also comes back here if the path does not fit in MAX_PATH.
  return ILCreateFromPath(fp.folder.c_str());
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path) {
  if (!pidl || !path) return FALSE;
  // The buffer has no size parameter, so the caller must provide MAX_PATH bytes.
  snprintf(path, MAX_PATH, "%s", pidl->path);
  return TRUE;
}

LPITEMIDLIST ILCreateFromPath(LPCSTR path) {
  // Longer paths are refused rather than cut, as a cut path would name another folder.
  if (!path || strlen(path) >= MAX_PATH) return nullptr;
  auto* id = static_cast<LPITEMIDLIST>(calloc(1, sizeof(ITEMIDLIST)));
  if (id) snprintf(id->path, MAX_PATH, "%s", path);
  return id;
}

// Both release functions match the calloc in ILCreateFromPath, so either one may free an id list,
// and NULL is allowed.
void ILFree(LPITEMIDLIST pidl) { free(pidl); }
void CoTaskMemFree(LPVOID p) { free(p); }
