// The main menu as its resource script writes it (app/res/MainMenus.rc): the titles of the
// menu bar and, in order, the items of each menu with their texts, command numbers and
// sub-menus. It names the rows a person walks through; the walk itself happens on the screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Desktop.h"

namespace journeys {

struct MenuEntry {
  std::string text;   // as written, "&" and the "\t" key text included
  unsigned id = 0;    // 0 for a sub-menu and a separator
  bool separator = false;
  // A placeholder ("无") that the program leaves as it stands, having nothing to put in its
  // place: its row is the script's (KeepUnfilledBlockPlaceholders).
  bool kept = false;
  std::vector<MenuEntry> items;  // a sub-menu's items
  bool IsPopup() const { return !separator && id == 0; }
  // The text without the mnemonic's "&" and the key text after "\t".
  std::string Label() const;
};

// The menus of one MENU resource (e.g. 24101); empty when it is not found.
std::vector<MenuEntry> ReadMenuScript(const std::string& path, unsigned resource);

// A row of an open menu as its pixels show it: an item's text line or a separator's line.
struct PanelRow {
  int y = 0;  // the row's middle
  bool separator = false;
  // Only a sub-menu's arrow at the right edge shows, without its label: a busy program had not
  // yet drawn the row whole when it was read.
  bool halfDrawn = false;
  bool greyed = false;  // its text drawn grey: it cannot be chosen here
};

// The rows of a menu drawn in `panel` (the picture holds at least that region): the items'
// text lines on the menu's background right of its icon column, and the separators' lines.
std::vector<PanelRow> ReadPanelRows(const Image& img, const Rect& panel);

// The menu whose face holds the point (x, y) of a picture: the columns and rows around the
// point that are mostly of the face's light colour (separators, text and the icon column
// taken in); empty when no menu stands there.
Rect MenuFace(const Image& img, int sx, int sy);

// Waits for a menu to stand still at a point of a screen area and gives its rectangle (empty
// when none came). The time is a bound: a menu that opens late on a loaded machine is still
// found, one that opens at once is read at once. `giveUp`, when given, ends the wait early
// (no menu found) once it holds: the program has surely taken the click and opened nothing.
Rect WaitForMenu(Desktop& screen, const Rect& area, int sx, int sy, double seconds,
                 const std::function<bool()>& giveUp = nullptr);

// The picture of a region once two looks in a row see the same (a menu fades in), or the
// last look when the time is up.
Image StillPicture(Desktop& screen, const Rect& r, double seconds);

// The placeholders of the block categories (41223-41225) whose category file in the
// installation's Block folder (block.1-block.3) names no category: the program keeps them
// as "无", whose command does nothing, and their rows are aligned with the script.
void KeepUnfilledBlockPlaceholders(std::vector<MenuEntry>& menus, const std::string& home);

// Which script entry each row shows, top down, for as long as the rows follow the script; a
// row the program put in at run time (for a placeholder such as "无", a list of open windows)
// and every row after it get null, but for the placeholders the program keeps as the script
// has them at the end of a menu (KeepUnfilledBlockPlaceholders), which are found from the
// bottom up below the rows put in.
std::vector<const MenuEntry*> AlignRows(const std::vector<MenuEntry>& script, const std::vector<PanelRow>& rows);

// Whether the rows follow the script up to its first placeholder (or to its end): the menu as
// the script has it, with nothing of it still to come.
bool FollowsScript(const std::vector<MenuEntry>& script, const std::vector<PanelRow>& rows);

// A row the program replaces with what its settings or the server list ("无", "无定义").
bool IsPlaceholder(const MenuEntry& e);

}  // namespace journeys
