#include "MenuScript.h"

#include <fstream>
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

}  // namespace journeys
