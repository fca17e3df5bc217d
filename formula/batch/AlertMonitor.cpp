/*
 * Runs the alert worker's loop, which tests each enabled group's conditions on its securities and
 * sends hits to the target window. The condition sets of all groups lie in one list, and
 * g_groupSets gives each group's part of it by the group's position. For each security the sets
 * are evaluated first, and then CountGroupHits combines their results. The alert list is borrowed
 * and read by position, so it must be set before the worker starts and keep its groups in place
 * while it runs.
 */
#include "formula/batch/AlertMonitor.h"

#include <algorithm>
#include <cstdlib>

#include "core/securities/StockRecord.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/values/KPDataSource.h"
#include "formula/batch/SelectResult.h"

namespace {

std::vector<AlertGroup*>* g_alertList = nullptr;
HWND g_alertTarget = nullptr;
std::vector<std::unique_ptr<ConditionSet>> g_alertSets;
// A half-open range: end is one past the last set, so equal values mean that the group has no
// sets.
struct SetRange {
  size_t first = 0;
  size_t end = 0;
};
std::vector<SetRange> g_groupSets;

LRESULT NotifyAlertFrame(LPARAM arg) {
  if (!g_alertTarget || !IsWindow(g_alertTarget)) return 0;
  // SendMessage returns only after the window has handled the message, so the caller may pass the
  // address of a local object.
  return SendMessage(g_alertTarget, GetCompileDataMessage(), CalcNoticeAlertHit, arg);
}

// One item's hits for one security; the item's hits list receives them.
void EvaluateAlertItem(ConditionItem* item, const StockKey& key, const SelectJobRecord& job) {
  item->ClearHits();
  item->hitCount = 0;
  SelectParamItem* c = item->param;
  if (!c) return;
  CKPDataSource* source = GetAlertDataSource();
  // A field condition compares one current figure and needs no bars. The finance block is loaded
  // explicitly because the shared source may still hold another security's figures.
  if (c->formulaType == FieldConditionType) {
    DataSourceRequest req{};
    req.key = key;
    source->SetStock(&req, 0);
    source->LoadFinance(&key);
    item->fieldValue = ReadConditionField(source, std::atoi(c->text), false);
    EvaluateCondition(item, 0, 0);
    return;
  }
  KLineBuffer* lines = ReadItemKLines(GetAlertReader(), item, key, 0);
  if (!lines || lines->m_nCount <= 0) return;
  // An alert without an end date watches up to the newest bar.
  const int e = job.endDate ? FindFirstBarFrom(lines->m_pData, lines->m_nCount, job.endDate) : lines->m_nCount;
  if (e < 1) return;
  int from = 0;
  int used = e;
  // startDate is a number of bars here: with e = 200 and 30 bars wanted, from is 170 and used is
  // 30. With e = 20 all 20 are used.
  if (job.startDate != 0) {
    from = std::max(0, e - job.startDate);
    used = std::min(job.startDate, e - from);
  }
  LoadItemSeries(source, item, key, lines->m_pData + from, used);
  // The formulas read the series loaded just above, so this order matters. A negative answer
  // leaves the item without hits.
  if (PrepareConditionFormulas(item, c, source, 0, used) < 0) return;
  EvaluateCondition(item, 0, used);
}

// The set's results for one security: with several items only whether hits exist counts.
void EvaluateAlertSet(ConditionSet* set, const StockKey& key, const SelectJobRecord& job) {
  set->result.clear();
  for (auto& item : set->items) EvaluateAlertItem(item.get(), key, job);
  // A single item passes on all its hits. Otherwise at most one hit stands for the set: the first
  // one found when any item is enough, or the last item's first hit when all must hold.
  if (set->items.size() == 1) {
    set->result = set->items.front()->hits;
  } else if (!set->allMustHold) {
    for (auto& item : set->items)
      if (!item->hits.empty()) {
        set->result.push_back(item->hits.front());
        break;
      }
  } else if (!set->items.empty()) {
    bool all = true;
    for (auto& item : set->items) all = all && !item->hits.empty();
    if (all) set->result.push_back(set->items.back()->hits.front());
  }
  // The result holds its own copies by now, so the items' lists can be emptied before the next
  // security.
  for (auto& item : set->items) item->ClearHits();
}

// A single set counts its own hits. With more, each hit of the first set is paired with those of
// the later sets and every pair within the allowed days adds one, so an empty first set gives 0.
int CountGroupHits(size_t first, size_t end) {
  if (first >= end) return 0;
  const std::vector<ConditionHit>& base = g_alertSets[first]->result;
  if (end - first == 1) return int(base.size());
  int count = 0;
  for (const ConditionHit& a : base)
    for (size_t k = first + 1; k < end; ++k)
      for (const ConditionHit& b : g_alertSets[k]->result)
        if (IsWithinDays(g_alertSets[k].get(), a.date, b.date)) ++count;
  return count;
}

CString SingleConditionText(const AlertGroup& group) {
  if (!(group.job.flags & JobSingleCondition) || !group.job.condition) return CString();
  return group.job.condition->Describe(FormulaKindWord(group.job.condition->formulaType));
}

}  // namespace

void SetAlertList(std::vector<AlertGroup*>* list) { g_alertList = list; }
std::vector<AlertGroup*>* GetAlertList() { return g_alertList; }
void SetAlertTarget(HWND target) { g_alertTarget = target; }
HWND GetAlertTarget() { return g_alertTarget; }
std::vector<std::unique_ptr<ConditionSet>>& GetAlertConditionSets() { return g_alertSets; }

void ClearAlertConditionSets() {
  g_alertSets.clear();
  g_groupSets.clear();
}

// Stops with 0 at the first group that cannot be used; the sets built up to then stay until they
// are cleared.
int BuildAlertConditionSets() {
  ClearAlertConditionSets();
  if (!g_alertList) return 0;
  for (AlertGroup* group : *g_alertList) {
    if (!group) return 0;
    SetRange range;
    range.first = g_alertSets.size();
    const bool single = (group->job.flags & JobSingleCondition) && group->job.condition;
    if (!single && !group->job.mainList) return 0;
    BuildJobConditionSets(group->job, single, g_alertSets);
    range.end = g_alertSets.size();
    // Exactly one range is added per group, even an empty one, because AlertMonitor uses the same
    // index for both lists.
    g_groupSets.push_back(range);
  }
  return 1;
}

// The worker's body. It runs while the state word stays WorkerRunning, and the loops test it again
// at each step so that a stop takes effect within a round.
UINT AlertMonitor(LPVOID stateWord) {
  auto* state = static_cast<std::atomic<int>*>(stateWord);
  *state = WorkerRunning;
  ClearAlertConditionSets();
  // Catching everything here lets the closing steps below run after an exception too.
  try {
    if (BuildAlertConditionSets()) {
      CreateAlertObjects();
      while (*state == WorkerRunning) {
        const DWORD roundStart = CalcNow();
        const size_t groups = g_groupSets.size();
        for (size_t g = 0; g < groups && *state == WorkerRunning; ++g) {
          AlertGroup* group = (*g_alertList)[g];
          for (size_t s = 0; s < group->stocks.size() && group->enabled && *state == WorkerRunning; ++s) {
            StockRecord* stock = group->stocks[s];
            if (!stock) continue;
            for (size_t k = g_groupSets[g].first; k < g_groupSets[g].end && *state == WorkerRunning; ++k)
              EvaluateAlertSet(g_alertSets[k].get(), stock->m_Key, group->job);
            if (*state != WorkerRunning) break;
            if (CountGroupHits(g_groupSets[g].first, g_groupSets[g].end) > 0 && g_alertTarget) {
              AlertHit hit(stock->m_Key, int(g), SingleConditionText(*group));
              // An answer of 0 switches the group off, so its remaining securities and later
              // rounds are skipped.
              if (NotifyAlertFrame(reinterpret_cast<LPARAM>(&hit)) == 0) group->enabled = FALSE;
            }
            // The pause follows the size of the group within limits: 10 securities give 50, 300
            // give 300 and 2000 give 500.
            CalcPause(DWORD(std::clamp<size_t>(group->stocks.size(), 50, 500)));
          }
        }
        if (*state != WorkerRunning) break;
        const DWORD interval = g_alertList->empty() ? 0 : DWORD(std::max(0, g_alertList->front()->interval)) * 1000;
        // The time already spent is taken off the interval: 10 seconds with a round of 4 leaves a
        // wait of 6. Unsigned subtraction stays right when the clock value wraps around.
        const DWORD spent = CalcNow() - roundStart;
        // Without an interval the securities' own pauses pace the rounds.
        CalcPause(spent < interval ? interval - spent : 50);
      }
    }
  } catch (...) {
  }
  // The frame gets a null argument instead of a hit once the loop has ended. The sets are then
  // cleared before the state turns idle, so whoever sees WorkerIdle finds them gone.
  NotifyAlertFrame(0);
  ClearAlertConditionSets();
  *state = WorkerIdle;
  return 0;
}
