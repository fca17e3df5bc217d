// "全部添加" of the block wizard: the securities of a 5,000-security market move from the found
// list into the block's list, each one tested against what the list already holds. The
// reference appends the same texts to a vector in one pass with a hash set of the texts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "blocks/BlockWizard.h"
#include "blocks/res/BlockIds.h"

namespace {

constexpr int kSecurities = 5000;

std::vector<CString> MarketTexts() {
  std::vector<CString> texts;
  for (int i = 0; i < kSecurities; ++i) {
    CString text;
    text.Format("%06d N%06d", 600000 + i, i);
    texts.push_back(text);
  }
  return texts;
}

class Host : public CWnd {
 public:
  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 700, 500, nullptr, nullptr);
  }
};

void BM_WizardAddAll(benchmark::State& state) {
  const std::vector<CString> texts = MarketTexts();
  Host host;
  host.Make();
  MEKBlockPPageT page;
  page.Create(IDD_BLOCK_PAGE_STOCKS, &host);
  double project = 0, plain = 0;
  size_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page.m_listSelected.ResetContent();
    page.LoadBlock("");  // empties the list and its index
    page.m_listFound.ResetContent();
    // Filled as the page fills it from a market: without redrawing.
    page.m_listFound.SetRedraw(FALSE);
    for (const CString& text : texts) page.m_listFound.AddString(text);
    page.m_listFound.SetRedraw(TRUE);
    state.ResumeTiming();

    const auto t0 = std::chrono::steady_clock::now();
    page.AddAll();
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<CString> selected;
    std::unordered_set<std::string> seen;
    for (const CString& text : texts)
      if (seen.insert(std::string(text.GetString())).second) selected.push_back(text);
    benchmark::DoNotOptimize(selected.data());
    const auto t2 = std::chrono::steady_clock::now();
    project += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    held = size_t(page.m_listSelected.GetCount());
  }
  state.counters["held"] = double(held);
  state.counters["ratio"] = plain > 0 ? project / plain : 0;
  state.counters["reference_ms"] = state.iterations() ? plain / double(state.iterations()) * 1e3 : 0;
  state.counters["target"] = 3.0;
  page.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace

BENCHMARK(BM_WizardAddAll)->Unit(benchmark::kMillisecond);
