// The colour, font, print and page-setup dialogs, drawn with the layer's own controls.
// Each answers TRUE when the user chose OK, with the result in its structure, and FALSE
// when cancelled (CommDlgExtendedError then answers 0) or when the structure is unusable
// (CommDlgExtendedError answers CDERR_ code).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PrintApi.h"
#include "platform/win/WinDefs.h"

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_NOHINSTANCE 0x0004
#define PDERR_PRINTERNOTFOUND 0x100B
#define PDERR_CREATEICFAILURE 0x100A
#define CFERR_MAXLESSTHANMIN 0x2002

// ---- colour ----
typedef struct {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 colours, kept between calls by the caller
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
} CHOOSECOLORA, CHOOSECOLOR, *LPCHOOSECOLOR;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

BOOL ChooseColor(LPCHOOSECOLOR cc);
#define ChooseColorA ChooseColor

// Control ids of the colour dialog.
#define COLOR_HUE 703
#define COLOR_SAT 704
#define COLOR_LUM 705
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708
#define COLOR_ADD 712
#define COLOR_MIX 719
#define COLOR_BOX1 720    // the basic colours
#define COLOR_CUSTOM1 721  // the custom colours
#define COLOR_CURRENT 709

// ---- font ----
typedef struct {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONT lpLogFont;
  INT iPointSize;  // tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD ___MISSING_ALIGNMENT__;
  INT nSizeMin;
  INT nSizeMax;
} CHOOSEFONTA, CHOOSEFONT, *LPCHOOSEFONT;

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_ENABLEHOOK 0x00000008
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_LIMITSIZE 0x00002000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000
#define CF_NOSCRIPTSEL 0x00800000
#define CF_NOVERTFONTS 0x01000000
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

BOOL ChooseFont(LPCHOOSEFONT cf);
#define ChooseFontA ChooseFont

// Control ids of the font dialog.
#define IDC_FONTDLG_FACE 0x0470
#define IDC_FONTDLG_STYLE 0x0471
#define IDC_FONTDLG_SIZE 0x0472
#define IDC_FONTDLG_COLOR 0x0473
#define IDC_FONTDLG_STRIKEOUT 0x0410
#define IDC_FONTDLG_UNDERLINE 0x0411
#define IDC_FONTDLG_SAMPLE 0x0444

// ---- print ----
typedef struct {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // a DEVMODE; made when null, the caller frees it
  HGLOBAL hDevNames;  // a DEVNAMES; made when null, the caller frees it
  HDC hDC;            // PD_RETURNDC: the chosen printer's DC, the caller deletes it
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
} PRINTDLGA, PRINTDLG, *LPPRINTDLG;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000

BOOL PrintDlg(LPPRINTDLG pd);
#define PrintDlgA PrintDlg

// The output name of a job printed to a file ("print to file" in the print dialog).
#define QPRINT_TO_FILE_PORT "FILE:"

// Control ids of the print dialog.
#define IDC_PRINTDLG_PRINTER 0x0473
#define IDC_PRINTDLG_TOFILE 0x0410
#define IDC_PRINTDLG_COLLATE 0x0411
#define IDC_PRINTDLG_ALL 0x0420
#define IDC_PRINTDLG_SELECTION 0x0421
#define IDC_PRINTDLG_PAGES 0x0422
#define IDC_PRINTDLG_FROM 0x0480
#define IDC_PRINTDLG_TO 0x0481
#define IDC_PRINTDLG_COPIES 0x0482

// ---- page setup ----
typedef UINT_PTR(CALLBACK* LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);

typedef struct {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  DWORD Flags;
  POINT ptPaperSize;  // in the units of the flags, orientation applied
  RECT rtMinMargin;
  RECT rtMargin;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPAGESETUPHOOK lpfnPageSetupHook;
  LPPAGEPAINTHOOK lpfnPagePaintHook;
  LPCSTR lpPageSetupTemplateName;
  HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA, PAGESETUPDLG, *LPPAGESETUPDLG;

#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INWININIINTLMEASURE 0x00000000
#define PSD_MINMARGINS 0x00000001
#define PSD_MARGINS 0x00000002
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_DISABLEMARGINS 0x00000010
#define PSD_DISABLEPRINTER 0x00000020
#define PSD_NOWARNING 0x00000080
#define PSD_DISABLEORIENTATION 0x00000100
#define PSD_DISABLEPAPER 0x00000200
#define PSD_RETURNDEFAULT 0x00000400
#define PSD_SHOWHELP 0x00000800

BOOL PageSetupDlg(LPPAGESETUPDLG psd);
#define PageSetupDlgA PageSetupDlg

// Control ids of the page-setup dialog.
#define IDC_PAGEDLG_PAPER 0x0471
#define IDC_PAGEDLG_PORTRAIT 0x0420
#define IDC_PAGEDLG_LANDSCAPE 0x0421
#define IDC_PAGEDLG_LEFT 0x0483
#define IDC_PAGEDLG_TOP 0x0484
#define IDC_PAGEDLG_RIGHT 0x0485
#define IDC_PAGEDLG_BOTTOM 0x0486
