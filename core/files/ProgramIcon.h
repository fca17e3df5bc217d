// The program's main icon (group icon 10111) inside a program file: exported as an .ico file
// or replaced by the images of an .ico file. Program files of the Windows PE format are
// handled as data, through their section table and resource directory; every offset and size
// read from a file is checked against the file before it is followed. The running program
// carries its icon in its own resource table.
#pragma once

#include "platform/platform.h"

enum { PROGRAM_ICON_GROUP_ID = 10111 };

// Result codes of ReplaceProgramIcon.
enum {
  ICON_REPLACE_BAD_ARGUMENT = 0,
  ICON_REPLACE_OK = 1,
  ICON_REPLACE_NO_PROGRAM = -1,
  ICON_REPLACE_NO_ICON_FILE = -2,
  ICON_REPLACE_NO_RESOURCES = -3,
  ICON_REPLACE_NO_GROUPS = -4,
  ICON_REPLACE_NO_MEMORY = -5,
  ICON_REPLACE_NO_ICONS = -6,  // also: a group entry names an icon that the file lacks
  ICON_REPLACE_NO_MAIN_ICON = -7,
  ICON_REPLACE_COUNT_DIFFERS = -8,
  ICON_REPLACE_TOO_LARGE = -9,
};

// Writes the images of the .ico file over the main icon of the PE program file. The program
// file is written only on success (1); otherwise it is left as it was and the code says why.
int ReplaceProgramIcon(LPCSTR lpszProgramFile, LPCSTR lpszIconFile);
// The text the icon dialog shows for a result code, with the file concerned filled in.
CString GetReplaceIconMessage(int nCode, LPCSTR lpszFile);
// Writes the running program's main icon to the .ico file, making the missing folders of its
// path; FALSE when the program has no such icon or the file cannot be written.
BOOL ExportProgramIcon(LPCSTR lpszIconFile);
// The same from the main icon of a PE program file.
BOOL ExportProgramIconFrom(LPCSTR lpszProgramFile, LPCSTR lpszIconFile);
