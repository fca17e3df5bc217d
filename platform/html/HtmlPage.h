// One laid-out page of the web browser control: the document model (changeable and laid out
// again on demand), its drawing through the layer's GDI, hit tests, links and the page's form
// fields. Texts at this boundary are UTF-8 except where marked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qhtml {

// What a page needs of the window that shows it.
class PageHost {
 public:
  virtual ~PageHost() = default;
  virtual void OnPageTitle(const std::string& title) = 0;
  virtual void OnPageCursor(bool hand) = 0;
  // The bytes of a style sheet or image, or false when it is not (yet) at hand; a later
  // ImageArrived hands over an image that came late, a style sheet that came late is read
  // when the page is built again (Rebuild).
  virtual bool LoadSubresource(const std::string& url, std::string& bytes, bool styleSheet) = 0;
};

// A form submission or a link the user chose.
struct PageAction {
  enum Kind { None, Link, Submit } kind = None;
  std::string url;  // absolute, UTF-8
  std::string target;
  std::string postData;  // bytes of the form, in the page's charset
  bool post = false;
};

class Page {
 public:
  // `charset` is the one the page was decoded from; form values go back in it.
  Page(PageHost& host, const std::string& htmlUtf8, const std::string& url, const std::string& charset, int zoom);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Lays the page out for a client area; the document's size follows.
  void Layout(int width, int height);
  int Width() const;
  int Height() const;
  // Draws the part of the page under `clip` (client coordinates) scrolled by (sx, sy).
  void Draw(HDC hdc, int sx, int sy, const RECT& clip);

  // Mouse at document coordinates (x, y), client (cx, cy). Answers whether anything must be
  // drawn again.
  bool MouseMove(int x, int y, int cx, int cy);
  bool MouseDown(int x, int y, int cx, int cy);
  bool MouseUp(int x, int y, int cx, int cy, PageAction& action);
  bool MouseLeave();
  // The address of the link under a point ("" when none).
  std::string LinkAt(int x, int y, int cx, int cy);
  // Keys for the focused field: characters (UTF-8 of one character) and key-downs. Tab and
  // Shift+Tab move the focus through the fields and links; Enter follows a focused link or
  // presses a focused button; Space toggles a focused check box or radio button.
  bool Char(const std::string& ch, PageAction& action);
  bool KeyDown(UINT vk, PageAction& action);
  // A drop-down list under the mouse button that was just released: its entries (UTF-8),
  // the chosen one and where it is (client coordinates); false when there is none.
  bool PendingList(std::vector<std::string>& labels, int& selected, RECT& where, int sx, int sy);
  void ChooseInList(int index);
  // The focused element's tag ("BODY" when no field has the focus) and its type attribute.
  std::string ActiveTag() const;
  std::string ActiveType() const;

  // A form field by name (the first match): its value, set for tests and hosts.
  bool SetFieldValue(const std::string& name, const std::string& value);
  std::string FieldValue(const std::string& name) const;
  // Submits the form that holds the named field as its submit button would.
  bool Submit(const std::string& fieldName, PageAction& action);

  // The text of the page, blocks on lines of their own; the selected text.
  std::string Text() const;
  void SelectAll();
  void SelectRect(int x0, int y0, int x1, int y1);
  std::string SelectedText() const;

  void ImageArrived(const std::string& url, const std::string& bytes);
  void SetZoom(int zoom);  // 0 smallest ... 4 largest, 2 normal
  // Builds the page again from the text it was made from (keeping what the user entered).
  void Rebuild();
  std::string Title() const;

  // For editing: elements that carry "data-qid" are known by that number (document
  // coordinates throughout). The text nearest a point: the number of the element around it
  // and the UTF-16 offset of the character boundary nearest x; false when the page has no text.
  bool TextAt(int x, int y, int& id, int& offset) const;
  // The caret's rectangle at an offset in the texts of element `id`.
  bool CaretAt(int id, int offset, RECT& r) const;
  // The boxes of the text from (idA, offA) to (idB, offB), the numbers in document order.
  void TextBoxes(int idA, int offA, int idB, int offB, std::vector<RECT>& out) const;
  bool ElementBox(int id, RECT& r) const;
  // The innermost numbered element under a point, -1 when none.
  int ElementAt(int x, int y) const;
  // Replaces `count` children of BODY, from the one numbered `first`, by the blocks of
  // `htmlUtf8` (numbered in document order with the rest), lays them out where the old ones
  // began and moves what follows. False, with the page as it was, when that cannot be done
  // here (floats, positioned boxes, blocks whose margins differ ...): the caller builds the
  // page again. Rebuild and SetZoom go on building from the text the page was made from.
  bool ReplaceBodyChildren(int first, int count, const std::string& htmlUtf8);

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

// Scale of fonts for the browser's text-size steps 0..4.
int ZoomPercent(int zoom);

}  // namespace qhtml
