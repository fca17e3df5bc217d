// The main menu as its resource script writes it (app/res/MainMenus.rc): the titles of the
// menu bar and, in order, the items of each menu with their texts, command numbers and
// sub-menus. It names the rows a person walks through; the walk itself happens on the screen.
#pragma once

#include <string>
#include <vector>

namespace journeys {

struct MenuEntry {
  std::string text;   // as written, "&" and the "\t" key text included
  unsigned id = 0;    // 0 for a sub-menu and a separator
  bool separator = false;
  std::vector<MenuEntry> items;  // a sub-menu's items
  bool IsPopup() const { return !separator && id == 0; }
  // The text without the mnemonic's "&" and the key text after "\t".
  std::string Label() const;
};

// The menus of one MENU resource (e.g. 24101); empty when it is not found.
std::vector<MenuEntry> ReadMenuScript(const std::string& path, unsigned resource);

}  // namespace journeys
