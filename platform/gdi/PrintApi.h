// Printing: printer device contexts and print jobs.
//
// A printer DC has the printer's 600 dpi; what is drawn on a page goes into a PDF file as
// vectors, text (with its fonts embedded) and pictures for the blits (PrintCanvas.h), so the
// PDF shows what the screen code draws, scaled to 600 dpi. EndDoc closes the PDF and, for a
// CUPS printer, hands it to the print runner (`lp`). The PDF printer, always present, writes
// its jobs into the print folder or, when DOCINFO names an output file ("print to file"),
// into that file.
#pragma once

#include "platform/gdi/GdiTypes.h"

// ---- device capabilities of printers ----
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_RASPRINTER 2

// ---- print jobs ----
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

typedef BOOL(CALLBACK* ABORTPROC)(HDC, int);

typedef struct {
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;  // a file name prints to that file
  LPCSTR lpszDatatype;
  DWORD fwType;
} DOCINFOA, DOCINFO, *LPDOCINFO;

// A DC that shows a printed page (a print preview) draws its pens in the ink the paper prints
// them in: the light colours of a dark screen darken as on the page (TRUE), or as given (FALSE).
BOOL QSetPaperInk(HDC hdc, BOOL paperInk);

int StartDoc(HDC hdc, const DOCINFO* info);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// ---- device modes ----
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_COPIES 0x00000100
#define DM_COLLATE 0x00008000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// The printer settings that travel with a print dialog and into CreateDC (paper sizes in
// tenths of a millimetre).
typedef struct {
  BYTE dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  short dmOrientation;
  short dmPaperSize;
  short dmPaperLength;
  short dmPaperWidth;
  short dmScale;
  short dmCopies;
  short dmDefaultSource;
  short dmPrintQuality;
  short dmColor;
  short dmDuplex;
  short dmYResolution;
  short dmTTOption;
  short dmCollate;
  BYTE dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
} DEVMODEA, DEVMODE, *LPDEVMODE;

// ---- the layer's printers ----
// The printer that is always there: it writes PDF files.
#define QPDF_PRINTER_NAME "PDF"
// Printers: the PDF printer first, then the CUPS printers (`lpstat -e`) when CUPS runs.
// Returns false past the end.
bool QPrinterName(int index, char* name, int size);
// Paper size in tenths of a millimetre of a DMPAPER_ value (A4 for unknown ones).
SIZE QPaperSize(int paper);
// Where the PDF printer's jobs go. By default the user's documents folder (XDG user dirs),
// else the installation's Print folder. A job is named after its document, with characters
// that file names cannot hold replaced, and `name (2).pdf`, `name (3).pdf`... when the name
// is taken.
void QSetPrintFolder(const char* folder);
// The runner that hands a finished PDF to a CUPS printer (default: `lp -d printer file`);
// tests replace it. Returns 0 on success.
using QPrintRunner = int (*)(const char* printer, const char* pdfPath);
void QSetPrintRunner(QPrintRunner runner);
// The file the last finished job of the PDF printer or to a file wrote, empty before any
// (jobs handed to a CUPS printer leave no file).
const char* QLastPrintFile();
bool QIsPrinterDC(HDC hdc);
