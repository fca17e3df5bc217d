// What the user does in a page: links, hovering, forms with their submission, typing, zoom,
// selection and copy.
#include <gtest/gtest.h>

#include "BrowserTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Moves the pointer there before pressing, as a real mouse would, and pumps so that the effects
// are in place on return. The coordinates are relative to the client area.
void Click(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  PumpUntilIdle();
}

// Holds the modifiers down around the one key and then releases them, so none stays pressed for
// the next call.
void Press(UINT vk, std::initializer_list<UINT> mods = {}) {
  for (UINT m : mods) InjectKey(m, true);
  InjectKeyPress(vk);
  for (UINT m : mods) InjectKey(m, false);
  PumpUntilIdle();
}

// Only hovers: the pointer moves with no button pressed, which is enough to change the status
// text.
void Move(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  PumpUntilIdle();
}

// Fixed boxes so that the tests know where things are.
const char kLinks[] =
    "<html><head><style>body{margin:0} a{display:block;height:20px}</style></head><body>"
    "<a href=\"b.htm\">next</a><a href=\"b.htm\" target=\"_blank\">new</a><p>plain</p></body></html>";

// With no margin and blocks 20 pixels high, the first link covers y 0 to 20 and the second y 20 to
// 40. A point at y = 10 is therefore on the first, and y = 100 is on neither.
TEST(WebBrowserInteraction, ClickingALinkNavigatesWithTheEventsAndHoverShowsIt) {
  TempDir dir;
  std::string a = dir.Write("a.htm", kLinks);
  std::string b = dir.Write("b.htm", "<html><head><title>B</title></head><body>b</body></html>");
  BrowserHost host;
  ASSERT_TRUE(host.Go(a));
  host.log.lines.clear();
  Move(host.Doc(), 10, 10);
  EXPECT_EQ(host.log.statuses.back(), "file://" + b);
  Move(host.Doc(), 10, 100);
  EXPECT_EQ(host.log.statuses.back(), "");
  Click(host.Doc(), 10, 10);
  // The count includes the page opened by Go, so the link's target is the second document.
  // Clearing the log's lines does not reset it.
  ASSERT_TRUE(host.WaitDocuments(2));
  std::string url = "file://" + b;
  // The full order for a second page. Command 2, going back, is now enabled because there is a
  // page to return to, while command 1, going forward, stays disabled.
  std::vector<std::string> want = {"Before " + url, "DownloadBegin", "State 1 0", "State 2 1", "Complete " + url,
                                   "Title B", "DownloadComplete", "Document " + url};
  EXPECT_EQ(host.log.lines, want);
}

// A link to a new window asks the host for one: its answer gets the page, a cancel drops it.
TEST(WebBrowserInteraction, ALinkToANewWindowAsksTheHost) {
  TempDir dir;
  std::string a = dir.Write("a.htm", kLinks);
  std::string b = dir.Write("b.htm", "<html><body>b</body></html>");
  BrowserHost other, host;  // the host on top, where the clicks go
  ASSERT_TRUE(host.Go(a));
  host.log.lines.clear();
  host.log.newWindowAnswer = other.browser;
  Click(host.Doc(), 10, 30);
  // The other browser has loaded nothing so far, so its first document is the link's target.
  ASSERT_TRUE(other.WaitDocuments(1));
  EXPECT_EQ(host.log.lines.front(), "NewWindow");
  EXPECT_EQ(std::string(other.browser->GetLocationURL()), "file://" + b);
  // The page that held the link stays where it was.
  EXPECT_EQ(std::string(host.browser->GetLocationURL()), "file://" + a);

  host.log.lines.clear();
  host.log.newWindowAnswer = nullptr;
  host.log.newWindowCancel = TRUE;
  Click(host.Doc(), 10, 30);
  PumpUntilIdle();
  // The request is all that is logged: once it is cancelled, neither browser is sent to the link.
  EXPECT_EQ(host.log.lines, std::vector<std::string>{"NewWindow"});
}

// A printf format whose only placeholder is the method, so any literal percent sign added here
// would have to be doubled. Every visible field is a block 20 pixels high, which gives the tops
// listed below, and the declared charset decides how the submitted text is encoded.
const char kForm[] =
    "<html><head><meta charset=\"gb2312\"><style>body{margin:0} input,select,textarea{display:block;margin:0;"
    "height:20px}</style></head><body>"
    "<form name=\"f\" action=\"/submit\" method=\"%s\">"
    "<input type=\"text\" name=\"user\" value=\"\" maxlength=\"16\">"
    "<input type=\"password\" name=\"pw\">"
    "<input type=\"checkbox\" name=\"keep\" value=\"yes\">"
    "<input type=\"radio\" name=\"r\" value=\"1\" checked><input type=\"radio\" name=\"r\" value=\"2\">"
    "<select name=\"branch\"><option value=\"1\">A<option value=\"2\">B</select>"
    "<textarea name=\"note\" rows=\"1\">hi</textarea>"
    "<input type=\"hidden\" name=\"h\" value=\"x y\">"
    "<input type=\"submit\" name=\"go\" value=\"OK\">"
    "</form></body></html>";
// Field tops: user 0, pw 20, keep 40, r1 60, r2 80, branch 100, note 120, submit 140.

std::string FormPage(const char* method) {
  char buf[2048];
  // The buffer has ample room for the form. A text grown beyond it would be cut off and not
  // overrun the buffer.
  std::snprintf(buf, sizeof buf, kForm, method);
  return buf;
}

TEST(WebBrowserInteraction, FormsSubmitByGetAndPostInThePagesCharset) {
  HttpFixture server;
  server.Set("/get.htm", {200, "text/html", FormPage("get")});
  server.Set("/post.htm", {200, "text/html", FormPage("post")});
  server.Set("/submit", {200, "text/html", "<html><body>done</body></html>"});
  // Each method gets its own browser, so the document count and the recorded post data start
  // afresh.
  for (const char* method : {"get", "post"}) {
    SCOPED_TRACE(method);
    BrowserHost host;
    ASSERT_TRUE(host.Go(server.Url(std::string("/") + method + ".htm")));
    HWND doc = host.Doc();
    Click(doc, 10, 10);  // focus the user name
    EXPECT_EQ(std::string(host.browser->GetActiveElementTag()), "INPUT");
    EXPECT_EQ(std::string(host.browser->GetActiveElementType()), "text");
    // The space and the character typed next test two encodings in one field: the space becomes a
    // plus sign, the character its two GB2312 bytes.
    InjectText("a b");
    InjectText("中");
    PumpUntilIdle();
    Click(doc, 10, 30);
    EXPECT_EQ(std::string(host.browser->GetActiveElementType()), "password");
    // An ampersand separates fields in the submitted data, so it has to arrive as %26.
    InjectText("p&");
    Click(doc, 5, 45);   // check "keep"
    // The two radio buttons share a name, so this one clears the first, and only r=2 is sent.
    Click(doc, 5, 85);   // the second radio button
    // The list opens as a menu under its field; the second entry is chosen from it.
    POINT list{10, 110};
    ClientToScreen(doc, &list);
    // The click and the keys are all injected before the pump, because the open menu keeps control
    // until an entry is chosen. The first Down goes to the first entry and the second Down to the
    // second.
    InjectMouse(list.x, list.y, WM_LBUTTONDOWN);
    InjectMouse(list.x, list.y, WM_LBUTTONUP);
    InjectKeyPress(VK_DOWN);
    InjectKeyPress(VK_DOWN);
    InjectKeyPress(VK_RETURN);
    PumpUntilIdle();
    Click(doc, 10, 150); // submit
    ASSERT_TRUE(host.WaitDocuments(2));
    EXPECT_EQ(std::string(host.browser->GetDocumentText()), "done");
    // The fields follow the order of the document, the hidden one included, and the button that
    // was clicked adds go=OK at the end.
    std::string data = "user=a+b%D6%D0&pw=p%26&keep=yes&r=2&branch=2&note=hi&h=x+y&go=OK";
    auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The submission is the latest request, after the one that fetched the form itself.
    const auto& r = requests.back();
    if (std::string(method) == "get") {
      EXPECT_EQ(r.method, "GET");
      EXPECT_EQ(r.target, "/submit?" + data);
      // With GET the fields travel in the address, so the host sees no post data.
      EXPECT_EQ(host.log.lastPost, "");
    } else {
      EXPECT_EQ(r.method, "POST");
      EXPECT_EQ(r.target, "/submit");
      EXPECT_EQ(r.body, data);
      EXPECT_NE(r.headers.find("application/x-www-form-urlencoded"), std::string::npos);
      EXPECT_EQ(host.log.lastPost, data);  // the host saw the bytes and could have cancelled
    }
  }
}

TEST(WebBrowserInteraction, ASubmissionIsANavigationTheHostCanCancel) {
  TempDir dir;
  std::string page = dir.Write("form.htm", "<form><input name=\"QevAddUsrCommand\" value=\"2\"><input name=\"user\" "
                                           "value=\"u\"><input type=\"submit\" name=\"s\" value=\"x\"></form>");
  BrowserHost host;
  ASSERT_TRUE(host.Go(page));
  // Set only after the page has loaded, since it would stop that navigation too.
  host.log.cancelBefore = true;
  host.log.lines.clear();
  // A form without an action goes back to its own address with the fields as the query.
  EXPECT_TRUE(host.browser->SubmitForm("user"));
  PumpUntilIdle();
  // The submit button's s=x is missing because no button was clicked: a button adds its value only
  // when it is the one that submits.
  EXPECT_EQ(host.log.lines, std::vector<std::string>{"Before file://" + page + "?QevAddUsrCommand=2&user=u"});
  EXPECT_EQ(std::string(host.browser->GetLocationURL()), "file://" + page);
}

// The keyboard alone: Tab through the fields and links, type, tick, and follow a link.
TEST(WebBrowserInteraction, TabMovesThroughFieldsAndLinks) {
  TempDir dir;
  std::string page = dir.Write("k.htm", "<form><input name=\"a\"><input type=\"checkbox\" name=\"c\"></form>"
                                        "<a href=\"next.htm\">next</a>");
  dir.Write("next.htm", "<html><body>next page</body></html>");
  BrowserHost host;
  ASSERT_TRUE(host.Go(page));
  SetFocus(host.Doc());
  // The window has the focus but no field does yet, and the body then counts as the active
  // element.
  EXPECT_EQ(std::string(host.browser->GetActiveElementTag()), "BODY");
  Press(VK_TAB);
  EXPECT_EQ(std::string(host.browser->GetActiveElementType()), "text");
  InjectText("7");
  Press(VK_TAB);
  EXPECT_EQ(std::string(host.browser->GetActiveElementType()), "checkbox");
  Press(VK_SPACE);
  EXPECT_EQ(std::string(host.browser->GetFieldValue("a")), "7");
  Press(VK_TAB);  // the link
  // A focused link is also reported as BODY, so this alone does not prove where the focus is.
  // Shift+Tab leading back to the check box does.
  EXPECT_EQ(std::string(host.browser->GetActiveElementTag()), "BODY");
  Press(VK_TAB, {VK_SHIFT});  // back to the check box, still ticked
  EXPECT_EQ(std::string(host.browser->GetActiveElementType()), "checkbox");
  // The refused submission serves to read the fields: its address shows their values, and the page
  // stays open for the rest of the test.
  host.log.cancelBefore = true;
  host.browser->SubmitForm("a");
  // A ticked check box without a value attribute is sent as "on".
  EXPECT_EQ(host.log.lines.back(), "Before file://" + page + "?a=7&c=on");
  // Has to be undone, or the link followed below would be refused as well.
  host.log.cancelBefore = false;
  Press(VK_TAB);
  Press(VK_RETURN);
  ASSERT_TRUE(host.WaitDocuments(2));
  EXPECT_EQ(std::string(host.browser->GetDocumentText()), "next page");
}

TEST(WebBrowserInteraction, ZoomChangesTheLayoutOfThePage) {
  TempDir dir;
  // Sixty letters in a cell that may not wrap keep the table wider than the window, so the
  // document's width follows the size of the font.
  std::string page = dir.Write("z.htm", "<html><body><table><tr><td nowrap>" + std::string(60, 'W') +
                                            "</td></tr></table><input name=\"q\"></body></html>");
  BrowserHost host(300, 200);
  ASSERT_TRUE(host.Go(page));
  host.browser->SetFieldValue("q", "kept");
  VARIANT out;
  // With no input value the command only reports the present zoom. The result 2 is the middle of
  // the steps 0 to 4.
  host.browser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, &out);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 2);
  std::vector<LONG> widths;
  for (int z : {0, 2, 4}) {
    VARIANT in;
    in.vt = VT_I4;
    in.lVal = z;
    host.browser->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr);
    // Read straight after each change without pumping, so the new layout has to be there when it
    // is asked for.
    widths.push_back(host.browser->GetDocumentSize().cx);
  }
  EXPECT_LT(widths[0], widths[1]);
  EXPECT_LT(widths[1], widths[2]);
  EXPECT_EQ(host.browser->GetZoom(), 4);
  EXPECT_EQ(std::string(host.browser->GetFieldValue("q")), "kept");  // what was typed stays
}

TEST(WebBrowserInteraction, SelectedTextIsCopiedAsSystemText) {
  TempDir dir;
  std::string page = dir.Write("s.htm", Gbk("<html><head><meta charset=gbk></head><body style=\"margin:0\">"
                                             "<p style=\"margin:0\">第一段</p><p style=\"margin:0\">second</p></body></html>"));
  BrowserHost host;
  ASSERT_TRUE(host.Go(page));
  // Copying is known to the browser but not available while nothing is selected. The enabled bit
  // appears after the selection below.
  EXPECT_EQ(host.browser->QueryStatusWB(OLECMDID_COPY), OLECMDF_SUPPORTED);  // nothing selected
  host.browser->ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
  // Two paragraphs are joined by a single line feed, and the text is in GBK like the page.
  EXPECT_EQ(std::string(host.browser->GetSelectedText()), Gbk("第一段\nsecond"));
  EXPECT_EQ(host.browser->QueryStatusWB(OLECMDID_COPY), OLECMDF_SUPPORTED | OLECMDF_ENABLED);
  // Goes through the window's command message and not ExecWB, so this route to copying is covered
  // too.
  SendMessage(host.Doc(), WM_COMMAND, 57634, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(h, nullptr);
  std::string clip = static_cast<const char*>(GlobalLock(h));
  GlobalUnlock(h);
  CloseClipboard();
  EXPECT_EQ(clip, Gbk("第一段\nsecond"));
  // A drag over the second line selects only it.
  POINT a{2, 20}, b{40, 24};
  ClientToScreen(host.Doc(), &a);
  ClientToScreen(host.Doc(), &b);
  InjectMouse(a.x, a.y, WM_LBUTTONDOWN);
  // The move comes while the button is held, which is what turns the press into a drag. Both
  // points are below the first line.
  InjectMouse(b.x, b.y, WM_MOUSEMOVE);
  InjectMouse(b.x, b.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(std::string(host.browser->GetSelectedText()), "second");
}

// Save As writes the page as it came, in its own charset.
TEST(WebBrowserInteraction, SaveAsWritesThePageAsLoaded) {
  TempDir dir;
  // Kept as raw bytes, so that the comparison at the end also notices a change of encoding.
  const std::string bytes = Gbk("<html><body>保存</body></html>");
  std::string page = dir.Write("p.htm", bytes);
  BrowserHost host;
  ASSERT_TRUE(host.Go(page));
  VARIANT file;
  file.vt = VT_BSTR;
  // The variant owns this string, and VariantClear frees it after the call.
  file.bstrVal = SysAllocStringA((dir.path + "/copy.htm").c_str());
  host.browser->ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_DONTPROMPTUSER, &file, nullptr);
  VariantClear(&file);
  // Opened in binary mode so that no line end is translated before the comparison.
  FILE* f = std::fopen((dir.path + "/copy.htm").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[256];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  // Built with the length that was read, because the buffer has no terminator.
  EXPECT_EQ(std::string(buf, n), bytes);
}

TEST(WebBrowserInteraction, KeysAndTheWheelScrollALongPage) {
  TempDir dir;
  std::string body;
  // A hundred paragraphs are far taller than the 200 pixel window, so there is room for every
  // scroll step below.
  for (int i = 0; i < 100; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  std::string page = dir.Write("long.htm", "<html><body>" + body + "</body></html>");
  BrowserHost host(300, 200);
  ASSERT_TRUE(host.Go(page));
  HWND doc = host.Doc();
  EXPECT_EQ(GetScrollPos(doc, SB_VERT), 0);
  SetFocus(doc);
  InjectKeyPress(VK_NEXT);
  PumpUntilIdle();
  int afterPage = GetScrollPos(doc, SB_VERT);
  EXPECT_GT(afterPage, 100);
  POINT p{50, 50};
  ClientToScreen(doc, &p);
  // A negative delta is one notch towards the user, which scrolls down, here by 48 pixels from
  // wherever Page Down stopped.
  InjectMouse(p.x, p.y, WM_MOUSEWHEEL, -WHEEL_DELTA);
  PumpUntilIdle();
  EXPECT_EQ(GetScrollPos(doc, SB_VERT), afterPage + 48);
  InjectKeyPress(VK_END);
  PumpUntilIdle();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(doc, SB_VERT, &si);
  // nMax is the last position inclusive, so the furthest the page can scroll is nMax + 1 - nPage.
  // With nMax 999 and nPage 200, for example, that is 800.
  EXPECT_EQ(si.nPos, si.nMax + 1 - static_cast<int>(si.nPage));
  InjectKeyPress(VK_HOME);
  PumpUntilIdle();
  EXPECT_EQ(GetScrollPos(doc, SB_VERT), 0);
}

}  // namespace
