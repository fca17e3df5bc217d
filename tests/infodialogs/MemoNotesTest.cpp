// The memo notes: the files of a security (index and one content file per note), the group
// "default", notes made in one second, deleted notes' files, and the memo browser's saving
// ("请输入", first-line titles), its columns and its switching.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "InfoDialogsProgram.h"
#include "core/base/Folders.h"
#include "core/info/MemoIndex.h"
#include "info/service/MemoInfoDataBrowseDlg.h"
#include "info/service/MemoNotes.h"

namespace {

StockKey MemoKey(const char* code) {
  StockKey key{};
  key.Set(0x1101, code);
  return key;
}

MemoNoteRecord* NewNote(const char* title, INT32 date, INT32 created, BYTE state = MEMO_SAVED) {
  auto* note = new MemoNoteRecord{};
  note->SetTitle(title);
  note->m_lDate = date;
  note->m_lCreated = created;
  note->m_bState = state;
  return note;
}

bool MemoFileExists(const std::string& rel) { return std::filesystem::exists(Installation::Path("Memo/" + rel)); }

TEST(MemoFiles, IndexRecordsAndContentFilesRoundTrip) {
  const StockKey key = MemoKey("600001");
  CPtrArray notes;
  EXPECT_EQ(0, ReadMemoNotes(&key, notes)) << "no folder, no notes";
  EXPECT_FALSE(MemoFileExists("600001"));
  notes.Add(NewNote("first", 20260105, 1000));
  notes.Add(NewNote("never saved", 20260106, 1001, MEMO_NEW));
  notes.Add(NewNote("second", 20260107, 1002, MEMO_CHANGED));
  ASSERT_TRUE(WriteMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[0]), "text one"));
  ASSERT_TRUE(WriteMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[2]), "text two"));
  const ULONGLONG nWrites = GetMemoIndexWrites();
  ASSERT_TRUE(WriteMemoNotes(&key, notes));
  EXPECT_NE(nWrites, GetMemoIndexWrites()) << "the chart pages take the index again";
  const std::string index = Installation::Read("Memo/600001/600001.idx");
  ASSERT_EQ(2u * 335, index.size()) << "the new note stays out of the index";
  EXPECT_EQ(0, index[2]) << "the state is never stored";
  EXPECT_EQ(0, index[335 + 2]);
  EXPECT_EQ("second", std::string(index.data() + 335 + 5));
  INT32 date = 0, created = 0;
  std::memcpy(&date, index.data() + 335 + 195, 4);
  std::memcpy(&created, index.data() + 335 + 199, 4);
  EXPECT_EQ(20260107, date);
  EXPECT_EQ(1002, created);
  EXPECT_EQ("text two", Installation::Read("Memo/600001/1002.cnt"));
  FreeMemoNotes(notes);

  ASSERT_EQ(2, ReadMemoNotes(&key, notes));
  EXPECT_EQ(CString("first"), static_cast<MemoNoteRecord*>(notes[0])->GetTitle());
  EXPECT_EQ(CString("text one"), ReadMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[0])));

  // A note deleted from the rows takes its file with it at the next index write.
  delete static_cast<MemoNoteRecord*>(notes[0]);
  notes.RemoveAt(0);
  ASSERT_TRUE(WriteMemoNotes(&key, notes));
  EXPECT_FALSE(MemoFileExists("600001/1000.cnt"));
  EXPECT_TRUE(MemoFileExists("600001/1002.cnt"));
  FreeMemoNotes(notes);

  // No rows deletes the security's folder.
  ASSERT_TRUE(WriteMemoNotes(&key, notes));
  EXPECT_FALSE(MemoFileExists("600001"));
}

TEST(MemoFiles, DefaultNotesAndNotesOfOneSecondKeepTheirOwnTexts) {
  for (const StockKey key : {StockKey{}, MemoKey("600002")}) {
    CPtrArray notes;
    const INT32 now = 1767225600;
    notes.Add(NewNote("a", 20260101, FreeMemoCreationTime(&key, now, notes)));
    notes.Add(NewNote("b", 20260101, FreeMemoCreationTime(&key, now, notes)));
    ASSERT_NE(+static_cast<MemoNoteRecord*>(notes[0])->m_lCreated, +static_cast<MemoNoteRecord*>(notes[1])->m_lCreated);
    ASSERT_TRUE(WriteMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[0]), "text a"));
    ASSERT_TRUE(WriteMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[1]), "text b"));
    ASSERT_TRUE(WriteMemoNotes(&key, notes));
    EXPECT_EQ(CString("text a"), ReadMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[0])));
    EXPECT_EQ(CString("text b"), ReadMemoContent(&key, *static_cast<MemoNoteRecord*>(notes[1])));
    // A time whose file exists already is passed over as well.
    EXPECT_EQ(now + 2, FreeMemoCreationTime(&key, now, CPtrArray()));
    FreeMemoNotes(notes);
  }
  EXPECT_TRUE(MemoFileExists("default/default.idx"));
  // A note of "default" from before each note had its file still reads the shared file.
  Installation::Write("Memo/default/default.cnt", "old shared text");
  MemoNoteRecord old{};
  old.m_lCreated = 12345;
  EXPECT_EQ(CString("old shared text"), ReadMemoContent(nullptr, old));
}

TEST(MemoFiles, TitlesAreTheFirstLineOfAtMost64Bytes) {
  EXPECT_EQ(CString("line one"), MemoTitleFromText("line one\r\nline two"));
  EXPECT_EQ(CString(std::string(64, 'x').c_str()), MemoTitleFromText(std::string(80, 'x').c_str()));
  // A two-byte character across the 64th byte is left out whole.
  const std::string text = std::string(63, 'x') + Gbk("中文");
  EXPECT_EQ(CString(std::string(63, 'x').c_str()), MemoTitleFromText(text.c_str()));
}

class MemoBrowser : public InfoDialogsProgram {
 protected:
  void TearDown() override {
    if (CMemoInfoDataBrowseDlg::s_pWindow) CMemoInfoDataBrowseDlg::s_pWindow->SendMessage(WM_COMMAND, IDCANCEL);
    InfoDialogsProgram::TearDown();
  }
};

TEST_F(MemoBrowser, SavingMakesTheFolderAndFillsEmptyTitleAndText) {
  const StockKey key = MemoKey("600003");
  CMemoInfoDataBrowseDlg* dialog = ShowStockMemoDialog(m_pMain, &key, FALSE);
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(0, dialog->GetRowCount());
  // Heads stand over their data: the title column first.
  LVCOLUMN column{};
  char head[32] = "";
  column.mask = LVCF_TEXT;
  column.pszText = head;
  column.cchTextMax = sizeof head;
  ASSERT_TRUE(dialog->GetList().GetColumn(0, &column));
  EXPECT_EQ(Gbk("标题"), std::string(head));

  dialog->SetContentText("");
  dialog->SaveMemo(FALSE);
  ASSERT_EQ(1, dialog->GetRowCount());
  EXPECT_EQ(CString(Gbk("请输入").c_str()), dialog->GetRowNote(0)->GetTitle()) << "the empty text and its title";
  EXPECT_TRUE(MemoFileExists("600003"));

  dialog->NewMemo();
  ASSERT_EQ(2, dialog->GetRowCount());
  EXPECT_EQ(MEMO_NEW, dialog->GetRowNote(1)->m_bState);
  dialog->SetContentText("first line\r\nsecond line");
  dialog->SaveMemo(FALSE);
  EXPECT_EQ(CString("first line"), dialog->GetRowNote(1)->GetTitle());
  EXPECT_EQ(MEMO_SAVED, dialog->GetRowNote(1)->m_bState);
  const INT32 created = dialog->GetRowNote(1)->m_lCreated;

  // A note started and left unsaved never reaches the index.
  dialog->NewMemo();
  dialog->WriteMemoIndex();
  EXPECT_EQ(2u * 335, Installation::Read("Memo/600003/600003.idx").size());

  // Switching to another security from outside keeps the edits of the shown note.
  dialog->SelectRow(1);
  dialog->SetContentText("edited");
  const StockKey other = MemoKey("600004");
  ShowStockMemoDialog(m_pMain, &other, FALSE);
  EXPECT_EQ(0, dialog->GetRowCount());
  EXPECT_EQ("edited", Installation::Read("Memo/600003/" + std::to_string(created) + ".cnt"));
}

TEST_F(MemoBrowser, TextFromTheInfoPageBecomesANewNote) {
  const StockKey key = MemoKey("600005");
  CMemoInfoDataBrowseDlg* dialog = ShowStockMemoDialog(m_pMain, &key, FALSE);
  ASSERT_NE(nullptr, dialog);
  dialog->AddMemoFromText("", "quoted from the page\r\nmore");
  ASSERT_EQ(1, dialog->GetRowCount());
  EXPECT_EQ(CString("quoted from the page"), dialog->GetRowNote(0)->GetTitle());
  // Closing saves it.
  dialog->SendMessage(WM_COMMAND, IDCANCEL);
  EXPECT_EQ(nullptr, CMemoInfoDataBrowseDlg::s_pWindow);
  EXPECT_EQ(335u, Installation::Read("Memo/600005/600005.idx").size());
}

}  // namespace
