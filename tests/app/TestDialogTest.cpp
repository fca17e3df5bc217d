// The program's test dialog driven as a user drives it: the tab order, the default button,
// Enter and Esc, data exchange both ways with the prompts of failed checks, a drop-down
// chosen by keyboard, and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/TestDialog.h"
#include "tests/app/res/TestDialogRes.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_dialogs/DialogTestUtil.h"

namespace {

// The test dialog, answering with Enter the message boxes shown over it and keeping their texts.
class CDrivenDialog : public CTestDialog, public MessageBoxReader {
 public:
  using CTestDialog::CTestDialog;

 protected:
  afx_msg LRESULT OnEnterIdle(WPARAM, LPARAM lParam) {
    AnswerBox(m_hWnd, lParam);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrivenDialog, CTestDialog)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

// The dialog's control that holds the focus (a combo box for the focus in its edit).
int FocusedControl(HWND dialog) {
  HWND h = GetFocus();
  while (h && GetParent(h) != dialog) h = GetParent(h);
  return h ? GetDlgCtrlID(h) : 0;
}

std::string ItemText(HWND d, int id) {
  char buf[256] = "";
  GetDlgItemText(d, id, buf, sizeof buf);
  return buf;
}

LONG ButtonType(HWND d, int id) { return GetWindowLong(GetDlgItem(d, id), GWL_STYLE) & BS_TYPEMASK; }

TEST(TestDialog, TabOrderDefaultButtonEnterAndEsc) {
  const std::vector<int> order = {IDC_NAME,  IDC_PASSWORD, IDC_COUNT,  IDC_RATIO,  IDC_AUTOREFRESH, IDC_GRID,
                                  IDC_MARKET_SZ,  // the group's checked radio button
                                  IDC_NOTE,  IDC_SCROLL,   IDC_PERIOD, IDC_CODE,   IDC_FILTER,      IDC_LIST,
                                  IDOK,      IDCANCEL,     IDC_APPLY,  IDC_NAME};
  std::vector<int> forward, backward;
  std::vector<ScriptedOwner::Step> steps;
  for (size_t i = 0; i < order.size(); ++i) {
    steps.push_back([&](HWND d) {
      forward.push_back(FocusedControl(d));
      if (forward.back() == IDCANCEL) {
        // A focused push button stands in for the default one.
        EXPECT_EQ(ButtonType(d, IDCANCEL), BS_DEFPUSHBUTTON);
        EXPECT_EQ(ButtonType(d, IDOK), BS_PUSHBUTTON);
      }
      Press(VK_TAB);
    });
  }
  for (int i = 0; i < 2; ++i) {
    steps.push_back([&](HWND d) {
      backward.push_back(FocusedControl(d));
      PressWith(VK_SHIFT, VK_TAB);
    });
  }
  steps.push_back([&](HWND d) {
    backward.push_back(FocusedControl(d));
    Press(VK_RETURN);  // on Apply: it takes the values and the dialog stays
  });
  steps.push_back([&](HWND d) {
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_NE(ItemText(d, IDC_SUMMARY).find("000001"), std::string::npos) << ItemText(d, IDC_SUMMARY);
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDC_COUNT)), TRUE);
    SetDlgItemText(d, IDC_COUNT, "77");
    Press(VK_ESCAPE);  // Cancel: nothing more is taken
  });
  ScriptedOwner owner(std::move(steps));
  CDrivenDialog dlg(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(forward, order);
  EXPECT_EQ(backward, (std::vector<int>{IDC_PASSWORD, IDC_NAME, IDC_APPLY}));
  EXPECT_EQ(dlg.m_nApplied, 1);
  EXPECT_EQ(dlg.m_nCount, 100);
  EXPECT_TRUE(dlg.prompts.empty());
}


UINT_PTR Sent(HWND d, int id, UINT msg, WPARAM wp = 0) { return static_cast<UINT_PTR>(SendDlgItemMessage(d, id, msg, wp, 0)); }

void FocusOn(HWND d, int id) { SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, id)), TRUE); }

TEST(TestDialog, DataGoesBothWaysAndFailedChecksSayWhy) {
  struct BadValue {
    int id;
    const char* text;
    const char* good;  // put back before the next row
    const char* prompt;
  };
  const std::vector<BadValue> bad = {
      {IDC_COUNT, "0", "250", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xBD\xE9\xD3\xDA 1 \xBA\xCD 9999 \xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3"},  // 请输入一个介于 1 和 9999 之间的整数。
      {IDC_COUNT, "12a", "250", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xD5\xFB\xCA\xFD\xA1\xA3"},  // 请输入一个整数。
      {IDC_RATIO, "x", "12.5", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xCA\xFD\xD7\xD6\xA1\xA3"},  // 请输入一个数字。
      {IDC_RATIO, "150", "12.5", "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xBB\xB8\xF6\xBD\xE9\xD3\xDA 0 \xBA\xCD 100 \xD6\xAE\xBC\xE4\xB5\xC4\xCA\xFD\xD7\xD6\xA1\xA3"},  // 请输入一个介于 0 和 100 之间的数字。
      {IDC_NAME, "abcdefghijklmnopq", "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0", "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB6\xE0\xD3\xDA 16 \xB8\xF6\xB5\xC4\xD7\xD6\xB7\xFB\xA1\xA3"},  // 平安银行 请输入不多于 16 个的字符。
      {IDC_CODE, "1234567", "600519", "\xC7\xEB\xCA\xE4\xC8\xEB\xB2\xBB\xB6\xE0\xD3\xDA 6 \xB8\xF6\xB5\xC4\xD7\xD6\xB7\xFB\xA1\xA3"},  // 请输入不多于 6 个的字符。
  };
  CDrivenDialog* pDlg = nullptr;
  std::vector<int> focusAfterFailure;
  std::vector<ScriptedOwner::Step> steps = {
      [&](HWND d) {
        // The members reached the controls.
        EXPECT_EQ(ItemText(d, IDC_NAME), "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0");  // 平安银行
        EXPECT_EQ(Sent(d, IDC_NAME, EM_GETLIMITTEXT), 16u);
        EXPECT_EQ(ItemText(d, IDC_PASSWORD), "");
        EXPECT_EQ(ItemText(d, IDC_COUNT), "100");
        EXPECT_EQ(ItemText(d, IDC_RATIO), "0.5");
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_AUTOREFRESH), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_GRID), BST_INDETERMINATE);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_SH), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_SZ), BST_CHECKED);
        EXPECT_EQ(Sent(d, IDC_PERIOD, CB_GETCURSEL), 2u);
        EXPECT_EQ(ItemText(d, IDC_PERIOD), "\xC8\xD5\xCF\xDF");  // 日线
        EXPECT_EQ(ItemText(d, IDC_CODE), "000001");
        EXPECT_EQ(Sent(d, IDC_CODE, CB_GETCURSEL), 0u);
        EXPECT_EQ(Sent(d, IDC_LIST, LB_GETCURSEL), 0u);
        EXPECT_EQ(Sent(d, IDC_SCROLL, SBM_GETPOS), 30u);
        EXPECT_EQ(ItemText(d, IDC_SCROLLVALUE), "30");
        // Buttons by their mnemonics.
        PressWith(VK_MENU, 'A');
        PressWith(VK_MENU, 'G');
        PressWith(VK_MENU, 'K');
      },
      [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_AUTOREFRESH), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_GRID), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_HK), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_SZ), 0u);
        FocusOn(d, IDC_LIST);
        Press(VK_DOWN);
        Press(VK_DOWN);
      },
      [&](HWND d) {
        EXPECT_EQ(Sent(d, IDC_LIST, LB_GETCURSEL), 2u);
        FocusOn(d, IDC_SCROLL);
        Press(VK_RIGHT);
        Press(VK_RIGHT);
      },
      [&](HWND d) {
        EXPECT_EQ(Sent(d, IDC_SCROLL, SBM_GETPOS), 32u);
        EXPECT_EQ(ItemText(d, IDC_SCROLLVALUE), "32");
        FocusOn(d, IDC_NOTE);
        InjectText("\xE7\xAC\xAC\xE4\xB8\x80\xE8\xA1\x8C");  // 第一行, typed as UTF-8
        Press(VK_RETURN);  // a new line in the note, not the default button
        InjectText("two");
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(ItemText(d, IDC_NOTE), "\xB5\xDA\xD2\xBB\xD0\xD0\r\ntwo");  // 第一行\r\ntwo
        SetDlgItemText(d, IDC_PASSWORD, "secret");
        SetDlgItemText(d, IDC_CODE, "600519");
        SetDlgItemText(d, IDC_FILTER, "\xD5\xC7\xB7\xF9");  // 涨幅
        SetDlgItemText(d, IDC_COUNT, "250");
        SetDlgItemText(d, IDC_RATIO, "12.5");
        PressWith(VK_MENU, 'Y');  // Apply
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_EQ(pDlg->m_nApplied, 1);
        EXPECT_EQ(pDlg->m_nCount, 250);
        EXPECT_EQ(ItemText(d, IDC_SUMMARY), std::string(pDlg->Summary()));
      },
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    steps.push_back([&, i](HWND d) {
      if (i > 0) {
        focusAfterFailure.push_back(FocusedControl(d));
        SetDlgItemText(d, bad[i - 1].id, bad[i - 1].good);
      }
      SetDlgItemText(d, bad[i].id, bad[i].text);
      FocusOn(d, IDC_NAME);
      Press(VK_RETURN);  // OK: the check fails, a message box says why, the dialog stays
    });
  }
  steps.push_back([&](HWND d) {
    focusAfterFailure.push_back(FocusedControl(d));
    SetDlgItemText(d, bad.back().id, bad.back().good);
    FocusOn(d, IDC_NAME);
    Press(VK_RETURN);
  });
  ScriptedOwner owner(std::move(steps));
  CDrivenDialog dlg(CWnd::FromHandle(owner.hwnd()));
  pDlg = &dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner.stepsRun(), 6 + bad.size() + 1);

  ASSERT_EQ(dlg.prompts.size(), bad.size());
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(dlg.prompts[i], bad[i].prompt) << "row " << i;
    EXPECT_EQ(focusAfterFailure[i], bad[i].id) << "row " << i;
  }
  EXPECT_EQ(dlg.m_strName, CString("\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0"));  // 平安银行
  EXPECT_EQ(dlg.m_strPassword, CString("secret"));
  EXPECT_EQ(dlg.m_nCount, 250);
  EXPECT_EQ(dlg.m_dRatio, 12.5);
  EXPECT_EQ(dlg.m_nAutoRefresh, 0);
  EXPECT_EQ(dlg.m_nGrid, 0);
  EXPECT_EQ(dlg.m_nMarket, 2);
  EXPECT_EQ(dlg.m_nPeriod, 2);
  EXPECT_EQ(dlg.m_strCode, CString("600519"));
  EXPECT_EQ(dlg.m_strFilter, CString("\xD5\xC7\xB7\xF9"));  // 涨幅
  EXPECT_EQ(dlg.m_nListIndex, 2);
  EXPECT_EQ(dlg.m_strNote, CString("\xB5\xDA\xD2\xBB\xD0\xD0\r\ntwo"));  // 第一行\r\ntwo
  EXPECT_EQ(dlg.m_nScroll, 32);
}

TEST(TestDialog, DropDownListChosenByKeyboardKeepsEnterAndEscFromTheDialog) {
  auto dropped = [](HWND d) { return SendDlgItemMessage(d, IDC_PERIOD, CB_GETDROPPEDSTATE, 0, 0) != 0; };
  ScriptedOwner owner({
      [&](HWND d) {
        FocusOn(d, IDC_PERIOD);
        PressWith(VK_MENU, VK_DOWN);
      },
      [&](HWND d) {
        EXPECT_TRUE(dropped(d));
        Press(VK_DOWN);
        Press(VK_RETURN);  // takes the item and closes the list
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_FALSE(dropped(d));
        EXPECT_EQ(ItemText(d, IDC_PERIOD), "\xD6\xDC\xCF\xDF");  // 周线
        Press(VK_F4);
      },
      [&](HWND d) {
        EXPECT_TRUE(dropped(d));
        Press(VK_ESCAPE);  // closes the list only
      },
      [&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(d));
        EXPECT_FALSE(dropped(d));
        EXPECT_EQ(FocusedControl(d), IDC_PERIOD);
        Press(VK_RETURN);  // now the default button
      },
  });
  CDrivenDialog dlg(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner.stepsRun(), 5u);
  EXPECT_EQ(dlg.m_nPeriod, 3);
}

// A click at a point of a control's client area (its middle by default).
void Click(HWND d, int id, int x = -1, int y = -1) {
  HWND c = GetDlgItem(d, id);
  RECT r;
  GetClientRect(c, &r);
  POINT p{x < 0 ? r.right / 2 : x, y < 0 ? r.bottom / 2 : y};
  ClientToScreen(c, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
}

TEST(TestDialog, ClicksOnButtonsTheListAndTheScrollBar) {
  ScriptedOwner owner({
      [&](HWND d) {
        Click(d, IDC_GRID);  // undetermined -> unchecked
        Click(d, IDC_MARKET_SH);
        RECT item;
        SendDlgItemMessage(d, IDC_LIST, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
        Click(d, IDC_LIST, item.left + 5, (item.top + item.bottom) / 2);
      },
      [&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_GRID), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_SH), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_MARKET_SZ), 0u);
        EXPECT_EQ(FocusedControl(d), IDC_LIST);
        RECT bar;
        GetClientRect(GetDlgItem(d, IDC_SCROLL), &bar);
        Click(d, IDC_SCROLL, bar.right - 3);  // the right arrow
      },
      [&](HWND d) {
        EXPECT_EQ(ItemText(d, IDC_SCROLLVALUE), "31");
        Click(d, IDOK);
      },
  });
  CDrivenDialog dlg(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(owner.stepsRun(), 3u);
  EXPECT_EQ(dlg.m_nGrid, 0);
  EXPECT_EQ(dlg.m_nMarket, 0);
  EXPECT_EQ(dlg.m_nListIndex, 3);
  EXPECT_EQ(dlg.m_nScroll, 31);
}

// The dialog as a user sees it, written to the tests' output folder.
TEST(TestDialog, PictureLooksLikeAClassicDialog) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_TESTDIALOG));
  HWND d = dlg.m_hWnd;
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(PumpUntilIdle());
  std::string dir = std::string(QUELBO_BINARY_DIR) + "/test-output";
  CreateDirectory(dir.c_str(), nullptr);
  ASSERT_TRUE(QSaveWindowImage(d, (dir + "/test_dialog.png").c_str()));

  // A pixel of the picture at a point of a control's client area (or the dialog's).
  RECT win;
  GetWindowRect(d, &win);
  HDC dc = GetWindowDC(d);
  auto at = [&](int id, int x, int y) {
    POINT p{x, y};
    ClientToScreen(id ? GetDlgItem(d, id) : d, &p);
    return GetPixel(dc, p.x - win.left, p.y - win.top);
  };
  auto size = [&](int id) {
    RECT r;
    GetClientRect(GetDlgItem(d, id), &r);
    return r;
  };
  RECT client;
  GetClientRect(d, &client);
  EXPECT_EQ(at(0, client.right - 3, client.bottom - 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(at(IDOK, 0, 5), RGB(0, 0, 0));  // the default button's dark frame
  EXPECT_EQ(at(IDCANCEL, 0, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT pw = size(IDC_PASSWORD);
  EXPECT_EQ(at(IDC_PASSWORD, pw.right / 2, pw.bottom / 2), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(at(IDC_LIST, 5, 3), GetSysColor(COLOR_HIGHLIGHT));  // the chosen item
  // The etched line: shadow over highlight.
  RECT line;
  GetWindowRect(GetDlgItem(d, IDC_STATIC_LINE), &line);
  EXPECT_EQ(GetPixel(dc, line.left - win.left + 10, line.top - win.top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(dc, line.left - win.left + 10, line.top - win.top + 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(at(IDC_PICTURE, 7, 16), RGB(255, 0, 0));  // a red candle of the program's icon
  ReleaseDC(d, dc);
  dlg.DestroyWindow();
}

}  // namespace
