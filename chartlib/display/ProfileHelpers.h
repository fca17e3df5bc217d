// Settings helpers of the chart library outside the public-data object: the application
// profile read and written under section and key names that are string resources, the record
// file error.dat, the former names of securities (oldname.ini), the shared tip and bitmaps.
#pragma once

#include "chartlib/res/resource.h"
#include "platform/base/base.h"

class CBitmap;
class CPalette;
class CWnd;
class MarketInfo;

// The profile: "ZindleStar.ini" until start-up puts the settings folder before it. Every
// profile value of the program lives there, never in the registry.
extern CString g_strProfilePath;
// The program's profile file: the application's profile name, else Setting\ZindleStar.ini.
CString GetProgramProfilePath();

// The application profile under a section (and key) named by string resources: "" (or 0)
// when there is no application object or a resource text is missing.
CString ReadAppProfileByStringId(UINT sectionId, LPCSTR key, LPCSTR defaultValue);
CString ReadAppProfileByStringIds(UINT sectionId, UINT keyId, LPCSTR defaultValue);
int ReadAppProfileIntById(UINT sectionId, UINT keyId, int defaultValue);
BOOL WriteAppProfileIntById(UINT sectionId, UINT keyId, int value);
BOOL WriteAppProfileStringById(UINT sectionId, LPCSTR key, LPCSTR value);

// Appends "***DDhhmmss***" and the text, ended by CR LF, to error.dat of the program folder.
void AppendErrorRecord(LPCSTR text, int length);

// Loads Setting\oldname.ini into the former-name market 0xF000 (sub-type 0xF001): every former
// name of a listed security becomes a copy of its record under that name, the last name of a
// code first. Without force an unchanged file (by its time stamp) is not read again. 0 when
// there is no file, no such market or no name.
int LoadFormerNames(BOOL force);
// One section: the records added, counted from the market's sub-type count.
int LoadFormerNameSection(const CStringArray& codes, LPCSTR section, LPCSTR file, WORD marketType, MarketInfo* market);

// The shared data tip, its parent the application's main window.
void ShowTipDialog(int x, int y, LPCSTR title, LPCSTR text, DWORD flags, BOOL close);
void HideDataTip();

// A .bmp file into a bitmap (and its palette when one is given); TRUE on success.
BOOL LoadBitmapFromFile(CBitmap* bitmap, LPCSTR path, CPalette* palette);
