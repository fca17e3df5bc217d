// Fonts and text output. Strings are GBK bytes; counts are byte counts (-1: up to the
// terminating zero where the function allows it).
#pragma once

#include "platform/gdi/GdiTypes.h"

// Creates and lists fonts, draws and measures GBK strings, and sets the spacing and alignment used
// with them. Font, alignment and spacing are state of the HDC, so set them before measuring or
// drawing. A font stays a plain description until FaceOf realises it at the mapped size.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face);
// A negative lfHeight is the character height and a positive one the cell height, except in the
// square Chinese faces, where Realise gives -16 and 16 the same 16-pixel em.
HFONT CreateFontIndirect(const LOGFONTA* lf);
#define CreateFontA CreateFont
#define CreateFontIndirectA CreateFontIndirect

int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam);
int EnumFontFamiliesEx(HDC hdc, LOGFONTA* lf, FONTENUMPROC proc, LPARAM lParam, DWORD flags);

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int count);
// LayoutLine reads dx by byte, not by character: entries {6, 6} under a two-byte character advance
// the pen 12.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT count, const INT* dx);
int DrawText(HDC hdc, LPCSTR s, int count, LPRECT rc, UINT format);
int DrawTextEx(HDC hdc, LPSTR s, int count, LPRECT rc, UINT format, DRAWTEXTPARAMS* params);
LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int count, int nTabs, const INT* tabs, int tabOrigin);
DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int count, int nTabs, const INT* tabs);
#define TextOutA TextOut
#define ExtTextOutA ExtTextOut
#define DrawTextA DrawText
#define DrawTextExA DrawTextEx

UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
// LayoutLine adds the extra once per decoded character, and not at all when dx is given.
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
BOOL SetTextJustification(HDC hdc, int extra, int breaks);

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR s, int count, LPSIZE size);
BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int count, LPSIZE size);
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR s, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
int GetTextFace(HDC hdc, int count, LPSTR name);
#define GetTextExtentPoint32A GetTextExtentPoint32
#define GetTextMetricsA GetTextMetrics
#define GetTextFaceA GetTextFace
