#include "MenuScript.h"

#include "Journey.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>
#include <regex>
#include <sstream>

namespace journeys {

std::string MenuEntry::Label() const {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\t") == 0) break;
    if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

std::vector<MenuEntry> ReadMenuScript(const std::string& path, unsigned resource) {
  std::ifstream in(path);
  std::string line;
  const std::regex head("^\\s*" + std::to_string(resource) + "\\s+MENU\\b");
  const std::regex popup("^\\s*POPUP\\s+\"(.*)\"");
  const std::regex item("^\\s*MENUITEM\\s+\"(.*)\"\\s*,\\s*(\\d+)");
  const std::regex separator("^\\s*MENUITEM\\s+SEPARATOR");
  bool inside = false;
  MenuEntry root;
  std::vector<MenuEntry*> stack;
  MenuEntry* pendingPopup = nullptr;
  std::smatch m;
  while (std::getline(in, line)) {
    if (!inside) {
      if (std::regex_search(line, head)) {
        inside = true;
        pendingPopup = &root;
      }
      continue;
    }
    if (std::regex_search(line, m, popup)) {
      MenuEntry e;
      e.text = m[1];
      stack.back()->items.push_back(e);
      pendingPopup = &stack.back()->items.back();
    } else if (std::regex_search(line, m, item)) {
      MenuEntry e;
      e.text = m[1];
      e.id = unsigned(std::stoul(m[2]));
      stack.back()->items.push_back(e);
    } else if (std::regex_search(line, separator)) {
      MenuEntry e;
      e.separator = true;
      stack.back()->items.push_back(e);
    } else if (line.find("BEGIN") != std::string::npos) {
      stack.push_back(pendingPopup);
    } else if (line.find("END") != std::string::npos) {
      stack.pop_back();
      if (stack.empty()) break;
    }
  }
  return root.items;
}

bool IsPlaceholder(const MenuEntry& e) {
  const std::string label = e.Label();
  return !e.IsPopup() && !e.kept && (label == "无" || label == "无定义" || label == "服务端没有定制项目");
}

namespace {

// The category names of a block category file (its sections, the custom blocks' own left
// out, as the program reads them); none for a missing file.
std::vector<std::string> BlockCategories(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  const auto trim = [](std::string t) {
    const size_t a = t.find_first_not_of(" \t\r"), b = t.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') continue;
    const size_t close = line.find(']');
    const std::string name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    if (!name.empty() && name != "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9") out.push_back(name);  // 自定义板块 (GBK)
  }
  return out;
}

}  // namespace

void KeepUnfilledBlockPlaceholders(std::vector<MenuEntry>& menus, const std::string& home) {
  for (MenuEntry& e : menus) {
    if (e.IsPopup()) KeepUnfilledBlockPlaceholders(e.items, home);
    if (e.id >= 41223 && e.id <= 41225)
      e.kept = BlockCategories(home + "/Block/block." + std::to_string(e.id - 41222)).empty();
  }
}

std::vector<PanelRow> ReadPanelRows(const Image& img, const Rect& panel) {
  std::vector<PanelRow> rows;
  if (img.Empty() || panel.w < 20 || panel.h < 20) return rows;
  std::unordered_map<uint32_t, int> counts;
  for (int y = panel.y; y < panel.Bottom(); ++y)
    for (int x = panel.x; x < panel.Right(); ++x) ++counts[img.At(x, y)];
  uint32_t bg = 0;
  int most = 0;
  for (auto [c, n] : counts)
    if (n > most) most = n, bg = c;
  // The menu's face: the columns and rows mostly of its background (the border, the shadow and
  // the icon column are not).
  const auto columnShare = [&](int x) {
    int n = 0;
    for (int y = panel.y; y < panel.Bottom(); ++y) n += img.At(x, y) == bg;
    return double(n) / panel.h;
  };
  int x0 = panel.x, x1 = panel.Right() - 1;
  while (x0 < x1 && columnShare(x0) < 0.5) ++x0;
  while (x1 > x0 && columnShare(x1) < 0.5) --x1;
  if (x1 - x0 < 20) return rows;
  // Columns drawn on every row (the icon column's edge, a border) are no text.
  std::vector<bool> face(size_t(x1 - x0 + 1));
  for (int x = x0; x <= x1; ++x) face[size_t(x - x0)] = columnShare(x) >= 0.5;
  const auto rowShare = [&](int y) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += img.At(x, y) == bg;
    return double(n) / (x1 - x0 + 1);
  };
  int y0 = panel.y, y1 = panel.Bottom() - 1;
  while (y0 < y1 && rowShare(y0) < 0.3) ++y0;
  while (y1 > y0 && rowShare(y1) < 0.3) --y1;
  // Each pixel row: blank, a separator's line (one colour that is not the background across
  // the face) or ink of a text line.
  int top = -1, bottom = -1, left = x1, right = x0;
  bool dark = false;
  const auto flush = [&] {
    if (top < 0) return;
    PanelRow r;
    r.y = (top + bottom) / 2;
    r.greyed = !dark;
    dark = false;
    // A sub-menu's arrow stands in the last columns, right of any label (a label ends a column
    // of its width left of the arrow's). Judged by where the ink lies, not by how wide it is:
    // a label of one character ("无") is as narrow as the arrow.
    r.halfDrawn = left > x1 - 18 && right - left < 14;
    rows.push_back(r);
    top = -1;
    left = x1, right = x0;
  };
  const int faceWidth = int(std::count(face.begin(), face.end(), true));
  for (int y = y0; y <= y1; ++y) {
    uint32_t colour = bg;
    bool oneColour = true;
    int ink = 0, l = -1, r = -1;
    for (int x = x0; x <= x1; ++x) {
      if (!face[size_t(x - x0)]) continue;
      const uint32_t c = img.At(x, y);
      if (c == bg) continue;
      if (ink++ == 0) colour = c;
      // An item that can be chosen has its text in the menu's dark text colour.
      if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) dark = true;
      oneColour = oneColour && c == colour;
      if (l < 0) l = x;
      r = x;
    }
    // A line of one colour across most of the face: a separator (text is narrower).
    if (oneColour && ink >= faceWidth * 6 / 10) {
      flush();
      if (rows.empty() || !rows.back().separator) rows.push_back({y, true, false, false});
      continue;
    }
    if (ink == 0) {
      // Text lines of one item lie closer together than two items.
      if (top >= 0 && y - bottom > 3) flush();
      continue;
    }
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  flush();
  return rows;
}

namespace {

bool Light(uint32_t c, int min) { return int((c >> 16) & 0xFF) > min && int((c >> 8) & 0xFF) > min && int(c & 0xFF) > min; }

}  // namespace

Rect MenuFace(const Image& img, int sx, int sy) {
  const Rect& R = img.rect;
  if (img.Empty() || !R.Contains(sx, sy)) return {};
  std::map<uint32_t, int> counts;
  for (int y = std::max(R.y, sy - 6); y < std::min(R.Bottom(), sy + 7); ++y)
    for (int x = std::max(R.x, sx - 10); x < std::min(R.Right(), sx + 40); ++x)
      if (Light(img.At(x, y), 0xE0)) ++counts[img.At(x, y)];
  if (counts.empty()) return {};
  const uint32_t face =
      std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const int ry0 = std::max(R.y, sy - 8), ry1 = std::min(R.Bottom(), sy + 30);
  const auto column = [&](int x) {
    int n = 0;
    for (int y = ry0; y < ry1; ++y) n += img.At(x, y) == face;
    return double(n) / std::max(1, ry1 - ry0);
  };
  int x0 = sx, x1 = sx;
  while (x0 - 1 >= R.x && column(x0 - 1) >= 0.3) --x0;
  while (x1 + 1 < R.Right() && column(x1 + 1) >= 0.3) ++x1;
  if (x1 - x0 < 40) return {};
  const auto row = [&](int y) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += img.At(x, y) == face;
    return double(n) / (x1 - x0 + 1);
  };
  const auto extend = [&](int from, int step) {
    int last = from;
    for (int y = from, gap = 0; y >= R.y && y < R.Bottom() && gap <= 3; y += step) {
      if (row(y) >= 0.3) last = y, gap = 0;
      else ++gap;
    }
    return last;
  };
  const int y0 = extend(sy, -1), y1 = extend(sy, 1);
  if (y1 - y0 < 15) return {};
  // The icon column left of the items' text is light down the whole menu too.
  const auto lightColumn = [&](int x) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += Light(img.At(x, y), 0xC0);
    return n * 10 >= (y1 - y0 + 1) * 9;
  };
  for (int k = 0; k < 40 && x0 - 1 >= R.x && lightColumn(x0 - 1); ++k) --x0;
  return {x0 - 2, y0 - 2, x1 - x0 + 5, y1 - y0 + 5};
}

Rect WaitForMenu(Desktop& screen, const Rect& area, int sx, int sy, double seconds,
                 const std::function<bool()>& giveUp) {
  Rect found{}, seen{};
  WaitFor([&] {
    const Rect r = MenuFace(screen.Grab(area), sx, sy);
    const bool still = r.w > 0 && r.x == seen.x && r.y == seen.y && r.w == seen.w && r.h == seen.h;
    seen = r;
    if (still) found = r;
    // A menu on its way (no face yet, or one still fading in) is waited for.
    return still || (r.w == 0 && giveUp && giveUp());
  }, seconds);
  return found;
}

Image StillPicture(Desktop& screen, const Rect& r, double seconds) {
  Image now = screen.Grab(r);
  WaitFor([&] {
    Image next = screen.Grab(r);
    const bool still = next.Changed(now, r) == 0;
    now = std::move(next);
    return still;
  }, seconds);
  return now;
}

std::vector<const MenuEntry*> AlignRows(const std::vector<MenuEntry>& script, const std::vector<PanelRow>& rows) {
  std::vector<const MenuEntry*> out(rows.size(), nullptr);
  size_t s = 0, r = 0;
  // The first row of the group (the rows between two separators) being aligned: a group that
  // holds more or fewer rows than its script (an item the program left out for now, or put
  // in) shows its rows at other places than the script has them, and none of it is aligned.
  size_t group = 0;
  for (; r < rows.size() && s < script.size(); ++r, ++s) {
    const MenuEntry& e = script[s];
    if (IsPlaceholder(e) || rows[r].halfDrawn) break;
    if (e.separator != rows[r].separator) {
      for (size_t k = group; k < r; ++k) out[k] = nullptr;
      break;
    }
    if (e.separator) group = r + 1;
    out[r] = &e;
  }
  // The rows ended inside a group that the script goes on with.
  if (r == rows.size() && s < script.size() && !script[s].separator && !IsPlaceholder(script[s]))
    for (size_t k = group; k < r; ++k) out[k] = nullptr;
  // The placeholders the program keeps stand below the rows it put in for an earlier one (a
  // block category file that names categories before two that name none): the script's own
  // last rows, found from the bottom up.
  for (size_t rb = rows.size(), sb = script.size(); rb > r && sb > s && script[sb - 1].kept &&
                                                    !rows[rb - 1].separator && !rows[rb - 1].halfDrawn;)
    out[--rb] = &script[--sb];
  return out;
}

bool FollowsScript(const std::vector<MenuEntry>& script, const std::vector<PanelRow>& rows) {
  const std::vector<const MenuEntry*> entries = AlignRows(script, rows);
  size_t fixed = 0;
  while (fixed < script.size() && !IsPlaceholder(script[fixed])) ++fixed;
  return fixed <= entries.size() &&
         std::all_of(entries.begin(), entries.begin() + long(fixed), [](const MenuEntry* e) { return e != nullptr; });
}

}  // namespace journeys
