/*
 * Implements a web browser control as three nested child windows, the innermost of which draws,
 * scrolls and takes input for a page object. A navigation runs from the public methods to
 * Impl::Navigate, which asks the listeners, drops the running loads and registers a job; a posted
 * message brings back the job's id, and OnLoaded shows the page, updates the history and fires the
 * closing events. Web fetches run on worker threads that work on their own job, while page,
 * history and scroll state belong to the window's thread. Once a host asks for the document, an
 * editable document becomes the source of what is drawn. The outer window owns the control:
 * destroying it deletes the object.
 */
#include "platform/html/WebBrowser.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <set>
#include <map>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/html/HtmlEdit.h"
#include "platform/html/HtmlEditCore.h"
#include "platform/html/HtmlEditRendering.h"
#include "platform/html/HtmlPage.h"
#include "platform/html/HtmlSource.h"
#include "platform/sys/shell/UrlHistory.h"

namespace {

// FromHandle recognises the control's windows by these three names, so window creation and that
// walk must share the same constants.
const char kOuterClass[] = "Shell Embedding";
const char kMiddleClass[] = "Shell DocObject View";
const char kServerClass[] = "Internet Explorer_Server";
// "正在打开网页 " (opening the page) and "完毕" (done): the status texts of a load.
const char kOpening[] = "\xD5\xFD\xD4\xDA\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3 ";
const char kDone[] = "\xCD\xEA\xB1\xCF";
constexpr unsigned kHttpTimeoutMs = 30000;
// Pixels of one scroll step. A wheel notch moves three of them (48), and a caret drawn beside an
// element is at most kLine + 2 = 18 high.
constexpr int kLine = 16;
// Slots for running web loads, counted by inFlight. A cancelled load gives up its slot at once
// though its thread may still be ending, so for a moment more threads than this can exist.
constexpr size_t kWorkers = 4;
constexpr UINT_PTR kCaretTimer = 0x5143;
constexpr UINT kCaretBlinkMs = 530;

std::string ProgramPath() {
  char path[MAX_PATH] = {};
  GetModuleFileName(nullptr, path, sizeof path);
  return path;
}

// Load ids are unique in the process, so that a late answer for a control that is gone can
// never be taken for a load of another.
unsigned NextJobId() {
  // Counting starts at 1 because mainJob uses 0 for "no page is loading".
  static std::atomic<unsigned> next{1};
  return next++;
}

// Tests a prefix without regard to case in the URL only: `scheme` itself must be given in lower
// case with its colon, so "JavaScript:x" matches "javascript:".
bool SchemeIs(const std::string& url, const char* scheme) {
  size_t n = std::strlen(scheme);
  if (url.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// A registered number cannot collide with another message of the window. Registration gives 0 on
// failure, which is also the value of WM_NULL; that is why ServerProc tests for 0 as well.
UINT LoadedMessage() {
  static const UINT msg = RegisterWindowMessage("QuelboWebBrowserLoaded");
  return msg;
}

// A load in progress. A worker fills `fetch`; the window takes the result by id.
struct Job {
  unsigned id = 0;
  // The worker writes the result here without a lock; OnLoaded joins the thread before it reads
  // it, which puts the writes before the read.
  qhtml::Fetch fetch;
  DWORD flags = 0;
  std::string target;
  int historyIndex = -1;  // the history entry being revisited, -1 for a new one
  bool subresource = false;
  bool refresh = false;  // a reload tells no NavigateComplete2 or DocumentComplete
  bool styleSheet = false;
  std::atomic<bool> cancelled{false};  // polled by the fetch on its worker
};

struct HistoryEntry {
  std::string url;  // GBK, as the events report it
  // Kept so that going back, going forward and refreshing repeat the same request, a form post
  // included.
  std::string postData, headers;
};

}  // namespace

// The whole state of the control, and the host its page calls back for subresources, title and
// cursor. CWebBrowser2 owns it through `m`; the three windows only point to it.
struct CWebBrowser2::Impl : qhtml::PageHost {
  CWebBrowser2* self = nullptr;
  HWND outer = nullptr, middle = nullptr, server = nullptr;
  // Not owned: a listener has to be unadvised before it is destroyed.
  std::vector<CWebBrowserEvents*> sinks;

  std::unique_ptr<qhtml::Page> page;
  std::string location;  // GBK
  // The body as it was loaded, undecoded, which is what saving writes. For a web archive it is the
  // whole archive, not only its page.
  std::string pageSource;
  std::string charset = "gbk";
  // Set while the page shown came from a web archive; LoadSubresource looks here before it goes
  // anywhere else.
  std::unique_ptr<qhtml::Archive> archive;
  std::vector<HistoryEntry> history;
  // Position of the current page in `history`, -1 before the first entry. OnLoaded moves it once a
  // load has ended, not when Back or Forward is asked for.
  int index = -1;
  // Loads whose answer is still wanted. Taking an id out of this map is what cancels its answer:
  // OnLoaded drops ids it does not find.
  std::map<unsigned, std::shared_ptr<Job>> jobs;
  std::deque<std::shared_ptr<Job>> waiting;  // web loads not started yet
  std::set<unsigned> inFlight;               // web loads on a worker
  // The thread of each web load, joined when its answer is taken or the control goes: no
  // worker outlives the control.
  std::map<unsigned, std::thread> workers;
  // Id of the page load in progress, 0 when there is none. GetBusy and Stop depend on it.
  unsigned mainJob = 0;
  std::map<std::string, std::string> cache;  // subresources fetched over the network
  // Subresource URLs already asked for, so that a repeated question starts no second fetch. A
  // failed one stays marked and is not fetched again; a cancelled one is unmarked by CancelLoads.
  std::map<std::string, bool> requested;
  long readyState = READYSTATE_UNINITIALIZED;
  BOOL offline = FALSE;
  std::string home = "about:blank";
  // From 0 to 4, as SetZoom clamps it.
  int zoom = 2;
  // The document point at the window's top left corner: document coordinates are client
  // coordinates plus these, and drawing subtracts them.
  int sx = 0, sy = 0;
  // Showing or hiding a scroll bar resizes the client and so asks for another layout from
  // inside this one; the nested request is folded into a bounded number of passes, because a
  // page that fits only without a bar would otherwise show and hide it without end.
  bool laying = false;
  bool layoutAgain = false;
  bool hand = false;
  std::string hoverLink;
  POINT downAt{0, 0};
  bool dragging = false;
  std::string pendingLead;  // a GBK lead byte waiting for its trail byte

  // The page as an editable document, once a host asked for it; it is then what is drawn.
  qhtml::EditDocument* edit = nullptr;
  // The text EnsureEdit starts the document from. Later edits are not written back here.
  std::string pageHtml;  // UTF-8 of the page shown last
  qhtml::EditRendering rendering;
  bool pageFromEdit = false;  // the page shown was built from `rendering`
  bool caretOn = true;
  bool selecting = false;
  int goalX = -1;  // the column Up and Down keep, -1 until one of them is pressed
  // While this is true the updateUI callback leaves goalX alone.
  bool movingVertically = false;

  ~Impl() {
    // Cancelling comes before joining, since a join on a fetch that was not told to stop could
    // wait for the network until its timeout.
    CancelLoads();
    for (auto& [id, worker] : workers)
      if (worker.joinable()) worker.join();
    if (edit) {
      // The callbacks capture `this`, and GetDocument hands out references to a host, so they are
      // cleared before the control lets go of its own.
      edit->changed = nullptr;
      edit->updateUI = nullptr;
      edit->designModeChanged = nullptr;
      edit->layoutBox = nullptr;
      edit->Release();
    }
  }
  bool Editing() const { return edit && edit->DesignMode(); }
  // Relative addresses in an archive refer to the page's address inside it, not to the place the
  // archive was opened from.
  std::string BaseUrl() const { return archive ? archive->pageUrl : QGbkToUtf8(location); }

  qhtml::EditDocument* EnsureEdit() {
    // The document is created once and kept for the life of the control; Show loads later pages
    // into the same one.
    if (edit) return edit;
    edit = qhtml::EditDocument::Create();
    edit->owner = outer;
    // The callbacks are attached after this first load, so the page is built by the one
    // RebuildFromEdit at the end. Before any navigation an empty skeleton gives the caret a body
    // to stand in.
    edit->LoadUtf8(pageHtml.empty() ? "<html><head></head><body></body></html>" : pageHtml, BaseUrl());
    edit->changed = [this](qhtml::dom::Node*) { RebuildFromEdit(true); };
    edit->updateUI = [this] {
      if (!movingVertically) goalX = -1;  // any other move or change starts a new column
      // The blink starts over with a visible caret, so that it does not vanish while it is being
      // moved.
      caretOn = true;
      InvalidateRect(server, nullptr, FALSE);
      Fire([](CWebBrowserEvents* s) { s->UpdateUI(); });
    };
    edit->designModeChanged = [this](bool on) {
      if (on)
        SetTimer(server, kCaretTimer, kCaretBlinkMs, nullptr);
      else
        KillTimer(server, kCaretTimer);
      caretOn = true;
      InvalidateRect(server, nullptr, FALSE);
    };
    edit->layoutBox = [this](qhtml::dom::Node* n, RECT& r) {
      // A negative id means that the node has no place in the rendering, and so no box.
      int id = rendering.IdOf(n);
      return page && id >= 0 && page->ElementBox(id, r);
    };
    RebuildFromEdit(false);
    return edit;
  }

  // The page follows the edited document (every element numbered, so that places in the
  // document and on the screen can be told from each other): the changed blocks are laid out
  // again where that is enough, else the page is built again whole.
  void RebuildFromEdit(bool keepScroll, bool whole = false) {
    if (!edit) return;
    // Measured before UpdateScroll, which may show or hide a bar, so that the widths before and
    // after can be compared.
    RECT rc;
    GetClientRect(server, &rc);
    // Patching needs a page that was built from `rendering`. A new zoom or style sheet passes
    // `whole`, because these affect more than the changed blocks.
    if (keepScroll && !whole && page && pageFromEdit && rendering.Patch(*edit->Root(), *page)) {
      UpdateScroll();
      RECT now;
      GetClientRect(server, &now);
      // A scroll bar that came or went changes the width the page was laid out for.
      if (now.right != rc.right) Layout();
      InvalidateRect(server, nullptr, TRUE);
      ShowCaret();
      return;
    }
    std::string html = rendering.Html(*edit->Root());
    // Layout clamps sx and sy, perhaps in a pass whose sizes do not last, so the old place is kept
    // aside and restored as far as the new page reaches.
    int keepX = sx, keepY = sy;
    // The old page goes before the new one is made, so two pages never share this host. Calls that
    // come in during the construction find `page` null.
    page.reset();
    page = std::make_unique<qhtml::Page>(*this, html, BaseUrl(), "utf-8", zoom);
    pageFromEdit = true;
    Layout();
    if (keepScroll) ScrollTo(keepX, keepY);
    ShowCaret();
  }

  // Where the caret of a place is drawn (document coordinates).
  bool CaretRect(const qhtml::EditPoint& p0, RECT& r) {
    if (!page || !p0.node) return false;
    // A place in text is answered by the page directly. A place in an element is drawn at the left
    // edge of the child after it, else at the right edge of the child before it, else at the
    // element's own left edge.
    qhtml::EditPoint p = qhtml::edit::Normalise(p0, true);
    auto id = [&](const qhtml::dom::Node* n) { return rendering.IdOf(n); };
    qhtml::dom::Node* n = p.node.get();
    if (n->IsText()) return id(n) >= 0 && page->CaretAt(id(n), p.offset, r);
    RECT box;
    if (size_t(p.offset) < n->children.size() && id(n->children[size_t(p.offset)].get()) >= 0 &&
        page->ElementBox(id(n->children[size_t(p.offset)].get()), box) && box.bottom > box.top) {
      // Beside a tall object the caret keeps text height: for a box from 100 to 140 it runs from
      // 100 to min(140, 118) = 118.
      r = {box.left, box.top, box.left + 1, std::min<LONG>(box.bottom, box.top + kLine + 2)};
      return true;
    }
    if (p.offset > 0 && id(n->children[size_t(p.offset - 1)].get()) >= 0 &&
        page->ElementBox(id(n->children[size_t(p.offset - 1)].get()), box) && box.bottom > box.top) {
      // After an object the caret stands at its foot: for a box from 100 to 140 it runs from
      // max(100, 122) = 122 to 140.
      r = {box.right, std::max<LONG>(box.top, box.bottom - kLine - 2), box.right + 1, box.bottom};
      return true;
    }
    if (id(n) >= 0 && page->ElementBox(id(n), box)) {
      // An element of no height still gets a caret one pixel high.
      r = {box.left, box.top, box.left + 1, box.top + std::max<LONG>(1, std::min<LONG>(box.bottom - box.top, kLine + 2))};
      return true;
    }
    return false;
  }

  // The place under a point of the document; an image, a line or a table (outside its
  // cells) comes back as the object instead.
  qhtml::EditPoint HitPoint(int x, int y, qhtml::dom::Node** object) {
    if (object) *object = nullptr;
    if (!page || !edit) return {};
    // The element is tried before the text, because an object or an empty block has to win over
    // whatever text TextAt reports for the same point.
    int el = page->ElementAt(x, y);
    if (qhtml::dom::Node* n = rendering.NodeOf(el)) {
      // Callers that extend a selection pass no `object`, so dragging over a picture goes on
      // selecting instead of picking the picture. When an object is found, the returned place is
      // empty and only `object` is set.
      if (object && (n->Is("IMG") || n->Is("HR") || n->Is("TABLE"))) {
        *object = n;
        return {};
      }
      // A block without text (an empty paragraph) takes the caret itself.
      if (n->IsElement() && qhtml::dom::IsBlockTag(n->tag) && !n->Is("BODY") && !n->Is("HTML") &&
          qhtml::dom::TextContent(*n).empty())
        return {n->Self(), 0};
    }
    int id = -1, off = 0;
    if (page->TextAt(x, y, id, off))
      if (qhtml::dom::Node* n = rendering.NodeOf(id)) return {n->Self(), off};
    // A point that meets neither gives the start of the body, so a click on blank space still
    // places the caret.
    qhtml::dom::Node* body = qhtml::dom::Body(edit->Root());
    return body ? qhtml::edit::StartOf(body) : qhtml::EditPoint{};
  }

  void ShowCaret() {
    if (!Editing() || !page) return;
    RECT r;
    if (!CaretRect(edit->Focus(), r)) return;
    RECT rc;
    GetClientRect(server, &rc);
    // Scrolls no further than needed. With a window 400 high at sy = 100 and a caret from 510 to
    // 528, ny becomes 528 - 400 = 128; a caret already in view changes nothing.
    int ny = sy;
    if (r.top < sy) ny = r.top;
    if (r.bottom > sy + rc.bottom) ny = r.bottom - rc.bottom;
    int nx = sx;
    if (r.left < sx) nx = r.left;
    if (r.right > sx + rc.right) nx = r.right - rc.right + 1;
    ScrollTo(nx, ny);
  }

  // The caret or the selection over the drawn page.
  void DrawEditing(HDC hdc) {
    if (!Editing() || !page) return;
    // A selected object is shown by a frame and handles alone; the caret and the inverted text are
    // then left out.
    if (qhtml::dom::Node* obj = edit->SelectedControl()) {
      int objId = rendering.IdOf(obj);
      RECT box;
      if (objId >= 0 && page->ElementBox(objId, box)) {
        OffsetRect(&box, -sx, -sy);
        HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
        RECT outline{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
        FrameRect(hdc, &outline, frame);
        // Grab handles at the corners and the middles of the sides.
        int xs[] = {int(outline.left), int((outline.left + outline.right) / 2), int(outline.right)};
        int ys[] = {int(outline.top), int((outline.top + outline.bottom) / 2), int(outline.bottom)};
        for (int hx : xs)
          for (int hy : ys) {
            // Three by three positions without the middle one leave eight handles.
            if (hx == xs[1] && hy == ys[1]) continue;
            // Right and bottom edges are exclusive, so -3 to +4 gives a square of seven pixels
            // centred on the point.
            RECT h{hx - 3, hy - 3, hx + 4, hy + 4};
            FillRect(hdc, &h, frame);
          }
        DeleteObject(frame);
      }
      return;
    }
    qhtml::EditPoint a = edit->Anchor(), b = edit->Focus();
    if (!a.node || !b.node) return;
    // An empty selection is a caret, drawn only in the visible half of the blink and while the
    // window has the focus.
    if (qhtml::edit::Compare(a, b) == 0) {
      RECT r;
      if (caretOn && GetFocus() == server && CaretRect(b, r)) {
        OffsetRect(&r, -sx, -sy);
        r.right = r.left + 2;
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(hdc, &r, black);
        DeleteObject(black);
      }
      return;
    }
    // A selection made backwards has its focus before its anchor; TextBoxes is given the two in
    // document order.
    if (qhtml::edit::Compare(a, b) > 0) std::swap(a, b);
    // Element places turn into text places: the first text at or after the start, the last
    // at or before the end.
    auto textId = [&](qhtml::EditPoint p, bool start, int& id, int& off) {
      p = qhtml::edit::Normalise(p, !start);
      qhtml::dom::Node* n = p.node.get();
      if (!n) return false;
      if (n->IsText()) {
        off = p.offset;
      } else {
        // An offset in an element counts children, so the search starts from the child next to the
        // place. For an end at offset 2 that is child 1: the loops below go down to its last leaf
        // and then walk backwards to a text that has an id. A start walks forwards in the same
        // way.
        qhtml::dom::Node* k = start ? (size_t(p.offset) < n->children.size() ? n->children[size_t(p.offset)].get()
                                                                            : qhtml::dom::NextInOrder(n, nullptr))
                                    : (p.offset > 0 ? n->children[size_t(p.offset - 1)].get() : qhtml::dom::PrevInOrder(n));
        if (!start)
          while (k && !k->children.empty()) k = k->children.back().get();
        while (k && !(k->IsText() && rendering.IdOf(k) >= 0)) k = start ? qhtml::dom::NextInOrder(k, nullptr) : qhtml::dom::PrevInOrder(k);
        if (!k) return false;
        n = k;
        // A text reached by walking is taken from its first character for a start, and up to its
        // full length for an end.
        off = start ? 0 : int(k->text.size());
      }
      id = rendering.IdOf(n);
      return id >= 0;
    };
    int ia = 0, oa = 0, ib = 0, ob = 0;
    if (!textId(a, true, ia, oa) || !textId(b, false, ib, ob)) return;
    std::vector<RECT> boxes;
    page->TextBoxes(ia, oa, ib, ob, boxes);
    for (RECT r : boxes) {
      OffsetRect(&r, -sx, -sy);
      // Inverting twice restores the original, so this relies on WM_PAINT having drawn the page
      // afresh just before.
      InvertRect(hdc, &r);
    }
  }

  // Keys and the mouse while the document is edited; false for what browsing handles.
  bool EditMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void MoveToPoint(int x, int y, bool extend) {
    qhtml::dom::Node* obj = nullptr;
    qhtml::EditPoint p = HitPoint(x, y, extend ? nullptr : &obj);
    // A click on an object selects it as a whole. While extending, HitPoint reports no object and
    // the anchor stays where it was.
    if (obj) {
      edit->SelectControl(obj);
      return;
    }
    if (!p.node) return;
    edit->Select(extend ? edit->Anchor() : p, p);
  }
  // Up, Down, Page Up and Page Down keep the caret's column: the x where the first of a run
  // of them started, even across lines too short to reach it.
  void MoveVertically(int dy, bool extend) {
    RECT r;
    if (!CaretRect(edit->Focus(), r)) return;
    // Without a kept column the caret's present x starts a new one.
    const int column = goalX >= 0 ? goalX : int(r.left);
    // The distance counts from the caret's near edge. For a caret from 100 to 118, a step of 2
    // looks at y = 120 and a step of -2 at y = 98, just inside the neighbouring line; the page
    // keys pass the window height instead.
    int y = dy < 0 ? r.top + dy : r.bottom + dy;
    qhtml::EditPoint p = HitPoint(column, std::max(0, y), nullptr);
    // Select may call updateUI, which would otherwise reset the column; it is stored again below
    // for the next key of the run.
    movingVertically = true;
    if (p.node) edit->Select(extend ? edit->Anchor() : p, p);
    movingVertically = false;
    goalX = column;
    ShowCaret();
  }

  // Events, to every listener in the order they advised.
  template <class F>
  void Fire(F f) {
    // Iterating over a copy lets a listener advise or unadvise inside a handler. One removed
    // during the round still gets this event, so it must stay alive until the round ends.
    auto copy = sinks;
    for (auto* s : copy) f(s);
  }

  // Nothing to store: Title() asks the page whenever the title is needed.
  void OnPageTitle(const std::string&) override {}
  void OnPageCursor(bool h) override { hand = h; }

  bool LoadSubresource(const std::string& urlUtf8, std::string& bytes, bool styleSheet) override {
    // Answers true with the bytes when they are at hand in the archive, locally or in the cache.
    // Otherwise a web load is started, the answer is false, and OnLoaded gives the bytes to the
    // page later.
    if (archive) {
      auto it = archive->parts.find(urlUtf8);
      if (it == archive->parts.end()) {
        // Fallback on the last part of the path: "img/a.gif" is taken from the first part whose
        // address ends in "a.gif". Without a slash rfind gives npos, and npos + 1 is 0, so the
        // whole address is the name. An empty name has to be refused, because every address ends
        // in the empty string.
        std::string name = urlUtf8.substr(urlUtf8.rfind('/') + 1);
        for (auto p = archive->parts.begin(); p != archive->parts.end(); ++p)
          if (!name.empty() && p->first.size() >= name.size() &&
              p->first.compare(p->first.size() - name.size(), name.size(), name) == 0) {
            it = p;
            break;
          }
      }
      if (it != archive->parts.end()) {
        bytes = it->second.body;
        return true;
      }
    }
    // Local schemes are read at once on this thread and are not put into the cache.
    if (!qhtml::IsHttpUrl(urlUtf8)) {
      qhtml::Fetch f;
      f.url = QUtf8ToGbk(urlUtf8);
      qhtml::FetchLocal(f);
      bytes = f.body;
      return f.ok;
    }
    auto c = cache.find(urlUtf8);
    if (c != cache.end()) {
      bytes = c->second;
      return true;
    }
    if (!requested[urlUtf8]) {
      requested[urlUtf8] = true;
      auto job = std::make_shared<Job>();
      job->fetch.url = urlUtf8;
      job->subresource = true;
      job->styleSheet = styleSheet;
      StartHttp(job);
    }
    return false;
  }

  // Web loads run on worker threads, a few at a time; the page goes before its pictures.
  void StartHttp(const std::shared_ptr<Job>& job) {
    // The id and the entry in `jobs` have to exist before RunWaiting, which skips waiting loads it
    // does not find there.
    job->id = NextJobId();
    jobs[job->id] = job;
    if (job->subresource) waiting.push_back(job);
    else waiting.push_front(job);
    RunWaiting();
  }
  void RunWaiting() {
    while (inFlight.size() < kWorkers && !waiting.empty()) {
      std::shared_ptr<Job> job = waiting.front();
      waiting.pop_front();
      if (!jobs.count(job->id)) continue;  // stopped before it started
      inFlight.insert(job->id);
      // Copied out so that the thread never touches the control's members.
      HWND target = server;
      UINT msg = LoadedMessage();
      // The thread shares ownership of the job, so the job outlives its removal from `jobs`.
      // Posting comes last: when the message arrives the result is complete and the thread has
      // nothing left to do.
      workers.emplace(job->id, std::thread([job, target, msg] {
        qhtml::FetchHttp(job->fetch, kHttpTimeoutMs, &job->cancelled);
        PostMessage(target, msg, job->id, 0);
      }));
    }
  }

  // Navigation.
  void Navigate(std::string url, DWORD flags, std::string target, std::string post, std::string headers,
                int historyIndex, bool fireBefore) {
    // Refresh2 is the caller that passes false: a reload skips BeforeNavigate2 here, and the job
    // carries the flag so that OnLoaded keeps quiet too.
    bool refresh = !fireBefore;
    url = qhtml::NormaliseUrl(url);
    if (url.empty() || SchemeIs(url, "javascript:")) return;  // scripts are not run
    // Listeners may refuse a new window or supply another browser for it. If they do neither, the
    // page opens here as an ordinary navigation.
    if ((flags & navOpenInNewWindow) || target == "_blank") {
      CWebBrowser2* other = nullptr;
      BOOL cancel = FALSE;
      Fire([&](CWebBrowserEvents* s) { s->NewWindow2(&other, &cancel); });
      if (cancel) return;
      if (other && other != self) {
        // The flag is removed and no target is passed, so the other control does not ask for a new
        // window again.
        other->Navigate(url.c_str(), flags & ~navOpenInNewWindow, nullptr, headers.c_str(), post.data(),
                        static_cast<DWORD>(post.size()));
        return;
      }
      flags &= ~navOpenInNewWindow;
      target.clear();
    }
    if (fireBefore) {
      BOOL cancel = FALSE;
      CByteArray postBytes;
      postBytes.SetSize(static_cast<INT_PTR>(post.size()));
      for (size_t i = 0; i < post.size(); ++i) postBytes[static_cast<INT_PTR>(i)] = static_cast<BYTE>(post[i]);
      Fire([&](CWebBrowserEvents* s) {
        s->BeforeNavigate2(self, url.c_str(), flags, target.c_str(), postBytes, headers.c_str(), &cancel);
      });
      if (cancel) return;
    }
    // Tested after BeforeNavigate2, so a listener can act on the address, and before CancelLoads,
    // so the current page and its loads go on undisturbed.
    if (SchemeIs(url, "mailto:")) return;  // nothing to load
    // Read before CancelLoads sets mainJob to 0. The load being replaced has already told
    // DownloadBegin and is owed its DownloadComplete.
    const bool replacing = mainJob != 0;
    CancelLoads();  // the loads of the page being left, its pictures' too
    if (replacing) Fire([](CWebBrowserEvents* s) { s->DownloadComplete(); });
    readyState = READYSTATE_LOADING;
    Fire([](CWebBrowserEvents* s) { s->DownloadBegin(); });
    std::string status = kOpening + url + "...";
    Fire([&](CWebBrowserEvents* s) { s->StatusTextChange(status.c_str()); });
    auto job = std::make_shared<Job>();
    // Web addresses are held as UTF-8 and the others as GBK; OnLoaded makes the same test to turn
    // them back for the events.
    job->fetch.url = qhtml::IsHttpUrl(url) ? QGbkToUtf8(url) : url;
    job->fetch.postData = post;
    job->fetch.headers = headers;
    job->flags = flags;
    job->target = target;
    job->historyIndex = historyIndex;
    job->refresh = refresh;
    mainJob = 0;
    if (qhtml::IsHttpUrl(url)) {
      StartHttp(job);
    } else {
      job->id = NextJobId();
      jobs[job->id] = job;
      // Other schemes go through the message queue as well, without a thread: OnLoaded reads them,
      // and the closing events come after Navigate has returned, as they do for a web load.
      PostMessage(server, LoadedMessage(), job->id, 0);
    }
    // Setting this after the post is early enough, since the message waits in the queue of this
    // same thread.
    mainJob = job->id;
  }

  // Gives up every load of the control, the page's and its pictures' and style sheets': their
  // fetches stop, their worker slots are free at once, and answers still on the way are
  // dropped. A picture given up is asked for again by the next page that shows it.
  void CancelLoads() {
    for (auto& [id, job] : jobs) {
      job->cancelled = true;
      if (job->subresource) requested.erase(job->fetch.url);
    }
    jobs.clear();
    waiting.clear();
    // A late answer of a given-up load then finds no slot to free and cannot free one twice.
    // `workers` is left alone, because destroying a std::thread that was not joined ends the
    // program.
    inFlight.clear();
    mainJob = 0;
  }

  void JoinWorker(unsigned id) {
    auto w = workers.find(id);
    // Loads that are not from the web have no thread.
    if (w == workers.end()) return;
    if (w->second.joinable()) w->second.join();  // it has posted its answer: it is ending
    workers.erase(w);
  }

  void OnLoaded(unsigned id) {
    // Joined before anything is checked, so that the threads of cancelled loads are cleared away
    // too.
    JoinWorker(id);
    // The freed slot is filled before the result is handled, so waiting pictures do not stand
    // still while a page is built.
    if (inFlight.erase(id)) RunWaiting();
    auto it = jobs.find(id);
    // Cancelled while its answer was on the way.
    if (it == jobs.end()) return;
    std::shared_ptr<Job> job = it->second;
    jobs.erase(it);
    if (job->subresource) {
      if (!job->fetch.ok) return;
      // Stored before the page is rebuilt, so that a repeated request through LoadSubresource is
      // met at once.
      cache[job->fetch.url] = job->fetch.body;
      if (page && job->styleSheet && pageFromEdit) {
        RebuildFromEdit(true, true);  // the page's own text is behind the edits
      } else if (page && job->styleSheet) {
        page->Rebuild();
        Layout();
      } else if (page) {
        page->ImageArrived(job->fetch.url, job->fetch.body);
        UpdateScroll();
        InvalidateRect(server, nullptr, TRUE);
      }
      return;
    }
    if (id != mainJob) return;
    // Cleared before any event, so that GetBusy answers false in the handlers and a Navigate from
    // one of them does not count as replacing this load.
    mainJob = 0;
    qhtml::Fetch& f = job->fetch;
    if (!qhtml::IsHttpUrl(f.url)) qhtml::FetchLocal(f);
    std::string url = qhtml::IsHttpUrl(f.url) ? QUtf8ToGbk(f.url) : f.url;
    // A web archive must hold a page, else the load failed.
    std::unique_ptr<qhtml::Archive> ar;
    if (f.ok && (f.contentType == "multipart/related" || f.contentType == "message/rfc822")) {
      ar = std::make_unique<qhtml::Archive>();
      if (!qhtml::ParseArchive(f.body, *ar)) {
        ar.reset();
        f.ok = false;
        f.status = qhtml::kErrDownloadFailure;
      }
    }
    // A listener that cancels keeps the old page and leaves the history alone, but DownloadBegin
    // still gets its DownloadComplete. Otherwise an error page is shown under the requested
    // address, and it goes through the history and the closing events like any other page.
    if (!f.ok) {
      BOOL cancel = FALSE;
      Fire([&](CWebBrowserEvents* s) { s->NavigateError(self, url.c_str(), job->target.c_str(), f.status, &cancel); });
      if (cancel) {
        readyState = READYSTATE_COMPLETE;
        Fire([](CWebBrowserEvents* s) { s->DownloadComplete(); });
        return;
      }
      Show(url, qhtml::ErrorPage(QGbkToUtf8(url), f.status), "utf-8", f.body, nullptr);
    } else if (ar) {
      // Decoded before the archive is handed to Show; afterwards its other parts serve the page's
      // pictures and style sheets.
      const qhtml::Fetch& part = ar->parts[ar->pageUrl];
      std::string cs;
      std::string html = qhtml::DecodeToUtf8(part, &cs);
      Show(url, html, cs, f.body, std::move(ar));
    } else if (f.contentType.rfind("image/", 0) == 0) {
      // A bare picture is wrapped in a page of one image, which asks for the bytes through
      // LoadSubresource.
      Show(url, "<html><body><img src=\"" + QGbkToUtf8(url) + "\"></body></html>", "utf-8", f.body, nullptr);
    } else {
      std::string cs;
      std::string html = qhtml::DecodeToUtf8(f, &cs);
      Show(url, html, cs, f.body, nullptr);
    }
    // History.
    if (job->historyIndex >= 0) {
      // Revisiting an entry only moves the position, so the entries ahead of it stay available for
      // Forward.
      index = job->historyIndex;
    } else if (!(job->flags & navNoHistory)) {
      // A new page cuts off what lay ahead: with 5 entries and index 2 the list shrinks to 3,
      // grows to 4 with the new page, and index becomes 3.
      if (index + 1 < static_cast<int>(history.size())) history.resize(index + 1);
      history.push_back({url, f.postData, f.headers});
      index = static_cast<int>(history.size()) - 1;
    }
    BOOL canBack = index > 0, canForward = index + 1 < static_cast<int>(history.size());
    Fire([&](CWebBrowserEvents* s) { s->CommandStateChange(CSC_NAVIGATEFORWARD, canForward); });
    Fire([&](CWebBrowserEvents* s) { s->CommandStateChange(CSC_NAVIGATEBACK, canBack); });
    if (!job->refresh) Fire([&](CWebBrowserEvents* s) { s->NavigateComplete2(self, url.c_str()); });
    std::string title = Title();
    Fire([&](CWebBrowserEvents* s) { s->TitleChange(title.c_str()); });
    // The history store keeps what the user saw, with its title.
    if (!job->refresh) CUrlHistory().AddUrl(url.c_str(), title.c_str());
    // Set before the last events, so that their handlers read the finished state.
    readyState = READYSTATE_COMPLETE;
    Fire([](CWebBrowserEvents* s) { s->DownloadComplete(); });
    Fire([](CWebBrowserEvents* s) { s->StatusTextChange(kDone); });
    if (!job->refresh) Fire([&](CWebBrowserEvents* s) { s->DocumentComplete(self, url.c_str()); });
  }

  void Show(const std::string& url, const std::string& html, const std::string& cs, const std::string& raw,
            std::unique_ptr<qhtml::Archive> ar) {
    location = url;
    pageSource = raw;
    charset = cs;
    archive = std::move(ar);
    std::string base = archive ? archive->pageUrl : QGbkToUtf8(url);
    pageHtml = html;
    // The layout below clamps these but does not reset them, so without this a new page would open
    // at the old scroll position.
    sx = sy = 0;
    hoverLink.clear();
    // A host may hold the edit document, so the same object takes the new text and no page is
    // built here from `html` directly.
    if (edit) {
      edit->LoadUtf8(html, base);
      return;
    }
    page.reset();
    page = std::make_unique<qhtml::Page>(*this, html, base, cs, zoom);
    pageFromEdit = false;
    Layout();
  }

  std::string Title() const {
    std::string t = page ? page->Title() : "";
    return t.empty() ? location : QUtf8ToGbk(t);
  }

  // Layout and scrolling.
  void Layout() {
    if (!page) return;
    // Reached when a scroll bar change inside UpdateScroll resizes the client and WM_SIZE calls
    // back in.
    if (laying) {
      layoutAgain = true;
      return;
    }
    laying = true;
    // The first pass that brings no nested request ends the loop; after the third the result
    // stands even if another was asked for.
    for (int pass = 0; pass < 3; ++pass) {
      layoutAgain = false;
      RECT rc;
      GetClientRect(server, &rc);
      page->Layout(rc.right, rc.bottom);
      UpdateScroll();
      if (!layoutAgain) break;
    }
    laying = false;
    InvalidateRect(server, nullptr, TRUE);
  }
  void UpdateScroll() {
    if (!page) return;
    RECT rc;
    GetClientRect(server, &rc);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive. For a page of 1000 and a window of 400, nMax is 999 and Windows lets
    // the thumb go up to 999 - 400 + 1 = 600, the same limit as the clamp of sy below.
    si.nMax = std::max(0, page->Height() - 1);
    si.nPage = static_cast<UINT>(std::max<LONG>(0, rc.bottom));
    sy = std::clamp(sy, 0, std::max(0, page->Height() - static_cast<int>(rc.bottom)));
    si.nPos = sy;
    SetScrollInfo(server, SB_VERT, &si, TRUE);
    si.nMax = std::max(0, page->Width() - 1);
    si.nPage = static_cast<UINT>(std::max<LONG>(0, rc.right));
    sx = std::clamp(sx, 0, std::max(0, page->Width() - static_cast<int>(rc.right)));
    si.nPos = sx;
    SetScrollInfo(server, SB_HORZ, &si, TRUE);
  }
  void ScrollTo(int x, int y) {
    if (!page) return;
    RECT rc;
    GetClientRect(server, &rc);
    // Callers may pass places beyond the page, such as 1 << 28 for its end; clamping here spares
    // them the arithmetic.
    int nx = std::clamp(x, 0, std::max(0, page->Width() - static_cast<int>(rc.right)));
    int ny = std::clamp(y, 0, std::max(0, page->Height() - static_cast<int>(rc.bottom)));
    if (nx == sx && ny == sy) return;
    sx = nx;
    sy = ny;
    SetScrollPos(server, SB_VERT, sy, TRUE);
    SetScrollPos(server, SB_HORZ, sx, TRUE);
    InvalidateRect(server, nullptr, TRUE);
  }
  void OnScroll(int bar, int code) {
    RECT rc;
    GetClientRect(server, &rc);
    int pageSize = bar == SB_VERT ? rc.bottom : rc.right;
    int pos = bar == SB_VERT ? sy : sx;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // Asked for because the scroll message carries only 16 bits of the thumb's position, too few
    // for a long page.
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(server, bar, &si);
    switch (code) {
      case SB_LINEUP: pos -= kLine; break;
      case SB_LINEDOWN: pos += kLine; break;
      case SB_PAGEUP: pos -= pageSize; break;
      case SB_PAGEDOWN: pos += pageSize; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = si.nTrackPos; break;
      case SB_TOP: pos = 0; break;
      case SB_BOTTOM: pos = 1 << 28; break;
      default: return;
    }
    if (bar == SB_VERT) ScrollTo(sx, pos);
    else ScrollTo(pos, sy);
  }

  // Actions of the page: links and forms.
  void Act(const qhtml::PageAction& a) {
    // Lets callers pass on the result of a mouse or key event without looking at it first.
    if (a.kind == qhtml::PageAction::None) return;
    std::string url = QUtf8ToGbk(a.url);
    // Only a post carries a body, and the header tells the server how it is encoded; the rest
    // travels as a URL alone.
    if (a.kind == qhtml::PageAction::Submit && a.post)
      Navigate(url, 0, a.target, a.postData, "Content-Type: application/x-www-form-urlencoded\r\n", -1, true);
    else
      Navigate(url, 0, a.target, "", "", -1, true);
  }

  void Copy() {
    if (!page) return;
    std::string text = page->SelectedText();
    if (!text.empty()) qctl::ClipboardSetText(server, QUtf8ToGbk(text));
  }

  void SetZoom(int z) {
    zoom = std::clamp(z, 0, 4);
    // An edited page gets its zoom when it is constructed, so it is built again whole from the
    // document; otherwise the page takes the new zoom in place.
    if (page && pageFromEdit) {
      RebuildFromEdit(true, true);
    } else if (page) {
      page->SetZoom(zoom);
      Layout();
    }
  }

  void Print(bool prompt);

  // A drop-down list of the page opens as a menu below its field.
  void DropList() {
    std::vector<std::string> labels;
    int selected = 0;
    RECT where;
    if (!page || !page->PendingList(labels, selected, where, sx, sy)) return;
    HMENU menu = CreatePopupMenu();
    // Command ids start at 1 because TrackPopupMenu returns 0 for a dismissed menu. Choosing the
    // third row returns 3 and passes 2 to ChooseInList; dismissing passes -1.
    for (size_t i = 0; i < labels.size(); ++i)
      AppendMenu(menu, MF_STRING | (static_cast<int>(i) == selected ? MF_CHECKED : 0), i + 1,
                 QUtf8ToGbk(labels[i]).c_str());
    POINT at{where.left, where.bottom};
    ClientToScreen(server, &at);
    int cmd = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, 0, server, nullptr);
    DestroyMenu(menu);
    page->ChooseInList(cmd - 1);
    InvalidateRect(server, nullptr, TRUE);
  }

  // The page's own menu: history, selection and the page commands.
  void ContextMenu(POINT pt) {
    POINT client = pt;
    ScreenToClient(server, &client);
    DWORD id = CONTEXT_MENU_DEFAULT;
    // A selection takes precedence over a link under the pointer.
    if (page && !page->SelectedText().empty()) id = CONTEXT_MENU_TEXTSELECT;
    else if (page && !page->LinkAt(client.x + sx, client.y + sy, client.x, client.y).empty()) id = CONTEXT_MENU_ANCHOR;
    HRESULT hr = S_FALSE;
    // The first listener to answer something other than S_FALSE decides, and later ones are not
    // asked. S_OK means that the host has dealt with the menu; another answer brings up the
    // built-in one.
    Fire([&](CWebBrowserEvents* s) {
      if (hr == S_FALSE) hr = s->ShowContextMenu(id, pt);
    });
    if (hr == S_OK) return;
    // Starts at 1, since 0 is what a dismissed menu returns.
    enum { kBack = 1, kForward, kSelectAll, kCopy, kRefresh, kPrint };
    HMENU menu = CreatePopupMenu();
    auto flags = [](bool on) { return MF_STRING | (on ? MF_ENABLED : MF_GRAYED); };
    AppendMenu(menu, flags(index > 0), kBack, "\xBA\xF3\xCD\xCB");  // 后退
    AppendMenu(menu, flags(index + 1 < static_cast<int>(history.size())), kForward, "\xC7\xB0\xBD\xF8");  // 前进
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, flags(page != nullptr), kSelectAll, "\xC8\xAB\xD1\xA1");  // 全选
    AppendMenu(menu, flags(page && !page->SelectedText().empty()), kCopy, "\xB8\xB4\xD6\xC6");  // 复制
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, flags(index >= 0), kRefresh, "\xCB\xA2\xD0\xC2");  // 刷新
    AppendMenu(menu, flags(page != nullptr), kPrint, "\xB4\xF2\xD3\xA1");  // 打印
    int cmd = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, server, nullptr);
    DestroyMenu(menu);
    switch (cmd) {
      case kBack: self->GoBack(); break;
      case kForward: self->GoForward(); break;
      case kSelectAll:
        page->SelectAll();
        InvalidateRect(server, nullptr, TRUE);
        break;
      case kCopy: Copy(); break;
      case kRefresh: self->Refresh(); break;
      case kPrint: Print(true); break;
    }
  }

  LRESULT ServerProc(UINT msg, WPARAM wParam, LPARAM lParam);
  static void Delete(CWebBrowser2* b) { delete b; }
};

namespace {

CWebBrowser2::Impl* ImplOf(HWND hwnd) { return qctl::State<CWebBrowser2::Impl>(hwnd); }

LRESULT CALLBACK OuterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* m = ImplOf(hwnd);
  switch (msg) {
    case WM_SIZE:
      // Messages sent while the window is still being created find no Impl or no child yet, hence
      // the two tests.
      if (m && m->middle) MoveWindow(m->middle, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (m && m->server) SetFocus(m->server);
      return 0;
    case WM_ERASEBKGND: return 1;
    // The last message of a window, sent when its children are already gone, so no window is left
    // that points to the Impl. Deleting the control also deletes `m`, which must not be used after
    // this.
    case WM_NCDESTROY:
      if (m) {
        qctl::SetState(hwnd, nullptr);
        CWebBrowser2::Impl::Delete(m->self);
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK MiddleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* m = ImplOf(hwnd);
  switch (msg) {
    case WM_SIZE:
      if (m && m->server) MoveWindow(m->server, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (m && m->server) SetFocus(m->server);
      return 0;
    case WM_ERASEBKGND: return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ServerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* m = ImplOf(hwnd);
  if (!m) return DefWindowProc(hwnd, msg, wParam, lParam);
  return m->ServerProc(msg, wParam, lParam);
}

void RegisterClasses() {
  static const bool done = [] {
    qctl::RegisterControlClass(kOuterClass, OuterProc, 0, IDC_ARROW);
    qctl::RegisterControlClass(kMiddleClass, MiddleProc, 0, IDC_ARROW);
    // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS; editing needs it to select a
    // word.
    qctl::RegisterControlClass(kServerClass, ServerWndProc, CS_DBLCLKS, IDC_ARROW);
    return true;
  }();
  (void)done;
}

}  // namespace

LRESULT CWebBrowser2::Impl::ServerProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = server;
  if (msg == LoadedMessage() && msg != 0) {
    OnLoaded(static_cast<unsigned>(wParam));
    return 0;
  }
  // While editing, the editor sees each message first, and browsing gets what it declines.
  if (Editing()) {
    LRESULT r = 0;
    if (EditMessage(msg, wParam, lParam, r)) return r;
  }
  switch (msg) {
    case WM_SIZE:
      Layout();
      return 0;
    // WM_PAINT fills the background itself; erasing beforehand would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
      FillRect(hdc, &rc, white);
      DeleteObject(white);
      if (page) page->Draw(hdc, sx, sy, ps.rcPaint);
      DrawEditing(hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: {
      // The high word is signed: a notch towards the user is -120 and scrolls down by 3 * 16 = 48
      // pixels.
      int delta = static_cast<short>(HIWORD(wParam));
      ScrollTo(sx, sy - delta / WHEEL_DELTA * 3 * kLine);
      return 0;
    }
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      SetCapture(hwnd);
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      downAt = {x, y};
      dragging = true;
      if (page && page->MouseDown(x + sx, y + sy, x, y)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      // Decided at release: more than 3 pixels on either axis is a drag that selects, and up to 3
      // is still a click.
      bool wasDrag = dragging && (std::abs(x - downAt.x) > 3 || std::abs(y - downAt.y) > 3);
      dragging = false;
      if (!page) return 0;
      if (wasDrag) {
        page->SelectRect(downAt.x + sx, downAt.y + sy, x + sx, y + sy);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      qhtml::PageAction action;
      page->MouseUp(x + sx, y + sy, x, y, action);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The click may have opened a drop-down list of the page, which is shown here as a menu.
      DropList();
      Act(action);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!page) return 0;
      int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      if (page->MouseMove(x + sx, y + sy, x, y)) InvalidateRect(hwnd, nullptr, TRUE);
      std::string link = page->LinkAt(x + sx, y + sy, x, y);
      hand = !link.empty();
      // Listeners hear only changes; leaving a link sends an empty text, which clears the status.
      if (link != hoverLink) {
        hoverLink = link;
        std::string text = QUtf8ToGbk(link);
        Fire([&](CWebBrowserEvents* s) { s->StatusTextChange(text.c_str()); });
      }
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_KEYDOWN: {
      if (!page) return 0;
      qhtml::PageAction action;
      bool ctrl = GetKeyState(VK_CONTROL) < 0;
      if (ctrl && wParam == 'C') {
        Copy();
        return 0;
      }
      if (ctrl && wParam == 'A') {
        page->SelectAll();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // The page gets the key first, and the scrolling below applies only to keys it does not use.
      if (page->KeyDown(static_cast<UINT>(wParam), action)) {
        InvalidateRect(hwnd, nullptr, TRUE);
        Act(action);
        return 0;
      }
      RECT rc;
      GetClientRect(hwnd, &rc);
      // With a field active, keys that belong to typing, such as Left, Home, Space and Backspace,
      // neither scroll nor go back; Up, Down and the page keys still scroll.
      bool inField = page->ActiveTag() != "BODY";
      switch (wParam) {
        case VK_UP: ScrollTo(sx, sy - kLine); break;
        case VK_DOWN: ScrollTo(sx, sy + kLine); break;
        case VK_LEFT: if (!inField) ScrollTo(sx - kLine, sy); break;
        case VK_RIGHT: if (!inField) ScrollTo(sx + kLine, sy); break;
        case VK_PRIOR: ScrollTo(sx, sy - rc.bottom); break;
        case VK_NEXT: ScrollTo(sx, sy + rc.bottom); break;
        case VK_SPACE: if (!inField) ScrollTo(sx, sy + rc.bottom); break;
        case VK_HOME: if (!inField) ScrollTo(sx, 0); break;
        case VK_END: if (!inField) ScrollTo(sx, 1 << 28); break;
        case VK_F5: self->Refresh(); break;
        case VK_BACK: if (!inField) self->GoBack(); break;
      }
      return 0;
    }
    case WM_CHAR: {
      if (!page) return 0;
      // The system's characters arrive as GBK bytes, a double-byte one in two messages.
      std::string gbk = pendingLead;
      pendingLead.clear();
      gbk += static_cast<char>(wParam & 0xFF);
      // Only a byte that stands alone is tested, because a trail byte can look like a lead byte
      // too. 0xC4 is held back, and with a following 0xE3 it makes one character.
      if (gbk.size() == 1 && IsDBCSLeadByte(static_cast<BYTE>(gbk[0]))) {
        pendingLead = gbk;
        return 0;
      }
      qhtml::PageAction action;
      if (page->Char(QGbkToUtf8(gbk), action)) InvalidateRect(hwnd, nullptr, TRUE);
      Act(action);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 57634) Copy();  // ID_EDIT_COPY
      return 0;
    case WM_CONTEXTMENU: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ContextMenu(pt);
      return 0;
    }
    // Without this a dialog would take the arrow and Tab keys for moving between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool CWebBrowser2::Impl::EditMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND hwnd = server;
  // On true the message is done and `result` is its answer; on false ServerProc carries on with
  // it.
  result = 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  auto exec = [&](DWORD cmd) { edit->Exec(cmd, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); };
  switch (msg) {
    case WM_TIMER:
      if (wParam != kCaretTimer) return false;
      caretOn = !caretOn;
      InvalidateRect(hwnd, nullptr, FALSE);
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      caretOn = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      // Only the caret's look changes here, so the message still goes on to the usual handling.
      return false;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) return false;
      SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      result = TRUE;
      return true;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      SetCapture(hwnd);
      selecting = true;
      // Shift extends from the anchor, except when an object is selected: then the click starts
      // afresh.
      MoveToPoint(GET_X_LPARAM(lParam) + sx, GET_Y_LPARAM(lParam) + sy, shift && !edit->SelectedControl());
      // A click that picked an object must not turn into a text selection as the mouse moves on.
      if (edit->SelectedControl()) selecting = false;
      return true;
    }
    case WM_MOUSEMOVE:
      if (selecting && GetCapture() == hwnd)
        MoveToPoint(GET_X_LPARAM(lParam) + sx, GET_Y_LPARAM(lParam) + sy, true);
      // Answered even when nothing is selected, so links do not react to the pointer while
      // editing.
      return true;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      selecting = false;
      return true;
    case WM_LBUTTONDBLCLK: {
      qhtml::EditPoint p = HitPoint(GET_X_LPARAM(lParam) + sx, GET_Y_LPARAM(lParam) + sy, nullptr);
      if (p.node) edit->SelectWordAt(p);
      return true;
    }
    case WM_KEYDOWN: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      // AltGr is reported as Ctrl with Alt, so that combination is left to produce its character.
      if (ctrl && !(GetKeyState(VK_MENU) < 0)) {
        switch (wParam) {
          case 'A': exec(IDM_SELECTALL); return true;
          case 'C': exec(IDM_COPY); return true;
          case 'X': exec(IDM_CUT); return true;
          case 'V': exec(IDM_PASTE); return true;
          case 'Z': exec(IDM_UNDO); return true;
          case 'Y': exec(IDM_REDO); return true;
          case 'B': exec(IDM_BOLD); return true;
          case 'I': exec(IDM_ITALIC); return true;
          case 'U': exec(IDM_UNDERLINE); return true;
          default: break;
        }
      }
      switch (wParam) {
        case VK_LEFT: edit->MoveCharacter(-1, shift); break;
        case VK_RIGHT: edit->MoveCharacter(1, shift); break;
        case VK_UP: MoveVertically(-2, shift); break;
        case VK_DOWN: MoveVertically(2, shift); break;
        case VK_PRIOR: MoveVertically(-int(rc.bottom), shift); break;
        case VK_NEXT: MoveVertically(int(rc.bottom), shift); break;
        case VK_HOME:
        case VK_END: {
          RECT r;
          // With Ctrl, or where the caret has no box, the keys go to the ends of the whole
          // document; otherwise to the ends of the caret's line.
          if (ctrl || !CaretRect(edit->Focus(), r)) {
            qhtml::dom::Node* body = qhtml::dom::Body(edit->Root());
            if (!body) break;
            qhtml::EditPoint p = qhtml::edit::Normalise(
                {body->Self(), wParam == VK_HOME ? 0 : int(body->children.size())}, wParam == VK_END);
            edit->Select(shift ? edit->Anchor() : p, p);
          } else {
            // The line is probed at the caret's middle height, at x = 0 for its start or far
            // beyond any usual width for its end.
            qhtml::EditPoint p = HitPoint(wParam == VK_HOME ? 0 : 1 << 20, (r.top + r.bottom) / 2, nullptr);
            if (p.node) edit->Select(shift ? edit->Anchor() : p, p);
          }
          break;
        }
        case VK_BACK: edit->DeleteBackward(); break;
        case VK_DELETE: edit->DeleteForward(); break;
        case VK_RETURN:
          if (shift)
            edit->LineBreak();
          else
            edit->NewParagraph();
          break;
        default: return false;
      }
      ShowCaret();
      return true;
    }
    case WM_CHAR: {
      UINT ch = UINT(wParam & 0xFF);
      // Enter and Backspace arrive here as well after WM_KEYDOWN has acted on them, and Ctrl with
      // a letter gives a control code. With a lead byte pending the test is skipped, since the
      // byte then completes a character.
      if (pendingLead.empty() && (ch < 0x20 || ch == 0x7F)) return true;  // keys, not text
      std::string gbk = pendingLead;
      pendingLead.clear();
      gbk += char(ch);
      if (gbk.size() == 1 && IsDBCSLeadByte(BYTE(gbk[0]))) {
        pendingLead = gbk;
        return true;
      }
      edit->TypeText(qhtml::dom::FromUtf8(QGbkToUtf8(gbk)));
      ShowCaret();
      return true;
    }
    case WM_COPY:
      // Answers 1 when the selection went to the clipboard.
      result = edit->HasSelection() && SUCCEEDED(edit->Exec(IDM_COPY, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr));
      return true;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDM_PASTE) {
        exec(IDM_PASTE);
        return true;
      }
      if (LOWORD(wParam) == 57634) {  // ID_EDIT_COPY
        exec(IDM_COPY);
        return true;
      }
      return false;
    default: return false;
  }
}

void CWebBrowser2::Impl::Print(bool prompt) {
  if (!page) return;
  PRINTDLG pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = outer;
  // PD_RETURNDEFAULT takes the default printer without showing the dialog.
  pd.Flags = PD_RETURNDC | (prompt ? 0 : PD_RETURNDEFAULT);
  if (!PrintDlg(&pd) || !pd.hDC) return;
  HDC dc = pd.hDC;
  // The page is laid out in screen pixels for the paper's width and scaled to the printer.
  int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  // Device pixels become 96 dpi units: 4800 pixels at 600 dpi are 4800 * 96 / 600 = 768 units of
  // layout width.
  int width = GetDeviceCaps(dc, HORZRES) * 96 / dpi, height = GetDeviceCaps(dc, VERTRES) * 96 / dpi;
  DOCINFO di{};
  di.cbSize = sizeof di;
  std::string title = Title();
  di.lpszDocName = title.c_str();
  if (StartDoc(dc, &di) > 0) {
    RECT rc;
    GetClientRect(server, &rc);
    page->Layout(width, height);
    // At least 1, so that an empty page still prints one sheet.
    int total = std::max(page->Height(), 1);
    // Each sheet shows the next stretch of the page: 2500 units at 1000 a sheet begin at 0, 1000
    // and 2000.
    for (int y = 0; y < total; y += height) {
      StartPage(dc);
      SetMapMode(dc, MM_ANISOTROPIC);
      // Maps 96 logical units to one inch of printer pixels, so Draw works in the same units as
      // the layout.
      SetWindowExtEx(dc, 96, 96, nullptr);
      SetViewportExtEx(dc, dpi, dpi, nullptr);
      RECT clip{0, 0, width, height};
      IntersectClipRect(dc, 0, 0, width, height);
      page->Draw(dc, 0, y, clip);
      EndPage(dc);
    }
    EndDoc(dc);
    // The page object is shared with the window, so it is laid out again for the window's size
    // after printing.
    page->Layout(rc.right, rc.bottom);
  }
  DeleteDC(dc);
  // PrintDlg allocates these two, and the caller has to free them.
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
}

CWebBrowser2::CWebBrowser2() : m(std::make_unique<Impl>()) { m->self = this; }
// Defined here because unique_ptr needs the complete Impl in order to delete it.
CWebBrowser2::~CWebBrowser2() = default;

CWebBrowser2* CWebBrowser2::Create(DWORD dwStyle, const RECT& rect, HWND hParent, UINT nID) {
  RegisterClasses();
  auto* b = new CWebBrowser2;
  Impl* m = b->m.get();
  m->outer = CreateWindowEx(0, kOuterClass, "", (dwStyle | WS_CHILD | WS_CLIPCHILDREN) & ~WS_BORDER, rect.left,
                            rect.top, rect.right - rect.left, rect.bottom - rect.top, hParent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, nullptr);
  // No window is tied to the object yet, so it has to be deleted by hand.
  if (!m->outer) {
    delete b;
    return nullptr;
  }
  // From here on the outer window owns the control: destroying the window is what deletes it.
  qctl::SetState(m->outer, m);
  int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The outer window got its first size before it had a child to pass it to, so both inner windows
  // are created at full size.
  m->middle = CreateWindowEx(0, kMiddleClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, m->outer,
                             nullptr, nullptr, nullptr);
  if (m->middle) qctl::SetState(m->middle, m);
  m->server = m->middle ? CreateWindowEx(0, kServerClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                         w, h, m->middle, nullptr, nullptr, nullptr)
                        : nullptr;
  if (!m->server) {
    DestroyWindow(m->outer);  // deletes the control
    return nullptr;
  }
  qctl::SetState(m->server, m);
  // The scroll bars show only when the page is larger than the window.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  SetScrollInfo(m->server, SB_VERT, &si, FALSE);
  SetScrollInfo(m->server, SB_HORZ, &si, FALSE);
  return b;
}

CWebBrowser2* CWebBrowser2::FromHandle(HWND hWnd) {
  for (HWND h = hWnd; h; h = GetParent(h)) {
    char name[64] = {};
    GetClassName(h, name, sizeof name);
    if (std::strcmp(name, kOuterClass) == 0) {
      auto* m = ImplOf(h);
      return m ? m->self : nullptr;
    }
    // Only the control's own inner windows lead further up; a window of another class ends the
    // search, even if it lies inside a browser.
    if (std::strcmp(name, kMiddleClass) != 0 && std::strcmp(name, kServerClass) != 0) return nullptr;
  }
  return nullptr;
}

HWND CWebBrowser2::GetSafeHwnd() const { return m->outer; }
HWND CWebBrowser2::GetDocumentWnd() const { return m->server; }

void CWebBrowser2::Advise(CWebBrowserEvents* pSink) {
  // Null is ignored, and a listener advised twice is kept once, so it hears each event a single
  // time.
  if (pSink && std::find(m->sinks.begin(), m->sinks.end(), pSink) == m->sinks.end()) m->sinks.push_back(pSink);
}
void CWebBrowser2::Unadvise(CWebBrowserEvents* pSink) { std::erase(m->sinks, pSink); }

void CWebBrowser2::Navigate(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                            const void* lpvPostData, DWORD dwPostDataLen) {
  // Built with its length, so zero bytes in the post data survive. Null pointers become empty
  // strings here, and the inner method needs no null tests.
  std::string post = lpvPostData ? std::string(static_cast<const char*>(lpvPostData), dwPostDataLen) : "";
  m->Navigate(lpszURL ? lpszURL : "", dwFlags, lpszTargetFrameName ? lpszTargetFrameName : "", post,
              lpszHeaders ? lpszHeaders : "", -1, true);
}

void CWebBrowser2::GoBack() {
  if (m->index <= 0) return;
  const HistoryEntry e = m->history[m->index - 1];
  // The target position travels with the job, so a Back that is cancelled or replaced leaves
  // `index` where it was.
  m->Navigate(e.url, 0, "", e.postData, e.headers, m->index - 1, true);
}

void CWebBrowser2::GoForward() {
  if (m->index + 1 >= static_cast<int>(m->history.size())) return;
  const HistoryEntry e = m->history[m->index + 1];
  m->Navigate(e.url, 0, "", e.postData, e.headers, m->index + 1, true);
}

void CWebBrowser2::GoHome() { Navigate(m->home.c_str()); }

void CWebBrowser2::Stop() {
  // Read before CancelLoads clears it. When only pictures were loading they stop without any
  // event.
  const bool loading = m->mainJob != 0;
  m->CancelLoads();  // the page's pictures and style sheets stop too
  if (!loading) return;
  m->readyState = READYSTATE_COMPLETE;
  m->Fire([](CWebBrowserEvents* s) { s->DownloadComplete(); });
  m->Fire([](CWebBrowserEvents* s) { s->StatusTextChange(""); });
}

void CWebBrowser2::Refresh() { Refresh2(REFRESH_NORMAL); }

void CWebBrowser2::Refresh2(int nLevel) {
  // Nothing is cached, so nothing has expired: only the other levels load again.
  if (nLevel == REFRESH_IFEXPIRED || m->index < 0) return;
  const HistoryEntry e = m->history[m->index];
  // Passing the current index keeps the history as it is, and the final false marks a reload.
  m->Navigate(e.url, 0, "", e.postData, e.headers, m->index, false);
}

BOOL CWebBrowser2::LoadFromResource(UINT nRes) {
  CString url;
  url.Format("res://%s/%u", ProgramPath().c_str(), nRes);
  Navigate(url);
  return TRUE;
}

BOOL CWebBrowser2::LoadFromResource(LPCSTR lpszResource) {
  // A small integer may come in place of a string pointer, as MAKEINTRESOURCE makes it; it must
  // not be read as text.
  if (IS_INTRESOURCE(lpszResource)) return LoadFromResource(static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszResource)));
  CString url;
  url.Format("res://%s/%s", ProgramPath().c_str(), lpszResource);
  Navigate(url);
  return TRUE;
}

CString CWebBrowser2::GetLocationURL() const { return CString(m->location.c_str()); }
CString CWebBrowser2::GetLocationName() const { return CString(m->Title().c_str()); }
// Unlike GetLocationName, a page without a title gives an empty text, not its address.
CString CWebBrowser2::GetDocumentTitle() const {
  return m->page ? CString(QUtf8ToGbk(m->page->Title()).c_str()) : CString();
}
BOOL CWebBrowser2::GetBusy() const { return m->mainJob != 0; }
long CWebBrowser2::GetReadyState() const { return m->readyState; }
BOOL CWebBrowser2::GetOffline() const { return m->offline; }
void CWebBrowser2::SetOffline(BOOL bOffline) { m->offline = bOffline; }
CString CWebBrowser2::GetHomePage() const { return CString(m->home.c_str()); }
// Null or an empty text puts the blank page back, so GoHome always has an address.
void CWebBrowser2::SetHomePage(LPCSTR lpszURL) { m->home = lpszURL && *lpszURL ? lpszURL : "about:blank"; }
int CWebBrowser2::GetZoom() const { return m->zoom; }

void CWebBrowser2::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
  switch (cmdID) {
    case OLECMDID_ZOOM:
      // Input is applied before output is filled, so the caller reads back the clamped value:
      // asking for 9 returns 4. Without input this only queries the zoom.
      if (pvaIn && pvaIn->vt == VT_I4) m->SetZoom(pvaIn->lVal);
      if (pvaOut) {
        pvaOut->vt = VT_I4;
        pvaOut->lVal = m->zoom;
      }
      break;
    case OLECMDID_COPY: m->Copy(); break;
    case OLECMDID_SELECTALL:
      if (m->page) {
        m->page->SelectAll();
        InvalidateRect(m->server, nullptr, TRUE);
      }
      break;
    case OLECMDID_STOP: Stop(); break;
    case OLECMDID_REFRESH: Refresh(); break;
    case OLECMDID_PRINT: m->Print(cmdexecopt != OLECMDEXECOPT_DONTPROMPTUSER); break;
    case OLECMDID_SAVEAS: {
      CString path;
      if (pvaIn && pvaIn->vt == VT_BSTR) path = BstrToString(pvaIn->bstrVal);
      if (path.IsEmpty()) {
        // With neither a path nor leave to ask for one, nothing is saved.
        if (cmdexecopt == OLECMDEXECOPT_DONTPROMPTUSER) break;
        char file[MAX_PATH] = {};
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m->outer;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFilter = "HTML (*.htm;*.html)\0*.htm;*.html\0*.*\0*.*\0";
        ofn.lpstrDefExt = "htm";
        ofn.Flags = OFN_OVERWRITEPROMPT;
        if (!GetSaveFileName(&ofn)) break;
        path = file;
      }
      std::string linux = QMapPath(path, true);
      if (FILE* f = std::fopen(linux.c_str(), "wb")) {
        std::fwrite(m->pageSource.data(), 1, m->pageSource.size(), f);
        std::fclose(f);
      }
      break;
    }
    default: break;
  }
}

long CWebBrowser2::QueryStatusWB(OLECMDID cmdID) const {
  // An unknown command gives 0, while a known one is reported as supported even when there is
  // nothing to use it on at the moment.
  switch (cmdID) {
    case OLECMDID_ZOOM:
    case OLECMDID_SAVEAS:
    case OLECMDID_PRINT:
    case OLECMDID_SELECTALL:
    case OLECMDID_REFRESH: return m->page ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : OLECMDF_SUPPORTED;
    case OLECMDID_COPY:
      return m->page && !m->page->SelectedText().empty() ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : OLECMDF_SUPPORTED;
    case OLECMDID_STOP: return m->mainJob ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : OLECMDF_SUPPORTED;
    default: return 0;
  }
}

CString CWebBrowser2::GetActiveElementTag() const {
  return CString(m->page ? m->page->ActiveTag().c_str() : "BODY");
}
CString CWebBrowser2::GetActiveElementType() const {
  return CString(m->page ? m->page->ActiveType().c_str() : "");
}
CString CWebBrowser2::GetDocumentText() const {
  return m->page ? CString(QUtf8ToGbk(m->page->Text()).c_str()) : CString();
}
CString CWebBrowser2::GetSelectedText() const {
  return m->page ? CString(QUtf8ToGbk(m->page->SelectedText()).c_str()) : CString();
}
std::string CWebBrowser2::GetDocumentSource() const { return m->pageSource; }

BOOL CWebBrowser2::SetFieldValue(LPCSTR lpszName, LPCSTR lpszValue) {
  if (!m->page) return FALSE;
  BOOL ok = m->page->SetFieldValue(QGbkToUtf8(lpszName), QGbkToUtf8(lpszValue ? lpszValue : ""));
  InvalidateRect(m->server, nullptr, TRUE);
  return ok;
}

CString CWebBrowser2::GetFieldValue(LPCSTR lpszName) const {
  return m->page ? CString(QUtf8ToGbk(m->page->FieldValue(QGbkToUtf8(lpszName))).c_str()) : CString();
}

BOOL CWebBrowser2::SubmitForm(LPCSTR lpszFieldName) {
  qhtml::PageAction action;
  if (!m->page || !m->page->Submit(QGbkToUtf8(lpszFieldName), action)) return FALSE;
  // Goes the same way as a click on a link or button, so the listeners are asked; TRUE means that
  // the form was handed on, not that its answer has loaded.
  m->Act(action);
  return TRUE;
}

IDispatch* CWebBrowser2::GetDocument() {
  // The first call creates the edit document, and from then on the page is drawn from it.
  qhtml::EditDocument* e = m->EnsureEdit();
  // Setting a timer with the same window and id replaces the running one, so repeated calls do not
  // add timers.
  if (e->DesignMode()) SetTimer(m->server, kCaretTimer, kCaretBlinkMs, nullptr);
  IDispatch* d = e->Document();
  // The caller gets a reference of its own and has to release it.
  d->AddRef();
  return d;
}

// The control is placed through its window inside the parent.
namespace {
HRESULT PlaceBrowser(HWND outer, int which, long v) {
  HWND parent = GetParent(outer);
  RECT r;
  GetWindowRect(outer, &r);
  // MoveWindow expects a child's place in its parent's coordinates, while GetWindowRect gives the
  // screen's. The rectangle is converted as two points.
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
  switch (which) {
    // Replaces one value and keeps the other three: 0 is the top, 1 the left, 2 the width and the
    // rest the height. Negative sizes become 0.
    case 0: y = int(v); break;
    case 1: x = int(v); break;
    case 2: w = int(std::max(0L, v)); break;
    default: h = int(std::max(0L, v)); break;
  }
  return MoveWindow(outer, x, y, w, h, TRUE) ? S_OK : E_FAIL;
}
}  // namespace

HRESULT CWebBrowser2::put_Top(long v) { return PlaceBrowser(m->outer, 0, v); }
HRESULT CWebBrowser2::put_Left(long v) { return PlaceBrowser(m->outer, 1, v); }
HRESULT CWebBrowser2::put_Width(long v) { return PlaceBrowser(m->outer, 2, v); }
HRESULT CWebBrowser2::put_Height(long v) { return PlaceBrowser(m->outer, 3, v); }

SIZE CWebBrowser2::GetDocumentSize() const {
  return SIZE{m->page ? m->page->Width() : 0, m->page ? m->page->Height() : 0};
}
