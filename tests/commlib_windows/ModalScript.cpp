/*
 * Runs scripted steps from a thread timer that the modal window's own message loop dispatches, and
 * offers helpers that find, read and operate controls by messages. Each tick looks up the top
 * window and hands it to the next step, or cancels it once the steps are used up. The timer
 * callback reaches its script through one global pointer, so one script is live at a time. A
 * script has to be created before the modal call it drives, on the same thread.
 */
#include "ModalScript.h"

#include <algorithm>

namespace {
// The timer callback gets no user data, so the current script is kept here.
ModalScript* g_script = nullptr;

struct Search {
  int id;
  HWND found = nullptr;
  HWND hidden = nullptr;
};

// Keeps the first visible and the first hidden match; enumeration goes on because a visible one
// may follow a hidden one.
BOOL CALLBACK FindChild(HWND hwnd, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  if (GetDlgCtrlID(hwnd) == s->id) {
    bool shown = IsWindowVisible(hwnd) && IsWindowVisible(GetParent(hwnd));
    if (shown && !s->found) s->found = hwnd;
    if (!shown && !s->hidden) s->hidden = hwnd;
  }
  return TRUE;
}

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lParam) {
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}
}  // namespace

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  g_script = this;
  timer_ = SetTimer(nullptr, 0, 5, &ModalScript::Tick);
}

ModalScript::~ModalScript() {
  KillTimer(nullptr, timer_);
  // A newer script may have taken the pointer over; it is left alone then.
  if (g_script == this) g_script = nullptr;
}

void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  ModalScript* self = g_script;
  if (!self) return;
  HWND top = TopWindow();
  if (!top) return;
  if (self->next_ < self->steps_.size()) {
    // Copied and counted before it runs: a step may open a modal window whose loop ticks again
    // inside it, and that tick must get the next step.
    Step step = self->steps_[self->next_++];
    self->again_ = false;
    step(top);
    // 6000 retries at 5 ms make about 30 seconds, shared by all steps of the script.
    if (self->again_ && ++self->retries_ < 6000) --self->next_;
  } else if (self->cancels_++ < 50) {
    PostMessage(top, WM_COMMAND, IDCANCEL, 0);
  }
}

ModalScript::Step ModalScript::AnswerBox(int button) {
  return [this, button](HWND box) {
    prompts.push_back(ItemText(box, 0xFFFF));
    PostMessage(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
  };
}

HWND TopWindow() {
  HWND active = GetActiveWindow();
  // A window disabled by a modal one over it is passed over.
  if (active && IsWindowVisible(active) && IsWindowEnabled(active)) return active;
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), &CollectTop, reinterpret_cast<LPARAM>(&windows));
  return windows.empty() ? nullptr : windows.front();
}

HWND WindowNamed(const char* caption) { return FindWindow(nullptr, caption); }

HWND Item(HWND root, int id) {
  if (HWND direct = GetDlgItem(root, id); direct && IsWindowVisible(direct)) return direct;
  Search s{id};
  EnumChildWindows(root, &FindChild, reinterpret_cast<LPARAM>(&s));
  return s.found ? s.found : s.hidden;
}

// Sent, so it returns only after the click is handled, including any modal window it opens.
void Click(HWND root, int id) { SendMessage(Item(root, id), BM_CLICK, 0, 0); }

void SetText(HWND root, int id, const char* text) { SetWindowText(Item(root, id), text); }

std::string Text(HWND window) {
  char text[512] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string ItemText(HWND root, int id) { return Text(Item(root, id)); }

bool Checked(HWND root, int id) { return SendMessage(Item(root, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Enabled(HWND root, int id) { return IsWindowEnabled(Item(root, id)); }
// Tests the control's own style bit, so a control on a hidden page can still count as visible.
bool Visible(HWND root, int id) { return (GetWindowLong(Item(root, id), GWL_STYLE) & WS_VISIBLE) != 0; }

HWND ShowPage(HWND sheet, int templateId) {
  SendMessage(sheet, PSM_SETCURSELID, 0, templateId);
  return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

int Rows(HWND root) { return static_cast<int>(SendMessage(Item(root, 11018), LVM_GETITEMCOUNT, 0, 0)); }

std::string Cell(HWND root, int row, int column) {
  char text[256] = "";
  LVITEM item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(Item(root, 11018), LVM_GETITEMTEXT, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

int Image(HWND root, int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessage(Item(root, 11018), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

void SelectRow(HWND root, int row) {
  HWND list = Item(root, 11018);
  LVITEM item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessage(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessage(list, LVM_SETSELECTIONMARK, 0, row);
}

void DoubleClickRow(HWND root, int row) {
  SelectRow(root, row);
  HWND list = Item(root, 11018);
  NMITEMACTIVATE n{};
  n.hdr.hwndFrom = list;
  n.hdr.idFrom = 11018;
  n.hdr.code = NM_DBLCLK;
  n.iItem = row;
  // Notifies the list's parent directly; no mouse input is made.
  SendMessage(GetParent(list), WM_NOTIFY, 11018, reinterpret_cast<LPARAM>(&n));
}
