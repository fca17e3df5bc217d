// The open dialog, CFileDialog and the folder picker, driven by keys and clicks over a
// small folder made for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DialogTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/dialogs/FileDialogApi.h"
#include "platform/platform.h"

namespace {

// a.txt, b.dat, 数据.txt and sub/c.txt in a new folder, removed at the end.
class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quelbo-opendlg-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    ASSERT_EQ(system(("mkdir " + dir_ + "/sub").c_str()), 0);
    // The disk holds UTF-8 names while the dialogs give GBK ones, so the third file is expected
    // back as CA FD BE DD.txt.
    for (const char* f : {"a.txt", "b.dat", "\xE6\x95\xB0\xE6\x8D\xAE.txt" /* 数据.txt in UTF-8 */, "sub/c.txt"})
      fclose(fopen((dir_ + "/" + f).c_str(), "w"));
    folder = QToSystemPath(dir_);
  }
  void TearDown() override { system(("rm -rf " + dir_).c_str()); }

  // An open dialog's settings over the fixture's folder, with room for the path and the name.
  struct Request {
    char file[MAX_PATH] = "";
    char title[64] = "";
    OPENFILENAME ofn{};
  };
  // Points ofn at the arrays inside r and at the fixture's folder, so r must stay where it is
  // until the dialog returns; a copied Request would still point at the first one's buffers. The
  // filter is left null for the caller to set.
  void Prepare(Request& r, HWND owner, DWORD flags) {
    r.ofn.lStructSize = sizeof r.ofn;
    r.ofn.hwndOwner = owner;
    r.ofn.lpstrFile = r.file;
    r.ofn.nMaxFile = sizeof r.file;
    r.ofn.lpstrFileTitle = r.title;
    r.ofn.nMaxFileTitle = sizeof r.title;
    r.ofn.lpstrInitialDir = folder.c_str();
    r.ofn.Flags = flags;
  }

  std::string folder;  // the folder as the system names it
  std::string dir_;   // and as Linux names it
};

std::string Text(HWND d, int id) {
  // Starts empty, so a read that fails gives "" and not leftover bytes.
  char buf[MAX_PATH] = "";
  GetDlgItemText(d, id, buf, sizeof buf);
  return buf;
}

// Reads a list box item by item, in the order shown. With a count of 0 or LB_ERR (-1) the loop
// does not run and the result is empty.
std::vector<std::string> ListItems(HWND d, int id) {
  std::vector<std::string> out;
  HWND list = GetDlgItem(d, id);
  int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT is not told the buffer's size, so an item has to fit in MAX_PATH bytes.
    char buf[MAX_PATH] = "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(buf);
  }
  return out;
}

// TRUE says that wParam is a control's handle and not a direction. Unlike a bare SetFocus, the
// message also lets the dialog keep its default button in step with the focus.
void FocusOn(HWND d, int id) { SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, id)), TRUE); }

// Aims at the centre of the item with the zero-based index, which has to be scrolled into view.
// The item's rectangle is in the list's client coordinates and InjectMouse takes screen ones,
// hence the conversion. Two press and release pairs at one spot make the double click.
void DoubleClickItem(HWND d, int id, int index) {
  HWND list = GetDlgItem(d, id);
  RECT r;
  SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  for (int i = 0; i < 2; ++i) {
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
  }
}

using OpenFileDialog = FolderFixture;

// Each step runs when the dialog's loop is idle, so it checks what the keys of the step before
// have done. The path goes from the first filter to all files, into sub, past a missing name, back
// up and on to the last file.
TEST_F(OpenFileDialog, FiltersFoldersAPromptForMissingFilesAndGbkNames) {
  const std::string gbkName = "\xCA\xFD\xBE\xDD.txt";  // 数据.txt
  ScriptedOwner owner({
      [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FILEDLG_FOLDER), folder);
        // b.dat is filtered out, while folders are listed whatever the filter and come first.
        EXPECT_EQ(ListItems(d, IDC_FILEDLG_LIST), (std::vector<std::string>{"[sub]", "a.txt", gbkName}));
        FocusOn(d, IDC_FILEDLG_TYPE);
        Press(VK_DOWN);  // the next file type: all files
      },
      [&](HWND d) {
        // The wider filter adds b.dat to the three entries above.
        EXPECT_EQ(ListItems(d, IDC_FILEDLG_LIST).size(), 4u);
        SetDlgItemText(d, IDC_FILEDLG_NAME, "sub");
        Press(VK_RETURN);  // a folder's name opens it
      },
      [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FILEDLG_FOLDER), folder + "\\sub");
        EXPECT_EQ(ListItems(d, IDC_FILEDLG_LIST), std::vector<std::string>{"c.txt"});
        // Opening a folder by name must clear the name box; otherwise the next Enter would try
        // "sub" again inside sub.
        EXPECT_EQ(Text(d, IDC_FILEDLG_NAME), "");
        SetDlgItemText(d, IDC_FILEDLG_NAME, "missing.txt");
        Press(VK_RETURN);  // no such file: a message box says so ...
        // Sent within the same step because it is meant for the box; the next step expects the
        // dialog itself to be idle again.
        Press(VK_RETURN);  // ... and is closed
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        SendDlgItemMessage(d, IDC_FILEDLG_UP, BM_CLICK, 0, 0);
      },
      [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FILEDLG_FOLDER), folder);
        FocusOn(d, IDC_FILEDLG_LIST);
        Press(VK_END);  // the last file: its name goes to the name box
      },
      [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FILEDLG_NAME), gbkName);
        Press(VK_RETURN);
      },
  });
  Request r;
  Prepare(r, owner.hwnd(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  OPENFILENAME& ofn = r.ofn;
  const char* file = r.file;
  const char* title = r.title;
  ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All (*.*)\0*.*\0";
  EXPECT_TRUE(GetOpenFileName(&ofn));
  // A dialog that closed early would leave steps unrun while some of the checks below could still
  // pass.
  EXPECT_EQ(owner.stepsRun(), 6u);
  EXPECT_EQ(std::string(file), folder + "\\" + gbkName);
  EXPECT_EQ(std::string(title), gbkName);
  // The index counts from 1: Down moved it from 1 to 2, and it has to last through the folder
  // changes.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
  // A modal dialog disables its owner, which must be usable again once the call returns.
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
}

// One key ends the dialog in each case. Cancelling returns FALSE with error 0, so only the error
// code tells it from a real failure such as the short buffer.
TEST_F(OpenFileDialog, CancelAndAPathTooLongForTheBuffer) {
  struct Case {
    const char* name;
    UINT key;
    DWORD bufferSize;
    BOOL result;
    DWORD error;
  };
  for (const Case& c : {Case{"cancelled", VK_ESCAPE, MAX_PATH, FALSE, 0},
                        Case{"small buffer", VK_RETURN, 8, FALSE, FNERR_BUFFERTOOSMALL},
                        Case{"fits", VK_RETURN, MAX_PATH, TRUE, 0}}) {
    ScriptedOwner owner({[&](HWND d) {
      SetDlgItemText(d, IDC_FILEDLG_NAME, "a.txt");
      Press(c.key);
    }});
    // Exactly as long as nMaxFile says, and zeroed because the dialog takes its starting name from
    // this buffer.
    std::vector<char> file(c.bufferSize, '\0');
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner.hwnd();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = c.bufferSize;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_FILEMUSTEXIST;
    EXPECT_EQ(GetOpenFileName(&ofn), c.result) << c.name;
    // Read straight after the dialog, since the code belongs to the latest common dialog call.
    EXPECT_EQ(CommDlgExtendedError(), c.error) << c.name;
    std::string path = folder + "\\a.txt";
    if (c.error == FNERR_BUFFERTOOSMALL) {
      WORD need;
      // On this error the buffer holds a 16-bit size in its first two bytes instead of a path. The
      // size includes the closing NUL: with a folder of 30 bytes the path has 36 and need is 37.
      memcpy(&need, file.data(), 2);
      EXPECT_EQ(need, path.size() + 1) << c.name;  // the size the path needs
    } else if (c.result) {
      EXPECT_EQ(std::string(file.data()), path) << c.name;
    }
  }
}

// GBK names whose second byte looks like a separator (籠 is BB 5C) or like the filter's
// bar (東 is 96 7C): the dialogs go in and out of such a folder, and split paths and
// filters only where the separators really are.
TEST_F(OpenFileDialog, CharactersWithASeparatorByte) {
  const std::string cage = "\xBB\x5C";  // 籠
  // The folder and the file inside it carry the same character, written in UTF-8 for the disk. The
  // result is 0 only if both commands worked.
  ASSERT_EQ(system(("mkdir '" + dir_ + "/\xE7\xB1\xA0' && touch '" + dir_ + "/\xE7\xB1\xA0/\xE7\xB1\xA0.txt'").c_str()),
            0);
  std::vector<std::string> seen;
  ScriptedOwner owner({
      [&](HWND d) {
        SetDlgItemText(d, IDC_FILEDLG_NAME, cage.c_str());
        Press(VK_RETURN);
      },
      [&](HWND d) {
        seen.push_back(Text(d, IDC_FILEDLG_FOLDER));
        // Going up has to drop the backslash and both bytes of the name. Cutting at the last 5C
        // byte would leave the folder, a backslash and a lone BB.
        SendDlgItemMessage(d, IDC_FILEDLG_UP, BM_CLICK, 0, 0);
      },
      [&](HWND d) {
        seen.push_back(Text(d, IDC_FILEDLG_FOLDER));
        // The typed bytes are BB 5C 5C BB 5C and then .txt: only the second 5C is a separator.
        SetDlgItemText(d, IDC_FILEDLG_NAME, (cage + "\\" + cage + ".txt").c_str());
        Press(VK_RETURN);
      },
  });
  Request r;
  Prepare(r, owner.hwnd(), OFN_FILEMUSTEXIST);
  OPENFILENAME& ofn = r.ofn;
  const char* file = r.file;
  const char* title = r.title;
  EXPECT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(seen, (std::vector<std::string>{folder + "\\" + cage, folder}));
  const std::string path = folder + "\\" + cage + "\\" + cage + ".txt";
  EXPECT_EQ(std::string(file), path);
  // The name starts at folder.size() + 4: one separator, two bytes for the folder's name and
  // another separator.
  EXPECT_EQ(std::string(file + ofn.nFileOffset), cage + ".txt");
  EXPECT_EQ(std::string(title), cage + ".txt");

  std::string type;
  // The second dialog gets no initial folder; the full path typed into it has to be enough.
  ScriptedOwner again({[&](HWND d) {
    type = Text(d, IDC_FILEDLG_TYPE);
    SetDlgItemText(d, IDC_FILEDLG_NAME, path.c_str());
    Press(VK_RETURN);
  }});
  // Here the bar separates labels from patterns and a double bar ends the list. Splitting at each
  // 7C byte would cut the label after 96 and shift every pair behind it.
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "\x96\x7C (*.txt)|*.txt||", CWnd::FromHandle(again.hwnd()));
  // The getters below describe the chosen file, so there is no point in going on without IDOK.
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(type, "\x96\x7C (*.txt)");  // 東 (*.txt)
  EXPECT_EQ(std::string(dlg.GetFileName()), cage + ".txt");
  EXPECT_EQ(std::string(dlg.GetFileTitle()), cage);
  EXPECT_EQ(std::string(dlg.GetFolderPath()), folder + "\\" + cage);
}

// ---- CFileDialog ----

TEST_F(OpenFileDialog, CFileDialogSplitsThePathAndAddsTheDefaultExtension) {
  struct Case {
    BOOL open;
    const char* first;  // the name the dialog starts with
    const char* typed;  // nullptr: keep it
    const char* file;
  };
  // Opening finds the existing a.txt from "a". Saving turns "report" into report.txt, which does
  // not exist yet, so no overwrite prompt comes up and a single step is enough.
  for (const Case& c : {Case{TRUE, nullptr, "a", "a.txt"}, Case{FALSE, "report", nullptr, "report.txt"}}) {
    std::string shownName, firstType;
    int types = 0;
    ScriptedOwner owner({[&](HWND d) {
      shownName = Text(d, IDC_FILEDLG_NAME);
      types = static_cast<int>(SendDlgItemMessage(d, IDC_FILEDLG_TYPE, CB_GETCOUNT, 0, 0));
      firstType = Text(d, IDC_FILEDLG_TYPE);
      if (c.typed) SetDlgItemText(d, IDC_FILEDLG_NAME, c.typed);
      Press(VK_RETURN);
    }});
    // 文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||
    CFileDialog dlg(c.open, "txt", c.first, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE (*.txt)|*.txt|\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||",
                    CWnd::FromHandle(owner.hwnd()));
    // The constructor takes no starting folder, so it is set in the structure before DoModal reads
    // it.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK) << c.file;
    // The name is shown as it was given; the extension is added only when the dialog is accepted.
    EXPECT_EQ(shownName, c.first ? c.first : "") << c.file;
    // The closing double bar must not count as a third, empty entry.
    EXPECT_EQ(types, 2) << c.file;
    EXPECT_EQ(firstType, "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE (*.txt)") << c.file;
    EXPECT_EQ(std::string(dlg.GetPathName()), folder + "\\" + c.file);
    EXPECT_EQ(std::string(dlg.GetFileName()), c.file);
    EXPECT_EQ(std::string(dlg.GetFileExt()), "txt");
    // The title is the name without its extension, "a" or "report".
    EXPECT_EQ(std::string(dlg.GetFileTitle()) + ".txt", c.file);
    EXPECT_EQ(std::string(dlg.GetFolderPath()), folder);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  }
}

// ---- The folder picker ----

struct PickerLog {
  // Has to be set before the picker opens, because the callback passes it on at BFFM_INITIALIZED.
  std::string start;
  std::vector<std::string> shown;  // BFFM_SELCHANGED
};

// data is the lParam of BROWSEINFO, here the test's PickerLog, which must outlive the picker.
int CALLBACK PickerCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<PickerLog*>(data);
  // TRUE in wParam says that lParam is a path string and not an item list.
  if (msg == BFFM_INITIALIZED) SendMessage(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
  if (msg == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    // path stays "" for an item that has no place in the file system, and that is logged too.
    SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
    log->shown.push_back(path);
  }
  return 0;
}

using FolderPicker = FolderFixture;

TEST_F(FolderPicker, StartsWhereAskedOpensByDoubleClickAndByPath) {
  PickerLog log;
  log.start = folder;
  std::string title;
  ScriptedOwner owner({
      [&](HWND d) {
        title = Text(d, IDC_FOLDERDLG_TITLE);
        EXPECT_EQ(Text(d, IDC_FOLDERDLG_PATH), folder);
        EXPECT_EQ(ListItems(d, IDC_FOLDERDLG_LIST), (std::vector<std::string>{"[..]", "[sub]"}));  // no files
        // Item 0 is the way up, so 1 is [sub].
        DoubleClickItem(d, IDC_FOLDERDLG_LIST, 1);
      },
      [&](HWND d) {
        EXPECT_EQ(Text(d, IDC_FOLDERDLG_PATH), folder + "\\sub");
        FocusOn(d, IDC_FOLDERDLG_PATH);
        SetDlgItemText(d, IDC_FOLDERDLG_PATH, folder.c_str());
        Press(VK_RETURN);  // a typed folder opens first ...
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        // "[..]" and "[sub]" again: the typed folder was really opened, since sub has no folders
        // of its own.
        EXPECT_EQ(ListItems(d, IDC_FOLDERDLG_LIST).size(), 2u);
        Press(VK_RETURN);  // ... then OK takes it
      },
  });
  char name[MAX_PATH] = "";
  BROWSEINFO bi{};
  bi.hwndOwner = owner.hwnd();
  bi.pszDisplayName = name;
  bi.lpszTitle = "\xC7\xEB\xD1\xA1\xD4\xF1\xCE\xC4\xBC\xFE\xBC\xD0";  // 请选择文件夹
  bi.lpfn = PickerCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&log);
  LPITEMIDLIST id = SHBrowseForFolder(&bi);
  ASSERT_NE(id, nullptr);
  char path[MAX_PATH] = "";
  EXPECT_TRUE(SHGetPathFromIDList(id, path));
  // The caller owns the returned list and frees it once the path has been read.
  CoTaskMemFree(id);
  EXPECT_EQ(std::string(path), folder);
  // The display name is the last part of the path only.
  EXPECT_EQ(std::string(name), folder.substr(folder.find_last_of('\\') + 1));
  EXPECT_EQ(title, bi.lpszTitle);
  // The start, sub and the start again make at least three notes. Further ones at the beginning
  // are allowed, so the checks count from the end.
  ASSERT_GE(log.shown.size(), 3u);
  EXPECT_EQ(log.shown[log.shown.size() - 2], folder + "\\sub");
  EXPECT_EQ(log.shown.back(), folder);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));

  // The structure is used again with its callback, so log is still written to during this run.
  ScriptedOwner cancel({[](HWND) { Press(VK_ESCAPE); }});
  bi.hwndOwner = cancel.hwnd();
  EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
}

}  // namespace
