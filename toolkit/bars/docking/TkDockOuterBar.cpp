/*
 * Arranges tool bars in rows along a frame edge and rearranges a row while a bar is dragged.
 * CalcFixedLayout collects each row of slots as RowItems and passes it to LayoutRow, which places
 * the bars, squeezes or wraps them when they do not fit, and then moves the windows. The dock
 * record of a bar carries its order number, saved rectangle and preferred lengths from one layout
 * to the next; a low order number wins when space is short. Dragging edits these records, tries
 * the row without moving windows, decides between sliding, resizing and swapping, and then lays
 * the row out for real. Frame layouts that cannot run at once are retried on a timer.
 */
#include "toolkit/bars/docking/TkDockOuterBar.h"

#include <algorithm>
#include <functional>

#include "toolkit/bars/controlbar/TkControlBar.h"

IMPLEMENT_DYNAMIC(CTkDockOuterBar, CTkDockBar)

bool CTkDockOuterBar::RecalcFrameLayout() {
  CFrameWnd* pFrame = GetDockingFrame();
  // Refuses to nest: a recalculation already running, started here or by the frame, makes this
  // return false so that the caller can try again later.
  if (!pFrame || (m_nOuterFlags & inFrameRecalc) || pFrame->m_bInRecalcLayout) return false;
  m_nOuterFlags |= inFrameRecalc;
  pFrame->RecalcLayout(TRUE);
  m_nOuterFlags &= BYTE(~inFrameRecalc);
  return true;
}

// While a request is pending, further ones are absorbed by the flag. If the frame cannot be laid
// out now, the timer repeats the attempt until one succeeds.
void CTkDockOuterBar::RequestFrameLayout() {
  if (m_nOuterFlags & relayoutPending) return;
  m_nOuterFlags |= relayoutPending;
  if (RecalcFrameLayout())
    m_nOuterFlags &= BYTE(~relayoutPending);
  else
    SetTimer(kRelayoutTimer, 1, nullptr);
}

LRESULT CTkDockOuterBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRelayoutTimer) {
    // The timer is stopped only after a successful layout; a refused attempt leaves both timer and
    // flag in place for the next tick.
    if (RecalcFrameLayout()) {
      KillTimer(kRelayoutTimer);
      m_nOuterFlags &= BYTE(~relayoutPending);
    }
    return 0;
  }
  return CTkDockBar::WindowProc(message, wParam, lParam);
}

// ---- Row layout of the tool bars ----

namespace {

// These helpers let one routine serve both directions. With h set, rows run left to right: a
// rectangle of 100 by 25 has Len 100 and Thick 25. Without h the two change places, and Lead and
// Trail mean top and bottom.
int& Lead(CRect& r, bool h) { return h ? r.left : r.top; }
int& Trail(CRect& r, bool h) { return h ? r.right : r.bottom; }
int LeadOf(const CRect& r, bool h) { return h ? r.left : r.top; }
int TrailOf(const CRect& r, bool h) { return h ? r.right : r.bottom; }
int Len(const CRect& r, bool h) { return h ? r.Width() : r.Height(); }
int Thick(const CRect& r, bool h) { return h ? r.Height() : r.Width(); }
void Slide(CRect& r, int d, bool h) { h ? r.OffsetRect(d, 0) : r.OffsetRect(0, d); }
int Along(CSize s, bool h) { return h ? s.cx : s.cy; }
int Across(CSize s, bool h) { return h ? s.cy : s.cx; }
CRect SavedRect(const CTkDockRecord* p) { return CRect(p->rcSaved[0], p->rcSaved[1], p->rcSaved[2], p->rcSaved[3]); }

}  // namespace

// Null for a bar that is not one of the toolkit's own or has no record, so callers have to test
// the result.
CTkDockRecord* CTkDockOuterBar::RecordOf(CControlBar* pBar) {
  CTkControlBar* pTk = TkBarOf(pBar);
  return pTk ? static_cast<CTkDockRecord*>(pTk->GetDockRecord()) : nullptr;
}

DWORD CTkDockOuterBar::LayoutMode(CControlBar* pBar) {
  if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING)) return LM_HORZ | LM_MRUWIDTH;
  if (pBar->m_dwStyle & CBRS_ORIENT_HORZ) return LM_HORZ | LM_HORZDOCK;
  return LM_VERTDOCK;
}

CTkDockOuterBar::RowItem CTkDockOuterBar::MakeItem(CControlBar* pBar, CSize sizeAvail) const {
  RowItem item;
  item.pBar = pBar;
  item.bVisible = pBar->IsVisible() != FALSE;
  const DWORD dwMode = LayoutMode(pBar);
  item.sizeWanted = pBar->CalcDynamicLayout(-1, dwMode);
  CTkControlBar* pTk = TkBarOf(pBar);
  // Such a bar asks for the whole length of the row, whatever its own layout calculation returned.
  if (pTk && pTk->IsLayoutSizeFixed()) {
    if (dwMode & LM_HORZDOCK) item.sizeWanted.cx = sizeAvail.cx;
    if (dwMode & LM_VERTDOCK) item.sizeWanted.cy = sizeAvail.cy;
  }
  if (pBar->m_hWnd) {
    CRect rcWindow, rcClient;
    pBar->GetWindowRect(&rcWindow);
    pBar->GetClientRect(&rcClient);
    // The smallest size is the non-client border plus the bar's own minimum. For a bar without
    // TkBarOf only the border counts.
    item.sizeMin = rcWindow.Size() - rcClient.Size();
    item.rcCurrent = rcWindow;
    // Positions are compared with rcPlace later, so they must be in the client coordinates of this
    // dock bar.
    ScreenToClient(&item.rcCurrent);
  }
  if (pTk) item.sizeMin += pTk->GetMinSize();
  return item;
}

// Returns indexes into items, sorted by order number, followed by those with incomplete records
// and then those without a record. With bAssign set, missing numbers, saved rectangles and
// preferences are filled in; otherwise the records are only read.
std::vector<int> CTkDockOuterBar::OrderItems(std::vector<RowItem>& items, bool bAssign, bool bHorz) {
  std::vector<int> ordered, tail, plain;
  uint32_t nNext = 0;
  for (const RowItem& item : items)
    if (const CTkDockRecord* p = RecordOf(item.pBar)) nNext = std::max(nNext, p->nOrder);
  for (int i = 0; i < int(items.size()); ++i) {
    CTkDockRecord* pRec = RecordOf(items[size_t(i)].pBar);
    if (!pRec) {
      plain.push_back(i);
      continue;
    }
    if (pRec->IsEmpty()) {
      if (!bAssign) {
        tail.push_back(i);
        continue;
      }
      // A bar new to the row is numbered after the highest number in use, so it has the lowest
      // priority.
      pRec->nOrder = ++nNext;
    }
    if (pRec->IsSavedEmpty()) {
      if (!bAssign) {
        tail.push_back(i);
        continue;
      }
      const CRect& rc = items[size_t(i)].rcCurrent;
      pRec->rcSaved[0] = rc.left, pRec->rcSaved[1] = rc.top, pRec->rcSaved[2] = rc.right, pRec->rcSaved[3] = rc.bottom;
    }
    if (bAssign) {
      int32_t& nPref = pRec->Pref(bHorz);
      if (nPref == 0) nPref = Len(items[size_t(i)].rcCurrent, bHorz);
      // The preference never exceeds what the bar wants: 150 with a wanted length of 120 becomes
      // 120.
      nPref = std::min(nPref, int32_t(Along(items[size_t(i)].sizeWanted, bHorz)));
    }
    // Inserting before the first larger number keeps equal numbers in item order. Numbers 3, 1, 3
    // for items 0, 1, 2 give 1, 0, 2.
    auto at = std::find_if(ordered.begin(), ordered.end(),
                           [&](int k) { return RecordOf(items[size_t(k)].pBar)->nOrder > pRec->nOrder; });
    ordered.insert(at, i);
  }
  ordered.insert(ordered.end(), tail.begin(), tail.end());
  ordered.insert(ordered.end(), plain.begin(), plain.end());
  return ordered;
}

// Gives the bars from s to e, both included, that can shrink in a row the thickness of the
// thickest among them. Their leading edge across the row stays, so 22 and 30 both become 30 from
// the same start.
void CTkDockOuterBar::EqualizeItems(std::vector<RowItem>& items, int s, int e, bool bHorz) {
  int nCount = 0, nThick = 0;
  for (int i = s; i <= e; ++i) {
    CTkControlBar* pTk = TkBarOf(items[size_t(i)].pBar);
    if (!pTk || !pTk->CanShrinkInRow()) continue;
    ++nCount;
    nThick = std::max(nThick, Thick(items[size_t(i)].rcPlace, bHorz));
  }
  if (nCount < 2) return;
  for (int i = s; i <= e; ++i) {
    CTkControlBar* pTk = TkBarOf(items[size_t(i)].pBar);
    if (!pTk || !pTk->CanShrinkInRow()) continue;
    CRect& rc = items[size_t(i)].rcPlace;
    if (bHorz)
      rc.bottom = rc.top + nThick;
    else
      rc.right = rc.left + nThick;
  }
}

// Tries to fit the items s to e into nAvail, first by closing gaps and then by shortening bars.
// The work is done on copies, so a false result leaves the items as they were and the caller can
// wrap instead.
bool CTkDockOuterBar::SqueezeItems(std::vector<RowItem>& items, int s, int e, int nAvail, bool bHorz, bool* pChanged) {
  std::vector<CRect> rc;
  for (int i = s; i <= e; ++i) rc.push_back(items[size_t(i)].rcPlace);
  const int n = int(rc.size());
  auto minLen = [&](int k) { return Along(items[size_t(s + k)].sizeMin, bHorz); };
  // The free length includes the space before the first bar and after the last, the latter
  // negative when the row overflows. Two bars of 100 at 0 and 150 in 220 give 0 + 50 - 30 = 20.
  int nFree = LeadOf(rc[0], bHorz) + (nAvail - TrailOf(rc[size_t(n - 1)], bHorz));
  int nOver = -nAvail;
  for (int k = 0; k < n; ++k) {
    nOver += Len(rc[size_t(k)], bHorz);
    if (k > 0) nFree += LeadOf(rc[size_t(k)], bHorz) - TrailOf(rc[size_t(k - 1)], bHorz);
  }
  bool bFits = false, bShrunk = false;
  if (nFree > 0) {
    nOver -= nFree;
    int nLimit = nAvail;
    // Works from the end, moving a bar only as far as the limit set by its successor. In the
    // example above the second bar goes from 150 to 120 and the first stays at 0.
    for (int k = n - 1; k >= 0; --k) {
      if (TrailOf(rc[size_t(k)], bHorz) > nLimit) Slide(rc[size_t(k)], nLimit - TrailOf(rc[size_t(k)], bHorz), bHorz);
      nLimit = LeadOf(rc[size_t(k)], bHorz);
    }
    bFits = LeadOf(rc[0], bHorz) >= 0;
  }
  if (!bFits) {
    if (nOver < 0) return false;
    int nLimit = nAvail;
    // The last bars give up length first, each down to its minimum. Two bars of 100 with a minimum
    // of 60 in 180 are 20 too long: the second shrinks to 80 at 100, the first keeps 100 at 0.
    for (int k = n - 1; k >= 0; --k) {
      CRect& r = rc[size_t(k)];
      Slide(r, nLimit - TrailOf(r, bHorz), bHorz);
      const int nGive = std::min(std::max(Len(r, bHorz) - minLen(k), 0), nOver);
      Lead(r, bHorz) += nGive;
      nOver -= nGive;
      nLimit = LeadOf(r, bHorz);
    }
    // Even at their minimum lengths the bars do not fit.
    if (nOver > 0 || LeadOf(rc[0], bHorz) < 0) return false;
    bShrunk = true;
  }
  bool bRedistributed = false;
  if (bShrunk && LeadOf(rc[0], bHorz) == 0 && n >= 2) {
    bRedistributed = true;
    // OrderItems needs items holding the new places; this copy serves it, so the originals remain
    // unchanged until the commit below.
    std::vector<RowItem> stretch(items.begin() + s, items.begin() + e + 1);
    for (int k = 0; k < n; ++k) stretch[size_t(k)].rcPlace = rc[size_t(k)];
    std::vector<int> order;
    for (int k : OrderItems(stretch, false, bHorz)) {
      const CTkDockRecord* p = RecordOf(stretch[size_t(k)].pBar);
      if (p && !p->IsEmpty() && !p->IsSavedEmpty()) order.push_back(k);
    }
    bool bChanged = false;
    // Shortening went by position; this step restores priority. Each bar below its preferred
    // length takes from bars with higher order numbers, the highest first. The lowest number comes
    // last and can therefore take from all the others. If the second bar above has number 1 and
    // prefers 100, it takes 20 from the first, giving 80 and 100.
    for (int j = int(order.size()) - 2; j >= 0; --j) {
      const int k = order[size_t(j)];
      const int nPref = RecordOf(stretch[size_t(k)].pBar)->Pref(bHorz);
      int nWish = nPref - Len(rc[size_t(k)], bHorz);
      if (nWish <= 0) continue;
      int nGot = 0;
      for (int g = int(order.size()) - 1; g > j && nWish > 0; --g) {
        const int q = order[size_t(g)];
        const int nGive = std::min(std::max(Len(rc[size_t(q)], bHorz) - minLen(q), 0), nWish);
        Trail(rc[size_t(q)], bHorz) -= nGive;
        nWish -= nGive;
        nGot += nGive;
      }
      if (nGot > 0) {
        Trail(rc[size_t(k)], bHorz) += nGot;
        bChanged = true;
      }
    }
    if (bChanged) {
      // The total length is unchanged, but the edges no longer meet, so the bars are packed again
      // from 0.
      int x = 0;
      for (CRect& r : rc) {
        Slide(r, x - LeadOf(r, bHorz), bHorz);
        x = TrailOf(r, bHorz);
      }
    }
  }
  for (int k = 0; k < n; ++k) items[size_t(s + k)].rcPlace = rc[size_t(k)];
  // The flag is only raised here, not cleared, and only when the run reaches the first or last
  // item and was redistributed or fills nAvail without a gap.
  if (pChanged && !*pChanged && (s == 0 || e == int(items.size()) - 1)) {
    bool bPacked = LeadOf(rc[0], bHorz) <= 0 && TrailOf(rc[size_t(n - 1)], bHorz) >= nAvail;
    for (int k = 1; k < n && bPacked; ++k) bPacked = LeadOf(rc[size_t(k)], bHorz) == TrailOf(rc[size_t(k - 1)], bHorz);
    if (bRedistributed || bPacked) *pChanged = true;
  }
  return true;
}

// Moves the bars of a single row back towards their saved positions. Going through the order
// backwards lets the bar with the lowest number move last, so it can push aside those placed
// before it.
void CTkDockOuterBar::MoveToSavedLeads(std::vector<RowItem>& items, const std::vector<int>& order, int nAvail,
                                       bool bHorz) {
  if (nAvail <= 0 || items.empty()) return;
  const int nLast = int(items.size()) - 1;
  auto rc = [&](int p) -> CRect& { return items[size_t(p)].rcPlace; };
  // False also when the bar already stands at its saved position, so that nothing is pushed for
  // it.
  auto savedLead = [&](int p, int* pLead) {
    CTkDockRecord* pRec = RecordOf(items[size_t(p)].pBar);
    if (!pRec || pRec->IsEmpty() || pRec->IsSavedEmpty()) return false;
    *pLead = LeadOf(SavedRect(pRec), bHorz);
    return *pLead != LeadOf(rc(p), bHorz);
  };
  // Moving back by nAmount; what the gap before cannot take pushes the item before it.
  std::function<int(int, int)> pushBack = [&](int p, int nAmount) {
    const int nGap = std::max(LeadOf(rc(p), bHorz) - (p > 0 ? TrailOf(rc(p - 1), bHorz) : 0), 0);
    int nMove = nAmount <= nGap ? nAmount : (p > 0 ? nGap + pushBack(p - 1, nAmount - nGap) : nGap);
    Slide(rc(p), -nMove, bHorz);
    return nMove;
  };
  std::function<int(int, int)> pushForward = [&](int p, int nAmount) {
    const int nGap = std::max((p < nLast ? LeadOf(rc(p + 1), bHorz) : nAvail) - TrailOf(rc(p), bHorz), 0);
    int nMove = nAmount <= nGap ? nAmount : (p < nLast ? nGap + pushForward(p + 1, nAmount - nGap) : nGap);
    Slide(rc(p), nMove, bHorz);
    return nMove;
  };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    int nLead;
    if (!savedLead(*it, &nLead)) continue;
    const int d = nLead - LeadOf(rc(*it), bHorz);
    d < 0 ? pushBack(*it, -d) : pushForward(*it, d);
  }
  // The second pass pushes nobody. Bars displaced by a stronger one move closer to their saved
  // position only as far as the gap beside them allows.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int p = *it;
    int nLead;
    if (!savedLead(p, &nLead)) continue;
    const int d = nLead - LeadOf(rc(p), bHorz);
    if (d < 0) {
      const int nLimit = p > 0 ? TrailOf(rc(p - 1), bHorz) : LeadOf(rc(p), bHorz);
      Slide(rc(p), std::min(std::max(nLead, nLimit), LeadOf(rc(p), bHorz)) - LeadOf(rc(p), bHorz), bHorz);
    } else {
      const int nLimit = p < nLast ? LeadOf(rc(p + 1), bHorz) : TrailOf(rc(p), bHorz);
      Slide(rc(p), std::max(std::min(d, nLimit - TrailOf(rc(p), bHorz)), 0), bHorz);
    }
  }
  if (LeadOf(rc(0), bHorz) < 0) Slide(rc(0), -LeadOf(rc(0), bHorz), bHorz);
  if (TrailOf(rc(nLast), bHorz) > nAvail) Slide(rc(nLast), nAvail - TrailOf(rc(nLast), bHorz), bHorz);
}

void CTkDockOuterBar::LayoutRow(RowContext& ctx, std::vector<RowItem>& items) {
  const bool h = ctx.bHorz;
  const int nAvail = Along(ctx.sizeAvail, h);
  // Hidden bars only carry out a pending show or hide.
  for (auto it = items.begin(); it != items.end();) {
    if (it->bVisible) {
      ++it;
      continue;
    }
    it->pBar->RecalcDelayShow(ctx.pLayout);
    it = items.erase(it);
  }
  if (ctx.pRows) *ctx.pRows = 1;
  if (ctx.pChanged) *ctx.pChanged = false;
  if (items.empty()) return;
  // The order holds indexes, so it must be taken after the hidden bars have been erased.
  const std::vector<int> order = OrderItems(items, true, h);

  int nRun = 0, nThick = 0, s = 0;
  bool bWrapped = false, bLastSqueezeFailed = false;
  // Closes a row: the position moves on by its thickness and the fixed size takes in the longest
  // run. Starting from zero, two horizontal rows of 26 bring pt.y to 26 and 52 and sizeFixed.cy to
  // 25 and 51.
  auto endRow = [&]() {
    if (h) {
      ctx.pt.y += nThick;
      ctx.sizeFixed.cx = std::max<int>(ctx.sizeFixed.cx, nRun);
      ctx.sizeFixed.cy = std::max<int>(ctx.sizeFixed.cy, ctx.pt.y) - 1;
    } else {
      ctx.pt.x += nThick;
      ctx.sizeFixed.cy = std::max<int>(ctx.sizeFixed.cy, nRun);
      ctx.sizeFixed.cx = std::max<int>(ctx.sizeFixed.cx, ctx.pt.x) - 1;
    }
    nRun = 0;
    nThick = 0;
  };
  auto placeAt = [&](RowItem& item, int nAt) {
    item.rcPlace = h ? CRect(CPoint(nAt, ctx.pt.y), item.sizeWanted) : CRect(CPoint(ctx.pt.x, nAt), item.sizeWanted);
  };
  for (int i = 0; i < int(items.size()); ++i) {
    RowItem& item = items[size_t(i)];
    placeAt(item, nRun);
    // A docked bar standing further along than the run keeps its position, which preserves gaps
    // between bars.
    if (nRun < LeadOf(item.rcCurrent, h) && !m_bFloating) Slide(item.rcPlace, LeadOf(item.rcCurrent, h) - nRun, h);
    CTkControlBar* pTk = TkBarOf(item.pBar);
    // A bar without fixed size may run past the end here; it is trimmed after the loop.
    if (TrailOf(item.rcPlace, h) <= nAvail || (pTk && !pTk->IsFixedSizeBar())) {
      nRun = TrailOf(item.rcPlace, h);
    } else if (SqueezeItems(items, s, i, nAvail, h, ctx.pChanged)) {
      bLastSqueezeFailed = false;
      nRun = TrailOf(item.rcPlace, h);
    } else {
      bLastSqueezeFailed = true;
      bWrapped = true;
      if (ctx.pChanged) *ctx.pChanged = true;
      if (ctx.pRows) ++*ctx.pRows;
      if (i > s) EqualizeItems(items, s, i - 1, h);
      endRow();
      placeAt(item, 0);
      // The bar that did not fit becomes the first of the next row, and later squeezes start from
      // it.
      s = i;
      nRun = TrailOf(item.rcPlace, h);
    }
    nThick = std::max(nThick, Across(item.sizeWanted, h));
  }
  if (!bLastSqueezeFailed) EqualizeItems(items, s, int(items.size()) - 1, h);
  // Only for an unwrapped row, since the function treats neighbouring items as standing on the
  // same line.
  if (!bWrapped) MoveToSavedLeads(items, order, nAvail, h);

  for (RowItem& item : items) {
    if (TrailOf(item.rcPlace, h) > nAvail)
      Trail(item.rcPlace, h) = std::max(nAvail, LeadOf(item.rcPlace, h) + Along(item.sizeMin, h));
    nRun = std::max(nRun, TrailOf(item.rcPlace, h));
    // Bars already in place are left alone, and a mere layout query must not move windows or touch
    // docking positions.
    if (item.rcPlace == item.rcCurrent || m_bLayoutQuery) continue;
    if (!(item.pBar->m_dwStyle & CBRS_FLOATING) && item.pBar->m_pDockContext)
      item.pBar->m_pDockContext->m_rectMRUDockPos = item.rcPlace;
    if (ctx.bMoveWindows) AfxRepositionWindow(ctx.pLayout, item.pBar->m_hWnd, &item.rcPlace);
  }
  for (RowItem& item : items) item.pBar->RecalcDelayShow(ctx.pLayout);
  endRow();
}

CSize CTkDockOuterBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
  AFX_SIZEPARENTPARAMS layout;
  layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(int(m_arrBars.GetSize()));
  RowContext ctx{AvailableSize(), CPoint(0, 0), sizeFixed, &layout, IsHorzRows(), true, nullptr, nullptr};
  std::vector<RowItem> items;
  // Runs one step past the last slot and treats that as null, so the final row is laid out even
  // without a closing separator. Placeholders neither add an item nor end a row.
  for (int nPos = 0; nPos <= m_arrBars.GetSize(); ++nPos) {
    void* pSlot = nPos < m_arrBars.GetSize() ? m_arrBars[nPos] : nullptr;
    if (pSlot && !IsPlaceHolder(pSlot)) items.push_back(MakeItem(static_cast<CControlBar*>(pSlot), ctx.sizeAvail));
    if (pSlot || items.empty()) continue;
    LayoutRow(ctx, items);
    items.clear();
  }
  if (!m_bLayoutQuery && layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
  // A side that the base class has stretched is not enlarged, and a zero side stays zero.
  if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += 1;
  if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += 1;
  if (!m_bLayoutQuery) RefreshLayout();
  return sizeFixed;
}

// A layout rectangle that has been set takes priority over the client area of the parent frame.
// Without either the size is zero, for which MoveToSavedLeads does nothing.
CSize CTkDockOuterBar::AvailableSize() const {
  if (!m_rectLayout.IsRectEmpty()) return m_rectLayout.Size();
  CRect rc;
  if (CWnd* pFrame = GetParentFrame()) pFrame->GetClientRect(&rc);
  return rc.Size();
}

bool CTkDockOuterBar::IsHorzRows() const {
  const UINT nID = UINT(GetDlgCtrlID());
  return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}

// Makes the bar the first in priority within its row and moves the other visible bars behind it in
// their former order. With A 1, B 5 and C 6, renumbering C gives C 1, A 2, B 3.
void CTkDockOuterBar::RenumberRow(CControlBar* pBar) {
  CTkDockRecord* pRec = RecordOf(pBar);
  const int nPos = FindBar(pBar);
  if (!pRec || nPos <= 0) return;
  pRec->nOrder = 1;
  int nStart = nPos, nEnd = nPos;
  while (m_arrBars[nStart - 1]) --nStart;
  while (nEnd + 1 < m_arrBars.GetSize() && m_arrBars[nEnd + 1]) ++nEnd;
  std::vector<CTkDockRecord*> others;
  // Bars without a number yet start from a high one, to sort behind those already numbered.
  uint32_t nEmpty = uint32_t(4 * m_arrBars.GetSize());
  for (int i = nStart; i <= nEnd; ++i) {
    CControlBar* pOther = GetDockedControlBar(i);
    CTkDockRecord* p = pOther && pOther != pBar && pOther->IsVisible() ? RecordOf(pOther) : nullptr;
    if (!p) continue;
    p->nOrder = p->IsEmpty() ? nEmpty++ : p->nOrder + 1;
    others.push_back(p);
  }
  if (others.size() < 2) return;
  std::stable_sort(others.begin(), others.end(),
                   [](const CTkDockRecord* a, const CTkDockRecord* b) { return a->nOrder < b->nOrder; });
  uint32_t nOrder = 2;
  for (CTkDockRecord* p : others) p->nOrder = nOrder++;
}

// ---- Sliding and moving tool bars while they are dragged ----

void CTkDockOuterBar::LayRowOfBar(CControlBar* pBar, int nDelta, bool bTrial, int* pRows, bool* pChanged,
                                  std::vector<RowItem>* pItems) {
  const bool h = IsHorzRows();
  const CSize sizeAvail = AvailableSize();
  const int nPos = FindBar(pBar);
  if (nPos <= 0) return;
  int nStart = nPos;
  while (m_arrBars[nStart - 1]) --nStart;
  std::vector<RowItem> items;
  for (int i = nStart; i < m_arrBars.GetSize() && m_arrBars[i]; ++i) {
    CControlBar* pOther = GetDockedControlBar(i);
    if (!pOther) continue;
    items.push_back(MakeItem(pOther, sizeAvail));
    // A bar without a record has no saved rectangle to carry the drag distance, so its current
    // position is shifted instead.
    if (pOther == pBar && !RecordOf(pBar)) Slide(items.back().rcCurrent, nDelta, h);
  }
  CRect rcBar;
  pBar->GetWindowRect(&rcBar);
  ScreenToClient(&rcBar);
  CSize sizeFixed(0, 0);
  AFX_SIZEPARENTPARAMS layout;
  layout.hDWP = bTrial ? nullptr : ::BeginDeferWindowPos(int(items.size()));
  // The row starts at the bar's present position across the rows, since the rows before it are not
  // laid out here.
  RowContext ctx{sizeAvail, h ? CPoint(0, rcBar.top) : CPoint(rcBar.left, 0), sizeFixed, &layout, h, !bTrial,
                 pRows, pChanged};
  LayoutRow(ctx, items);
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
  // Copied after the layout, so hidden bars are gone and the indexes need not match the slots.
  if (pItems) *pItems = items;
}

// One drag step: shift the saved rectangle, try the row, update priority, length or slot order
// from the outcome, then lay the row out and repaint it.
void CTkDockOuterBar::SlideBarInRow(CControlBar* pBar, int nDelta, bool* pChanged) {
  if (nDelta == 0 || !pBar || FindBar(pBar) <= 0) return;
  const bool h = IsHorzRows();
  const int nAvail = Along(AvailableSize(), h);
  CTkDockRecord* pRec = RecordOf(pBar);
  if (pRec) {
    CRect rc = SavedRect(pRec);
    if (pRec->IsSavedEmpty()) {
      pBar->GetWindowRect(&rc);
      ScreenToClient(&rc);
    }
    Slide(rc, nDelta, h);
    // Keeps the saved rectangle inside the row; the start is corrected last and wins for a bar
    // longer than the row. With 300 available, 180 to 280 moved by 50 becomes 200 to 300.
    if (TrailOf(rc, h) >= nAvail) Slide(rc, nAvail - TrailOf(rc, h), h);
    if (LeadOf(rc, h) < 0) Slide(rc, -LeadOf(rc, h), h);
    pRec->rcSaved[0] = rc.left, pRec->rcSaved[1] = rc.top, pRec->rcSaved[2] = rc.right, pRec->rcSaved[3] = rc.bottom;
  }
  int nRows = 1;
  bool bChanged = false;
  std::vector<RowItem> items;
  LayRowOfBar(pBar, nDelta, true, &nRows, &bChanged, &items);
  if (m_bLayoutQuery) return;

  int k = 0;
  while (k < int(items.size()) && items[size_t(k)].pBar != pBar) ++k;
  bool bExchange = false;
  if (items.size() >= 2 && pRec && k < int(items.size())) {
    RowItem& me = items[size_t(k)];
    bool bRenumber = false;
    if (bChanged && nRows == 1 && k > 0) {
      const int nLen = Len(me.rcCurrent, h), nWanted = Along(me.sizeWanted, h);
      // In a tight row, dragging changes the length: back lengthens the bar up to its wanted size,
      // forward shortens it down to its minimum. At 80 with 120 wanted, a move of -30 gives 110.
      const int nAmount = nDelta < 0 ? std::min(-nDelta, nWanted - nLen) : std::min(nDelta, nLen - Along(me.sizeMin, h));
      const int nNewLen = std::min(nDelta < 0 ? nLen + nAmount : nLen - nAmount, nWanted);
      if (nAmount > 0 && pRec->nOrder != 1) RenumberRow(pBar);
      if (nAmount > 0 && nNewLen != pRec->Pref(h)) {
        pRec->Pref(h) = nNewLen;
        if (pChanged) *pChanged = true;
      } else {
        // No length left to gain or give, so the drag becomes an attempt to change places.
        bRenumber = bExchange = true;
      }
    } else if (bChanged && nRows == 1) {
      bExchange = true;
    } else if (bChanged) {
      bRenumber = bExchange = true;
    } else if (nRows == 1) {
      if (nDelta < 0) {
        // With space in the row a bar slides freely; an exchange is considered only once it
        // touches its predecessor or the edge.
        bExchange = LeadOf(me.rcCurrent, h) <= (k > 0 ? TrailOf(items[size_t(k - 1)].rcCurrent, h) : 0);
      } else {
        bool bGap = false;
        for (int j = k + 1; j < int(items.size()); ++j)
          bGap = bGap || LeadOf(items[size_t(j)].rcCurrent, h) > TrailOf(items[size_t(j - 1)].rcCurrent, h);
        CRect rcClient;
        GetClientRect(&rcClient);
        // Going forward, any gap behind the bar can still absorb the move, so an exchange waits
        // until the bars are packed up to the end.
        bExchange = !bGap && TrailOf(items.back().rcCurrent, h) >= Len(rcClient, h);
      }
      bRenumber = bExchange;
    }
    if (bRenumber) RenumberRow(pBar);
    if (bExchange) {
      const CRect& rcMine = me.rcPlace;
      pRec->rcSaved[0] = rcMine.left, pRec->rcSaved[1] = rcMine.top, pRec->rcSaved[2] = rcMine.right,
      pRec->rcSaved[3] = rcMine.bottom;
      const int nOther = nDelta < 0 ? k - 1 : k + 1;
      CTkDockRecord* pOtherRec = nOther >= 0 && nOther < int(items.size()) ? RecordOf(items[size_t(nOther)].pBar) : nullptr;
      if (pOtherRec) {
        const CRect& rcOther = items[size_t(nOther)].rcPlace;
        const int nOtherSaved = LeadOf(SavedRect(pOtherRec), h);
        // Swaps when the neighbour's saved position already lies on the other side, or when the
        // move reaches its far edge within one pixel. Dragging back from 100 towards a neighbour
        // at 60, a step of -40 passes this edge test and -38 does not.
        const bool bSwap =
            nDelta < 0 ? (nOtherSaved >= LeadOf(rcMine, h) || LeadOf(rcMine, h) + nDelta <= LeadOf(rcOther, h) + 1)
                       : (nOtherSaved < LeadOf(rcOther, h) - Len(rcMine, h) ||
                          TrailOf(rcMine, h) + nDelta >= TrailOf(rcOther, h) - 1);
        if (bSwap) {
          const int a = FindBar(pBar), b = FindBar(items[size_t(nOther)].pBar);
          std::swap(m_arrBars[a], m_arrBars[b]);
        }
      }
    }
  }
  LayRowOfBar(pBar, 0, false, nullptr, nullptr, nullptr);
  // Looked up again, because a swap has changed the bar's slot.
  const int nPos = FindBar(pBar);
  int nStart = nPos;
  while (nStart > 0 && m_arrBars[nStart - 1]) --nStart;
  for (int i = nStart; i < m_arrBars.GetSize() && m_arrBars[i]; ++i) {
    CTkControlBar* pTk = TkBarOf(GetDockedControlBar(i));
    if (pTk && pTk->IsVisible())
      pTk->RedrawWindow(nullptr, nullptr,
                        RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_NOFRAME);
  }
}

// Moves a bar into the row formed by rowBars, which must be in slot order and must not contain the
// bar itself: the reference bar is looked up after the moved one has left its slot. A false result
// comes before any change.
bool CTkDockOuterBar::MoveBarWithinRow(CControlBar* pBar, const std::vector<CControlBar*>& rowBars, int nDelta) {
  if (!pBar || rowBars.empty()) return false;
  const bool h = IsHorzRows();
  CRect rcClient;
  GetClientRect(&rcClient);
  int nTaken = 0;
  for (CControlBar* pOther : rowBars) {
    CRect rc;
    pOther->GetWindowRect(&rc);
    CTkControlBar* pTk = TkBarOf(pOther);
    nTaken += pTk ? Along(pTk->GetMinSize(), h) : Len(rc, h);
  }
  CRect rcBar;
  pBar->GetWindowRect(&rcBar);
  ScreenToClient(&rcBar);
  CTkControlBar* pTkBar = TkBarOf(pBar);
  if (Len(rcClient, h) - nTaken < (pTkBar ? Along(pTkBar->GetMinSize(), h) : Len(rcBar, h))) return false;

  int nTarget = LeadOf(rcBar, h) + nDelta;
  if (nTarget < 0) {
    // The distance is corrected along with the target, as it is used again for the window. From
    // 20, a move of -50 becomes -20.
    nDelta -= nTarget;
    nTarget = 0;
  }
  CControlBar* pAnchor = nullptr;
  for (size_t i = 0; i < rowBars.size(); ++i) {
    CRect rc;
    rowBars[i]->GetWindowRect(&rc);
    ScreenToClient(&rc);
    if (LeadOf(rc, h) >= nTarget) {
      pAnchor = rowBars[i];
      break;
    }
    if (nTarget <= TrailOf(rc, h)) {
      // The half of the bar that is hit decides the side. For a bar from 100 to 200, a target of
      // 140 inserts before it and 170 after it; a null anchor means the end of the row.
      const bool bFirstHalf = nTarget <= (LeadOf(rc, h) + TrailOf(rc, h)) / 2;
      pAnchor = bFirstHalf ? rowBars[i] : (i + 1 < rowBars.size() ? rowBars[i + 1] : nullptr);
      break;
    }
  }
  // Out of its slot, with its row when it was alone there.
  const int nOld = FindBar(pBar);
  const bool bAlone = !m_arrBars[nOld - 1] && nOld + 1 < m_arrBars.GetSize() && !m_arrBars[nOld + 1];
  m_arrBars.RemoveAt(nOld);
  // Without its bar the row would leave two adjacent nulls. The closing one has moved to nOld and
  // is removed too.
  if (bAlone) m_arrBars.RemoveAt(nOld);
  CControlBar* pRef = pAnchor ? pAnchor : rowBars.back();
  const int nRef = FindBar(pRef);
  m_arrBars.InsertAt(pAnchor ? nRef : nRef + 1, pBar);
  CRect rcRef;
  pRef->GetWindowRect(&rcRef);
  ScreenToClient(&rcRef);
  CRect rc = rcBar;
  Slide(rc, nDelta, h);
  if (h)
    rc.OffsetRect(0, rcRef.top - rc.top);
  else
    rc.OffsetRect(rcRef.left - rc.left, 0);
  // The window must agree with the slot order, since LayoutRow starts from current positions: not
  // beyond the start of the anchor, or not before the end of the last bar.
  if (pAnchor && LeadOf(rc, h) > LeadOf(rcRef, h)) Slide(rc, LeadOf(rcRef, h) - LeadOf(rc, h), h);
  if (!pAnchor && LeadOf(rc, h) < TrailOf(rcRef, h)) Slide(rc, TrailOf(rcRef, h) - LeadOf(rc, h), h);
  if (rc != rcBar) pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}
