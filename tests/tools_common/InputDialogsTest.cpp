// The text input, the analysis settings, the interval ranking dialog with its range exchange,
// and the multi-period input.
#include <gtest/gtest.h>

#include "CommonTestUtil.h"
#include "chartlib/data/DataProvider.h"
#include "core/base/Paths.h"
#include "core/base/ComponentRecords.h"
#include "tools/common/DlgDateRange.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/common/DlgSelDatetime.h"
#include "tools/common/InputMultiPeriod.h"
#include "formula/batch/StockRangeCopy.h"
#include "tools/common/res/CommonIds.h"

// These tests run real modal dialogs and compare what they leave behind: results, records, message
// boxes, sent requests and stored settings. A ScriptedOwner serves as the dialog's parent and
// hands the open dialog to its steps in turn; a step fills controls and presses a button. When an
// OK is refused the dialog stays open and the next step runs, so a refusal test needs a later step
// that ends the dialog. ModalAnswer collects the message box texts meanwhile. The interval ranking
// range and the profile settings are shared state, so those tests set them up first and clean up
// afterwards.
CWinApp g_toolsCommonTestApp("tools_common");

namespace {

void SetEdit(HWND dialog, int id, const char* text) { SetDlgItemText(dialog, id, text); }

TEST(PublicInput, RefusesWhatItMustAndKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    int style;
    const char* typed;
    const char* box;  // empty: accepted
  } cases[] = {
      {"digits only", ES_NUMBER, "12a", "请输入数字"},
      {"digits", ES_NUMBER, "120", ""},
      {"empty", 0, "", "不允许空字符串"},
      {"a listed name", 0, "Watch", "该命名已经存在，请重新输入"},
      {"another name", 0, "watch", ""},
  };
  // The comparison with the listed names is case-sensitive: "Watch" is refused as taken, while
  // "watch" passes.
  CStringArray names;
  names.Add("Watch");
  for (const Case& c : cases) {
    ModalAnswer boxes;
    bool stayed = false;
    // The second step runs only if OK left the dialog open. It notes this and cancels, since
    // otherwise DoModal would have no way to end.
    ScriptedOwner owner({[&](HWND dialog) {
                           // ES_NUMBER filters keystrokes only. Text set from code, such as "12a",
                           // gets past the edit control, so the dialog has to check the digits
                           // itself on OK.
                           SetEdit(dialog, IDC_PUBLIC_INPUT_EDIT, c.typed);
                           Press(dialog, IDOK);
                         },
                         [&](HWND dialog) {
                           stayed = true;
                           Press(dialog, IDCANCEL);
                         }});
    CDlgPublicInput input(CWnd::FromHandle(owner.hwnd()));
    const INT_PTR result = input.DoInput("T", "P", "start", &names, c.style);
    if (*c.box) {
      EXPECT_EQ(result, IDCANCEL) << c.name;
      EXPECT_TRUE(stayed) << c.name;
      // The count is asserted first because the next line indexes the first text.
      ASSERT_EQ(boxes.Texts().size(), 1u) << c.name;
      EXPECT_EQ(boxes.Texts()[0], Gbk(c.box)) << c.name;
    } else {
      EXPECT_EQ(result, IDOK) << c.name;
      EXPECT_EQ(input.m_strText, CString(c.typed)) << c.name;
      EXPECT_TRUE(boxes.Texts().empty()) << c.name;
    }
  }
}

TEST(PublicInput, ShowsCaptionPromptAndText) {
  // The texts are copied inside the step because the controls no longer exist once DoInput
  // returns.
  CString caption, prompt, text;
  ScriptedOwner owner({[&](HWND dialog) {
    char buf[64] = "";
    GetWindowText(dialog, buf, sizeof buf);
    caption = buf;
    prompt = ItemText(dialog, IDC_PUBLIC_INPUT_PROMPT);
    text = ItemText(dialog, IDC_PUBLIC_INPUT_EDIT);
    Press(dialog, IDCANCEL);
  }});
  CDlgPublicInput input(CWnd::FromHandle(owner.hwnd()));
  // The name list may be null; no name is then compared.
  EXPECT_EQ(input.DoInput("Name", "Enter it", "abc", nullptr, 0), IDCANCEL);
  EXPECT_EQ(caption, CString("Name"));
  EXPECT_EQ(prompt, CString("Enter it"));
  EXPECT_EQ(text, CString("abc"));
}

// Allocates an entry for a CPtrArray, which holds bare pointers and frees nothing itself. The
// tests release each array's entries through FreeStockRange.
StringIntPair* Entry(const char* text, int value) {
  auto* p = new StringIntPair;
  p->text = text;
  p->value = value;
  return p;
}

// Keeps the record, the range and the box texts across several Run calls, so a second Run starts
// from what the first one stored. The destructor frees whatever entries the range holds by then,
// including those a dialog put there.
struct SelDatetimeRun {
  AnalysisSettingsRecord record{};
  CPtrArray range;
  ModalAnswer boxes;
  SelDatetimeRun() {
    record.cFlags0 = 0;
    record.nCalcDate = 20240105;
    range.Add(Entry("A", 0x1101));
  }
  ~SelDatetimeRun() { FreeStockRange(range); }
  // Runs one dialog on the shared record and range. Both are passed by address, so what OK writes
  // is visible in the members after the return.
  INT_PTR Run(std::vector<ScriptedOwner::Step> steps) {
    ScriptedOwner owner(std::move(steps));
    CDlgSelDatetime dialog(CWnd::FromHandle(owner.hwnd()), &record, &range);
    return dialog.DoModal();
  }
};

TEST(SelDatetime, OneDateOnlyAndNoChangeIsCancel) {
  SelDatetimeRun run;
  // Both start as true, so the false checks below also prove that the step ran.
  bool startShown = true, precise = true;
  int shownDate = 0;
  // The record has no start date, so only the calculation date is shown. OK without an edit
  // returns IDCANCEL, which lets the caller treat any IDOK as a reason to recalculate.
  EXPECT_EQ(run.Run({[&](HWND dialog) {
              startShown = IsWindowVisible(GetDlgItem(dialog, IDC_SELDT_START_DATE));
              shownDate = PickerDate(dialog, IDC_SELDT_CALC_DATE);
              precise = Checked(dialog, IDC_SELDT_PRECISE);
              Press(dialog, IDOK);
            }}),
            IDCANCEL)
      << "nothing changed: the grid does not recalculate";
  EXPECT_FALSE(startShown);
  EXPECT_EQ(shownDate, 20240105);
  EXPECT_FALSE(precise) << "the record's bit, not always checked";
  EXPECT_TRUE(run.boxes.Texts().empty());

  // The same record again, now with the date moved from 20240105 to 20240110: a real change, so OK
  // returns IDOK. The hidden start date stays 0.
  EXPECT_EQ(run.Run({[&](HWND dialog) {
              SetPicker(dialog, IDC_SELDT_CALC_DATE, 20240110);
              Press(dialog, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(run.record.nCalcDate, 20240110);
  EXPECT_EQ(run.record.nStartDate, 0);
}

TEST(SelDatetime, PeriodMustStartBeforeTheCalculationDate) {
  SelDatetimeRun run;
  // A start date that is not 0 makes this a period. It equals the calculation date, and the start
  // must be strictly earlier, so the first OK is refused.
  run.record.nStartDate = 20240105;
  bool stayed = false;
  EXPECT_EQ(run.Run({[&](HWND dialog) { Press(dialog, IDOK); },
                     [&](HWND dialog) {
                       stayed = true;
                       // 20240101 lies before 20240105, so this second OK is accepted and written
                       // to the record.
                       SetPicker(dialog, IDC_SELDT_START_DATE, 20240101);
                       Press(dialog, IDOK);
                     }}),
            IDOK);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(run.boxes.Texts().size(), 1u);
  EXPECT_EQ(run.boxes.Texts()[0], Gbk("起始时间设置错误。"));
  EXPECT_EQ(run.record.nStartDate, 20240101);
}

TEST(SelDatetime, SwitchesAreWrittenOnOkOnly) {
  SelDatetimeRun run;
  EXPECT_EQ(run.Run({[&](HWND dialog) {
              Tick(dialog, IDC_SELDT_ALL_MATCHES);
              Press(dialog, IDCANCEL);
            }}),
            IDCANCEL);
  EXPECT_EQ(run.record.cFlags1, 0) << "Cancel keeps the record";
  // The switches land in different flag bytes. Both bytes are compared whole, so a leftover from
  // the cancelled tick above would show up here as an extra bit.
  EXPECT_EQ(run.Run({[&](HWND dialog) {
              Tick(dialog, IDC_SELDT_TOGETHER);
              Tick(dialog, IDC_SELDT_PRECISE);
              Press(dialog, IDOK);
            }}),
            IDOK);
  EXPECT_EQ(run.record.cFlags1, ANALYSIS_TOGETHER);
  EXPECT_EQ(run.record.cFlags0, ANALYSIS_PRECISE_EXRIGHTS);
}

TEST(SelDatetime, RangeExchange) {
  SelDatetimeRun run;
  LRESULT query = 0;
  CString shown;
  EXPECT_EQ(run.Run({[&](HWND dialog) {
              // The dialog answers the shared message by its wParam: 3 asks whether it takes part
              // and must give a non-zero answer, 1 hands it a new range through lParam and is
              // answered with 1.
              query = SendMessage(dialog, GetCompileDataMsg(), 3, 0);
              CPtrArray chosen;
              chosen.Add(Entry("B", -1));
              chosen.Add(Entry("C", 0x1201));
              EXPECT_EQ(SendMessage(dialog, GetCompileDataMsg(), 1, reinterpret_cast<LPARAM>(&chosen)), 1);
              // The sender frees its entries as soon as the message returns, so the dialog must
              // have made its own copies. The text read next and the range checked after OK both
              // depend on that.
              FreeStockRange(chosen);
              shown = ItemText(dialog, IDC_RANGE_TEXT);
              Press(dialog, IDOK);
            }}),
            IDOK)
      << "a new range is a change";
  ASSERT_NE(query, 0);
  EXPECT_EQ(shown, CString("B,C"));
  // The new range replaces the old one: entry "A" is gone, leaving two entries and not three.
  ASSERT_EQ(run.range.GetSize(), 2);
  EXPECT_EQ(static_cast<StringIntPair*>(run.range[0])->text, CString("B"));
  EXPECT_EQ(static_cast<StringIntPair*>(run.range[1])->value, 0x1201);
}

// A page frame's data provider whose window records the jobs it is sent.
class CRecordingFrame : public CWnd {
 public:
  CRecordingFrame() { CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  // The window is destroyed here, while this class's WindowProc and its vectors still exist.
  ~CRecordingFrame() override { DestroyWindow(); }
  std::vector<std::pair<WPARAM, IntervalSortRequest>> jobs;
  // Filled for jobs with wParam 70 only, so its indexes match those of jobs only while no other
  // job arrives. A null range is recorded as -1, which tells it from an empty one.
  std::vector<INT_PTR> rangeSizes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == GetCompileDataMsg()) {
      IntervalSortRequest request{};
      if (wParam == 70) {
        // The request is copied because lParam points to the sender's data. The range is counted
        // at once since the request carries only a pointer and OK empties the shared range
        // afterwards; counting later would give 0.
        request = *reinterpret_cast<IntervalSortRequest*>(lParam);
        rangeSizes.push_back(request.pRange ? request.pRange->GetSize() : -1);
      }
      jobs.emplace_back(wParam, request);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Supplies the recording window as the provider's window. The test never passes this object to the
// dialog: having constructed it is enough for the request to reach the frame.
class CFrameProvider : public CDataProvider {
 public:
  CRecordingFrame frame;
  CWnd* GetProviderWindow() override { return &frame; }
};

TEST(DateRange, SendsTheRankingToThePageFrame) {
  CFrameProvider provider;
  ModalAnswer boxes;
  bool amountEnabled = true;
  // The range is shared by all instances of the dialog and outlives them, so the test first brings
  // it to a known state.
  CDlgDateRange::ClearRangeState();
  CPtrArray preset;
  preset.Add(Entry("SH", 0x1101));
  CDlgDateRange::SetRange(preset);
  // Freeing the preset right after SetRange requires that SetRange copied the entries. The request
  // below must still find one.
  FreeStockRange(preset);
  {
    ScriptedOwner owner({[&](HWND dialog) {
      amountEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SORT_AMOUNT));
      SetPicker(dialog, IDC_DATERANGE_START, 20240301);
      SetPicker(dialog, IDC_DATERANGE_END, 20240301);
      Press(dialog, IDOK);
    }});
    CDlgDateRange dialog(CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(dialog.DoModal(), IDOK) << "equal dates are a range of one day";
    ASSERT_EQ(provider.frame.jobs.size(), 1u);
    const IntervalSortRequest& r = provider.frame.jobs[0].second;
    EXPECT_EQ(provider.frame.jobs[0].first, WPARAM(70));
    EXPECT_EQ(r.nStartDate, 20240301);
    EXPECT_EQ(r.nEndDate, 20240301);
    // The step picks no kind, so this is the default's command; 29913 is what CommandOfKind
    // returns for kind 0.
    EXPECT_EQ(r.nCommand, 29913);
    EXPECT_EQ(r.nPrecise, 1);
    EXPECT_EQ(provider.frame.rangeSizes[0], 1) << "the preset range goes with the request";
    ASSERT_TRUE(IntervalSortRange());
    // After OK the shared array still exists but is empty, whereas after Cancel the pointer itself
    // is null, as the second part checks.
    EXPECT_TRUE(IntervalSortRange()->IsEmpty()) << "OK empties the shared range";
  }
  EXPECT_FALSE(amountEnabled) << "no ranking by amount exists";
  EXPECT_TRUE(boxes.Texts().empty());

  // An end before the start is refused; Cancel deletes the shared range.
  {
    ScriptedOwner owner({[&](HWND dialog) {
                           // The end is one day before the start. The box appears, the dialog
                           // stays open and the second step cancels it.
                           SetPicker(dialog, IDC_DATERANGE_START, 20240302);
                           SetPicker(dialog, IDC_DATERANGE_END, 20240301);
                           Press(dialog, IDOK);
                         },
                         [&](HWND dialog) { Press(dialog, IDCANCEL); }});
    CDlgDateRange dialog(CWnd::FromHandle(owner.hwnd()));
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Gbk("起始时间设置错误")});
  // The count still includes the job from the first part, so 1 means that neither the refused OK
  // nor Cancel sent anything.
  EXPECT_EQ(provider.frame.jobs.size(), 1u);
  EXPECT_EQ(IntervalSortRange(), nullptr);
}

TEST(DateRange, CommandsOfTheKinds) {
  // The index is the kind. The commands do not follow the order of the kinds, and kinds 0 and 4
  // share 29913, so a command cannot be computed from a kind by adding an offset.
  const int expected[] = {29913, 29916, 29914, 29915, 29913, 29917};
  for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(CDlgDateRange::CommandOfKind(kind), expected[kind]) << kind;
}

TEST(MultiPeriod, StoredValuesPerTypeAndInvalidPeriodsRefused) {
  const CString profile = GetPathOfType(PATH_SETTING) + "tools-common-test.ini";
  ::DeleteFile(profile);
  // The application only borrows this string's buffer. The pointer is reset at the end of the
  // test, before the string is destroyed.
  g_toolsCommonTestApp.m_pszProfileName = profile;
  const std::string section = Gbk("多日线天数");
  // Only the minutes are stored. The days have no entry, so the dialog must fall back to its
  // default of 10.
  g_toolsCommonTestApp.WriteProfileInt(section.c_str(), Gbk("多分钟").c_str(), 7);
  ModalAnswer boxes;
  CString days, unit, minutes;
  ScriptedOwner owner({[&](HWND dialog) {
                         days = ItemText(dialog, IDC_MULTI_PERIOD_EDIT);
                         // The 25 typed for days is dropped when the type changes: the field is
                         // reloaded with the stored 7, and 25 must not reach the file either.
                         SetEdit(dialog, IDC_MULTI_PERIOD_EDIT, "25");
                         Tick(dialog, IDC_MULTI_PERIOD_MINUTES);
                         minutes = ItemText(dialog, IDC_MULTI_PERIOD_EDIT);
                         unit = ItemText(dialog, IDC_MULTI_PERIOD_UNIT);
                         // Three attempts follow: empty and 0 each bring a box and keep the dialog
                         // open, then 15 is accepted in the last step.
                         SetEdit(dialog, IDC_MULTI_PERIOD_EDIT, "");
                         Press(dialog, IDOK);
                       },
                       [&](HWND dialog) {
                         SetEdit(dialog, IDC_MULTI_PERIOD_EDIT, "0");
                         Press(dialog, IDOK);
                       },
                       [&](HWND dialog) {
                         SetEdit(dialog, IDC_MULTI_PERIOD_EDIT, "15");
                         Press(dialog, IDOK);
                       }});
  CInputMultiPeriod dialog(CWnd::FromHandle(owner.hwnd()));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(days, CString("10")) << "the default days";
  EXPECT_EQ(minutes, CString("7")) << "the stored minutes, not what was typed";
  EXPECT_EQ(unit, CString(Gbk("分").c_str()));
  EXPECT_EQ(boxes.Texts().size(), 2u) << "empty and 0 are refused";
  EXPECT_EQ(owner.stepsRun(), 3u);
  // The default of -1 tells a missing entry from a stored one. The type is stored as 1 for
  // minutes.
  EXPECT_EQ(g_toolsCommonTestApp.GetProfileInt(section.c_str(), Gbk("多周期类型").c_str(), -1), 1u);
  EXPECT_EQ(g_toolsCommonTestApp.GetProfileInt(section.c_str(), Gbk("多分钟").c_str(), -1), 15u);
  // GetProfileInt returns an unsigned value, so the default for a missing entry comes back as
  // UINT(-1).
  EXPECT_EQ(g_toolsCommonTestApp.GetProfileInt(section.c_str(), Gbk("多日线天数").c_str(), -1), UINT(-1))
      << "the other type's value is untouched";
  g_toolsCommonTestApp.m_pszProfileName = nullptr;
  ::DeleteFile(profile);
}

// The flag is shared by the whole program. The guard holds it at 0 for its scope and its
// destructor brings back 1, which this test also expects at its start.
TEST(MultiPeriod, GuardSwitchesThePromptOff) {
  EXPECT_EQ(MultiPeriodPromptFlag(), 1);
  {
    MultiPeriodPromptGuard guard;
    EXPECT_EQ(MultiPeriodPromptFlag(), 0);
  }
  EXPECT_EQ(MultiPeriodPromptFlag(), 1);
}

}  // namespace
