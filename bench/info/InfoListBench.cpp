// The info browser's list of 5,000 title records of the info service. "show": ShowInfo (the
// rights filter, the sort on the title column and the list fill) beside std::sort of the same
// 64-byte title keys plus one pass inserting the rows into the layer's list view. "grade": the
// sort on the star-grade column (keys, sort and refill) beside std::sort of those keys plus the
// same insert pass. The counters "ratio_<x>" are the browser's time over the reference's
// (aim: at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chartlib/info/InfoUserRecord.h"
#include "info/service/InfoContent.h"
#include "info/service/InfoItemContent.h"
#include "info/web/DlgKPInfoDataBrowse.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

constexpr int kRecords = 5000;
constexpr INT32 kDepartment = 4;

struct SortKey {
  const BYTE* record;
  char key[64];
};

struct ListFixture {
  CWinApp* app = nullptr;
  CFrameWnd* frame = nullptr;
  CDlgKPInfoDataBrowse* browser = nullptr;
  std::vector<std::vector<BYTE>> records;
  CPtrArray items;
  CListCtrl reference;

  ListFixture() {
    app = new CWinApp("InfoListBench");
    frame = new CFrameWnd;
    frame->Create(nullptr, "bench");
    app->m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 1000, 700);
    // The rights filter and the grade column are on: every tenth item is another department's
    // and leaves the list.
    InfoUserRecord& user = GetInfoUserRecord();
    user.m_cRightsSwitch = 1;
    user.m_nDepartment = kDepartment;
    user.m_nGradeColumnSwitch = 1;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      std::vector<BYTE> r(kInfoTitleRecordSize, 0);
      r[INFOREC_KIND] = kServiceItemKind;
      SetInfoRecordInt(r.data(), INFOREC_DATE, 20240101 + (i * 7919) % 28);
      SetInfoRecordInt(r.data(), INFOREC_TIME, 90000 + (i * 104729) % 60000);
      char title[64];
      const int n = std::snprintf(title, sizeof title, "title %05d of the column", (i * 7877) % kRecords);
      std::memcpy(r.data() + INFOREC_TITLE, title, size_t(n));
      std::memcpy(r.data() + INFOREC_AUTHOR, "author", 6);
      std::memcpy(r.data() + INFOREC_SOURCE, "source", 6);
      SetInfoRecordInt(r.data(), INFOREC_ITEM_ID, 0);  // no read-mark file of its own
      SetInfoRecordInt(r.data(), INFOREC_STATUS, 1);
      SetInfoRecordInt(r.data(), INFOREC_GRADE, INT32(0x00800000u << (i % 5)));
      SetInfoRecordInt(r.data(), INFOREC_DEPARTMENT, i % 10 == 9 ? kDepartment + 1 : kDepartment);
      records.push_back(std::move(r));
    }
    for (auto& r : records) items.Add(r.data());
    browser = static_cast<CDlgKPInfoDataBrowse*>(ShowInfoItem(frame, "", nullptr, nullptr, nullptr, &items, "list",
                                                              "col", "key", "infopath.ini", nullptr, 0, 1, 0));
    reference.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 400), frame, 4001);
    for (int c = 0; c < 4; ++c) reference.InsertColumn(c, "c", LVCFMT_LEFT, 100);
    PumpUntilIdle();
  }
};

ListFixture& Fixture() {
  static ListFixture fixture;
  return fixture;
}

// The reference: the keys sorted with std::sort and the rows inserted once with their texts.
double Reference(ListFixture& f, const std::vector<SortKey>& keys) {
  std::vector<SortKey> sorted = keys;
  const auto t0 = std::chrono::steady_clock::now();
  std::sort(sorted.begin(), sorted.end(),
            [](const SortKey& a, const SortKey& b) { return std::memcmp(a.key, b.key, sizeof a.key) < 0; });
  f.reference.SetRedraw(FALSE);
  f.reference.DeleteAllItems();
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int nRow = f.reference.InsertItem(LVIF_TEXT | LVIF_PARAM, int(i), sorted[i].key, 0, 0, 0, LPARAM(sorted[i].record));
    f.reference.SetItemText(nRow, 1, "author");
    f.reference.SetItemText(nRow, 2, "source");
    f.reference.SetItemText(nRow, 3, "grade");
  }
  f.reference.SetRedraw(TRUE);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

// The keys of the listed rows as the browser builds them for a column.
std::vector<SortKey> Keys(ListFixture& f, int nColumn) {
  std::vector<SortKey> keys;
  CListCtrl& list = f.browser->GetList();
  for (int i = 0; i < list.GetItemCount(); ++i) {
    SortKey k{reinterpret_cast<const BYTE*>(list.GetItemData(i)), {}};
    const CString text = nColumn == 3 ? GetStarGradeText(DWORD(InfoRecordInt(k.record, INFOREC_GRADE)))
                                      : FormatInfoTitleText(k.record);
    std::memcpy(k.key, (LPCSTR)text, std::min<size_t>(size_t(text.GetLength()), sizeof k.key - 1));
    keys.push_back(k);
  }
  return keys;
}

void Report(benchmark::State& state, const char* name, double browser, double reference, int rows) {
  if (rows != kRecords - kRecords / 10) {
    state.SkipWithError("the list does not hold the filtered records");
    return;
  }
  const double n = double(state.iterations());
  state.counters[std::string(name) + "_us"] = 1e6 * browser / n;
  state.counters[std::string("reference_") + name + "_us"] = 1e6 * reference / n;
  state.counters[std::string("ratio_") + name] = reference > 0 ? browser / reference : 0;
  state.counters[std::string("target_") + name] = 2;
}

void BM_ShowInfo(benchmark::State& state) {
  ListFixture& f = Fixture();
  if (!f.browser) {
    state.SkipWithError("no info browser");
    return;
  }
  const std::vector<SortKey> keys = Keys(f, 0);
  double browser = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.browser->ShowInfo("", nullptr, nullptr, nullptr, &f.items, "list", "col", "key", "infopath.ini", nullptr, 0,
                        INFOSHOW_NO_FOCUS);
    const auto t1 = std::chrono::steady_clock::now();
    browser += std::chrono::duration<double>(t1 - t0).count();
    reference += Reference(f, keys);
  }
  Report(state, "show", browser, reference, f.browser->GetList().GetItemCount());
}

void BM_SortGrade(benchmark::State& state) {
  ListFixture& f = Fixture();
  if (!f.browser || !f.browser->IsGradeColumnShown()) {
    state.SkipWithError("no grade column");
    return;
  }
  const std::vector<SortKey> keys = Keys(f, 3);
  double browser = 0, reference = 0;
  BOOL bDescending = FALSE;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.browser->SortRows(3, bDescending, TRUE);
    const auto t1 = std::chrono::steady_clock::now();
    bDescending = !bDescending;
    browser += std::chrono::duration<double>(t1 - t0).count();
    reference += Reference(f, keys);
  }
  Report(state, "grade", browser, reference, f.browser->GetList().GetItemCount());
}

}  // namespace

BENCHMARK(BM_ShowInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGrade)->Unit(benchmark::kMillisecond);
