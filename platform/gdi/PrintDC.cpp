// Printer device contexts: print jobs as PDF files (through cairo). While a page is open the
// drawing code sends its lines, fills, text and pictures to the page as vectors
// (PrintCanvas.cpp); the DC's surface is then a single row that nothing is drawn into, so a
// page costs what its drawing costs, not a 600-dpi image.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/CairoCalls.h"

#include "platform/base/CodePage.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintApi.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/sys/files/PathMap.h"

extern char** environ;

namespace gdi {

namespace {

constexpr int kPrinterDpi = 600;

std::string g_printFolder;
std::string g_lastFile;

// Runs a program (searched on PATH) without a shell; gives its exit status and, when
// asked, what it wrote to standard output.
int RunProgram(const std::vector<std::string>& args, std::string* out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (out && pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    close(pipeFds[1]);
    if (err == 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
    }
    close(pipeFds[0]);
  }
  if (err != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DefaultRunner(const char* printer, const char* pdfPath) {
  return RunProgram({"lp", "-d", printer, pdfPath}, nullptr);
}
QPrintRunner g_runner = DefaultRunner;

std::vector<std::string> CupsPrinters() {
  std::string out;
  std::vector<std::string> names;
  if (RunProgram({"lpstat", "-e"}, &out) != 0) return names;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line.size() < CCHDEVICENAME) names.push_back(line);
    start = end + 1;
  }
  return names;
}

bool SameText(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// A document name made safe as a file name: no folder separators, no control bytes.
std::string FileNameOf(const char* docName) {
  std::string name = docName && *docName ? QGbkToUtf8(docName) : std::string("document");
  for (char& c : name)
    if (c == '/' || c == '\\' || (unsigned char)c < 0x20 || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      c = '_';
  if (name == "." || name == "..") name = "document";
  return name;
}

// The user's documents folder as the XDG user-dirs file names it; "" when it names none,
// names the home folder itself, or the folder does not exist.
std::string DocumentsFolder() {
  const char* home = getenv("HOME");
  const char* config = getenv("XDG_CONFIG_HOME");
  std::string file = config && *config ? std::string(config) : home && *home ? std::string(home) + "/.config" : "";
  if (file.empty()) return "";
  FILE* in = fopen((file + "/user-dirs.dirs").c_str(), "r");
  if (!in) return "";
  std::string folder;
  char line[4096];
  while (fgets(line, sizeof line, in)) {
    std::string text(line);
    size_t key = text.find("XDG_DOCUMENTS_DIR=");
    if (key == std::string::npos || text.find_first_not_of(" \t") != key) continue;
    std::string value = text.substr(key + 18);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = std::string(home ? home : "") + value.substr(5);
    folder = value;
  }
  fclose(in);
  struct stat st;
  if (folder.empty() || folder[0] != '/' || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  if (home) {
    struct stat hs;
    if (stat(home, &hs) == 0 && hs.st_ino == st.st_ino && hs.st_dev == st.st_dev) return "";
  }
  return folder;
}

// Where the PDF printer's jobs go: the folder set for them, else the user's documents
// folder, else the installation's Print folder (made when missing).
std::string PrintFolder() {
  if (!g_printFolder.empty()) return g_printFolder;
  std::string docs = DocumentsFolder();
  if (!docs.empty()) return docs;
  const char* home = getenv("QUELBO_HOME");
  std::string own = (home && *home ? std::string(home) : QGetModuleDirectory()) + "/Print";
  mkdir(own.c_str(), 0755);
  return own;
}

// A new file `name.pdf` in the folder, or `name (2).pdf`, `name (3).pdf`... when that is
// taken: a job never writes over an earlier one. The name is taken at once, so that two
// jobs of one name never pick the same file. "" when the folder takes no file.
std::string NewFileIn(const std::string& folder, const std::string& name) {
  for (int n = 1; n < 10000; ++n) {
    std::string path = folder + "/" + name + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return "";
}

}  // namespace

struct PrintJob {
  std::string printer;  // QPDF_PRINTER_NAME or a CUPS printer
  std::string output;   // the output file of CreateDC, if any
  bool toFile = false;  // made for the print-to-file port
  int width = 0, height = 0;  // the page in printer pixels
  ABORTPROC abortProc = nullptr;
  bool inDoc = false, inPage = false;
  std::string pdfPath;        // the file being written
  bool sendToPrinter = false;  // a CUPS job: the PDF is a temporary file for `lp`
  cairo_surface_t* pdf = nullptr;
  cairo_t* page = nullptr;  // the open page
  std::vector<uint32_t> row;    // the surface of a page: one row, every row of the page
  uint32_t scratch = 0xFFFFFF;  // drawing outside a page goes here

  void PointAt(Dc* dc, QSurface s) {
    dc->surf = s;
    dc->sysClip = CRegion(0, 0, s.width, s.height);
    dc->UpdateClip();
  }
  void DropPage(Dc* dc) {
    if (page) Cairo().destroy(page);
    page = nullptr;
    std::vector<uint32_t>().swap(row);
    inPage = false;
    PointAt(dc, {&scratch, 1, 1, 1});
  }
  void Close(Dc* dc, bool keep) {
    DropPage(dc);
    if (pdf) {
      Cairo().surface_finish(pdf);
      Cairo().surface_destroy(pdf);
      pdf = nullptr;
    }
    if (!keep && !pdfPath.empty()) unlink(pdfPath.c_str());
    inDoc = false;
  }
};

int PrinterDeviceCaps(const Dc* dc, int index) {
  const PrintJob* job = dc->printer;
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    // A PDF page has no margin the device cannot reach: the printable area is the paper.
    case HORZRES: case PHYSICALWIDTH: return job->width;
    case VERTRES: case PHYSICALHEIGHT: return job->height;
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    case HORZSIZE: return int((job->width * 254LL + kPrinterDpi * 5) / (kPrinterDpi * 10));
    case VERTSIZE: return int((job->height * 254LL + kPrinterDpi * 5) / (kPrinterDpi * 10));
    case LOGPIXELSX: case LOGPIXELSY: return kPrinterDpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX: case ASPECTY: return kPrinterDpi;
    case ASPECTXY: return int(kPrinterDpi * 1.41421356 + 0.5);
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case CURVECAPS: case LINECAPS: case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7F;
    case CLIPCAPS: return 1;
    case DRIVERVERSION: return 0x4000;
  }
  return 0;
}

void DestroyPrintJob(Dc* dc) {
  // A DC deleted in the middle of a job drops the job, as AbortDoc would.
  if (dc->printer->inDoc) dc->printer->Close(dc, false);
  else dc->printer->DropPage(dc);
  delete dc->printer;
  dc->printer = nullptr;
}

HDC CreatePrinterDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  bool spooler = driver && SameText(driver, "WINSPOOL");
  if (!device || !*device) {
    if (!spooler) return nullptr;
    device = QPDF_PRINTER_NAME;
  }
  std::string printer;
  if (SameText(device, QPDF_PRINTER_NAME)) {
    printer = QPDF_PRINTER_NAME;
  } else {
    for (const std::string& name : CupsPrinters())
      if (SameText(name.c_str(), device)) printer = name;
    if (printer.empty()) {
      if (spooler) SetLastError(ERROR_INVALID_PRINTER_NAME);
      return nullptr;  // not a printer: a display DC
    }
  }
  SIZE paper = QPaperSize(DMPAPER_A4);
  bool landscape = false;
  if (auto* dm = static_cast<const DEVMODE*>(initData)) {
    if (dm->dmFields & DM_PAPERSIZE) paper = QPaperSize(dm->dmPaperSize);
    if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
        dm->dmPaperLength > 0)
      paper = {dm->dmPaperWidth, dm->dmPaperLength};
    landscape = (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE;
  }
  auto* job = new PrintJob;
  job->printer = printer;
  // The print-to-file port names no file: such a job goes where the PDF printer's go.
  if (output && *output && strcasecmp(output, "FILE:") != 0) job->output = output;
  job->toFile = output && strcasecmp(output, "FILE:") == 0;
  // Tenths of a millimetre to 600-dpi pixels, rounded.
  job->width = int((paper.cx * int64_t(kPrinterDpi) + 127) / 254);
  job->height = int((paper.cy * int64_t(kPrinterDpi) + 127) / 254);
  if (landscape) std::swap(job->width, job->height);
  HDC hdc = CreateDC(nullptr, nullptr, nullptr, nullptr);  // a display DC, made a printer below
  Dc* dc = AsDc(hdc);
  dc->printer = job;
  dc->hasSysClip = true;
  job->PointAt(dc, {&job->scratch, 1, 1, 1});
  return hdc;
}

cairo_t* PrintPageOf(const Dc& dc) { return dc.printer && dc.printer->inPage ? dc.printer->page : nullptr; }

}  // namespace gdi

using namespace gdi;

namespace {
PrintJob* JobOf(HDC hdc, Dc** out = nullptr) {
  Dc* dc = AsDc(hdc);
  if (out) *out = dc;
  return dc ? dc->printer : nullptr;
}
}  // namespace

bool QIsPrinterDC(HDC hdc) { return JobOf(hdc) != nullptr; }

SIZE QPaperSize(int paper) {
  switch (paper) {
    case DMPAPER_LETTER: return {2159, 2794};
    case DMPAPER_A3: return {2970, 4200};
    case DMPAPER_A5: return {1480, 2100};
    case DMPAPER_B5: return {1820, 2570};
  }
  return {2100, 2970};
}

bool QPrinterName(int index, char* name, int size) {
  if (index < 0 || !name || size <= 0) return false;
  std::string found;
  if (index == 0) {
    found = QPDF_PRINTER_NAME;
  } else {
    std::vector<std::string> cups = CupsPrinters();
    if (size_t(index - 1) >= cups.size()) return false;
    found = cups[size_t(index - 1)];
  }
  snprintf(name, size_t(size), "%s", found.c_str());
  return true;
}

void QSetPrintFolder(const char* folder) { g_printFolder = folder ? folder : ""; }
void QSetPrintRunner(QPrintRunner runner) { g_runner = runner ? runner : DefaultRunner; }
const char* QLastPrintFile() { return g_lastFile.c_str(); }

int SetAbortProc(HDC hdc, ABORTPROC proc) {
  PrintJob* job = JobOf(hdc);
  if (!job) return SP_ERROR;
  job->abortProc = proc;
  return 1;
}

int StartDoc(HDC hdc, const DOCINFO* info) {
  Dc* dc;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || job->inDoc) return SP_ERROR;
  g_lastFile.clear();
  const char* output = info && info->lpszOutput && *info->lpszOutput ? info->lpszOutput
                       : !job->output.empty()                         ? job->output.c_str()
                                                                      : nullptr;
  job->sendToPrinter = false;
  if (output) {
    job->pdfPath = QMapPath(output, true);
  } else if (job->printer == QPDF_PRINTER_NAME || job->toFile) {
    std::string folder = PrintFolder();
    job->pdfPath = NewFileIn(folder, FileNameOf(info ? info->lpszDocName : nullptr));
    if (job->pdfPath.empty()) {
      fprintf(stderr, "print: cannot write into the print folder %s\n", folder.c_str());
      return SP_OUTOFDISK;
    }
  } else {
    char tmpl[] = "/tmp/quelbo-print-XXXXXX.pdf";
    int fd = mkstemps(tmpl, 4);
    if (fd < 0) return SP_OUTOFDISK;
    close(fd);
    job->pdfPath = tmpl;
    job->sendToPrinter = true;
  }
  if (!QCairo()) {
    if (!output) unlink(job->pdfPath.c_str());  // the name taken for it
    job->pdfPath.clear();
    return SP_ERROR;
  }
  double pt = 72.0 / kPrinterDpi;
  job->pdf = Cairo().pdf_surface_create(job->pdfPath.c_str(), job->width * pt, job->height * pt);
  if (Cairo().surface_status(job->pdf) != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "print: cannot write %s\n", job->pdfPath.c_str());
    Cairo().surface_destroy(job->pdf);
    job->pdf = nullptr;
    if (!output) unlink(job->pdfPath.c_str());  // the name taken for it
    job->pdfPath.clear();
    return SP_ERROR;
  }
  job->inDoc = true;
  static int jobId = 0;
  return ++jobId;
}

int StartPage(HDC hdc) {
  Dc* dc;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->inPage) {
    // A page that was never ended is ended now, with what was drawn on it.
    Cairo().show_page(job->page);
    job->DropPage(dc);
  }
  job->page = Cairo().create(job->pdf);
  if (Cairo().status(job->page) != CAIRO_STATUS_SUCCESS) {
    job->DropPage(dc);
    return SP_ERROR;
  }
  Cairo().scale(job->page, 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
  // The page's size for the clip and the shapes' limits; the pixels of every row are one
  // row, so that drawing which is not recorded as vectors cannot cost a page of memory.
  job->row.assign(size_t(job->width), 0xFFFFFFu);
  job->PointAt(dc, {job->row.data(), job->width, job->height, 0});
  job->inPage = true;
  return 1;
}

int EndPage(HDC hdc) {
  Dc* dc;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->inDoc || !job->inPage) return SP_ERROR;
  if (job->abortProc && !job->abortProc(hdc, 0)) {
    job->Close(dc, false);
    return SP_APPABORT;
  }
  Cairo().show_page(job->page);
  cairo_status_t status = Cairo().status(job->page);
  job->DropPage(dc);
  if (status != CAIRO_STATUS_SUCCESS) {
    job->Close(dc, false);
    return SP_OUTOFDISK;
  }
  return 1;
}

int EndDoc(HDC hdc) {
  Dc* dc;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->inDoc) return SP_ERROR;
  if (job->inPage) EndPage(hdc);
  if (!job->inDoc) return SP_APPABORT;  // the abort procedure stopped the last page
  Cairo().surface_finish(job->pdf);
  bool ok = Cairo().surface_status(job->pdf) == CAIRO_STATUS_SUCCESS;
  job->Close(dc, ok);
  if (!ok) return SP_OUTOFDISK;
  if (!job->sendToPrinter) {
    g_lastFile = job->pdfPath;
    fprintf(stderr, "print: wrote %s\n", job->pdfPath.c_str());
  }
  if (job->sendToPrinter) {
    int rc = g_runner(job->printer.c_str(), job->pdfPath.c_str());
    unlink(job->pdfPath.c_str());
    if (rc != 0) {
      fprintf(stderr, "print: the printer %s refused the job (%d)\n", job->printer.c_str(), rc);
      return SP_ERROR;
    }
  }
  return 1;
}

int AbortDoc(HDC hdc) {
  Dc* dc;
  PrintJob* job = JobOf(hdc, &dc);
  if (!job || !job->inDoc) return SP_ERROR;
  job->Close(dc, false);
  return 1;
}
