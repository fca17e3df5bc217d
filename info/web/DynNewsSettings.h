// The settings record that every news-ticker window of the process shares: colours, speed,
// font, click mode, item kinds, block name, floating position and the quote fields shown for
// each security. It lives in the program profile as letter pairs.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/platform.h"

// Option flags of DynNewsSettings::m_wFlags.
enum : WORD {
  DYNNEWS_VERTICAL = 0x0001,
  DYNNEWS_HORIZONTAL = 0x0002,
  DYNNEWS_TEXT_ITEMS = 0x0100,
  DYNNEWS_BLOCK_ITEMS = 0x0200,
  DYNNEWS_USER_OPTION = 0x0400,
  DYNNEWS_ANNOUNCEMENTS = 0x0800,
  DYNNEWS_FLOATING = 0x4000,
};

// Scroll directions: the position grows (content moves left or up) or shrinks.
enum { DYNNEWS_FORWARD = 2, DYNNEWS_BACKWARD = 3 };

#pragma pack(push, 1)
struct DynNewsSettings {
  COLORREF m_crUnused;        // +0
  COLORREF m_crWindow;        // +4: edited by the settings sheet, not drawn
  COLORREF m_crStrip;         // +8: strip background
  COLORREF m_crText;          // +12
  INT32 m_bDrag;              // +16: a press stops the strip and a drag moves it
  INT32 m_nStep;              // +20: pixels per tick
  INT32 m_nInterval;          // +24: milliseconds per tick; 0 = no scrolling
  INT32 m_nGap;               // +28: pixels between items
  INT32 m_nKept;              // +32
  LOGFONT m_font;             // +36
  INT32 m_nClickMode;         // +96: 1 = single click opens, 0 = the second click
  WORD m_wFlags;              // +100
  INT32 m_nDirection;         // +102
  char m_szBlock[32];         // +106: zero-padded
  RECT m_rcFloat;             // +138: screen coordinates; all 0 = none saved
  char m_szFields[162];       // +154: "%i;" per id in slots of 6 bytes

  // The defaults of a fresh installation (an empty field text).
  static DynNewsSettings Defaults();
  BOOL IsVertical() const { return (m_wFlags & DYNNEWS_VERTICAL) != 0; }
  BOOL IsFloating() const { return (m_wFlags & DYNNEWS_FLOATING) != 0; }
  BOOL HasFloatRect() const {
    return m_rcFloat.left || m_rcFloat.top || m_rcFloat.right || m_rcFloat.bottom;
  }
};
#pragma pack(pop)
static_assert(sizeof(LOGFONT) == 60, "the record keeps a Windows LOGFONT");
static_assert(offsetof(DynNewsSettings, m_font) == 36 && offsetof(DynNewsSettings, m_nClickMode) == 96);
static_assert(offsetof(DynNewsSettings, m_nDirection) == 102 && offsetof(DynNewsSettings, m_szFields) == 154);
static_assert(sizeof(DynNewsSettings) == 316, "ticker settings record layout");

// The process-wide record and quote-field ids.
DynNewsSettings& GetDynNewsSettings();
std::vector<UINT>& GetDynNewsFields();

// Reads the record from the profile (section and key "QevDynNews"); a value that is missing
// or not exactly 316 bytes leaves the record as it is (FALSE). An empty field text becomes
// the default list; the ids are then read from the text.
BOOL LoadDynNewsSettings();
// Writes the field ids into the record, then the record to the profile.
BOOL SaveDynNewsSettings();

// The ids of a field text: split at ";", each non-empty part by atoi. The text is read no
// further than its 162 bytes, terminated or not.
std::vector<UINT> ParseDynNewsFields(const char (&text)[162]);
// Clears the text and writes "%i;" of each of the first 27 ids into its 6-byte slot (cut at
// 6 characters; a shorter one is padded with zeros, which ends the list there).
void FormatDynNewsFields(const std::vector<UINT>& ids, char (&text)[162]);
