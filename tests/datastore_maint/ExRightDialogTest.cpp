// The ex-rights dialogs driven through their controls: adding, changing, deleting and
// switching entries, the checks of the entry dialog, and the two imports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "MaintTestUtil.h"
#include "core/base/DateHelpers.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/securities/StockKey.h"
#include "datastore/dialogs/ActivePageFrame.h"
#include "datastore/dialogs/DlgExRight.h"
#include "datastore/dialogs/DlgFinanceExRight.h"
#include "datastore/files/KLineTime.h"
#include "datastore/res/DataMaintainIds.h"
#include "core/securities/DragData.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

// All test securities share the market 0x1101 and differ only in their code.
StockKey Key(const char* code) {
  StockKey key{};
  key.Set(0x1101, code);
  return key;
}

// Builds an entry from values per share, with both rights values left at 0. A bonus of 0.1 here is
// shown as 1.000 in the dialogs, which count per 10 shares. The tests hand the pointer to a
// security's list and do not delete it themselves.
ExRightEntry* NewEntry(int date, float bonus, float dividend) {
  const float values[4] = {bonus, 0, 0, dividend};
  return new ExRightEntry(MakeExRightEntry(date, values));
}

// Reads the dates from a copy of the table's entries, in list order, so a test can check order and
// content together. The unary plus yields a plain value, so no reference is bound to the field
// itself.
std::vector<int> Dates(const StockKey& key) {
  std::vector<int> dates;
  ExRightList entries;
  CopyExRightData(&key, entries);
  for (const ExRightEntry* e : entries) dates.push_back(+e->m_nDate);
  return dates;
}

// The rows of the entry list as the user reads them.
std::vector<std::vector<std::string>> Rows(HWND d) {
  std::vector<std::vector<std::string>> rows;
  HWND list = GetDlgItem(d, IDC_EXRIGHT_LIST);
  const int n = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> row;
    // The five columns are date, bonus, rights, rights price and dividend. LVM_GETITEMTEXT takes
    // the row from wParam, so only the column is set in the structure.
    for (int c = 0; c < 5; ++c) {
      char buf[64] = "";
      LVITEM lv{};
      lv.iSubItem = c;
      lv.pszText = buf;
      lv.cchTextMax = sizeof buf;
      SendMessage(list, LVM_GETITEMTEXT, WPARAM(i), LPARAM(&lv));
      row.push_back(buf);
    }
    rows.push_back(row);
  }
  return rows;
}

// Change and delete work on the selected row, so tests call this before pressing those buttons.
// Only the bits named in stateMask are altered.
void SelectRow(HWND d, int row) {
  LVITEM lv{};
  lv.stateMask = lv.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessage(d, IDC_EXRIGHT_LIST, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&lv));
}

// A step that fills the entry dialog and presses OK.
ModalSteps::Step FillEntry(int date, const char* bonus, const char* rights, const char* price, const char* dividend) {
  // The step runs after FillEntry has returned, so it captures by value. That copies the text
  // pointers and not the texts, which is enough for string literals; other texts would have to
  // stay alive until the step runs.
  return [=](HWND d) {
    // A date of 0 leaves the date control alone, as needed when changing an entry, where that
    // control is disabled.
    if (date) SetDate(d, IDC_EXRIGHT_DATE, date);
    SetDlgItemText(d, IDC_EXRIGHT_BONUS, bonus);
    SetDlgItemText(d, IDC_EXRIGHT_RIGHTS, rights);
    SetDlgItemText(d, IDC_EXRIGHT_PRICE, price);
    SetDlgItemText(d, IDC_EXRIGHT_DIVIDEND, dividend);
    PostMessage(d, WM_COMMAND, IDOK, 0);
  };
}

using CDrivenFinance = Driven<CDlgFinanceExRight>;
using CDrivenEntry = Driven<CDlgExRight>;

class ExRightDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    TestHome();
    FreeExRightData(FALSE);
    LoadExRightData(nullptr);  // an empty table
    FreeExRightData(FALSE);
  }
  void TearDown() override {
    // The window goes before the table is freed, because it shows entries of that table.
    if (slot_) slot_->DestroyWindow();  // the window deletes itself and clears the slot
    EXPECT_EQ(slot_, nullptr);
    PumpUntilIdle();
    FreeExRightData(FALSE);
  }
  // The compact window for a security, announcing to the test's main frame.
  CDrivenFinance* Open(const StockKey& key) {
    // The pointer is returned with its driven type so that tests can set steps and read boxes. The
    // window deletes itself when destroyed, so the pointer must not be used after that.
    auto* dialog = new CDrivenFinance(nullptr, 0, &key, &slot_);
    slot_ = dialog;
    EXPECT_TRUE(dialog->CreateModeless());
    return dialog;
  }
  std::vector<CRecordingFrame::Received> Announced() const { return main_.frame->Of(GetCompileUpdateMessage()); }

  MainFrameFixture main_;
  CDlgFinanceExRight* slot_ = nullptr;
};

TEST_F(ExRightDialogTest, AddingPutsTheEntryInDateOrderAndAnnouncesIt) {
  const StockKey key = Key("600000");
  ExRightList* list = FindExRightList(&key);
  list->push_back(NewEntry(20040510, 0.1f, 0));
  list->push_back(NewEntry(20060720, 0, 0.2f));
  CDrivenFinance* d = Open(key);
  ASSERT_EQ(Rows(d->m_hWnd).size(), 2u);

  // The dialog takes bonus and dividend per 10 shares, and the entry stores them per share: 10
  // becomes a ratio of 1.0 and 3 becomes 0.3. One share then turns into 1 + 1.0 = 2.0, the factor,
  // and the cash is 0 - 0.3 = -0.3.
  d->steps = {FillEntry(20050601, "10", "", "", "3")};
  Click(d->m_hWnd, IDC_EXRIGHT_ADD);
  // The new date falls between the two existing ones, which shows that the entry is inserted in
  // order and not appended.
  EXPECT_EQ(Dates(key), (std::vector<int>{20040510, 20050601, 20060720}));
  const ExRightEntry* added = (*FindExRightList(&key))[1];
  EXPECT_FLOAT_EQ(+added->m_fBonusRatio, 1.0f);
  EXPECT_FLOAT_EQ(+added->m_fDividend, 0.3f);
  EXPECT_FLOAT_EQ(+added->m_fFactor, 2.0f);
  EXPECT_FLOAT_EQ(+added->m_fCash, -0.3f);
  EXPECT_EQ(+added->m_bValid, 1);
  const auto rows = Rows(d->m_hWnd);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2005/06/01", "10.000", "0.000", "0.000", "3.000"}));
  ASSERT_EQ(Announced().size(), 1u);
  // The announcement carries its own message number in wParam and the added entry in lParam.
  EXPECT_EQ(Announced()[0].wParam, GetCompileUpdateMessage());
  EXPECT_EQ(Announced()[0].lParam, LPARAM(added));

  // All four values 0 store date 0; a date already listed: nothing is added.
  d->steps = {FillEntry(20070101, "0", "", "", ""), FillEntry(20050601, "5", "", "", "")};
  // The script's position survives a new list of steps, so it has to be set back to 0.
  d->next = 0;
  Click(d->m_hWnd, IDC_EXRIGHT_ADD);
  Click(d->m_hWnd, IDC_EXRIGHT_ADD);
  // Both entry dialogs really opened, so the unchanged counts below come from refused entries and
  // not from clicks that did nothing.
  EXPECT_EQ(d->next, 2u);
  EXPECT_EQ(Dates(key).size(), 3u);
  EXPECT_EQ(Rows(d->m_hWnd).size(), 3u);
  // Still the single announcement of the first, successful add.
  EXPECT_EQ(Announced().size(), 1u);
}

TEST_F(ExRightDialogTest, ASecurityWithoutEntriesGetsItsFirstOne) {
  const StockKey key = Key("600001");
  CDrivenFinance* d = Open(key);
  // Rights are typed per 10 shares but their price per share: 3 becomes 0.3 and 5.5 stays 5.5. The
  // cash is 5.5 * 0.3 = 1.65, positive because the holder pays it in.
  d->steps = {FillEntry(20080303, "", "3", "5.5", "")};
  Click(d->m_hWnd, IDC_EXRIGHT_ADD);
  ASSERT_EQ(Dates(key), std::vector<int>{20080303});
  const ExRightEntry* e = (*FindExRightList(&key))[0];
  EXPECT_FLOAT_EQ(+e->m_fRightsRatio, 0.3f);
  EXPECT_FLOAT_EQ(+e->m_fRightsPrice, 5.5f);
  EXPECT_FLOAT_EQ(+e->m_fCash, 5.5f * 0.3f);
  EXPECT_EQ(Rows(d->m_hWnd).size(), 1u);
}

TEST_F(ExRightDialogTest, ChangingAnnouncesOnlyRealChangesAndKeepsTheDate) {
  const StockKey key = Key("600000");
  FindExRightList(&key)->push_back(NewEntry(20040510, 0.1f, 0.05f));
  CDrivenFinance* d = Open(key);
  SelectRow(d->m_hWnd, 0);
  std::string shownBonus;
  bool dateEnabled = true;
  // The first pass presses OK without editing anything, which must not count as a change.
  d->steps = {[&](HWND e) {
    shownBonus = ItemText(e, IDC_EXRIGHT_BONUS);
    dateEnabled = IsWindowEnabled(GetDlgItem(e, IDC_EXRIGHT_DATE));
    SendMessage(e, WM_COMMAND, IDOK, 0);
  }};
  Click(d->m_hWnd, IDC_EXRIGHT_CHANGE);
  EXPECT_EQ(shownBonus, "1.000");
  EXPECT_FALSE(dateEnabled);
  EXPECT_TRUE(Announced().empty());

  // The second pass changes the values: 2 per 10 shares gives a ratio of 0.2 and a factor of 1 +
  // 0.2 = 1.2. The date passed is 0, so the stored one has to survive.
  d->steps = {FillEntry(0, "2", "", "", "0.5")};
  d->next = 0;
  Click(d->m_hWnd, IDC_EXRIGHT_CHANGE);
  const ExRightEntry* e = (*FindExRightList(&key))[0];
  EXPECT_EQ(+e->m_nDate, 20040510);
  EXPECT_FLOAT_EQ(+e->m_fBonusRatio, 0.2f);
  EXPECT_FLOAT_EQ(+e->m_fFactor, 1.2f);
  EXPECT_EQ(Rows(d->m_hWnd)[0][1], "2.000");
  EXPECT_EQ(Announced().size(), 1u);
}

TEST_F(ExRightDialogTest, DeleteAsksAndSwitchingAnEntryOffIsAnnounced) {
  const StockKey key = Key("600000");
  ExRightList* list = FindExRightList(&key);
  list->push_back(NewEntry(20040510, 0.1f, 0));
  list->push_back(NewEntry(20060720, 0.2f, 0));
  CDrivenFinance* d = Open(key);

  // The list's check toggle: the state reaches the entry.
  LVITEM lv{};
  // The message names the row in iItem and its new state in iImage, here row 1 switched off.
  lv.iItem = 1;
  lv.iImage = 0;
  // The pointer is converted to CWnd before it becomes a number, so the value is the address of
  // the CWnd part even if a derived class places that part elsewhere.
  d->SendMessage(CQevListCtrlBase::DragDataMessage(), WPARAM(static_cast<CWnd*>(d)), LPARAM(&lv));
  EXPECT_EQ(+(*list)[1]->m_bValid, 0);
  ASSERT_EQ(Announced().size(), 1u);

  SelectRow(d->m_hWnd, 0);
  // One script serves both clicks: the first question is cancelled and leaves both entries, the
  // second is confirmed and removes the selected one.
  d->steps = {AnswerBox(*d, IDCANCEL), AnswerBox(*d, IDOK)};
  Click(d->m_hWnd, IDC_EXRIGHT_DELETE);
  EXPECT_EQ(Dates(key).size(), 2u);
  Click(d->m_hWnd, IDC_EXRIGHT_DELETE);
  EXPECT_EQ(Dates(key), std::vector<int>{20060720});
  EXPECT_EQ(Rows(d->m_hWnd).size(), 1u);
  ASSERT_EQ(d->boxes.size(), 2u);
  EXPECT_EQ(d->boxes[0], Gbk("您确认要删除该项数据吗(Y/N)？"));
  // One announcement comes from the switch and one from the confirmed delete; the cancelled delete
  // adds none. With its entry gone, the delete passes the security's list in lParam.
  ASSERT_EQ(Announced().size(), 2u);
  EXPECT_EQ(Announced()[1].lParam, LPARAM(FindExRightList(&key)));
}

TEST_F(ExRightDialogTest, TypedKeysOpenTheWizardAndItsChoiceIsShown) {
  const StockKey key = Key("600000"), other = Key("600001");
  FindExRightList(&key)->push_back(NewEntry(20040510, 0.1f, 0));
  FindExRightList(&other)->push_back(NewEntry(20030303, 0.3f, 0));
  FindExRightList(&other)->push_back(NewEntry(20050505, 0.2f, 0));
  FakeKeyboardWizard wizard;
  CDrivenFinance* d = Open(key);
  HWND list = GetDlgItem(d->m_hWnd, IDC_EXRIGHT_LIST);
  SetFocus(list);
  Press('6');
  // The window is modeless and has no message loop of its own, so the test pumps the typed key
  // through.
  PumpAsProgram();
  EXPECT_EQ(wizard.offers, (std::vector<FakeKeyboardWizard::Offer>{{d->m_hWnd, WM_KEYDOWN, '6'}}));

  // The space bar still switches the marked entry.
  SendMessage(list, LVM_SETSELECTIONMARK, 0, 0);
  Press(VK_SPACE);
  PumpAsProgram();
  // The count stays at the one offer made for '6', so the space bar went to the list and not to
  // the wizard.
  EXPECT_EQ(wizard.offers.size(), 1u);
  EXPECT_EQ(+(*FindExRightList(&key))[0]->m_bValid, 0);

  // The wizard answers with the chosen security.
  DragData choice;
  choice.SetData(&other);
  // The window answers the choice with its own handle and then shows the chosen security, whose
  // two entries replace the single row.
  EXPECT_EQ(d->SendMessage(RegisterWindowMessage("Compile Drag Data"), 0x1234, LPARAM(&choice)), LRESULT(d->m_hWnd));
  EXPECT_EQ(d->GetSecurity(), other);
  EXPECT_EQ(Rows(d->m_hWnd).size(), 2u);
}

TEST_F(ExRightDialogTest, EntriesThatWouldEraseTheSharesStaySwitchedOff) {
  const StockKey key = Key("600000");
  FindExRightList(&key)->push_back(NewEntry(20040510, 0.1f, 0));
  CDrivenFinance* d = Open(key);
  // 送股 -15 per 10 shares: the share count would turn negative.
  d->steps = {FillEntry(20050601, "-15", "", "", "")};
  Click(d->m_hWnd, IDC_EXRIGHT_ADD);
  // The entry is stored all the same. With a bonus of -15 / 10 = -1.5 one share would become 1 -
  // 1.5 = -0.5, so the entry is switched off with a neutral factor of 1.0, while the typed ratio
  // is kept.
  ASSERT_EQ(Dates(key).size(), 2u);
  const ExRightEntry* e = (*FindExRightList(&key))[1];
  EXPECT_EQ(+e->m_bValid, 0);
  EXPECT_FLOAT_EQ(+e->m_fFactor, 1.0f);
  EXPECT_FLOAT_EQ(+e->m_fBonusRatio, -1.5f);
}

TEST_F(ExRightDialogTest, AFutureDateIsRefusedAndTheDialogStays) {
  const int tomorrow = TimeToYmd(time(nullptr) + 86400);
  ExRightEntry item{};
  item.m_bValid = 1;
  // The step needs the dialog before it has been constructed, so it captures this pointer by
  // reference; it is filled in before DoModal runs the step.
  CDrivenEntry* pEntry = nullptr;
  ScriptedOwner owner({[&](HWND e) {
    pEntry->steps = {AnswerBoxThenCancel(*pEntry)};
    // FillEntry returns a step, which is called at once. The answer to the message box is set up
    // first, because the posted OK leads to that box.
    FillEntry(tomorrow, "10", "", "", "")(e);
  }});
  CDrivenEntry entry(CWnd::FromHandle(owner.hwnd()), EXRIGHT_MODE_ADD, item);
  pEntry = &entry;
  EXPECT_EQ(entry.DoModal(), IDCANCEL);
  EXPECT_EQ(entry.boxes, std::vector<std::string>{Gbk("对不起，您不能选择还没有到来的时间！请选择有效的时间...")});
}

TEST_F(ExRightDialogTest, ImportsReplaceTheTablesAndReportTheirCounts) {
  const StockKey key = Key("600000");
  // A .PWR file holding two entries of the security and one of another.
  FindExRightList(&key)->push_back(NewEntry(20010101, 0.1f, 0));
  FindExRightList(&key)->push_back(NewEntry(20020202, 0.2f, 0));
  const StockKey other = Key("600001");
  FindExRightList(&other)->push_back(NewEntry(20030303, 0.3f, 0));
  // The test relies on Setting/default.PWR holding the three entries after this call, since that
  // file is copied below as the one to import.
  LoadExRightData(GetExRightFilePath());
  const std::string dir = TestHome() + "/import";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(TestHome() + "/Setting/default.PWR", dir + "/a.PWR",
                             std::filesystem::copy_options::overwrite_existing);
  // The table then differs from the file: the import must bring the file's entries back.
  FindExRightList(&key)->push_back(NewEntry(20090909, 0.5f, 0));

  CDrivenFinance* d = Open(key);
  // Two entries match the file, and the third, 20090909, exists only in the table. After the
  // import it must be gone.
  ASSERT_EQ(Rows(d->m_hWnd).size(), 3u);
  d->steps = {ChooseFile(SystemPath(dir + "/a.PWR")), AnswerBox(*d, IDOK)};
  Click(d->m_hWnd, IDC_EXRIGHT_IMPORT);
  EXPECT_EQ(Dates(key), (std::vector<int>{20010101, 20020202}));
  EXPECT_EQ(Rows(d->m_hWnd).size(), 2u);
  ASSERT_EQ(d->boxes.size(), 1u);
  // The count is of securities and not of entries: the file holds three entries but belongs to two
  // securities.
  EXPECT_EQ(d->boxes[0], Gbk("导入了 2 组除权数据!"));
  ASSERT_EQ(Announced().size(), 1u);

  // A finance file of two securities.
  std::vector<BYTE> bytes(FINANCE_FILE_HEADER_SIZE, 0);
  for (const StockKey& k : {key, other}) {
    FinanceFileRecord rec{};
    rec.m_Key = k;
    BYTE buf[sizeof rec];
    // The writer returns the number of bytes it used, and only those are appended, so the records
    // follow one another directly after the zeroed header.
    const size_t n = WriteFinanceFileRecord(rec, buf, sizeof buf);
    bytes.insert(bytes.end(), buf, buf + n);
  }
  FILE* f = fopen((dir + "/b.FIN").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  d->steps = {ChooseFile(SystemPath(dir + "/b.FIN")), AnswerBox(*d, IDOK)};
  d->next = 0;
  Click(d->m_hWnd, IDC_FINANCE_IMPORT);
  // The boxes add up over the life of the window, so the report of the second import is at index
  // 1.
  ASSERT_EQ(d->boxes.size(), 2u);
  EXPECT_EQ(d->boxes[1], Gbk("导入了 2 组财务数据!"));
  EXPECT_EQ(GetFinanceCount(), 2);
  EXPECT_NE(GetFinanceData(&other), nullptr);
}

}  // namespace
