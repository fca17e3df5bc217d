// The formatting bar over a live editor: its slots and boxes, the states it takes from the
// editor, the delayed size box, the colours and the address line.
#include <gtest/gtest.h>

#include <string>

#include "BarFixture.h"
#include "htmleditor/HtmlText.h"

namespace {

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<std::string> BoxItems(CComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString text;
    box.GetLBText(i, text);
    items.push_back(std::string(text));
  }
  return items;
}

// Reads the text shown in the box, which for typed input need not be one of the list entries.
std::string BoxText(CComboBox& box) {
  CString text;
  box.GetWindowText(text);
  return std::string(text);
}

TEST(HyperToolBar, SetUpLaysOutSlotsAndBoxes) {
  BarHost h;
  ASSERT_TRUE(h.ready);
  EXPECT_EQ(h.bar.GetCount(), 37);
  // Slots count from 0. The left and right alignment buttons have to sit in slots 19 and 21.
  const CHyperToolBar::ButtonRecord* left = h.bar.GetButtonRecord(19);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->nID, UINT(HYPERBAR_ALIGN_LEFT)) << "the records put the alignment buttons back in order";
  EXPECT_EQ(h.bar.GetItemID(21), UINT(HYPERBAR_ALIGN_RIGHT));

  // Only installed families of the list are offered, sorted; the layer has no 仿宋_GB2312,
  // and Tahoma is installed but not offered.
  std::vector<std::string> fonts = BoxItems(h.bar.GetFontBox());
  EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "MS Sans Serif", "Times New Roman", Gbk("黑体"), Gbk("宋体")}));
  EXPECT_EQ(BoxText(h.bar.GetFontBox()), Gbk("宋体"));
  EXPECT_EQ(h.bar.GetSizeBox().GetCount(), 26);
  EXPECT_EQ(BoxText(h.bar.GetSizeBox()), "16");

  // This bar was never created, so the set-up has no window to work on and has to return false
  // although the editor is valid.
  CHyperToolBar bare;
  EXPECT_FALSE(bare.SetupToolBar(HYPERBAR_RESOURCE, h.editor, &h.Placeholder())) << "no bar window";
  CHyperToolBar noEditor;
  noEditor.Create(&h.dialog, 0x5000A034, 0xE801);
  // The reverse case: the window exists but there is no editor. The window is destroyed by hand
  // because it was also created by hand here.
  EXPECT_FALSE(noEditor.SetupToolBar(HYPERBAR_RESOURCE, nullptr, &h.Placeholder()));
  noEditor.DestroyWindow();
}

TEST(HyperToolBar, ModesEnableTheButtonsAndChecksFollowTheEditor) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  h.Select("P");
  ASSERT_TRUE(h.editor->ExecCommand(IDM_BOLD, VARIANT{}, TRUE));
  // The bar takes its button states from the editor when it is notified. Without this message it
  // would not yet show the bold that was just applied.
  h.Notify(HTMLEDITOR_NOTIFY_UPDATEUI);
  for (UINT id : {HYPERBAR_PARAGRAPH, HYPERBAR_RESERVED, HYPERBAR_SOURCE, HYPERBAR_FILE_MENU})
    EXPECT_FALSE(h.Enabled(id)) << id << " stays disabled whatever the mode";
  for (UINT id : {HYPERBAR_BOLD, HYPERBAR_TABLE, HYPERBAR_UNDO, HYPERBAR_PASTE, HYPERBAR_EDIT_MODE})
    EXPECT_TRUE(h.Enabled(id)) << id;
  EXPECT_TRUE(h.bar.IsButtonChecked(HYPERBAR_BOLD));
  EXPECT_TRUE(h.bar.IsButtonChecked(HYPERBAR_EDIT_MODE));
  EXPECT_FALSE(h.bar.IsButtonChecked(HYPERBAR_ITALIC));
  EXPECT_TRUE(h.bar.GetFontBox().IsWindowEnabled());

  h.editor->SetDesignMode(FALSE);
  // Messages set off by the mode change are handled first, so that the bar is notified about a
  // settled editor.
  PumpUntilIdle();
  h.Notify(HTMLEDITOR_NOTIFY_UPDATEUI);
  EXPECT_FALSE(h.bar.GetFontBox().IsWindowEnabled());
  EXPECT_FALSE(h.bar.GetSizeBox().IsWindowEnabled());
  for (UINT id : {HYPERBAR_BOLD, HYPERBAR_TEXT_COLOR, HYPERBAR_LINE, HYPERBAR_CUT}) EXPECT_FALSE(h.Enabled(id)) << id;
  // The mode button stays usable outside edit mode, since it is the way back; only its check mark
  // goes.
  EXPECT_TRUE(h.Enabled(HYPERBAR_EDIT_MODE));
  EXPECT_FALSE(h.bar.IsButtonChecked(HYPERBAR_EDIT_MODE));
}

TEST(HyperToolBar, BoxesShowTheSelectionsFontAndSize) {
  BarHost h("<P><FONT face=Arial style=\"font-size: 20px\">one</FONT> two</P>");
  ASSERT_TRUE(h.ready);
  // Only the FONT part is selected. Its 20px appears in the box as the plain number 20.
  h.Select("FONT");
  h.Notify(HTMLEDITOR_NOTIFY_UPDATEUI);
  EXPECT_EQ(BoxText(h.bar.GetFontBox()), "Arial");
  EXPECT_EQ(BoxText(h.bar.GetSizeBox()), "20");
}

TEST(HyperToolBar, TypedSizesApplyOnceAfterAPause) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  h.Select("P");
  CComboBox& size = h.bar.GetSizeBox();
  auto type = [&](const char* text) {
    size.SetWindowText(text);
    // Sends the change notice to the bar directly, in the usual layout: control id in the low
    // word, notification code in the high word, and the box handle as the last parameter.
    h.bar.SendMessage(WM_COMMAND, MAKEWPARAM(HYPERBAR_SIZE_BOX, CBN_EDITCHANGE), LPARAM(size.GetSafeHwnd()));
  };
  h.Record();
  type("1");
  // The second text arrives before the pause after the first is over, so it has to restart the
  // wait. Otherwise size 1 would be handled too.
  type("12");
  // Handles what is already queued without waiting out the pause, so no command may have been
  // recorded yet.
  PumpUntilIdle();
  EXPECT_TRUE(h.recorder.commands.empty()) << "nothing before the pause is over";
  PumpFor(300);
  EXPECT_EQ(h.recorder.commands, std::vector<DWORD>{IDM_FONTSIZE}) << "one size, applied once";
  EXPECT_NE(h.Body().find("font-size: 12px"), std::string::npos) << h.Body();

  // The three texts stand for too small, too large and not a number. The record is cleared before
  // each one, so the empty list speaks for that text alone.
  for (const char* text : {"3", "100", " "}) {
    h.recorder.commands.clear();
    type(text);
    PumpFor(300);
    EXPECT_TRUE(h.recorder.commands.empty()) << "'" << text << "' is no size";
  }
}

TEST(HyperToolBar, FontNameGoesToTheSelectionOrSaysWhyNot) {
  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  h.Select("P");
  CComboBox& font = h.bar.GetFontBox();
  font.SetCurSel(font.FindStringExact(-1, "Arial"));
  // Selecting an entry from code sends no CBN_SELCHANGE, so the notice is sent by hand.
  h.bar.SendMessage(WM_COMMAND, MAKEWPARAM(HYPERBAR_FONT_BOX, CBN_SELCHANGE), LPARAM(font.GetSafeHwnd()));
  EXPECT_NE(h.Body().find("Arial"), std::string::npos) << h.Body();

  DialogAnswers answers;
  h.Record();
  // From here on the font command is turned down, so the same notice as before has to end in a
  // message to the user.
  h.recorder.refuse = {IDM_FONTNAME};
  h.bar.SendMessage(WM_COMMAND, MAKEWPARAM(HYPERBAR_FONT_BOX, CBN_SELCHANGE), LPARAM(font.GetSafeHwnd()));
  EXPECT_EQ(answers.boxes, std::vector<std::string>{"Error: The selection or cursor position is invalid!"});
}

TEST(HyperToolBar, ColoursFromThePaletteAndTheDialog) {
  // A COLORREF keeps red in its lowest byte, so RGB(12, 11, 10) is 0x0A0B0C. The conversion has to
  // swap the order to 0C0B0A and keep the leading zeros.
  EXPECT_EQ(std::string(CHyperToolBar::ColorRefToHtml(RGB(12, 11, 10))), "#0C0B0A");
  EXPECT_EQ(std::string(CHyperToolBar::ColorRefToHtml(RGB(255, 0, 1))), "#FF0001");

  BarHost h("<P>one two</P>");
  ASSERT_TRUE(h.ready);
  EXPECT_EQ(std::string(h.bar.GetColorText(CHyperToolBar::kColorText)), "red");
  h.bar.OnToolCommand(HYPERBAR_PAGE_COLOR);
  ASSERT_NE(h.bar.GetPalette(), nullptr);
  EXPECT_TRUE(h.bar.GetPalette()->IsWindowVisible());
  // Opening the palette stores which command is waiting for a colour. The picked message carries
  // only the colour, so this stored number decides that it goes to the page.
  EXPECT_EQ(h.bar.GetPendingColorCommand(), int(HYPERCMD_PAGE_COLOR));
  h.bar.SendMessage(HYPERBAR_COLOR_PICKED, RGB(0x12, 0x34, 0x56), 0);
  EXPECT_EQ(std::string(h.bar.GetColorText(CHyperToolBar::kColorPage)), "#123456");
  EXPECT_EQ(h.bar.GetColor(CHyperToolBar::kColorPage), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(std::string(h.Doc().GetBodyElement(FALSE).GetAttribute("bgcolor")), "#123456");

  // Leaving the palette with Escape picks nothing.
  h.bar.OnToolCommand(HYPERBAR_PAGE_COLOR);
  // The closing message carries a colour as well. It has to be ignored, or the page colour would
  // become #010203.
  h.bar.SendMessage(HYPERBAR_COLOR_CLOSED, RGB(1, 2, 3), 0);
  EXPECT_EQ(std::string(h.bar.GetColorText(CHyperToolBar::kColorPage)), "#123456");

  // More colours: the colour dialog opens on the palette's colour; its choice is taken, a
  // cancelled dialog changes nothing.
  DialogAnswers answers;
  std::string opened;
  // Captured by reference, so the same script first cancels the dialog and later accepts it.
  int end = IDCANCEL;
  answers.script = [&](HWND d) {
    opened = DlgText(d, COLOR_RED) + "," + DlgText(d, COLOR_GREEN) + "," + DlgText(d, COLOR_BLUE);
    SetDlgItemText(d, COLOR_RED, "0");
    SetDlgItemText(d, COLOR_GREEN, "128");
    SetDlgItemText(d, COLOR_BLUE, "0");
    return end;
  };
  h.Select("P");
  h.bar.OnToolCommand(HYPERBAR_TEXT_COLOR);
  // SendMessage returns only after the dialog has closed, so the results can be checked right
  // away. This first round is cancelled, and the text colour stays red.
  h.bar.SendMessage(HYPERBAR_MORE_COLORS, RGB(0, 0, 0xFF), 0);
  EXPECT_EQ(opened, "0,0,255");
  EXPECT_EQ(std::string(h.bar.GetColorText(CHyperToolBar::kColorText)), "red");
  end = IDOK;
  opened.clear();
  // The palette is not opened again: after a cancelled dialog the text colour is still the waiting
  // command. Clearing the recorded text first shows that the dialog really opened a second time.
  h.bar.SendMessage(HYPERBAR_MORE_COLORS, RGB(0, 0, 0xFF), 0);
  EXPECT_EQ(opened, "0,0,255");
  // The green value 128 is 0x80, which gives #008000.
  EXPECT_EQ(std::string(h.bar.GetColorText(CHyperToolBar::kColorText)), "#008000");
  EXPECT_NE(h.Body().find("#008000"), std::string::npos) << h.Body();
  EXPECT_TRUE(answers.boxes.empty());
}

TEST(HyperToolBar, CleanedDocumentGetsTheBaseFontAndMargins) {
  BarHost h("<P>one</P>");
  ASSERT_TRUE(h.ready);
  // The bar itself writes the base font and the margins when it hears that the document was
  // cleaned.
  h.Notify(HTMLEDITOR_NOTIFY_CLEANED);
  std::string html(h.Doc().GetDocumentHtml());
  EXPECT_NE(html.find("topMargin=2"), std::string::npos) << html;
  EXPECT_NE(html.find("leftMargin=3"), std::string::npos) << html;
  CDomStyle body = h.Doc().GetEditableStyleSheet().FindRule("BODY");
  EXPECT_EQ(std::string(body.GetProperty(CDomStyle::PROP_FONTSIZE)), "16");
  // The font family goes into a rule of its own for TABLE, in the same editable sheet as the BODY
  // rule.
  EXPECT_EQ(std::string(h.Doc().GetEditableStyleSheet().FindRule("TABLE").GetProperty(CDomStyle::PROP_FONTFAMILY)),
            Gbk("宋体"));
}

TEST(HyperToolBar, AddressLineShowsTheDecodedUrl) {
  // Both the directory and the file name contain a space, so the address needs decoding in more
  // than one place.
  const std::string dir = testing::TempDir() + "hyper bar";
  // The result is not checked, because the directory may be left from an earlier run. If it could
  // not be made, opening the file below fails.
  CreateDirectory(dir.c_str(), nullptr);
  const std::string file = dir + "/page one.htm";
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("<HTML><BODY><P>x</P></BODY></HTML>", f);
  fclose(f);
  BarHost h;
  ASSERT_TRUE(h.ready);
  CString url = "file://" + CString(dir.c_str()) + "/page%20one.htm";
  // The file name is already encoded by hand, so only the space in the directory name is still to
  // be replaced.
  url.Replace(" bar", "%20bar");
  h.editor->Navigate(url);
  // Navigation runs on after the call returns. The bar is notified only once the editor is neither
  // busy nor waiting for a reload, so that it reads the new address.
  PumpUntil([&] { return !h.editor->GetBusy() && !h.editor->m_bReloadPending; });
  h.Notify(HTMLEDITOR_NOTIFY_REFRESHED);
  CString shown;
  h.Placeholder().GetWindowText(shown);
  // Only the end of the address is compared, since the temporary directory differs between
  // machines.
  EXPECT_NE(std::string(shown).find("hyper bar/page one.htm"), std::string::npos) << std::string(shown);
}

}  // namespace
