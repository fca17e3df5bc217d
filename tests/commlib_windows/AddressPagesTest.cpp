// The server-address pages inside the settings sheet: the default row and the current server,
// add, modify with rename and delete as they land in Communication.ini and the site block, the
// main-login marker across pages, hidden addresses and the trading page's rules.
#include <gtest/gtest.h>

#include "ModalScript.h"
#include "SettingsHome.h"
#include "commlib/res/CommWindowIds.h"

namespace {

// Kinds count from 1 while the site block's arrays count from 0, so kind 1 is entry 0. Current
// reads the manager's block in memory and StoredCurrent the saved one; comparing the two shows
// when a change reaches the file.
class AddressPages : public SettingsHome {
 protected:
  // Runs the settings sheet with every market offered; the script's first step gets the sheet.
  INT_PTR RunSheet(ModalScript&, int firstPage = 1, DWORD flags = 0x2) {
    // Locals are enough here, because the call returns only after the sheet has closed. The
    // unnamed script parameter is not used; it makes callers build the script before the modal
    // call blocks.
    QEVHANDLE slot = nullptr;
    QevConnectBlock block{};
    block.handleSlot = &slot;
    return CCommHandleManager::Get().ShowSettingsSheet(&block, "", CCommHandleManager::SheetMarkets{}, firstPage,
                                                      flags);
  }
  static std::string Current(int kind) {
    const SiteBlock& site = CCommHandleManager::Get().SiteData();
    return Field(site.szServerName[kind - 1], 128);
  }
  static std::string StoredCurrent(int kind) {
    SiteBlock site = StoredSite();
    return Field(site.szServerName[kind - 1], 128);
  }
  static void SetCurrent(int kind, const std::string& name) {
    SiteBlock site = StoredSite();
    // Clears the whole field first so that nothing of a longer old name remains; copying at most
    // 127 characters then keeps the last byte zero as terminator.
    std::memset(site.szServerName[kind - 1], 0, 128);
    std::strncpy(site.szServerName[kind - 1], name.c_str(), 127);
    StoreSite(site);
  }
};

TEST_F(AddressPages, EmptyKindAndCurrentNamingNoRow) {
  AddServer(Record(1, "A", "10.0.0.1", 7001));
  AddServer(Record(1, "B", "10.0.0.2", 7002));
  // Names a server that has no row, so the quotes page has to fall back to its first one.
  SetCurrent(1, GBK_QUOTES "-Gone");
  ModalScript script({[&](HWND sheet) {
    HWND futures = ShowPage(sheet, IDD_PAGE_FUTURES);
    EXPECT_EQ(Rows(futures), 0);
    for (int id : {IDC_DEFAULT_BUTTON, IDC_MODIFY_BUTTON, IDC_DELETE_BUTTON}) EXPECT_FALSE(Enabled(futures, id)) << id;
    EXPECT_TRUE(Enabled(futures, IDC_ADD_BUTTON));
    EXPECT_EQ(Current(2), "");
    HWND quotes = ShowPage(sheet, IDD_PAGE_QUOTES);
    // A failed ASSERT leaves only this step, not the test, and skips the rest of the step
    // including the message that closes the sheet.
    ASSERT_EQ(Rows(quotes), 2);
    EXPECT_EQ(Cell(quotes, 0, 0), "A");
    EXPECT_EQ(Cell(quotes, 0, 1), "10.0.0.1");
    EXPECT_EQ(Cell(quotes, 0, 2), "7001");
    // Image 0 marks the default row and -1 means no mark.
    EXPECT_EQ(Image(quotes, 0), 0);
    EXPECT_EQ(Image(quotes, 1), -1);
    EXPECT_FALSE(Enabled(quotes, IDC_DEFAULT_BUTTON));  // the default row is selected
    EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-A");       // written at once
    // Posted, so the step can return before the sheet handles the command and closes.
    PostMessage(sheet, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(RunSheet(script), IDCANCEL);
  // Guards against a script that never ran: its expectations would be skipped silently.
  EXPECT_EQ(script.StepsRun(), 1u);
  EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-Gone");  // Cancel restores the current servers
}

// One sheet is taken through a chain in which each step relies on the rows left by the one before:
// A, B; then A, B, C; C renamed to D; D deleted; A made default again, its deletion first refused
// and then confirmed; B left alone.
TEST_F(AddressPages, AddModifyAndDeleteLandInTheSettingsFile) {
  AddServer(Record(1, "A", "10.0.0.1", 7001));
  AddServer(Record(1, "B", "10.0.0.2", 7002));
  SiteBlock site = StoredSite();
  std::strcpy(site.szServerName[0], GBK_QUOTES "-A");
  std::strcpy(site.szCommonUser, "common");
  std::strcpy(site.szCommonPassword, "pw");
  // With this flag set, the common user and password are the ones the add dialog is expected to
  // offer.
  site.bCommonSavePassword = 1;
  StoreSite(site);
  // Kept outside the steps, because later steps are handed whatever window is on top and still
  // need the sheet to find its page.
  HWND sheet = nullptr;
  ModalScript script({
      [&](HWND top) {
        sheet = top;
        Click(ShowPage(sheet, IDD_PAGE_QUOTES), IDC_ADD_BUTTON);
      },
      [&](HWND dlg) {  // the add dialog, pre-filled
        // The port is left as offered, which is why the stored record has 9988 further down.
        EXPECT_EQ(ItemText(dlg, IDC_SERVER_PORT), "9988");
        EXPECT_EQ(ItemText(dlg, IDC_SERVER_USER), "common");
        EXPECT_EQ(ItemText(dlg, IDC_SERVER_PASSWORD), "pw");
        SetText(dlg, IDC_SERVER_NAME, "C");
        SetText(dlg, IDC_SERVER_ADDRESS, "10.0.0.3");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      [&](HWND) {
        HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
        ASSERT_EQ(Rows(page), 3);
        EXPECT_EQ(Cell(page, 2, 0), "C");
        EXPECT_EQ(Image(page, 2), 0);
        ServerRecord r{};
        ASSERT_TRUE(HasServer(GBK_QUOTES "-C", &r));
        EXPECT_EQ(r.wPort, 9988);
        EXPECT_EQ(Field(r.szUser, 64), "common");
        EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-C");  // a new server becomes the current one
        // The modify button works on the selected row, so the selection has to come first.
        SelectRow(page, 2);
        Click(page, IDC_MODIFY_BUTTON);
      },
      [&](HWND dlg) {
        EXPECT_EQ(ItemText(dlg, IDC_SERVER_NAME), "C");
        EXPECT_EQ(ItemText(dlg, IDC_SERVER_ADDRESS), "10.0.0.3");
        SetText(dlg, IDC_SERVER_NAME, "D");
        SetText(dlg, IDC_SERVER_PORT, "7004");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
      },
      [&](HWND) {
        HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
        EXPECT_FALSE(HasServer(GBK_QUOTES "-C"));  // the rename deleted the old section
        ServerRecord r{};
        ASSERT_TRUE(HasServer(GBK_QUOTES "-D", &r));
        EXPECT_EQ(r.wPort, 7004);
        ASSERT_EQ(Rows(page), 3);
        EXPECT_EQ(Cell(page, 2, 0), "D");
        EXPECT_EQ(Image(page, 2), 0);
        // The current server is stored by name, so renaming it has to rewrite that name too;
        // otherwise it would point at the deleted section.
        EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-D");
        SelectRow(page, 2);  // the default and last row
        Click(page, IDC_DELETE_BUTTON);
      },
      [&](HWND box) { script.AnswerBox(IDYES)(box); },
      [&](HWND) {
        HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
        EXPECT_FALSE(HasServer(GBK_QUOTES "-D"));
        ASSERT_EQ(Rows(page), 2);
        EXPECT_EQ(Image(page, 1), 0);  // the new last row
        // Row 2 was default and last, so the mark moves to the new last row, index 1, which is B.
        EXPECT_EQ(Current(1), GBK_QUOTES "-B");
        SelectRow(page, 0);
        // Makes A the default again, so that the deletion below removes a default row that is
        // first rather than last.
        Click(page, IDC_DEFAULT_BUTTON);
        EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-A");
        SelectRow(page, 0);
        Click(page, IDC_DELETE_BUTTON);
      },
      [&](HWND box) { script.AnswerBox(IDNO)(box); },  // No keeps everything
      [&](HWND) {
        HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
        EXPECT_EQ(Rows(page), 2);
        EXPECT_TRUE(HasServer(GBK_QUOTES "-A"));
        SelectRow(page, 0);
        Click(page, IDC_DELETE_BUTTON);
      },
      [&](HWND box) { script.AnswerBox(IDYES)(box); },
      [&](HWND) {
        HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
        ASSERT_EQ(Rows(page), 1);
        EXPECT_EQ(Cell(page, 0, 0), "B");  // moved into the deleted default's index
        EXPECT_EQ(Image(page, 0), 0);
        EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-B");
        PostMessage(sheet, WM_COMMAND, IDOK, 0);
      },
  });
  EXPECT_EQ(RunSheet(script), IDOK);
  // Eleven steps: two edit dialogs, three message boxes and six turns on the sheet itself. A
  // dialog that failed to appear would upset this count.
  EXPECT_EQ(script.StepsRun(), 11u);
  // One question for D and two for A, the first of which was answered with No.
  ASSERT_EQ(script.prompts.size(), 3u);
  EXPECT_EQ(script.prompts[0], "\xc4\xfa\xd5\xe6\xb5\xc4\xc8\xb7\xb6\xa8\xc9\xbe\xb3\xfd\xd1\xa1\xd6\xd0\xcf\xee\xa3\xbf");
  EXPECT_FALSE(HasServer(GBK_QUOTES "-A"));
  EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-B");
}

// Only one kind can be the main login. The test moves the marker from quotes to futures, removes
// it, and sets it on quotes again, checking the block in memory after each click.
TEST_F(AddressPages, MainLoginMarkerIsExclusiveAcrossPages) {
  SiteBlock stored{};
  stored.bMainMarket[0] = 1;
  StoreSite(stored);
  ModalScript script({[&](HWND sheet) {
    HWND quotes = ShowPage(sheet, IDD_PAGE_QUOTES);
    EXPECT_TRUE(Checked(quotes, IDC_MAIN_LOGIN));
    EXPECT_FALSE(Enabled(quotes, IDC_MAIN_LOGIN));
    HWND futures = ShowPage(sheet, IDD_PAGE_FUTURES);
    EXPECT_FALSE(Checked(futures, IDC_MAIN_LOGIN));
    Click(futures, IDC_MAIN_LOGIN);
    // A reference to the live block, so the later checks see each click without fetching it again.
    const SiteBlock& site = CCommHandleManager::Get().SiteData();
    // A marked entry holds its own kind number, not a plain 1: futures is kind 2, so entry 1
    // becomes 2 and the quotes entry drops to 0.
    EXPECT_EQ(std::vector<int>(site.bMainMarket, site.bMainMarket + 6), (std::vector<int>{0, 2, 0, 0, 0, 0}));
    EXPECT_FALSE(Checked(quotes, IDC_MAIN_LOGIN));
    EXPECT_TRUE(Enabled(quotes, IDC_MAIN_LOGIN));
    Click(futures, IDC_MAIN_LOGIN);  // unchecked: no main login kind at all
    EXPECT_EQ(std::vector<int>(site.bMainMarket, site.bMainMarket + 6), (std::vector<int>(6, 0)));
    Click(quotes, IDC_MAIN_LOGIN);
    EXPECT_EQ(site.bMainMarket[0], 1);
    PostMessage(sheet, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(RunSheet(script), IDOK);
  EXPECT_EQ(StoredSite().bMainMarket[0], 1);
}

TEST_F(AddressPages, HiddenAddressesKeepSetDefault) {
  AddServer(Record(1, "A", "10.0.0.1", 7001));
  AddServer(Record(1, "B", "10.0.0.2", 7002));
  ModalScript script({[&](HWND sheet) {
    HWND page = ShowPage(sheet, IDD_PAGE_QUOTES);
    HWND list = Item(page, IDC_SERVER_LIST);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 268);
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH;
    // The request must fail, since there is no second column: the addresses are absent from the
    // list rather than just narrowed to nothing.
    EXPECT_FALSE(SendMessage(list, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(Cell(page, 0, 1), "");
    for (int id : {IDC_ADD_BUTTON, IDC_MODIFY_BUTTON, IDC_DELETE_BUTTON}) EXPECT_FALSE(Visible(page, id)) << id;
    SelectRow(page, 1);
    Click(page, IDC_DEFAULT_BUTTON);
    EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-B");
    PostMessage(sheet, WM_COMMAND, IDOK, 0);
  }});
  // 0x22 is the usual 0x2 plus 0x20, the bit that hides the addresses and the edit buttons in this
  // test.
  EXPECT_EQ(RunSheet(script, 1, 0x22), IDOK);
  EXPECT_EQ(StoredCurrent(1), GBK_QUOTES "-B");
}

TEST_F(AddressPages, TradingPageProtectsForeignRows) {
  Switch(GBK_TRADING, 1);
  // The last argument separates the two rows: the one stored with 1 can be edited, the one with 0
  // cannot.
  AddServer(Record(7, "Own", "10.0.1.1", 8001, 1));
  AddServer(Record(7, "Foreign", "10.0.1.2", 8002, 0));
  ModalScript script({[&](HWND sheet) {
    HWND page = ShowPage(sheet, IDD_PAGE_TRADING);
    ASSERT_EQ(Rows(page), 2);
    EXPECT_EQ(Image(page, 0), 0);  // the stored default row index 0
    EXPECT_FALSE(Checked(page, IDC_MAIN_LOGIN));
    SelectRow(page, 1);
    for (int id : {IDC_DEFAULT_BUTTON, IDC_MODIFY_BUTTON, IDC_DELETE_BUTTON}) EXPECT_FALSE(Enabled(page, id)) << id;
    // The double click makes a foreign row the default although the button for it is disabled; the
    // protection covers changing the row, not using it.
    DoubleClickRow(page, 1);
    EXPECT_EQ(Image(page, 1), 0);
    // This page remembers its default as a row index, where the other pages store a server name.
    EXPECT_EQ(CCommHandleManager::Get().SiteData().bTradingRow, 1);
    SelectRow(page, 0);
    // Row 0 is no longer the default, so the button has something to do again.
    EXPECT_TRUE(Enabled(page, IDC_DEFAULT_BUTTON));
    EXPECT_TRUE(Enabled(page, IDC_MODIFY_BUTTON));
    PostMessage(sheet, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(RunSheet(script, 6), IDOK);
  EXPECT_EQ(StoredSite().bTradingRow, 1);
}

}  // namespace
