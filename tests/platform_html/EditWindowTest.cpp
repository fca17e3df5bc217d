// Editing in the browser's document window: keys, mouse, clipboard, the caret and the
// selection on screen, browse mode, and CHtmlEditView's callbacks.
#include <gtest/gtest.h>

#include <random>

#include "BrowserTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/html/HtmlEditView.h"
#include "platform/html/MsHtml.h"

namespace {

// Takes over the BSTR: its text is copied out first and the string is then freed, so a caller
// passes a fresh out-parameter and must not free or read it afterwards.
std::string EditText(BSTR b) {
  CString s = BstrToString(b);
  SysFreeString(b);
  return std::string(s);
}

// A browser whose document is edited, loaded with a page through its stream loader.
struct EditHost : BrowserHost {
  // A reference of its own, obtained by QueryInterface in the constructor and given back in the
  // destructor. The IDispatch it came from is released at once.
  IHTMLDocument2* doc = nullptr;
  // The order matters: about:blank has to be open before GetDocument has a document to hand out,
  // and design mode is set before the page is streamed in. The style removes the margins and fixes
  // the font size, so that tests can click at plain coordinates such as (1, 8) for the start of
  // the first line. The body goes into the markup unescaped.
  explicit EditHost(const std::string& body, bool design = true) : BrowserHost(400, 300) {
    Go("about:blank");
    IDispatch* d = browser->GetDocument();
    d->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
    d->Release();
    Design(design);
    Load("<html><head><style>body{margin:0;font-size:16px} p{margin:0}</style></head><body>" + body +
         "</body></html>");
    SetFocus(Doc());
    PumpUntilIdle();
  }
  ~EditHost() { doc->Release(); }
  void Design(bool on) {
    BSTR v = SysAllocStringA(on ? "On" : "Off");
    doc->put_designMode(v);
    SysFreeString(v);
  }
  // The stream is created with TRUE and so owns the memory block, which is why nothing here calls
  // GlobalFree. The block is filled and unlocked before the stream is made. Pumping at the end
  // lets the page settle before the caller looks at it.
  void Load(const std::string& html) {
    IPersistStreamInit* p = nullptr;
    doc->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&p));
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, html.size());
    memcpy(GlobalLock(g), html.data(), html.size());
    GlobalUnlock(g);
    LPSTREAM s = nullptr;
    CreateStreamOnHGlobal(g, TRUE, &s);
    p->Load(s);
    s->Release();
    p->Release();
    PumpUntilIdle();
  }
  std::string Body() {
    IHTMLElement* b = nullptr;
    doc->get_body(&b);
    BSTR h = nullptr;
    b->get_innerHTML(&h);
    b->Release();
    return EditText(h);
  }
  // Gives the selected text when the range is a text range, otherwise the selection's type name,
  // so a failed comparison still shows what kind of selection there was.
  std::string Selected() {
    IHTMLSelectionObject* sel = nullptr;
    doc->get_selection(&sel);
    BSTR type = nullptr;
    sel->get_type(&type);
    std::string t = EditText(type);
    IDispatch* r = nullptr;
    sel->createRange(&r);
    sel->Release();
    IHTMLTxtRange* tr = nullptr;
    std::string text = t;
    if (r && SUCCEEDED(r->QueryInterface(IID_IHTMLTxtRange, reinterpret_cast<void**>(&tr)))) {
      BSTR b = nullptr;
      tr->get_text(&b);
      text = EditText(b);
      tr->Release();
    }
    if (r) r->Release();
    return text;
  }
  // Takes client coordinates of the document window and converts them, since InjectMouse works in
  // screen coordinates. It does not pump, so a caller can inject several events before they are
  // handled.
  void Mouse(int x, int y, UINT msg) {
    POINT p{x, y};
    ClientToScreen(Doc(), &p);
    InjectMouse(p.x, p.y, msg);
  }
  void Click(int x, int y) {
    Mouse(x, y, WM_LBUTTONDOWN);
    Mouse(x, y, WM_LBUTTONUP);
    PumpUntilIdle();
  }
  // The modifiers are held down across the whole list and released in reverse order, so one call
  // with shift set extends a single selection key by key. Letters are given as capitals because
  // their virtual key codes are the capital letters.
  void Keys(std::initializer_list<UINT> vks, bool shift = false, bool ctrl = false) {
    if (shift) InjectKey(VK_SHIFT, true);
    if (ctrl) InjectKey(VK_CONTROL, true);
    for (UINT vk : vks) InjectKeyPress(vk);
    if (ctrl) InjectKey(VK_CONTROL, false);
    if (shift) InjectKey(VK_SHIFT, false);
    PumpUntilIdle();
  }
};

// The document window's pixels, row by row.
std::vector<COLORREF> Shot(HWND w, const RECT& r) {
  // The rectangle counts from the window's top left corner, and the pixels are read from the
  // screen, so they show what the user would see.
  RECT wr;
  GetWindowRect(w, &wr);
  HDC screen = GetDC(nullptr);
  // Stored row by row, so pixel i lies at x = i % width. The caret test depends on this order.
  std::vector<COLORREF> px;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) px.push_back(GetPixel(screen, wr.left + x, wr.top + y));
  ReleaseDC(nullptr, screen);
  return px;
}

TEST(EditWindow, TypingEnterAndBackspaceByKeys) {
  EditHost h("<p>one</p>");
  h.Click(300, 8);  // right of the text: the caret goes to its end
  InjectText("abc");
  PumpUntilIdle();
  EXPECT_EQ(h.Body(), "<P>oneabc</P>");
  h.Keys({VK_RETURN});
  // These bytes are the character in UTF-8. The markup read back through EditText is in GBK, hence
  // Gbk() around the expected text.
  InjectText("\xE4\xB8\xAD");  // 中 through the input method
  PumpUntilIdle();
  EXPECT_EQ(h.Body(), Gbk("<P>oneabc</P><P>中</P>"));
  h.Keys({VK_RETURN}, true);  // Shift+Enter: a line break
  EXPECT_EQ(h.Body(), Gbk("<P>oneabc</P><P>中<BR></P>"));
  h.Keys({VK_BACK, VK_BACK, VK_BACK});  // the break, the character, the paragraph boundary
  EXPECT_EQ(h.Body(), "<P>oneabc</P>");
  // Undo takes back one Backspace, the last, which had joined the paragraphs. The second paragraph
  // therefore returns empty, without its character or line break, and redo joins the two again.
  h.Keys({'Z'}, false, true);
  EXPECT_EQ(h.Body(), Gbk("<P>oneabc</P><P></P>"));
  h.Keys({'Y'}, false, true);
  EXPECT_EQ(h.Body(), "<P>oneabc</P>");
}

TEST(EditWindow, SelectingWithShiftArrowsAndDoubleClick) {
  EditHost h("<p>alpha beta</p>");
  h.Click(1, 8);
  h.Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT}, true);
  EXPECT_EQ(h.Selected(), "alp");
  // The anchor is still at the start of the line, so End stretches the three selected characters
  // to the whole line instead of beginning a new selection there.
  h.Keys({VK_END}, true);
  EXPECT_EQ(h.Selected(), "alpha beta");
  h.Keys({'B'}, false, true);
  EXPECT_EQ(h.Body(), "<P><B>alpha beta</B></P>");
  // A double click takes the word under it.
  h.Click(1, 8);
  // The double click message is injected directly, with no click before it at that place. The
  // click at x = 1 has already dropped the old selection, so "beta" can only come from this one.
  h.Mouse(60, 8, WM_LBUTTONDBLCLK);
  h.Mouse(60, 8, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(h.Selected(), "beta");
}

// Up and Down keep the caret's column across a line too short to reach it; any other move
// starts a new column.
TEST(EditWindow, UpAndDownKeepTheColumn) {
  // Six characters into the first or the last line, then two lines down or up.
  struct Case {
    // Whether the caret first goes to the last line, so that the moves under test lead upwards.
    bool fromLast;
    UINT key;
    // The markup once X is typed. X after the sixth letter shows that the column survived the line
    // "ab", where the caret could stand no further right than column 2.
    const char* body;
  } cases[] = {
      {false, VK_DOWN, "<P>abcdefghij</P><P>ab</P><P>abcdefXghij</P>"},
      {true, VK_UP, "<P>abcdefXghij</P><P>ab</P><P>abcdefghij</P>"},
  };
  for (const Case& c : cases) {
    EditHost h("<p>abcdefghij</p><p>ab</p><p>abcdefghij</p>");
    h.Click(1, 8);
    // From column 0 two Downs reach the start of the last line. The six Rights that follow then
    // set the column there, as they do in the first line for the other case.
    if (c.fromLast) h.Keys({VK_DOWN, VK_DOWN});
    h.Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT});
    h.Keys({c.key, c.key});
    InjectText("X");
    PumpUntilIdle();
    EXPECT_EQ(h.Body(), c.body);
  }
  // A move along the short line takes its column.
  EditHost h("<p>abcdefghij</p><p>ab</p><p>abcdefghij</p>");
  h.Click(1, 8);
  // Six Rights give column 6, and Down stops behind "ab". Left then moves between a and b, which
  // makes the column 1, so the last Down lands behind the first a.
  h.Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_LEFT, VK_DOWN});
  InjectText("X");
  PumpUntilIdle();
  EXPECT_EQ(h.Body(), "<P>abcdefghij</P><P>ab</P><P>aXbcdefghij</P>");
}

TEST(EditWindow, ClipboardRoundTrip) {
  EditHost h("<p>copy <b>me</b></p>");
  h.Click(1, 8);
  h.Keys({VK_END}, true);
  SendMessage(h.Doc(), WM_COPY, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE t = GetClipboardData(CF_TEXT);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(t))), "copy me");
  GlobalUnlock(t);
  HANDLE html = GetClipboardData(RegisterClipboardFormat("HTML Format"));
  ASSERT_NE(html, nullptr);
  // The text is copied while the clipboard is open: the handle belongs to the clipboard, so it is
  // unlocked but not freed, and it must not be used after CloseClipboard.
  std::string fragment = static_cast<const char*>(GlobalLock(html));
  GlobalUnlock(html);
  CloseClipboard();
  // The clipboard's HTML format puts a header before the markup, so the fragment is searched for
  // and not compared with the whole. The paragraph tag is absent from it because the selection
  // lies inside one paragraph.
  EXPECT_NE(fragment.find("<!--StartFragment-->copy <B>me</B><!--EndFragment-->"), std::string::npos);
  // Paste at the start through the component's own paste command.
  h.Keys({VK_HOME});
  SendMessage(h.Doc(), WM_COMMAND, IDM_PASTE, 0);
  PumpUntilIdle();
  EXPECT_EQ(h.Body(), "<P>copy <B>me</B>copy <B>me</B></P>");
  // Cut takes it all away again (no empty formats stay); plain text pastes as text.
  h.Keys({'A'}, false, true);
  h.Keys({'X'}, false, true);
  EXPECT_EQ(h.Body(), "<P></P>");
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The cut has just filled the clipboard. Emptying it leaves plain text as the only format, so
  // the paste below cannot pick up HTML.
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, 8);
  strcpy(static_cast<char*>(GlobalLock(g)), "a<b>");
  GlobalUnlock(g);
  // On success the clipboard owns the memory, so it is not freed here. Eight bytes are enough for
  // the four characters and their terminator.
  SetClipboardData(CF_TEXT, g);
  CloseClipboard();
  h.Keys({'V'}, false, true);
  // The angle brackets come back as entities, which shows that the text was not parsed as a tag.
  EXPECT_EQ(h.Body(), "<P>a&lt;b&gt;</P>");
}

TEST(EditWindow, CaretBlinksAndSelectionIsHighlighted) {
  EditHost h("<p>some text to select</p>");
  h.Click(1, 8);
  RECT band{0, 0, 200, 20};
  std::vector<COLORREF> on = Shot(h.Doc(), band);
  // The timer message is sent by hand so that the test does not depend on real time passing
  // between the two shots.
  SendMessage(h.Doc(), WM_TIMER, 0x5143, 0);  // the blink turns the caret off
  UpdateWindow(h.Doc());
  PumpUntilIdle();
  std::vector<COLORREF> off = Shot(h.Doc(), band);
  // The bounds start outside the band. If no pixel changed, maxX - minX would be -1001 and pass
  // the width check, so the check on the count is what catches a missing caret.
  int changed = 0, minX = 1000, maxX = -1;
  for (size_t i = 0; i < on.size(); ++i)
    if (on[i] != off[i]) {
      ++changed;
      // The band is 200 pixels wide, so index 405, for example, is x = 5 in the third row.
      int x = int(i % 200);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_GE(changed, 12);  // a bar about a line high
  EXPECT_LE(maxX - minX, 1);  // two pixels wide at most
  EXPECT_LE(maxX, 3);  // at the start of the line

  // A selection is drawn inverted over its text.
  auto dark = [&](const std::vector<COLORREF>& px) {
    int n = 0;
    // Each comparison adds 0 or 1. A pixel counts as dark when all three channels are below 80,
    // which leaves out a pixel with even one bright channel.
    for (COLORREF c : px) n += GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
    return n;
  };
  // Counted on the shot without the caret, so the caret's own pixels do not raise the starting
  // value.
  int before = dark(off);
  h.Keys({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, true);
  std::vector<COLORREF> sel = Shot(h.Doc(), band);
  // Inverting turns the light background behind four letters dark, which adds far more dark pixels
  // than the letters themselves lose by turning light.
  EXPECT_GT(dark(sel), before + 100);
}

TEST(EditWindow, ClickedImageBecomesAControlRange) {
  // The size comes from the attributes, so the layout does not depend on the missing file. With
  // its border the image is 42 pixels wide and follows a single letter, which puts the click at
  // (25, 20) inside it.
  EditHost h("<p>x<img src=\"missing.png\" width=40 height=40 style=\"border:1px solid red\"></p>");
  h.Click(25, 20);
  IHTMLSelectionObject* sel = nullptr;
  h.doc->get_selection(&sel);
  BSTR type = nullptr;
  sel->get_type(&type);
  EXPECT_EQ(EditText(type), "Control");
  sel->Release();
  // Delete takes the image away.
  h.Keys({VK_DELETE});
  EXPECT_EQ(h.Body(), "<P>x</P>");
}

TEST(EditWindow, BrowseModeFollowsLinks) {
  TempDir dir;
  std::string target = dir.Write("t.htm", "<html><body>target</body></html>");
  EditHost h("<p><a href=\"file://" + target + "\">link text</a></p>", false);
  // Only the recorded lines are dropped, so that the first one left is caused by the click. The
  // count of documents is a separate field and keeps its value.
  h.log.lines.clear();
  h.Click(10, 8);
  ASSERT_TRUE(WaitFor([&] { return h.log.documents >= 2; }));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(h.log.lines.front().rfind("Before ", 0), 0u);
}

// Views that edit report their selection changes.
class CountingEditView : public CHtmlEditView {
 public:
  // Raised by each UpdateUI call. The test compares it before and after a command, since the setup
  // may already have raised it.
  int updates = 0;
  HRESULT UpdateUI() override {
    ++updates;
    return S_OK;
  }
};

TEST(EditWindow, EditViewTellsOfSelectionChanges) {
  BrowserHost host(300, 200);
  auto* view = new CountingEditView;
  CWnd* parent = CWnd::FromHandle(host.top);
  // Made with new and not deleted here: an MFC view frees itself once its window is destroyed, so
  // the pointer must not be used after DestroyWindow.
  ASSERT_TRUE(view->Create(nullptr, "DHtmlEditor", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), parent, 55554, nullptr));
  view->Navigate("about:blank");
  // Design mode is a property of the document, so the blank page has to finish loading first.
  ASSERT_TRUE(WaitFor([&] { return !view->GetBusy(); }));
  ASSERT_TRUE(view->SetDesignMode(TRUE));
  EXPECT_TRUE(view->GetDesignMode());
  // The document comes with a reference that the caller has to release.
  IDispatch* d = view->GetHtmlDocument();
  ASSERT_NE(d, nullptr);
  d->Release();
  int before = view->updates;
  EXPECT_EQ(view->ExecCommand(IDM_SELECTALL), S_OK);
  EXPECT_GT(view->updates, before);
  // Masked, because the status can carry other bits, such as the one for a supported command.
  EXPECT_EQ(view->QueryStatus(IDM_BOLD) & OLECMDF_ENABLED, DWORD(OLECMDF_ENABLED));
  view->DestroyWindow();
  PumpUntilIdle();
}

// Edits one after another give the same layout as the finished text loaded afresh.
TEST(EditWindow, EditedLayoutMatchesAFreshLayout) {
  // A fixed seed gives the same edits on each run. The numbers are reduced with % because the
  // standard fixes the generator's output but not that of its distributions.
  std::mt19937 rng(146);
  for (int round = 0; round < 20; ++round) {
    EditHost h("<p>first paragraph of text</p><p>second <b>bold</b> words</p>"
               "<table border=1><tr><td>cell one</td><td>two</td></tr></table><p>last</p>");
    for (int step = 0; step < 12; ++step) {
      // The two are drawn in this order, x before y, and the order is part of what makes a run
      // repeatable.
      int x = int(rng() % 300), y = int(rng() % 90);
      h.Click(x, y);
      switch (rng() % 6) {
        case 0: InjectText("xy z"); break;
        case 1: h.Keys({VK_RETURN}); break;
        case 2: h.Keys({VK_BACK}); break;
        case 3: h.Keys({VK_DELETE}); break;
        case 4: h.Keys({VK_RIGHT, VK_RIGHT}, true); break;
        default: h.Keys({'B'}, false, true); break;
      }
      PumpUntilIdle();
    }
    // The same markup in a second browser: every element at the same place.
    IHTMLElement* html = nullptr;
    // The document element is reached through IHTMLDocument3, which IHTMLDocument2 does not offer.
    IHTMLDocument3* d3 = nullptr;
    h.doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(&d3));
    d3->get_documentElement(&html);
    BSTR outer = nullptr;
    html->get_outerHTML(&outer);
    std::string markup = std::string(BstrToString(outer));
    SysFreeString(outer);
    html->Release();
    // The empty page is only a start. Load then replaces it with the edited markup as it stands,
    // since that already has its own html, head and style.
    EditHost fresh("");
    fresh.Load(markup);
    IHTMLElementCollection* a = nullptr;
    IHTMLElementCollection* b = nullptr;
    h.doc->get_all(&a);
    fresh.doc->get_all(&b);
    long na = 0, nb = 0;
    a->get_length(&na);
    b->get_length(&nb);
    // Stops the test if the trees differ in size, because the loop pairs elements by index and
    // would otherwise ask for one that does not exist.
    ASSERT_EQ(na, nb) << markup;
    for (long i = 0; i < na; ++i) {
      VARIANT v;
      v.vt = VT_I4;
      v.lVal = i;
      IDispatch* da = nullptr;
      IDispatch* db = nullptr;
      a->item(v, v, &da);
      b->item(v, v, &db);
      IHTMLElement* ea = nullptr;
      IHTMLElement* eb = nullptr;
      da->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&ea));
      db->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&eb));
      long xa, ya, xb, yb;
      ea->get_offsetLeft(&xa);
      ea->get_offsetTop(&ya);
      eb->get_offsetLeft(&xb);
      eb->get_offsetTop(&yb);
      // The markup in the message makes a failure reproducible without replaying the random edits.
      EXPECT_EQ(xa, xb) << markup << " element " << i;
      EXPECT_EQ(ya, yb) << markup << " element " << i;
      // Each item call gave one reference and each QueryInterface another, so every round of the
      // loop has four to give back.
      for (IUnknown* u : std::vector<IUnknown*>{ea, eb, da, db}) u->Release();
    }
    a->Release();
    b->Release();
    d3->Release();
  }
}

}  // namespace
