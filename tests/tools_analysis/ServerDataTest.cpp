// The server data dialog: the record it builds from the typed values, the values it refuses,
// the security a drop chooses, clearing; and the ini helpers beside it.
#include <gtest/gtest.h>

#include <fstream>

#include "AnalysisTestUtil.h"
#include "core/securities/StockManager.h"
#include "core/securities/DragData.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "datastore/download/UpdatePanHouData.h"
#include "datastore/res/DataDownloadIds.h"

using namespace analysistest;

namespace {

// Types values into the server data dialog and catches what it would send, so no server is needed.
// The dialog gets this recorder as its modifier, and each accepted submission lands in sent, where
// the tests compare kind, key and record. A security must be chosen by a drop before a submission
// goes through, and a refused value leaves sent empty. The ini helpers are tested apart, on a
// small file written for the purpose.
struct RecordingModifier : IServerDataModifier {
  struct Sent {
    int kind;
    StockKey key;
    KLineRecord record;
  };
  std::vector<Sent> sent;
  // Copies the key and the first record, since the pointers belong to the caller; each call is
  // expected to bring exactly one record.
  int ModifyServerData(int nKind, const StockKey& key, const KLineRecord* pRecords, int nCount) override {
    EXPECT_EQ(1, nCount);
    sent.push_back({nKind, key, pRecords[0]});
    return 1;
  }
  BOOL OfferKeyToWizard(CWnd*, const MSG*) override { return FALSE; }
};

class ServerDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calctest::AddMarket(0x1100, 1000, {"600000", "600001"});
    // The dialog stores its own address through &dialog, which the next check relies on. The 111
    // is the kind it later hands to the modifier.
    new CUpdatePanHouData(nullptr, &modifier, &dialog, 111);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(::IsWindow(dialog->GetSafeHwnd()));
  }
  void TearDown() override {
    // Destroying the window must also set the fixture's pointer to null, so a test cannot go on
    // using a closed dialog.
    if (dialog) dialog->DestroyWindow();
    EXPECT_EQ(nullptr, dialog) << "the creator's pointer is cleared";
    RemoveMarketInfo(0x1100);
  }
  // Registering the same message name gives the same number throughout the system, so the dialog
  // recognises the message as a drop. The text is the bare code.
  void Drop(const char* code) {
    DragData drag;
    drag.SetText(code);
    dialog->SendMessage(RegisterWindowMessage("Compile Drag Data"), 0, reinterpret_cast<LPARAM>(&drag));
  }
  // Fills all seven fields but submits nothing; a test calls OnModifyServer itself.
  void Type(const char* date, const char* open, const char* high, const char* low, const char* close,
            const char* volume, const char* amount) {
    const struct {
      int id;
      const char* text;
    } fields[] = {{IDC_SERVER_DATA_DATE, date},   {IDC_SERVER_DATA_OPEN, open},     {IDC_SERVER_DATA_HIGH, high},
                  {IDC_SERVER_DATA_LOW, low},     {IDC_SERVER_DATA_CLOSE, close},   {IDC_SERVER_DATA_VOLUME, volume},
                  {IDC_SERVER_DATA_AMOUNT, amount}};
    for (const auto& f : fields) dialog->SetDlgItemText(f.id, f.text);
  }
  // Outlives the dialog that points to it, because TearDown destroys the dialog while the
  // fixture's members still exist.
  RecordingModifier modifier;
  CUpdatePanHouData* dialog = nullptr;
};

TEST_F(ServerDataTest, SendsTheRecordInPriceUnits) {
  Type("20240105", "10", "10.5", "9.8", "10.25", "5000", "123456789");
  // Every field is valid here, so the missing security is the only reason to send nothing.
  dialog->OnModifyServer();
  EXPECT_TRUE(modifier.sent.empty()) << "no security chosen yet";
  Drop("600001");
  EXPECT_EQ(CString("600001-N600001"), ItemText(dialog->GetSafeHwnd(), IDC_SERVER_DATA_CODE));
  dialog->OnModifyServer();
  ASSERT_EQ(1u, modifier.sent.size());
  const KLineRecord& r = modifier.sent[0].record;
  EXPECT_EQ(111, modifier.sent[0].kind);
  EXPECT_EQ(CString("600001"), modifier.sent[0].key.GetCode());
  EXPECT_EQ(20240105u, r.m_dwTime);
  // Prices are multiplied by the market's 1000 units: 10 becomes 10000 and 10.25 becomes 10250.
  EXPECT_EQ(10000, r.m_lOpen);
  EXPECT_EQ(10500, r.m_lHigh);
  EXPECT_EQ(9800, r.m_lLow);
  EXPECT_EQ(10250, r.m_lClose);
  EXPECT_EQ(5000, r.m_lVolume);
  // The amount is kept in thousands with the rest cut off, so 123456789 becomes 123456, while the
  // volume goes over unchanged.
  EXPECT_EQ(123456, r.m_lAmount);
  EXPECT_EQ(0, r.m_lLevel);
  // A price whose product lies a hair under a whole unit keeps that unit.
  Type("20240105", "10.11", "10.5", "9.8", "10.25", "5000", "1");
  dialog->OnModifyServer();
  ASSERT_EQ(2u, modifier.sent.size());
  // 10.11 times 1000 falls just below 10110 in binary floating point; plain cutting would store
  // 10109.
  EXPECT_EQ(10110, modifier.sent[1].record.m_lOpen);
}

TEST_F(ServerDataTest, RefusesWhatIsNoNumberOrNoDay) {
  Drop("600000");
  // Each case spoils one field and names the control that must get the focus. The dates fail for
  // different reasons: 30 February, seven digits, a fraction, and 29 February in a year that is no
  // leap year.
  const struct {
    const char* date;
    const char* close;
    const char* volume;
    int focused;
  } cases[] = {
      {"20240105", "abc", "1", IDC_SERVER_DATA_CLOSE},   {"20240105", "", "1", IDC_SERVER_DATA_CLOSE},
      {"20240105", "10", "1e12", IDC_SERVER_DATA_VOLUME}, {"20240105", "10x", "1", IDC_SERVER_DATA_CLOSE},
      {"20240230", "10", "1", IDC_SERVER_DATA_DATE},     {"2024015", "10", "1", IDC_SERVER_DATA_DATE},
      {"20240105.5", "10", "1", IDC_SERVER_DATA_DATE},   {"20230229", "10", "1", IDC_SERVER_DATA_DATE},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case lets the check below count exactly one message box.
    ModalAnswer boxes;
    Type(c.date, "10", "11", "9", c.close, c.volume, "100");
    dialog->OnModifyServer();
    EXPECT_TRUE(modifier.sent.empty()) << c.date << " " << c.close << " " << c.volume;
    EXPECT_EQ(1u, boxes.Texts().size()) << c.date << " " << c.close;
    EXPECT_EQ(c.focused, ::GetDlgCtrlID(::GetFocus())) << c.date << " " << c.close << " " << c.volume;
  }
  ModalAnswer boxes;
  Type(" 20240229 ", " 10 ", "11", "9", "10", "1", "100");
  dialog->OnModifyServer();
  // A count of one also confirms that none of the refused cases above was sent.
  EXPECT_EQ(1u, modifier.sent.size()) << "a leap day and blanks around numbers pass";
}

TEST_F(ServerDataTest, UnknownDropLeavesTheChoiceAndClearingKeepsIt) {
  Drop("600000");
  // 999999 is not in the market set up for the test, so the earlier choice of 600000 must stay.
  Drop("999999");
  EXPECT_EQ(CString("600000"), dialog->m_stock.GetCode());
  Type("20240105", "1", "2", "3", "4", "5", "6");
  // Clearing empties the seven typed fields but not the security shown in the code field.
  dialog->SendMessage(WM_COMMAND, IDC_SERVER_DATA_CLEAR, 0);
  for (int id : {IDC_SERVER_DATA_DATE, IDC_SERVER_DATA_OPEN, IDC_SERVER_DATA_HIGH, IDC_SERVER_DATA_LOW,
                 IDC_SERVER_DATA_CLOSE, IDC_SERVER_DATA_VOLUME, IDC_SERVER_DATA_AMOUNT})
    EXPECT_EQ(CString(), ItemText(dialog->GetSafeHwnd(), id)) << id;
  EXPECT_EQ(CString("600000-N600000"), ItemText(dialog->GetSafeHwnd(), IDC_SERVER_DATA_CODE));
}

TEST(IniHelpers, SectionsAndEntriesInFileOrder) {
  const std::string file = SettingFile("ini-helpers.ini");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // helpers read it. Neither sections nor keys are in alphabetical order, so sorting them would
  // fail the checks.
  std::ofstream(file) << "[Zeta]\nb=2\na=1\n[Alpha]\nk=v\n";
  CStringArray names, keys, values;
  EXPECT_EQ(2, ReadIniSectionNames(file.c_str(), names));
  ASSERT_EQ(2, names.GetSize());
  EXPECT_EQ(CString("Zeta"), names[0]);
  EXPECT_EQ(2, ReadIniSectionEntries(file.c_str(), "Zeta", keys, &values));
  ASSERT_EQ(2, values.GetSize());
  EXPECT_EQ(CString("b"), keys[0]);
  EXPECT_EQ(CString("1"), values[1]);
  // A missing file returns 0 and leaves the array as it was, so the two names read before are
  // still there.
  EXPECT_EQ(0, ReadIniSectionNames((file + ".missing").c_str(), names));
  EXPECT_EQ(2, names.GetSize()) << "nothing appended for a missing file";
}

}  // namespace
