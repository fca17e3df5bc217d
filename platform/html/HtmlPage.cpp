// The page engine over litehtml: litehtml parses and lays out, this file measures and draws
// through the layer's GDI (fonts, text, fills, images) and adds what the engine leaves to its
// host: the legacy presentation attributes, form fields and their submission, selection.
#include <litehtml/litehtml.h>
#include <litehtml/el_body.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>

#include "platform/html/HtmlPage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/base/CodePage.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/html/HtmlDepth.h"
#include "platform/html/HtmlSource.h"

namespace qhtml {

extern const char* const kMasterCss;

// Steps 0 to 4 run from the smallest to the largest text and 2 is the plain size. A step outside
// is pulled to the nearer end: -1 gives 70, 9 gives 150.
int ZoomPercent(int zoom) {
  static const int kPercent[5] = {70, 85, 100, 120, 150};
  return kPercent[std::clamp(zoom, 0, 4)];
}

namespace {

using litehtml::uint_ptr;

// GBK has no no-break space, so "&nbsp;" would be drawn as the converter's "?" marks; it is
// drawn and measured as the space it stands for.
std::string GbkForDrawing(const char* utf8) {
  // U+00A0 is the byte pair C2 A0 in UTF-8, and the extra step over the second byte makes one
  // space of the two. Measuring and drawing both convert through here, so a text is drawn as wide
  // as it was laid out.
  std::string text;
  for (const char* p = utf8; *p; ++p) {
    if (p[0] == '\xC2' && p[1] == '\xA0') {
      text += ' ';
      ++p;
    } else {
      text += *p;
    }
  }
  return QUtf8ToGbk(text);
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values, and
  // the bytes of non-ASCII UTF-8 text are negative where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

COLORREF Rgb(const litehtml::web_color& c) { return RGB(c.red, c.green, c.blue); }

void Fill(HDC hdc, int x, int y, int w, int h, COLORREF color) {
  if (w <= 0 || h <= 0) return;
  // FillRect leaves out the right and bottom edges, so exactly w by h pixels are painted.
  RECT rc{x, y, x + w, y + h};
  HBRUSH b = CreateSolidBrush(color);
  FillRect(hdc, &rc, b);
  DeleteObject(b);
}

// What a font handle of the engine points to. The widths are those text_width has measured, by
// UTF-8 text; they stay right because the HFONT is not changed once it is made.
struct Font {
  HFONT font = nullptr;
  litehtml::font_metrics fm;
  std::unordered_map<std::string, int> widths;
};

// A measuring DC shared by the pages of a thread.
HDC MeasureDc() {
  // Made at a thread's first measurement and kept from then on. Whoever selects a font into it
  // puts the old one back, since GDI does not delete an object that is still selected into a DC.
  thread_local HDC dc = CreateCompatibleDC(nullptr);
  return dc;
}

// Owns its bitmap, so it is held through unique_ptr and not copied: two copies would delete the
// same handle.
struct Image {
  gdi::Picture pic;
  HBITMAP premultiplied = nullptr;  // for pictures with transparency
  ~Image() {
    if (premultiplied) DeleteObject(premultiplied);
  }
};

// Opaque pictures go to the DC straight from their pixels. Those with transparency are turned into
// a second bitmap at their first drawing, which is kept in the Image for later paintings.
void DrawPicture(HDC hdc, Image& img, int x, int y, int w, int h) {
  if (img.pic.w <= 0 || img.pic.h <= 0 || w <= 0 || h <= 0) return;
  BITMAPINFO bmi = gdi::TopDownDib32(img.pic.w, img.pic.h);
  if (!img.pic.hasAlpha) {
    StretchDIBits(hdc, x, y, w, h, 0, 0, img.pic.w, img.pic.h, img.pic.px.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  if (!img.premultiplied) {
    void* bits = nullptr;
    img.premultiplied = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!img.premultiplied || !bits) return;
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < img.pic.px.size(); ++i) {
      uint32_t p = img.pic.px[i];
      uint32_t a = p >> 24;
      // AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha. Red 200 at
      // alpha 128 becomes 200 * 128 / 255 = 100.
      uint32_t r = ((p >> 16) & 255) * a / 255, g = ((p >> 8) & 255) * a / 255, b = (p & 255) * a / 255;
      out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, img.premultiplied);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(hdc, x, y, w, h, mem, 0, 0, img.pic.w, img.pic.h, bf);
  // The bitmap has to leave the memory DC before the DC goes, as it lives on in the Image and is
  // deleted there.
  SelectObject(mem, old);
  DeleteDC(mem);
}

class Container;

// A form field drawn in the classic look: text and password boxes, check boxes, radio
// buttons, drop-down lists, multi-line boxes and push buttons.
class FormField : public litehtml::html_tag {
 public:
  explicit FormField(const std::shared_ptr<litehtml::document>& doc, Container& c) : html_tag(doc), m_c(c) {}

  enum Kind { Text, Password, Check, Radio, Select, Area, Button, Hidden };
  Kind kind = Text;
  std::string type;  // lower case
  std::string value;
  bool checked = false;
  int selected = 0;
  std::vector<std::pair<std::string, std::string>> options;  // value, label
  bool focused = false;

  void parse_attributes() override;
  bool is_replaced() const override { return true; }
  int line_height() const override { return height(); }
  // The distance of the text line from the lower edge: a one-line box is the line plus 6 pixels
  // high and its text starts 3 below the top, which leaves 3 underneath.
  int get_base_line() override { return 3 + content_margins_bottom(); }
  void get_content_size(litehtml::size& sz, int max_width) override;
  int render(int x, int y, int max_width, bool second_pass = false) override;
  void draw(uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
  // The children are option labels, a text area's first content or a button's caption.
  // ReadChildren takes them into the field's own data and draw paints from that; drawing or
  // hitting them as page content too would show the text twice.
  void draw_children(uint_ptr, int, int, const litehtml::position*, litehtml::draw_flag, int) override {}
  litehtml::element::ptr get_child_by_point(int, int, int, int, litehtml::draw_flag, int) override { return nullptr; }
  const litehtml::tchar_t* get_cursor() override { return "default"; }
  std::string Name() const {
    const char* n = get_attr("name");
    return n ? n : "";
  }
  // The text that draw shows. For a list it is the chosen option's label, not the value that is
  // sent. For a button it is also what BuildSubmission sends, so a named submit button without a
  // value goes out as "Submit".
  std::string Label() const {
    if (kind == Button) {
      if (!value.empty()) return value;
      if (type == "reset") return "Reset";
      return "Submit";
    }
    if (kind == Select) return selected >= 0 && selected < (int)options.size() ? options[selected].second : "";
    if (kind == Password) {
      std::u16string u = QUtf8ToUtf16(value);
      // One star for each UTF-16 unit, not for each byte: a Chinese character takes three bytes in
      // UTF-8 but shows as a single star.
      return std::string(u.size(), '*');
    }
    return value;
  }
  // The state that Reset puts back. parse_attributes fills the value and the check mark,
  // ReadChildren adds what only the children tell: an area's text and a list's chosen option.
  std::string initialValue;
  bool initialChecked = false;
  int initialSelected = 0;
  bool childrenRead = false;
  void ReadChildren();

 private:
  Container& m_c;
};

// Body, table and cell elements that take their legacy presentation attributes as style.
std::string LegacyColor(const char* v) {
  std::string s = v;
  std::string low = Lower(s);
  if (low.rfind("rgb(", 0) == 0) return low;
  // Older pages leave out the hash sign: "FF0000" becomes "#FF0000". A colour name such as "red"
  // fails the test and passes unchanged.
  if (!s.empty() && s[0] != '#' && s.size() == 6 &&
      std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit((unsigned char)c); }))
    return "#" + s;
  return s;
}

// Adds a declaration block to an element's own style. Pages repeat the same few legacy
// attributes on every cell, so each distinct block is parsed once per thread.
void AddLegacyStyle(litehtml::style& to, const std::string& css, const litehtml::element* el) {
  if (css.empty()) return;
  thread_local std::unordered_map<std::string, litehtml::style> parsed;
  auto it = parsed.find(css);
  if (it == parsed.end()) {
    // Bounds the memory a thread can collect. The table is emptied as a whole, and a block that
    // comes up again is simply parsed again.
    if (parsed.size() > 256) parsed.clear();
    it = parsed.emplace(css, litehtml::style()).first;
    it->second.add(css.c_str(), nullptr, el);
  }
  to.combine(it->second);
}

class LegacyBody : public litehtml::el_body {
 public:
  using el_body::el_body;
  void parse_attributes() override {
    std::string style;
    if (const char* v = get_attr("bgcolor")) style += "background-color:" + LegacyColor(v) + ";";
    if (const char* v = get_attr("text")) style += "color:" + LegacyColor(v) + ";";
    // The address is left as written; Resolve makes it absolute when the picture is loaded or
    // drawn.
    if (const char* v = get_attr("background")) style += std::string("background-image:url(") + v + ");";
    AddLegacyStyle(m_style, style, this);
    el_body::parse_attributes();
  }
};

class LegacyTable : public litehtml::el_table {
 public:
  using el_table::el_table;
  void parse_attributes() override {
    std::string style;
    if (const char* v = get_attr("bgcolor")) style += "background-color:" + LegacyColor(v) + ";";
    // A border of 3 draws a 3 pixel raised frame around the table, while each cell gets a sunken
    // line of 1 pixel whatever the number. Zero, or an attribute without a number, gives no
    // border.
    if (const char* v = get_attr("border")) {
      int n = std::atoi(v);
      if (n > 0) style += "border:" + std::to_string(n) + "px outset #808080;";
    }
    AddLegacyStyle(m_style, style, this);
    el_table::parse_attributes();
  }
};

class LegacyCell : public litehtml::el_td {
 public:
  using el_td::el_td;
  void parse_attributes() override {
    std::string style;
    // The table's cellpadding and border reach its cells.
    for (auto p = parent(); p; p = p->parent()) {
      // The walk climbs over rows and row groups to the nearest table and stops there, so the
      // cells of a nested table do not take the padding of the outer one.
      if (Lower(p->get_tagName()) != "table") continue;
      if (const char* v = p->get_attr("cellpadding")) style += "padding:" + std::to_string(std::atoi(v)) + "px;";
      if (const char* v = p->get_attr("border"))
        if (std::atoi(v) > 0) style += "border:1px inset #808080;";
      break;
    }
    // Comes after what the table hands down, and only adds to it, since the table's part sets
    // padding and border but no colour.
    if (const char* v = get_attr("bgcolor")) style += "background-color:" + LegacyColor(v) + ";";
    AddLegacyStyle(m_style, style, this);
    el_td::parse_attributes();
  }
};

// The engine's host for one page: it supplies fonts, text widths, pictures, style sheets and the
// element classes above, and paints through GDI what the engine asks for. The engine holds its
// fonts as bare pointers into m_fonts, and each form field refers back to this object, so it has
// to outlive the document built with it.
class Container final : public litehtml::document_container {
 public:
  Container(PageHost& host, std::string url, std::string charset, int zoom)
      : m_host(host), m_base(std::move(url)), m_charset(std::move(charset)), m_zoom(zoom) {}
  ~Container() {
    for (auto& f : m_fonts)
      if (f->font) DeleteObject(f->font);
  }

  PageHost& m_host;
  std::string m_base;
  std::string m_charset;
  int m_zoom;
  int m_width = 0, m_height = 0;
  std::string m_title;
  std::vector<std::unique_ptr<Font>> m_fonts;
  std::map<std::string, std::unique_ptr<Image>> m_images;  // by absolute address; null when it failed
  // Filled by create_element while a document is parsed. The tree owns the fields and these are
  // weak, so every user locks an entry and passes over those whose element is gone.
  std::vector<std::weak_ptr<FormField>> m_fields;
  // The DC states saved by set_clip, innermost last; del_clip goes back to them one at a time.
  std::vector<int> m_clips;
  // Set only while Page::Draw runs. The engine's clip calls bring no DC along, so they use this
  // one and do nothing without it.
  HDC m_drawDc = nullptr;

  std::string Resolve(const char* src, const char* baseurl) const {
    // Addresses in a style sheet count from the sheet, not from the page: with the base
    // "css/main.css", the picture "bg.png" is looked for in the css folder.
    std::string base = baseurl && *baseurl ? ResolveUrl(m_base, baseurl) : m_base;
    return ResolveUrl(base, src ? src : "");
  }

  // Fonts.
  uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                       unsigned int decoration, litehtml::font_metrics* fm) override {
    std::string face = faceName ? faceName : "";
    // Only the first family of a list is asked for, without its quotes and outer blanks: from "'My
    // Face', serif" remains My Face.
    face = face.substr(0, face.find(','));
    face.erase(std::remove(face.begin(), face.end(), '"'), face.end());
    face.erase(std::remove(face.begin(), face.end(), '\''), face.end());
    while (!face.empty() && face.front() == ' ') face.erase(face.begin());
    while (!face.empty() && face.back() == ' ') face.pop_back();
    std::string low = Lower(face);
    // CreateFont gets the face name in GBK, like the text given to TextOut. The generic CSS
    // families name no real font, so they are mapped to installed Chinese faces.
    std::string gbkFace;
    if (low.empty() || low == "serif" || low == "sans-serif" || low == "cursive" || low == "fantasy")
      gbkFace = "\xCB\xCE\xCC\xE5";  // 宋体
    else if (low == "monospace")
      gbkFace = "\xD0\xC2\xCB\xCE\xCC\xE5";  // 新宋体
    else
      gbkFace = QUtf8ToGbk(face);
    // A style sheet may ask for any size; glyphs past a few hundred pixels only cost seconds and
    // gigabytes to render, and no screen shows them whole.
    constexpr int kLargestFontPx = 512;
    // The product is formed in long long, so that a huge size cannot overflow before the upper
    // bound applies. Size 16 at zoom 4 gives 16 * 150 / 100 = 24. Size 1 at zoom 0 comes to 0 and
    // is raised to 1, because CreateFont reads a height of 0 as its default size.
    int px = std::clamp(int(std::min<long long>(kLargestFontPx, 1LL * size * ZoomPercent(m_zoom) / 100)), 1,
                        kLargestFontPx);
    auto f = std::make_unique<Font>();
    // A negative height asks GDI for the height of the characters themselves, without the leading,
    // which is how a CSS font size is meant.
    f->font = CreateFont(-px, 0, 0, 0, weight, italic == litehtml::fontStyleItalic,
                         (decoration & litehtml::font_decoration_underline) != 0,
                         (decoration & litehtml::font_decoration_linethrough) != 0, GB2312_CHARSET, 0, 0, 0, 0,
                         gbkFace.c_str());
    HDC dc = MeasureDc();
    HGDIOBJ old = SelectObject(dc, f->font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    f->fm.ascent = tm.tmAscent;
    f->fm.descent = tm.tmDescent;
    f->fm.height = tm.tmHeight;
    // TEXTMETRIC has no x-height, so it is estimated from the ascent: 14 gives 7.
    f->fm.x_height = tm.tmAscent * 55 / 100;
    // Spaces need drawing only where a line runs under or through them; it would otherwise break
    // off between the words.
    f->fm.draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    if (fm) *fm = f->fm;
    m_fonts.push_back(std::move(f));
    // The vector holds pointers, so the Font stays where it is when the vector grows and the
    // handle remains valid.
    return reinterpret_cast<uint_ptr>(m_fonts.back().get());
  }
  void delete_font(uint_ptr) override {}  // fonts live as long as the page
  int text_width(const char* text, uint_ptr hFont) override {
    auto* f = reinterpret_cast<Font*>(hFont);
    if (!f || !text) return 0;
    // The conversion to GBK and the question to GDI are paid once for each distinct text in a
    // font. Carets and hit tests measure many prefixes of one text and profit from it too.
    auto it = f->widths.find(text);
    if (it != f->widths.end()) return it->second;
    std::string gbk = GbkForDrawing(text);
    HDC dc = MeasureDc();
    HGDIOBJ old = SelectObject(dc, f->font);
    SIZE sz{};
    GetTextExtentPoint32(dc, gbk.c_str(), static_cast<int>(gbk.size()), &sz);
    SelectObject(dc, old);
    f->widths.emplace(text, sz.cx);
    return sz.cx;
  }
  void draw_text(uint_ptr hdc, const char* text, uint_ptr hFont, litehtml::web_color color,
                 const litehtml::position& pos) override {
    auto* f = reinterpret_cast<Font*>(hFont);
    if (!f || !text) return;
    HDC dc = reinterpret_cast<HDC>(hdc);
    std::string gbk = GbkForDrawing(text);
    HGDIOBJ old = SelectObject(dc, f->font);
    // Without this GDI would paint a box in the DC's background colour behind the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Rgb(color));
    TextOut(dc, pos.x, pos.y, gbk.c_str(), static_cast<int>(gbk.size()));
    SelectObject(dc, old);
  }
  // Taken at 96 dots per inch: 9 points are 12 pixels, and 10 points give 13, the fraction being
  // dropped.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 12; }
  const char* get_default_font_name() const override { return "serif"; }

  void draw_list_marker(uint_ptr hdc, const litehtml::list_marker& marker) override {
    HDC dc = reinterpret_cast<HDC>(hdc);
    const auto& p = marker.pos;
    switch (marker.marker_type) {
      case litehtml::list_style_type_none: return;
      case litehtml::list_style_type_square: Fill(dc, p.x, p.y, p.width, p.height, Rgb(marker.color)); return;
      case litehtml::list_style_type_circle:
      case litehtml::list_style_type_disc: {
        HBRUSH b = marker.marker_type == litehtml::list_style_type_disc ? CreateSolidBrush(Rgb(marker.color))
                                                                        : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        HPEN pen = CreatePen(PS_SOLID, 1, Rgb(marker.color));
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, pen);
        Ellipse(dc, p.x, p.y, p.x + p.width, p.y + p.height);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(pen);
        // Only the brush made for the filled disc is deleted; the hollow circle uses a stock
        // object, which belongs to the system.
        if (marker.marker_type == litehtml::list_style_type_disc) DeleteObject(b);
        return;
      }
      default: {
        if (!marker.font) return;
        // Every remaining marker type is written as a decimal number with a dot. It is set against
        // the right edge of the marker's box, so that "9." and "10." end at the same place.
        std::string t = std::to_string(marker.index) + ".";
        int w = text_width(t.c_str(), marker.font);
        litehtml::position at = p;
        at.x = p.x + p.width - w;
        draw_text(hdc, t.c_str(), marker.font, marker.color, at);
      }
    }
  }

  // Images.
  Image* FindImage(const std::string& url) {
    // Null stands both for an address not seen yet and for a picture that could not be decoded;
    // load_image tells the two apart by asking the map for the key.
    auto it = m_images.find(url);
    return it == m_images.end() ? nullptr : it->second.get();
  }
  void AddImage(const std::string& url, const std::string& bytes) {
    auto img = std::make_unique<Image>();
    std::string error;
    if (!gdi::DecodeAny(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), img->pic, error)) {
      // The failure is remembered as an entry without a picture, so that load_image does not ask
      // the host for the same bytes again.
      m_images[url] = nullptr;
      return;
    }
    m_images[url] = std::move(img);
  }
  void load_image(const char* src, const char* baseurl, bool) override {
    std::string url = Resolve(src, baseurl);
    if (m_images.count(url)) return;
    std::string bytes;
    // When the host has no bytes, the address stays unknown. They can still come in later through
    // Page::ImageArrived, which lays the page out again.
    if (m_host.LoadSubresource(url, bytes, false)) AddImage(url, bytes);
  }
  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    Image* img = FindImage(Resolve(src, baseurl));
    sz.width = img ? img->pic.w : 0;
    sz.height = img ? img->pic.h : 0;
  }
  void draw_background(uint_ptr hdc, const litehtml::background_paint& bg) override {
    HDC dc = reinterpret_cast<HDC>(hdc);
    const auto& cb = bg.clip_box;
    if (bg.color.alpha > 0) Fill(dc, cb.x, cb.y, cb.width, cb.height, Rgb(bg.color));
    if (bg.image.empty()) return;
    Image* img = FindImage(Resolve(bg.image.c_str(), bg.baseurl.c_str()));
    // The tiling loops below advance by this width and height, so a zero here would keep them from
    // ending.
    if (!img || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, cb.x, cb.y, cb.x + cb.width, cb.y + cb.height);
    int w = bg.image_size.width, h = bg.image_size.height;
    int x0 = bg.position_x, y0 = bg.position_y;
    bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Goes back by whole tiles to the first one at or before the edge of the box. With x0 at 50,
    // the edge at 10 and a width of 30, x0 becomes 20 and then -10, and the tiles stay in step
    // with the given position.
    if (rx)
      while (x0 > cb.x) x0 -= w;
    if (ry)
      while (y0 > cb.y) y0 -= h;
    // In a direction without repetition the bound is one past the start, so that loop draws a
    // single tile.
    for (int y = y0; y < (ry ? cb.y + cb.height : y0 + 1); y += h)
      for (int x = x0; x < (rx ? cb.x + cb.width : x0 + 1); x += w) DrawPicture(dc, *img, x, y, w, h);
    RestoreDC(dc, saved);
  }
  void draw_borders(uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override {
    HDC dc = reinterpret_cast<HDC>(hdc);
    // Gives the raised and sunken looks their light and shade. Raised borders are light at the top
    // and left and dark at the bottom and right, sunken ones the other way round. A grey of 128
    // becomes 224 where it is lit and 85 in the shade.
    auto side = [&](const litehtml::border& s, bool lightSide) -> COLORREF {
      COLORREF c = Rgb(s.color);
      bool light = (s.style == litehtml::border_style_outset && lightSide) ||
                   (s.style == litehtml::border_style_inset && !lightSide);
      bool dark = (s.style == litehtml::border_style_outset && !lightSide) ||
                  (s.style == litehtml::border_style_inset && lightSide);
      if (light) return RGB(std::min(255, GetRValue(c) + 96), std::min(255, GetGValue(c) + 96), std::min(255, GetBValue(c) + 96));
      if (dark) return RGB(GetRValue(c) * 2 / 3, GetGValue(c) * 2 / 3, GetBValue(c) * 2 / 3);
      return c;
    };
    auto visible = [](const litehtml::border& s) {
      return s.width > 0 && s.style != litehtml::border_style_none && s.style != litehtml::border_style_hidden;
    };
    // The left and right sides are painted last and over the full height, so the corners take
    // their colour.
    if (visible(b.top)) Fill(dc, p.x, p.y, p.width, b.top.width, side(b.top, true));
    if (visible(b.bottom)) Fill(dc, p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width, side(b.bottom, false));
    if (visible(b.left)) Fill(dc, p.x, p.y, b.left.width, p.height, side(b.left, true));
    if (visible(b.right)) Fill(dc, p.x + p.width - b.right.width, p.y, b.right.width, p.height, side(b.right, false));
  }

  void set_caption(const char* caption) override {
    m_title = caption ? caption : "";
  }
  // A base that is itself relative is resolved against the page's address first. From here on
  // links, pictures and forms all start from the new base.
  void set_base_url(const char* base_url) override {
    if (base_url && *base_url) m_base = ResolveUrl(m_base, base_url);
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  // Reached from within the engine's handling of the released button. The click is only noted
  // here; Page::MouseUp clears m_clicked before that call and hands the result to its caller
  // afterwards.
  void on_anchor_click(const char* url, const litehtml::element::ptr& el) override {
    m_clicked.kind = PageAction::Link;
    m_clicked.url = Resolve(url, nullptr);
    const char* t = el ? el->get_attr("target") : nullptr;
    m_clicked.target = t ? t : "";
  }
  void set_cursor(const char* cursor) override { m_host.OnPageCursor(cursor && std::strcmp(cursor, "pointer") == 0); }
  void transform_text(std::string& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase)
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_lowercase)
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  void import_css(std::string& text, const std::string& url, std::string& baseurl) override {
    std::string abs = Resolve(url.c_str(), baseurl.c_str());
    std::string bytes;
    // When the sheet cannot be loaded, text stays as the engine passed it in.
    if (m_host.LoadSubresource(abs, bytes, true)) text = ToUtf8(bytes, m_charset);
    // The engine keeps this as the base of the sheet's rules and gives it back to load_image and
    // draw_background, where Resolve uses it.
    baseurl = abs;
  }
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
    if (!m_drawDc) return;
    m_clips.push_back(SaveDC(m_drawDc));
    IntersectClipRect(m_drawDc, pos.x, pos.y, pos.x + pos.width, pos.y + pos.height);
  }
  void del_clip() override {
    if (!m_drawDc || m_clips.empty()) return;
    RestoreDC(m_drawDc, m_clips.back());
    m_clips.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = m_width;
    client.height = m_height;
  }
  std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>& doc) override {
    std::string t = Lower(tag);
    if (t == "input" || t == "select" || t == "textarea" || t == "button") {
      auto f = std::make_shared<FormField>(doc, *this);
      m_fields.push_back(f);
      return f;
    }
    if (t == "body") return std::make_shared<LegacyBody>(doc);
    if (t == "table") return std::make_shared<LegacyTable>(doc);
    if (t == "td" || t == "th") return std::make_shared<LegacyCell>(doc);
    // Null leaves the tag to the engine, which then makes an element of its own class.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    // Width and height follow the window that Page::Layout was given; the other answers to media
    // queries are fixed, whatever the real screen is.
    media.width = m_width;
    media.height = m_height;
    media.device_width = 1920;
    media.device_height = 1080;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(std::string& language, std::string& culture) const override {
    language = "zh";
    culture = "zh-CN";
  }

  PageAction m_clicked;
};

void FormField::parse_attributes() {
  html_tag::parse_attributes();
  const char* t = get_attr("type");
  type = Lower(t ? t : "text");
  std::string tag = Lower(get_tagName());
  const char* v = get_attr("value");
  // The tag is looked at before the type, since the type attribute decides the kind only for input
  // elements.
  if (tag == "select") {
    kind = Select;
  } else if (tag == "textarea") {
    kind = Area;
  } else if (tag == "button") {
    kind = Button;
    // A button element without a type submits its form, while an input without one is a text box.
    if (!t) type = "submit";
  } else if (type == "password") {
    kind = Password;
  } else if (type == "checkbox") {
    kind = Check;
  } else if (type == "radio") {
    kind = Radio;
  } else if (type == "submit" || type == "reset" || type == "button" || type == "image") {
    kind = Button;
  } else if (type == "hidden") {
    kind = Hidden;
  } else {
    kind = Text;
  }
  // A check box or radio button without a value is sent as "on" when it is checked.
  value = v ? v : ((kind == Check || kind == Radio) ? "on" : "");
  checked = get_attr("checked") != nullptr;
  initialValue = value;
  initialChecked = checked;
}

void FormField::ReadChildren() {
  // Runs when the content is first needed, and only once: a second run would add the options again
  // and overwrite what the user has typed with the original text.
  if (childrenRead) return;
  childrenRead = true;
  if (kind == Area) {
    std::string text;
    for (auto& c : m_children) {
      std::string s;
      c->get_text(s);
      text += s;
    }
    // A line break directly after the opening tag is not part of a text area's content in HTML.
    if (!text.empty() && text[0] == '\n') text.erase(0, 1);
    value = initialValue = text;
  } else if (kind == Select) {
    for (auto& c : m_children) {
      if (Lower(c->get_tagName()) != "option") continue;
      std::string label;
      c->get_text(label);
      const char* ov = c->get_attr("value");
      // The option is appended just below, so the present size is its index. With several options
      // marked, the last one wins; with none marked, the first stays chosen.
      if (c->get_attr("selected")) selected = static_cast<int>(options.size());
      // An option without a value attribute sends its label.
      options.emplace_back(ov ? ov : label, label);
    }
    initialSelected = selected;
  } else if (kind == Button && Lower(get_tagName()) == "button" && value.empty()) {
    for (auto& c : m_children) {
      std::string s;
      c->get_text(s);
      value += s;
    }
  }
}

void FormField::get_content_size(litehtml::size& sz, int) {
  ReadChildren();
  litehtml::font_metrics fm;
  uint_ptr font = get_font(&fm);
  int line = fm.height > 0 ? fm.height : 14;
  // The size and cols attributes count characters, taken here as the width of the digit 0. At
  // least 1 pixel is used, so a font that measures nothing does not shrink the box away.
  int charW = std::max(1, m_c.text_width("0", font));
  // A missing, zero, negative or unreadable number falls back to the default.
  auto attrInt = [&](const char* name, int def) {
    const char* v = get_attr(name);
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : def;
  };
  switch (kind) {
    case Hidden: sz.width = sz.height = 0; break;
    case Check:
    case Radio: sz.width = sz.height = 13; break;
    case Area:
      sz.width = attrInt("cols", 20) * charW + 6;
      sz.height = attrInt("rows", 2) * line + 6;
      break;
    case Select: {
      int w = 40;
      for (auto& o : options) w = std::max(w, m_c.text_width(o.second.c_str(), font));
      // The 24 pixels beyond the widest label make room for the text's inset and the arrow button,
      // which draw puts into the last 18.
      sz.width = w + 24;
      sz.height = line + 6;
      break;
    }
    case Button:
      sz.width = m_c.text_width(Label().c_str(), font) + 16;
      sz.height = line + 8;
      break;
    default:
      // The default of 20 characters at 7 pixels each gives 20 * 7 + 6 = 146; the 6 pixels are the
      // 3 on either side of the text.
      sz.width = attrInt("size", 20) * charW + 6;
      sz.height = line + 6;
  }
}

// Lays the field out as one solid box without looking at its children. Width and height from CSS
// win over the natural size, and a width in percent is taken of max_width. The returned width
// takes in margins, borders and padding, which is the room the line has to give.
int FormField::render(int x, int y, int max_width, bool) {
  calc_outlines(max_width);
  m_pos.move_to(x, y);
  litehtml::size sz;
  get_content_size(sz, max_width);
  litehtml::css_length w = get_css_width(), h = get_css_height();
  m_pos.width = w.is_predefined() ? sz.width : w.calc_percent(max_width);
  m_pos.height = h.is_predefined() ? sz.height : static_cast<int>(h.val());
  // m_pos is the content box, so it moves inwards by the margins after it was placed at the corner
  // the engine gave.
  m_pos.x += content_margins_left();
  m_pos.y += content_margins_top();
  return m_pos.width + content_margins_left() + content_margins_right();
}

void FormField::draw(uint_ptr hdc, int x, int y, const litehtml::position*) {
  if (kind == Hidden) return;
  HDC dc = reinterpret_cast<HDC>(hdc);
  litehtml::position p = m_pos;
  p.x += x;
  p.y += y;
  RECT rc{p.x, p.y, p.x + p.width, p.y + p.height};
  uint_ptr font = get_font();
  auto text = [&](const std::string& s, int tx, int ty, COLORREF color) {
    // draw_text uses only the corner of the position, so the size can stay zero.
    litehtml::position at{tx, ty, 0, 0};
    m_c.draw_text(hdc, s.c_str(), font, litehtml::web_color(GetRValue(color), GetGValue(color), GetBValue(color)), at);
  };
  switch (kind) {
    case Button: {
      Fill(dc, p.x, p.y, p.width, p.height, GetSysColor(COLOR_BTNFACE));
      DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
      std::string label = Label();
      text(label, p.x + (p.width - m_c.text_width(label.c_str(), font)) / 2, p.y + 4, RGB(0, 0, 0));
      break;
    }
    case Check:
    case Radio: {
      Fill(dc, p.x, p.y, p.width, p.height, RGB(255, 255, 255));
      DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
      // In the natural 13 pixel box this leaves a mark of 7 by 7 pixels.
      if (checked) Fill(dc, p.x + 3, p.y + 3, p.width - 6, p.height - 6, RGB(0, 0, 0));
      break;
    }
    default: {
      Fill(dc, p.x, p.y, p.width, p.height, RGB(255, 255, 255));
      DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
      int saved = SaveDC(dc);
      // Keeps a text longer than the box off the sunken edge and off what stands beside the field.
      IntersectClipRect(dc, p.x + 2, p.y + 2, p.x + p.width - 2, p.y + p.height - 2);
      text(Label(), p.x + 3, p.y + 3, RGB(0, 0, 0));
      // The caret stands behind the last character, since Page::Char adds and removes only at the
      // end of the value.
      if (focused && kind != Select) {
        int cx = p.x + 3 + m_c.text_width(Label().c_str(), font);
        Fill(dc, cx, p.y + 3, 1, p.height - 6, RGB(0, 0, 0));
      }
      RestoreDC(dc, saved);
      if (kind == Select) {
        RECT arrow{p.x + p.width - 18, p.y + 2, p.x + p.width - 2, p.y + p.height - 2};
        DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN);
      }
    }
  }
}

// The text of an element tree, blocks on lines of their own.
void CollectText(const litehtml::element::ptr& el, std::string& out) {
  if (!el) return;
  if (el->get_display() == litehtml::display_none) return;
  if (std::dynamic_pointer_cast<FormField>(el)) return;
  std::string tag = Lower(el->get_tagName());
  if (tag == "script" || tag == "style" || tag == "title" || tag == "head") return;
  // Text is taken from the leaves alone; an element with children contributes through them, so no
  // piece comes twice.
  if (el->get_children_count() == 0) {
    std::string s;
    el->get_text(s);
    out += s;
  }
  for (size_t i = 0; i < el->get_children_count(); ++i) CollectText(el->get_child(static_cast<int>(i)), out);
  bool block = el->get_display() == litehtml::display_block || el->get_display() == litehtml::display_list_item ||
               el->get_display() == litehtml::display_table_row || tag == "br";
  // Blocks that end at the same place share one line break, because a second is not added after a
  // first.
  if (block && !out.empty() && out.back() != '\n') out += '\n';
}

// Leaf elements with text, in document order, with their placement.
void CollectLeaves(const litehtml::element::ptr& el, std::vector<litehtml::element::ptr>& out) {
  if (!el || el->get_display() == litehtml::display_none) return;
  if (el->get_children_count() == 0) {
    out.push_back(el);
    return;
  }
  for (size_t i = 0; i < el->get_children_count(); ++i) CollectLeaves(el->get_child(static_cast<int>(i)), out);
}

// The text of <basefont face size> as a style sheet for the body, the way older pages set
// their default font.
std::string BaseFontStyle(const std::string& html) {
  // Only the first 8192 bytes are searched. Lowering the case does not change any byte's position,
  // so offsets found in the copy also hold in html, from which the values are cut with their case
  // intact.
  std::string low = Lower(html.substr(0, 8192));
  size_t p = low.find("<basefont");
  if (p == std::string::npos) return {};
  size_t e = low.find('>', p);
  if (e == std::string::npos) return {};
  std::string tag = html.substr(p, e - p);
  std::string tagLow = low.substr(p, e - p);
  // Reads a value in either kind of quotes, or an unquoted one up to the next blank. The name is
  // looked up in the lowered tag and the value is cut from the original.
  auto attr = [&](const char* name) -> std::string {
    size_t a = tagLow.find(name);
    if (a == std::string::npos) return {};
    a += std::strlen(name);
    while (a < tag.size() && (tag[a] == ' ' || tag[a] == '=')) ++a;
    if (a < tag.size() && (tag[a] == '"' || tag[a] == '\'')) {
      char q = tag[a++];
      size_t z = tag.find(q, a);
      return tag.substr(a, z == std::string::npos ? std::string::npos : z - a);
    }
    size_t z = tag.find_first_of(" >", a);
    return tag.substr(a, z == std::string::npos ? std::string::npos : z - a);
  };
  static const int kSizes[8] = {16, 10, 13, 16, 18, 24, 32, 48};
  std::string css;
  std::string face = attr("face");
  if (!face.empty()) css += "font-family:\"" + face + "\";";
  std::string size = attr("size");
  // The HTML sizes 1 to 7 pick a pixel size: "3" gives 16, and "9" is held at 7 and gives 48.
  // Entry 0 of the table is not reached.
  if (!size.empty()) css += "font-size:" + std::to_string(kSizes[std::clamp(std::atoi(size.c_str()), 1, 7)]) + "px;";
  return css.empty() ? "" : "<style>body{" + css + "}</style>";
}

}  // namespace

// The state behind a Page. The container is declared before the document, so on destruction the
// document goes first, while the fonts and the container its elements refer to are still there.
struct Page::Impl {
  PageHost& host;
  std::string html;
  std::string url;
  std::string charset;
  std::unique_ptr<litehtml::context> ctx;
  std::unique_ptr<Container> c;
  litehtml::document::ptr doc;
  int width = 0, height = 0;
  std::weak_ptr<FormField> focus;
  // The field under the last press of the button; letting go elsewhere does not activate it.
  std::weak_ptr<FormField> pressed;
  std::weak_ptr<FormField> openList;  // a drop-down list the host is to show
  std::weak_ptr<litehtml::element> focusLink;  // a link reached with the Tab key
  std::vector<litehtml::element::ptr> selection;
  // The numbered elements ("data-qid") of the document, found at the first question after a
  // build: the caret and the selection ask on every painting.
  std::map<int, litehtml::element::ptr> numbered;
  bool numberedFound = false;
  // The document's size as last laid out: a replacement of BODY's children lays out only
  // part of the page, and the engine's own figure is kept only by a whole layout.
  int docWidth = 0, docHeight = 0;
  // Whether BODY's children can be replaced one by one (found at the first replacement after
  // a build): floats and positioned boxes reach across blocks, so a page with them is
  // always laid out whole.
  enum class Patchable { Unknown, Yes, No } patchable = Patchable::Unknown;
  // Whether BODY's children are drawn only where they are (no floats, no positioned boxes).
  Patchable stacked = Patchable::Unknown;

  Impl(PageHost& h, const std::string& text, const std::string& u, const std::string& cs, int zoom)
      : host(h), html(text), url(u), charset(cs) {
    // Has to come first, as Build parses html as it stands.
    BoundDepth();
    Build(zoom);
  }
  int zoom = 2;
  // The layout engine recurses once per level of nesting and works a multiple for every
  // table inside a table: a document nested deeper than the bounds is flattened below them
  // first.
  void BoundDepth() {
    if (!MayNestTooDeeply(html)) return;
    int deepest = 0, deepestTable = 0;
    std::string flat = FlattenDeepDocument(html, deepest, deepestTable);
    // Nothing came back, so the page's text is kept as it was given.
    if (flat.empty()) return;
    html = std::move(flat);
    Notice(("page nested " + std::to_string(deepest) + " elements and " + std::to_string(deepestTable) +
            " tables deep, flattened below " + std::to_string(kMaxElementDepth) + " and " +
            std::to_string(kMaxTableDepth) + ": " + url)
               .c_str());
  }
  void Build(int z) {
    zoom = z;
    // The old document must go before its container is replaced on the lines below, for its fields
    // refer to that container and its fonts are deleted with it.
    doc.reset();
    numbered.clear();
    numberedFound = false;
    patchable = Patchable::Unknown;
    stacked = Patchable::Unknown;
    c = std::make_unique<Container>(host, url, charset, z);
    // Reading the built-in style sheet is done once per thread, and every page built on the thread
    // shares the result.
    static thread_local std::unique_ptr<litehtml::context> shared;
    if (!shared) {
      shared = std::make_unique<litehtml::context>();
      shared->load_master_stylesheet(kMasterCss);
    }
    // Placed in front of the page's own text, so that a rule for body in the page's style sheets
    // comes later and wins.
    std::string src = BaseFontStyle(html) + html;
    doc = litehtml::document::createFromUTF8(src.c_str(), c.get(), shared.get());
    if (!c->m_title.empty()) host.OnPageTitle(c->m_title);
  }

  // The point is in document coordinates, as get_placement gives them. The right and bottom edges
  // no longer belong to a field, so two fields side by side do not both claim a point.
  std::shared_ptr<FormField> FieldAt(int x, int y) {
    if (!doc || !doc->root()) return nullptr;
    for (auto& w : c->m_fields) {
      auto f = w.lock();
      if (!f || f->kind == FormField::Hidden || !f->is_visible()) continue;
      litehtml::position p = f->get_placement();
      if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) return f;
    }
    return nullptr;
  }
  // When several fields share the name, the one created first is taken.
  std::shared_ptr<FormField> FieldNamed(const std::string& name) const {
    for (auto& w : c->m_fields)
      if (auto f = w.lock(); f && f->Name() == name) return f;
    return nullptr;
  }
  // Null means outside of any form. Fields without a form compare equal in this, so for
  // submission, reset and radio groups they act together as if they stood in one.
  litehtml::element::ptr FormOf(const litehtml::element::ptr& el) const {
    for (auto p = el ? el->parent() : nullptr; p; p = p->parent())
      if (Lower(p->get_tagName()) == "form") return p;
    return nullptr;
  }

  // The fields of a form in document order, as name=value pairs in the page's charset.
  bool BuildSubmission(const std::shared_ptr<FormField>& submitter, PageAction& action) {
    auto form = FormOf(submitter);
    std::string data;
    for (auto& w : c->m_fields) {
      auto f = w.lock();
      if (!f || FormOf(f) != form) continue;
      // A field may not have been laid out yet, and then its options or its text have not been
      // read.
      f->ReadChildren();
      std::string name = f->Name();
      if (name.empty() || f->get_attr("disabled")) continue;
      std::string value;
      switch (f->kind) {
        case FormField::Check:
        case FormField::Radio:
          if (!f->checked) continue;
          value = f->value;
          break;
        case FormField::Select:
          if (f->options.empty()) continue;
          value = f->options[std::clamp(f->selected, 0, (int)f->options.size() - 1)].first;
          break;
        case FormField::Button:
          // Of the buttons only the pressed one is sent, which tells the server which of them it
          // was. When the Enter key in a text field submits, no button is sent.
          if (f != submitter) continue;
          value = f->Label();
          break;
        default: value = f->value;
      }
      if (!data.empty()) data += '&';
      data += FormEncode(EncodeFromUtf8(name, charset)) + "=" + FormEncode(EncodeFromUtf8(value, charset));
    }
    const char* actionAttr = form ? form->get_attr("action") : nullptr;
    const char* method = form ? form->get_attr("method") : nullptr;
    const char* target = form ? form->get_attr("target") : nullptr;
    std::string base = c->m_base;
    // A form without an action goes to the page's own address, or to its base when one was set.
    std::string dest = actionAttr && *actionAttr ? ResolveUrl(base, actionAttr) : base;
    action.kind = PageAction::Submit;
    action.target = target ? target : "";
    action.post = method && Lower(method) == "post";
    if (action.post) {
      action.url = dest;
      action.postData = data;
    } else {
      // The form's data takes the place of any query and fragment: the action "find?x=1#top" with
      // the data "q=a" gives "find?q=a".
      dest = dest.substr(0, dest.find_first_of("?#"));
      action.url = dest + "?" + data;
    }
    return true;
  }
  void Reset(const std::shared_ptr<FormField>& button) {
    auto form = FormOf(button);
    for (auto& w : c->m_fields) {
      auto f = w.lock();
      if (!f || FormOf(f) != form) continue;
      f->value = f->initialValue;
      f->checked = f->initialChecked;
      f->selected = f->initialSelected;
    }
  }
  void Activate(const std::shared_ptr<FormField>& f, PageAction& action) {
    switch (f->kind) {
      case FormField::Check: f->checked = !f->checked; break;
      // First every button of the group is cleared, the clicked one included, and then that one is
      // set, so one is left. A group is the same name within the same form.
      case FormField::Radio:
        for (auto& w : c->m_fields)
          if (auto o = w.lock(); o && o->kind == FormField::Radio && o->Name() == f->Name() && FormOf(o) == FormOf(f))
            o->checked = false;
        f->checked = true;
        break;
      case FormField::Select:
        // The host asks for the labels through PendingList next, so they have to be read by then.
        f->ReadChildren();
        openList = f;
        break;
      case FormField::Button:
        // A button of the plain type "button" matches neither case and leaves action untouched.
        if (f->type == "reset") Reset(f);
        else if (f->type == "submit" || f->type == "image") BuildSubmission(f, action);
        break;
      default: break;
    }
  }
  void SetFocus(const std::shared_ptr<FormField>& f) {
    if (auto old = focus.lock()) old->focused = false;
    focus = f;
    // At most one of focus and focusLink is set. Tab therefore calls this with null first and
    // stores the link afterwards.
    focusLink.reset();
    if (f) f->focused = true;
  }
  // Fields and links in document order: what Tab moves through.
  static void CollectFocusable(const litehtml::element::ptr& el, std::vector<litehtml::element::ptr>& out) {
    if (!el || el->get_display() == litehtml::display_none) return;
    if (auto f = std::dynamic_pointer_cast<FormField>(el)) {
      if (f->kind != FormField::Hidden && !f->get_attr("disabled")) out.push_back(el);
      // A field is a single stop; what lies inside it is not visited.
      return;
    }
    if (Lower(el->get_tagName()) == "a" && el->get_attr("href")) out.push_back(el);
    for (size_t i = 0; i < el->get_children_count(); ++i) CollectFocusable(el->get_child(static_cast<int>(i)), out);
  }
  bool Tab(bool back) {
    if (!doc) return false;
    std::vector<litehtml::element::ptr> list;
    CollectFocusable(doc->root(), list);
    if (list.empty()) return false;
    litehtml::element::ptr current = focus.lock();
    if (!current) current = focusLink.lock();
    auto it = std::find(list.begin(), list.end(), current);
    int n = static_cast<int>(list.size());
    // With nothing focused, Tab starts at the first stop and Shift+Tab at the last.
    int i = it == list.end() ? (back ? n - 1 : 0) : static_cast<int>(it - list.begin()) + (back ? -1 : 1);
    // Wraps round at both ends. With three stops, going on from 2 gives (3 + 3) % 3 = 0, and going
    // back from 0 gives (-1 + 3) % 3 = 2; n is added because the remainder of a negative number
    // would be negative.
    i = (i + n) % n;
    if (auto f = std::dynamic_pointer_cast<FormField>(list[i])) {
      SetFocus(f);
    } else {
      SetFocus(nullptr);
      focusLink = list[i];
    }
    return true;
  }
};

namespace {

// The engine offers no way to put a child at a given place; its child list is reached
// through a class of its own kind.
struct ChildList : litehtml::element {
  // A protected member may be named through the derived class, and the resulting member pointer
  // fits any element. No object of type ChildList is ever made.
  static litehtml::elements_vector& Of(litehtml::element& e) { return e.*(&ChildList::m_children); }
};

litehtml::element::ptr BodyOf(const litehtml::document::ptr& doc) {
  // BODY is looked for only directly below the root; callers have to expect null.
  litehtml::element::ptr root = doc ? doc->root() : nullptr;
  for (size_t i = 0; root && i < root->get_children_count(); ++i)
    if (litehtml::element::ptr c = root->get_child(int(i)); c && c->is_body()) return c;
  return nullptr;
}

// Floats and positioned boxes take part in the layout of blocks other than their own; a box
// moved by a relative position is drawn outside its block.
bool ReachesAcross(const litehtml::element::ptr& el, bool relativeToo) {
  // A relatively positioned box keeps its normal place in the layout and only its drawing is
  // shifted. It therefore does no harm to the layout of its neighbours, but it does matter to
  // Draw, which skips blocks by their place; relativeToo makes that difference.
  if (el->get_float() != litehtml::float_none) return true;
  litehtml::element_position pos = el->get_element_position();
  if (pos != litehtml::element_position_static && (relativeToo || pos != litehtml::element_position_relative))
    return true;
  for (size_t i = 0; i < el->get_children_count(); ++i)
    if (ReachesAcross(el->get_child(int(i)), relativeToo)) return true;
  return false;
}

// A child of BODY that is laid out as a block of its own, one under the other.
bool StackedBlock(const litehtml::element::ptr& el) {
  litehtml::style_display d = el->get_display();
  return (d == litehtml::display_block || d == litehtml::display_table || d == litehtml::display_list_item) &&
         !el->is_replaced() && el->get_float() == litehtml::float_none &&
         el->get_element_position() == litehtml::element_position_static;
}

}  // namespace

Page::Page(PageHost& host, const std::string& html, const std::string& url, const std::string& charset, int zoom)
    : m(std::make_unique<Impl>(host, html, url, charset, zoom)) {}

Page::~Page() = default;

void Page::Layout(int width, int height) {
  m->width = width;
  m->height = height;
  // The engine asks the container for the window's size during the layout, so these have to be set
  // before it starts.
  m->c->m_width = width;
  m->c->m_height = height;
  if (m->doc) {
    // Media queries are judged again for the new width before the layout, as they may switch rules
    // on or off.
    m->doc->media_changed();
    m->doc->render(std::max(width, 1));
    m->docWidth = m->doc->width();
    m->docHeight = m->doc->height();
  }
}

int Page::Width() const { return m->doc ? m->docWidth : 0; }
int Page::Height() const { return m->doc ? m->docHeight : 0; }

// sx and sy are how far the page is scrolled, and clip is in window coordinates. What this changes
// in the DC is undone by the saved state at the end.
void Page::Draw(HDC hdc, int sx, int sy, const RECT& clip) {
  if (!m->doc) return;
  litehtml::position pc{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
  m->c->m_drawDc = hdc;
  int saved = SaveDC(hdc);
  // The engine walks every element of the page on every paint; on a long page of blocks one
  // under the other, only those that reach into the clip are handed to it.
  litehtml::element::ptr body = BodyOf(m->doc);
  // Found once per build. A later replacement cannot spoil a Yes, because ReplaceBodyChildren
  // turns away new blocks that float or are positioned.
  if (m->stacked == Impl::Patchable::Unknown)
    m->stacked = body && !ReachesAcross(body, true) ? Impl::Patchable::Yes : Impl::Patchable::No;
  litehtml::elements_vector all;
  if (m->stacked == Impl::Patchable::Yes && body) {
    litehtml::elements_vector& children = ChildList::Of(*body);
    const litehtml::position origin = body->get_placement();
    // Moves the clip from the window into BODY's own coordinates: a clip starting at 0 on a page
    // scrolled by 500, with BODY at 8, starts at 492.
    const int top = clip.top + sy - origin.y, bottom = clip.bottom + sy - origin.y;
    // BODY is left with an empty list, which the loop fills with the blocks to be drawn. Blocks
    // that are not plainly stacked always go in, and so do those with a set height, whose content
    // may run out below their box.
    all.swap(children);
    for (auto& c : all)
      if (!StackedBlock(c) || !c->get_css_height().is_predefined() || (c->bottom() > top && c->top() < bottom))
        children.push_back(c);
  }
  m->doc->draw(reinterpret_cast<uint_ptr>(hdc), -sx, -sy, &pc);
  // The full list must return before anything else looks at the tree, or the skipped blocks would
  // be gone from the page. When nothing was taken out, all is empty and the list is left alone.
  if (!all.empty()) ChildList::Of(*body).swap(all);
  if (auto link = m->focusLink.lock()) {
    litehtml::position p = link->get_placement();
    RECT r{p.x - sx - 1, p.y - sy, p.x - sx + p.width + 1, p.y - sy + p.height};
    DrawFocusRect(hdc, &r);
  }
  // The selection as an inverted band over the chosen text.
  for (auto& el : m->selection) {
    litehtml::position p = el->get_placement();
    RECT r{p.x - sx, p.y - sy, p.x - sx + p.width, p.y - sy + p.height};
    // Inverting works on the pixels already there, so it has to come after the page is drawn.
    InvertRect(hdc, &r);
  }
  RestoreDC(hdc, saved);
  m->c->m_drawDc = nullptr;
}

bool Page::MouseMove(int x, int y, int cx, int cy) {
  litehtml::position::vector boxes;
  return m->doc && m->doc->on_mouse_over(x, y, cx, cy, boxes);
}

bool Page::MouseDown(int x, int y, int cx, int cy) {
  if (!m->doc) return false;
  m->selection.clear();
  m->focusLink.reset();
  auto f = m->FieldAt(x, y);
  // Remembered for every kind of field, whereas the focus set next goes only to those that take
  // text or a choice. A press anywhere else takes the focus away.
  m->pressed = f;
  m->SetFocus(f && (f->kind == FormField::Text || f->kind == FormField::Password || f->kind == FormField::Area ||
                    f->kind == FormField::Select)
                  ? f
                  : nullptr);
  litehtml::position::vector boxes;
  // The engine notes the element under the press; it needs that to recognise a click when the
  // button is released.
  m->doc->on_lbutton_down(x, y, cx, cy, boxes);
  return true;
}

bool Page::MouseUp(int x, int y, int cx, int cy, PageAction& action) {
  if (!m->doc) return false;
  auto f = m->FieldAt(x, y);
  auto pressed = m->pressed.lock();
  m->pressed.reset();
  // A field reacts only when the button goes down and up on the same one. Such a click ends here
  // and does not reach the engine's links.
  if (f && f == pressed) {
    m->Activate(f, action);
    return true;
  }
  // Cleared so that a click left over from an earlier release is not reported again.
  m->c->m_clicked = PageAction();
  litehtml::position::vector boxes;
  m->doc->on_lbutton_up(x, y, cx, cy, boxes);
  if (m->c->m_clicked.kind != PageAction::None) action = m->c->m_clicked;
  return true;
}

bool Page::MouseLeave() {
  litehtml::position::vector boxes;
  return m->doc && m->doc->on_mouse_leave(boxes);
}

std::string Page::LinkAt(int x, int y, int cx, int cy) {
  if (!m->doc || !m->doc->root()) return {};
  auto el = m->doc->root()->get_element_by_point(x, y, cx, cy);
  // The point usually hits text or a picture inside the link, so the search climbs to the
  // enclosing anchor. One without an href is passed over.
  for (; el; el = el->parent()) {
    if (Lower(el->get_tagName()) == "a") {
      const char* href = el->get_attr("href");
      if (href) return m->c->Resolve(href, nullptr);
    }
  }
  return {};
}

bool Page::Char(const std::string& ch, PageAction& action) {
  auto f = m->focus.lock();
  if (!f) return false;
  if (ch == "\r") {
    if (f->kind == FormField::Area) {
      f->value += "\n";
      return true;
    }
    // Enter in a one-line field submits its form.
    if (f->kind != FormField::Text && f->kind != FormField::Password) return false;
    return m->BuildSubmission(f, action);
  }
  // Taken off in UTF-16 units, for cutting a byte from UTF-8 text would leave a broken character:
  // a Chinese one has three bytes but is one unit.
  if (ch == "\b") {
    std::u16string u = QUtf8ToUtf16(f->value);
    if (!u.empty()) u.pop_back();
    f->value = QUtf16ToUtf8(u);
    return true;
  }
  if (f->kind != FormField::Text && f->kind != FormField::Password && f->kind != FormField::Area) return false;
  if (static_cast<unsigned char>(ch[0]) < 0x20) return false;
  const char* limit = f->get_attr("maxlength");
  // At the limit the key counts as handled but adds nothing. The length is measured in UTF-16
  // units, and a limit of zero or without a number does not apply.
  if (limit && std::atoi(limit) > 0 && static_cast<int>(QUtf8ToUtf16(f->value).size()) >= std::atoi(limit)) return true;
  f->value += ch;
  return true;
}

bool Page::KeyDown(UINT vk, PageAction& action) {
  // GetKeyState sets the top bit of its result while the key is held, which makes the value
  // negative.
  if (vk == VK_TAB) return m->Tab(GetKeyState(VK_SHIFT) < 0);
  if (auto link = m->focusLink.lock(); link && vk == VK_RETURN) {
    action.kind = PageAction::Link;
    action.url = m->c->Resolve(link->get_attr("href"), nullptr);
    const char* t = link->get_attr("target");
    action.target = t ? t : "";
    return true;
  }
  auto f = m->focus.lock();
  if (f && (vk == VK_RETURN || vk == VK_SPACE) &&
      (f->kind == FormField::Button || f->kind == FormField::Check || f->kind == FormField::Radio)) {
    // The space bar works all three kinds, Enter only a button. On a check box or radio button
    // Enter is swallowed without effect.
    if (vk == VK_SPACE || f->kind == FormField::Button) m->Activate(f, action);
    return true;
  }
  if (!f || f->kind != FormField::Select || f->options.empty()) return false;
  int n = static_cast<int>(f->options.size());
  // The arrows stop at the first and last option and do not wrap round.
  if (vk == VK_DOWN) f->selected = std::min(n - 1, f->selected + 1);
  else if (vk == VK_UP) f->selected = std::max(0, f->selected - 1);
  else return false;
  return true;
}

// Tells the host which drop-down list to show, with its box moved from the document into the
// window by sx and sy. The request stays open until ChooseInList, so asking again gives the same
// list.
bool Page::PendingList(std::vector<std::string>& labels, int& selected, RECT& where, int sx, int sy) {
  auto f = m->openList.lock();
  if (!f) return false;
  labels.clear();
  for (auto& o : f->options) labels.push_back(o.second);
  selected = f->selected;
  litehtml::position p = f->get_placement();
  where = RECT{p.x - sx, p.y - sy, p.x - sx + p.width, p.y - sy + p.height};
  return true;
}

void Page::ChooseInList(int index) {
  auto f = m->openList.lock();
  // The request ends even when the index is out of range, so -1 closes the list and keeps the old
  // choice.
  m->openList.reset();
  if (f && index >= 0 && index < static_cast<int>(f->options.size())) f->selected = index;
}

std::string Page::ActiveTag() const {
  auto f = m->focus.lock();
  return f ? [&] {
    std::string t = f->get_tagName();
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return t;
  }()
           : std::string("BODY");
}

// The names are those of the DOM's type property, with "select-one" for a list and an empty text
// when no field has the focus.
std::string Page::ActiveType() const {
  auto f = m->focus.lock();
  if (!f) return {};
  if (f->kind == FormField::Select) return "select-one";
  if (f->kind == FormField::Area) return "textarea";
  return f->type;
}

bool Page::SetFieldValue(const std::string& name, const std::string& value) {
  auto f = m->FieldNamed(name);
  if (!f) return false;
  // Must come before the new value is stored; a first reading later on would replace an area's
  // text with its original content.
  f->ReadChildren();
  if (f->kind == FormField::Check || f->kind == FormField::Radio) {
    // An empty text or "0" clears the mark, and anything else sets it.
    f->checked = !value.empty() && value != "0";
  } else if (f->kind == FormField::Select) {
    // Compared with the options' values, not their labels. When none matches, the choice stays as
    // it was, and the result is still true because the field exists.
    for (size_t i = 0; i < f->options.size(); ++i)
      if (f->options[i].first == value) f->selected = static_cast<int>(i);
  } else {
    f->value = value;
  }
  return true;
}

std::string Page::FieldValue(const std::string& name) const {
  auto f = m->FieldNamed(name);
  if (!f) return {};
  f->ReadChildren();
  if (f->kind == FormField::Select) return f->options.empty() ? "" : f->options[f->selected].first;
  return f->value;
}

bool Page::Submit(const std::string& fieldName, PageAction& action) {
  auto f = m->FieldNamed(fieldName);
  return f && m->BuildSubmission(f, action);
}

std::string Page::Text() const {
  std::string out;
  if (m->doc) CollectText(m->doc->root(), out);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Page::SelectAll() {
  m->selection.clear();
  if (m->doc) CollectLeaves(m->doc->root(), m->selection);
  // Collapsed blanks have no width and would only add empty bands to the drawing, so they are
  // dropped together with leaves that hold no text.
  std::erase_if(m->selection, [](const litehtml::element::ptr& e) {
    std::string s;
    e->get_text(s);
    return s.empty() || e->get_placement().width <= 0;
  });
}

void Page::SelectRect(int x0, int y0, int x1, int y1) {
  // Dragging upwards, or to the left on one line, gives the ends in reverse; they are swapped so
  // that the first comes earlier in reading order.
  if (y1 < y0 || (y1 == y0 && x1 < x0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  SelectAll();
  // From the first piece of text at or after the start to the last before the end, in
  // reading order (lines by their top, then left to right).
  auto before = [](const litehtml::position& p, int x, int y) {
    // A piece lies before the point when it ends above it, or when it stands on the point's line
    // and ends to the left. A piece from 40 to 60 down and 10 to 50 across is before the point
    // (60, 45) but not before (30, 45).
    return p.y + p.height <= y || (p.y <= y && y < p.y + p.height && p.x + p.width <= x);
  };
  std::erase_if(m->selection, [&](const litehtml::element::ptr& e) {
    litehtml::position p = e->get_placement();
    bool afterStart = !before(p, x0, y0);
    // Kept are pieces that begin above the end point, except those on its own line that start at
    // or beyond x1.
    bool beforeEnd = p.y < y1 && !(p.y <= y1 && y1 < p.y + p.height && p.x >= x1);
    return !(afterStart && beforeEnd);
  });
}

std::string Page::SelectedText() const {
  std::string out;
  int lastTop = -1;
  for (auto& e : m->selection) {
    litehtml::position p = e->get_placement();
    // Pieces whose tops differ by up to 2 pixels count as one line, so a small shift does not tear
    // it: from 20 to 22 the text runs on, from 20 to 40 a new line begins.
    if (lastTop >= 0 && p.y > lastTop + 2 && !out.empty() && out.back() != '\n') out += '\n';
    lastTop = p.y;
    std::string s;
    e->get_text(s);
    out += s;
  }
  return out;
}

void Page::ImageArrived(const std::string& url, const std::string& bytes) {
  m->c->AddImage(url, bytes);
  // Until now the picture counted as 0 by 0 pixels, so its real size moves what follows. Before
  // the first Layout there is no width to lay out with.
  if (m->doc && m->width > 0) {
    m->doc->render(m->width);
    m->docWidth = m->doc->width();
    m->docHeight = m->doc->height();
  }
}

void Page::SetZoom(int zoom) {
  // The page is built again with the new font sizes; what the user typed and chose stays.
  struct Saved {
    std::string name, value;
    bool checked;
    int selected;
  };
  std::vector<Saved> saved;
  for (auto& w : m->c->m_fields)
    if (auto f = w.lock()) saved.push_back({f->Name(), f->value, f->checked, f->selected});
  // Build makes a new container, and the pictures would go with the old one; they are taken out
  // before and put into the new one after.
  std::map<std::string, std::unique_ptr<Image>> images = std::move(m->c->m_images);
  m->Build(zoom);
  for (auto& [u, img] : images) m->c->m_images[u] = std::move(img);
  size_t i = 0;
  for (auto& w : m->c->m_fields) {
    auto f = w.lock();
    if (!f || i >= saved.size()) break;
    const Saved& s = saved[i++];
    // The fields are matched by their order, with the name as a check. At the first mismatch the
    // restoring stops, since the later values would land in the wrong fields.
    if (f->Name() != s.name) break;
    // The original content has to be read before the saved values are set, or the first reading
    // would overwrite them later.
    f->ReadChildren();
    f->value = s.value;
    f->checked = s.checked;
    f->selected = s.selected;
  }
  if (m->width > 0) Layout(m->width, m->height);
}

// Building at the present zoom parses the page's text again and keeps what was entered in its
// fields.
void Page::Rebuild() { SetZoom(m->zoom); }

std::string Page::Title() const { return m->c->m_title; }

}  // namespace qhtml

// ---------------------------------------------------------------- editing support

namespace qhtml {

namespace {

// The numbered elements of a page and the text pieces below each, in document order.
struct Numbered {
  std::map<int, litehtml::element::ptr> byId;
};

void CollectNumbered(const litehtml::element::ptr& el, Numbered& out) {
  if (!el) return;
  if (const char* q = el->get_attr("data-qid")) out.byId[std::atoi(q)] = el;
  for (size_t i = 0; i < el->get_children_count(); ++i) CollectNumbered(el->get_child(int(i)), out);
}

void TextPieces(const litehtml::element::ptr& el, std::vector<litehtml::element::ptr>& out) {
  for (size_t i = 0; i < el->get_children_count(); ++i) {
    litehtml::element::ptr c = el->get_child(int(i));
    if (std::dynamic_pointer_cast<litehtml::el_text>(c))
      out.push_back(c);
    else
      TextPieces(c, out);
  }
}

// Each byte that begins a character counts one, the following bytes (10xxxxxx) nothing, and the
// first byte of a four-byte character one more. A letter and a Chinese character, 1 + 3 bytes,
// give 2.
int Utf16Length(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++n;
    if ((c & 0xF8) == 0xF0) ++n;  // a pair of UTF-16 units
  }
  return n;
}

// The UTF-8 prefix of a text that holds `units` UTF-16 units.
std::string Utf8Prefix(const std::string& utf8, int units) {
  size_t i = 0;
  int n = 0;
  while (i < utf8.size() && n < units) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // A four-byte character is two units, but it is taken whole even when only its first unit is
    // asked for, so the prefix does not end inside a character.
    n += len == 4 ? 2 : 1;
    i += size_t(len);
  }
  // A sequence cut off at the end of the text can carry i past it, hence the bound.
  return utf8.substr(0, std::min(i, utf8.size()));
}

}  // namespace

namespace {
// Walks the tree at the first question after a build and answers from the map after that.
// ReplaceBodyChildren keeps the map in step, and Build empties it.
const std::map<int, litehtml::element::ptr>& IndexOf(Page::Impl& impl) {
  if (!impl.numberedFound) {
    Numbered n;
    if (impl.doc && impl.doc->root()) CollectNumbered(impl.doc->root(), n);
    impl.numbered = std::move(n.byId);
    impl.numberedFound = true;
  }
  return impl.numbered;
}
}  // namespace

namespace {

// What a block inherits from BODY: a replacement is styled below a stand-in BODY, which must
// hand down the same.
bool SameInherited(const litehtml::element::ptr& a, const litehtml::element::ptr& b) {
  // Size and line height are compared as computed numbers, and the properties below as text, where
  // a missing one counts as empty.
  if (a->get_font_size() != b->get_font_size() || a->line_height() != b->line_height()) return false;
  static const char* const kInherited[] = {"color",        "font-family", "font-weight", "font-style",
                                           "text-align",   "white-space", "line-height", "text-decoration",
                                           "text-indent",  "visibility",  "list-style-type",
                                           "list-style-position", "border-collapse", "cursor"};
  for (const char* name : kInherited) {
    const char* x = a->get_style_property(name, true, "");
    const char* y = b->get_style_property(name, true, "");
    if (std::strcmp(x ? x : "", y ? y : "") != 0) return false;
  }
  return true;
}

void Renumber(const litehtml::element::ptr& el, std::map<int, litehtml::element::ptr>& index, bool add) {
  if (const char* q = el->get_attr("data-qid")) {
    if (add)
      index[std::atoi(q)] = el;
    else
      index.erase(std::atoi(q));
  }
  for (size_t i = 0; i < el->get_children_count(); ++i) Renumber(el->get_child(int(i)), index, add);
}

}  // namespace

// Swaps count children of BODY, beginning with the one numbered first, for the blocks in htmlUtf8,
// and lays out only these. First it is checked that the change stays within the blocks; then the
// new ones are parsed, placed and linked in, and what follows them is moved. On false the caller
// has to build the page anew.
bool Page::ReplaceBodyChildren(int first, int count, const std::string& htmlUtf8) {
  litehtml::element::ptr body = BodyOf(m->doc);
  // Before the first Layout there is no width to lay the blocks out in.
  if (!body || count <= 0 || m->width <= 0) return false;
  litehtml::elements_vector& children = ChildList::Of(*body);
  if (m->patchable == Impl::Patchable::Unknown)
    m->patchable = ReachesAcross(m->doc->root(), false) ? Impl::Patchable::No : Impl::Patchable::Yes;
  if (m->patchable != Impl::Patchable::Yes) return false;
  size_t at = 0;
  for (; at < children.size(); ++at)
    if (const char* q = children[at]->get_attr("data-qid"); q && std::atoi(q) == first) break;
  // When no child has the number, at stands at the end of the list and this turns the call down,
  // since count is above zero.
  if (at + size_t(count) > children.size()) return false;
  // These references keep the old blocks alive after they have left the tree; their margins and
  // edges are still compared with the new ones.
  litehtml::elements_vector old(children.begin() + long(at), children.begin() + long(at + size_t(count)));
  // The root is as high as the window or down to the end of BODY's content, whichever is
  // more; a root of another height is laid out whole.
  litehtml::element::ptr root = body->parent();
  auto rootHeight = [&] {
    int end = 0;
    for (auto& c : children) end = std::max(end, c->bottom());
    return std::max(m->height, body->get_position().y + end);
  };
  // The same formula sets the new height at the end, so it is first tested against the height the
  // engine itself arrived at.
  if (!root || root->get_position().height != rootHeight()) return false;
  for (auto& el : old)
    if (!StackedBlock(el)) return false;

  // The engine parses a whole document: the blocks arrive below a stand-in HTML and BODY put
  // at the end of the real BODY, so that they are styled by the page's rules.
  size_t before = children.size();
  m->doc->append_children_from_utf8(*body, htmlUtf8.c_str());
  if (children.size() != before + 1) return false;
  litehtml::element::ptr shell = children.back();
  auto dropShell = [&] { body->removeChild(shell); };
  litehtml::element::ptr shellBody;
  for (size_t i = 0; i < shell->get_children_count(); ++i)
    if (shell->get_child(int(i))->is_body()) shellBody = shell->get_child(int(i));
  if (!shellBody || shellBody->get_children_count() == 0 || !SameInherited(shellBody, body)) {
    dropShell();
    return false;
  }
  litehtml::elements_vector fresh = ChildList::Of(*shellBody);
  // New blocks have to meet the same conditions as the old page did, relative positions included,
  // because the answers in patchable and stacked stay in force after the swap.
  for (auto& el : fresh)
    if (!StackedBlock(el) || ReachesAcross(el, true)) {
      dropShell();
      return false;
    }
  // BODY's list is now as it was before the parsing, so the index at and the old range are right
  // again.
  dropShell();

  // Laid out one under the other from where the first old block began, the margins between
  // them folded as the engine folds them; what follows moves by the change of height.
  const int width = body->get_position().width;
  int top = old.front()->top();
  ChildList::Of(*shellBody).clear();
  for (size_t i = 0; i < fresh.size(); ++i) {
    litehtml::element::ptr el = fresh[i];
    el->parent(body);
    // Laid out at the origin and in BODY's width first; the place is only known once the margins
    // are, and the block is then shifted to it.
    el->render(0, 0, width);
    if (i == 0) {
      // The first block's margin folds with that of the block above, which is not laid out again.
      // With another margin the old starting place would be wrong.
      if (el->margin_top() != old.front()->margin_top()) return false;
    } else {
      // Top and bottom take in the margins, so two neighbours overlap by the smaller one: below 10
      // and above 16 overlap by 10 and leave a gap of 16. A negative margin gives no overlap here.
      int fold = std::min(fresh[i - 1]->margin_bottom(), el->margin_top());
      top = fresh[i - 1]->bottom() - std::max(fold, 0);
    }
    el->get_position().y += top - el->top();
  }
  // The same holds at the lower end, where the last margin folds with the block that follows.
  if (fresh.back()->margin_bottom() != old.back()->margin_bottom()) return false;
  // Old blocks that ended at 300 and new ones that end at 340 give 40, by which everything after
  // them moves down.
  const int delta = fresh.back()->bottom() - old.back()->bottom();

  // Brings the index up to date while the old blocks are still in the tree, so that below only the
  // changed numbers have to be exchanged.
  IndexOf(*m);
  for (auto& el : old) {
    // The old numbers go before the new ones are entered further down; in the other order, a
    // number used by both would be lost.
    Renumber(el, m->numbered, false);
    el->parent(nullptr);
  }
  children.erase(children.begin() + long(at), children.begin() + long(at + size_t(count)));
  children.insert(children.begin() + long(at), fresh.begin(), fresh.end());
  for (size_t i = at + fresh.size(); i < children.size(); ++i) children[i]->get_position().y += delta;
  for (auto& el : fresh) Renumber(el, m->numbered, true);
  // A BODY sized by its content grows with it; one of a set height (it fills the window) keeps
  // it.
  if (body->get_css_height().is_predefined()) body->get_position().height += delta;
  // Comes after the blocks below have moved, as it is worked out from their lower edges.
  root->get_position().height = rootHeight();
  // The selection may hold blocks that have just left the page.
  m->selection.clear();

  litehtml::size size;
  m->doc->root()->calc_document_size(size);
  m->docWidth = size.width;
  m->docHeight = size.height;
  return true;
}

bool Page::ElementBox(int id, RECT& r) const {
  const auto& n = IndexOf(*m);
  auto it = n.find(id);
  if (it == n.end()) return false;
  litehtml::position p = it->second->get_placement();
  // Inline boxes have no size of their own: the union of their text pieces.
  std::vector<litehtml::element::ptr> pieces;
  if (p.width == 0 && p.height == 0) TextPieces(it->second, pieces);
  if (!pieces.empty()) {
    // Starts inside out, so that the first piece sets all four sides.
    r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (auto& e : pieces) {
      litehtml::position q = e->get_placement();
      r.left = std::min<LONG>(r.left, q.x);
      r.top = std::min<LONG>(r.top, q.y);
      r.right = std::max<LONG>(r.right, q.x + q.width);
      r.bottom = std::max<LONG>(r.bottom, q.y + q.height);
    }
    return true;
  }
  // An empty inline element has no pieces either and gives a box without size at its place.
  r = {p.x, p.y, p.x + p.width, p.y + p.height};
  return true;
}

int Page::ElementAt(int x, int y) const {
  const auto& n = IndexOf(*m);
  int best = -1;
  for (auto& [id, el] : n) {
    litehtml::position p = el->get_placement();
    if (p.width > 0 && p.height > 0 && x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) best = id;
  }
  return best;  // the last one in document order is the innermost
}

// Finds the text position nearest to a point, even when the point is not on any text. First the
// closest piece is chosen over all "q-t" elements, then the closest gap between two characters in
// it. The offset counts UTF-16 units from the start of the element, over all its pieces.
bool Page::TextAt(int x, int y, int& id, int& offset) const {
  const auto& n = IndexOf(*m);
  struct Hit {
    int id = -1, before = 0;
    litehtml::element::ptr piece;
    long score = LONG_MAX;
  } best;
  for (auto& [qid, el] : n) {
    if (std::string(el->get_tagName()) != "q-t") continue;
    std::vector<litehtml::element::ptr> pieces;
    TextPieces(el, pieces);
    int before = 0;
    for (auto& pc : pieces) {
      std::string t;
      pc->get_text(t);
      litehtml::position p = pc->get_placement();
      long dy = y < p.y ? p.y - y : y >= p.y + p.height ? y - (p.y + p.height) + 1 : 0;
      long dx = x < p.x ? p.x - x : x > p.x + p.width ? x - (p.x + p.width) : 0;
      // The vertical distance outweighs the horizontal one: a piece on the same line but 300
      // pixels away scores 300, one that is a single pixel lower scores 100000.
      long score = dy * 100000 + dx;
      if (score < best.score) best = {qid, before, pc, score};
      before += Utf16Length(t);
    }
  }
  if (!best.piece) return false;
  std::string t;
  best.piece->get_text(t);
  litehtml::position p = best.piece->get_placement();
  int len = Utf16Length(t), at = 0;
  int bestDist = INT_MAX;
  uint_ptr font = best.piece->get_font();
  // Tries every gap by measuring the text up to it. With gaps at 0, 8 and 16 and a point 5 pixels
  // in, the distances are 5, 3 and 11, so the caret goes behind the first character.
  for (int k = 0; k <= len; ++k) {
    int w = k == 0 ? 0 : m->c->text_width(Utf8Prefix(t, k).c_str(), font);
    int d = std::abs(p.x + w - x);
    if (d < bestDist) {
      bestDist = d;
      at = k;
    }
  }
  // A collapsed space has no width: its place is its start.
  if (p.width == 0) at = 0;
  id = best.id;
  offset = best.before + at;
  return true;
}

bool Page::CaretAt(int id, int offset, RECT& r) const {
  const auto& n = IndexOf(*m);
  auto it = n.find(id);
  if (it == n.end()) return false;
  std::vector<litehtml::element::ptr> pieces;
  TextPieces(it->second, pieces);
  int before = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string t;
    pieces[i]->get_text(t);
    int len = Utf16Length(t);
    litehtml::position p = pieces[i]->get_placement();
    // The end of a piece is the start of the next one when that one is on the same line.
    if (offset <= before + len && (offset < before + len || i + 1 == pieces.size() ||
                                   pieces[i + 1]->get_placement().y != p.y)) {
      // The offset is counted from the start of this piece here, and the width of the text before
      // it gives the caret's place.
      int w = offset - before <= 0 ? 0 : m->c->text_width(Utf8Prefix(t, offset - before).c_str(), pieces[i]->get_font());
      if (p.width == 0) w = 0;
      // One pixel wide and at least one high, so that the caret of an empty line can still be
      // seen.
      r = {p.x + w, p.y, p.x + w + 1, p.y + std::max(p.height, 1)};
      return true;
    }
    before += len;
  }
  // Reached when the element has no text or the offset lies beyond it: the caret then stands at
  // the left edge of the element's box.
  return ElementBox(id, r) && (r.right = r.left + 1, true);
}

void Page::TextBoxes(int idA, int offA, int idB, int offB, std::vector<RECT>& out) const {
  const auto& n = IndexOf(*m);
  for (auto& [qid, el] : n) {
    // Relies on the numbers rising in document order, as EditRendering hands them out: whatever
    // lies between idA and idB is inside the range and is taken whole.
    if (qid < idA || qid > idB || std::string(el->get_tagName()) != "q-t") continue;
    std::vector<litehtml::element::ptr> pieces;
    TextPieces(el, pieces);
    int before = 0;
    for (auto& pc : pieces) {
      std::string t;
      pc->get_text(t);
      int len = Utf16Length(t);
      // Turns an offset in the element into one in this piece. With pieces of 5 and 7 units and
      // offA 7, the first piece has from 7 against to 5 and is skipped, and the second starts at
      // 2.
      int from = qid == idA ? std::max(0, offA - before) : 0;
      int to = qid == idB ? std::min(len, offB - before) : len;
      if (from < to && from < len) {
        litehtml::position p = pc->get_placement();
        uint_ptr font = pc->get_font();
        int x0 = from ? m->c->text_width(Utf8Prefix(t, from).c_str(), font) : 0;
        // Up to the end of a piece its laid-out width is used, so the boxes of neighbouring pieces
        // meet without a gap.
        int x1 = to < len ? m->c->text_width(Utf8Prefix(t, to).c_str(), font) : p.width;
        if (p.width > 0) out.push_back({p.x + x0, p.y, p.x + std::max(x1, x0), p.y + p.height});
      }
      before += len;
    }
  }
}

}  // namespace qhtml
