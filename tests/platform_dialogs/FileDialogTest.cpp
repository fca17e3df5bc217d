// The save-as dialog: filtered list, default extension and the overwrite prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DialogTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/dialogs/FileDialogApi.h"
#include "platform/platform.h"

namespace {

// The first step types a name that exists and refuses to replace it; the second, run when the
// dialog is idle again, types a free one.
TEST(FileDialog, SaveAsListsFilteredFilesAndAsksBeforeReplacing) {
  char dirTemplate[] = "/tmp/quelbo-filedlg-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  std::string dir = dirTemplate;
  // Empty files are enough. b.dat is there to be hidden by the *.txt filter.
  for (const char* f : {"a.txt", "b.dat"}) fclose(fopen((dir + "/" + f).c_str(), "w"));
  ASSERT_EQ(system(("mkdir " + dir + "/sub").c_str()), 0);
  std::string folder = QToSystemPath(dir);

  int listed = -1, prompts = 0;
  ScriptedOwner owner({
      [&](HWND d) {
        listed = static_cast<int>(SendDlgItemMessage(d, IDC_FILEDLG_LIST, LB_GETCOUNT, 0, 0));
        SetDlgItemText(d, IDC_FILEDLG_NAME, "a");
        Press(VK_RETURN);  // a.txt exists: the prompt comes up ...
        Press('N');        // ... and is answered No
      },
      [&](HWND d) {
        // Answering No must leave the dialog open, or this step would not run and prompts would
        // stay 0.
        EXPECT_TRUE(IsWindowVisible(d));
        ++prompts;
        SetDlgItemText(d, IDC_FILEDLG_NAME, "new");
        Press(VK_RETURN);
      },
  });
  char file[MAX_PATH] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = 88;
  ofn.hwndOwner = owner.hwnd();
  // Label and pattern alternate, each ended by a NUL; the literal's own terminator forms the empty
  // string that closes the list.
  ofn.lpstrFilter = "Text (*.txt)\0*.txt\0All\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.c_str();
  // Turns the typed "a" into a.txt, which brings up the prompt, and "new" into new.txt.
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  EXPECT_TRUE(GetSaveFileName(&ofn));
  EXPECT_EQ(listed, 2);  // [sub] and a.txt
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(std::string(file), folder + "\\new.txt");
  // The offset counts from the start of the path: the folder, one backslash, then the name.
  EXPECT_EQ(ofn.nFileOffset, folder.size() + 1);
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "txt");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  system(("rm -rf " + dir).c_str());
}

}  // namespace
