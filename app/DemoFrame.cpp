/*
 * Paints a black window with a title, the installation folder and one status text, and runs the
 * dialogs of its menu. Each dialog handler passes a confirmed result to ShowStatus, which stores
 * it in m_strStatus and asks for the repaint that shows it.
 */
#include "app/DemoFrame.h"

#include "app/TestDialog.h"
#include "app/res/resource.h"
#include "core/Folders.h"
#include "core/Paths.h"

BEGIN_MESSAGE_MAP(CDemoFrame, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_FOLDER, OnFileFolder)
  ON_COMMAND(ID_TEST_DIALOG, OnTestDialog)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

BOOL CDemoFrame::Create() {
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                   static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME));  // the window owns it
  // A missing menu is only logged; the window is then created without one.
  if (!menu) WriteQuelboError("DemoFrame", __LINE__, "the frame's menu is missing from the resources");
  return CreateEx(0, cls, "Quelbo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 720, nullptr, menu);
}

BOOL CDemoFrame::OnEraseBkgnd(CDC*) { return TRUE; }  // OnPaint covers the whole client area

void CDemoFrame::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  CFont font;
  // A negative height asks for a character height of 16, not counting internal leading.
  font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 0));
  // Only the top moves down, by 40 for each text, so the right and bottom limits stay those of the
  // client area.
  CRect line = client;
  line.top += 40;
  dc.DrawText("Quelbo \xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB", &line, DT_CENTER | DT_SINGLELINE);  // 行情终端
  dc.SetTextColor(RGB(192, 192, 192));
  line.top += 40;
  CString home = "\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA3\xBA" + GetAppDirectory();  // 安装目录：
  dc.DrawText(home, &line, DT_CENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
  if (!m_strStatus.IsEmpty()) {
    line.top += 40;
    dc.SetTextColor(RGB(0, 255, 255));
    dc.DrawText(m_strStatus, &line, DT_CENTER | DT_NOPREFIX | DT_WORDBREAK);
  }
  // The font must leave the DC before its own destructor deletes it at the end of the function.
  dc.SelectObject(old);
}

void CDemoFrame::ShowStatus(const CString& text) {
  m_strStatus = text;
  Invalidate();
}

void CDemoFrame::OnFileOpen() {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                  "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE (*.*)|*.*||", this);  // 所有文件 (*.*)
  if (dlg.DoModal() == IDOK) ShowStatus("\xB4\xF2\xBF\xAA\xA3\xBA" + dlg.GetPathName());  // 打开：
}

void CDemoFrame::OnFileFolder() {
  char name[MAX_PATH] = "";
  BROWSEINFO bi{};
  bi.hwndOwner = m_hWnd;
  bi.pszDisplayName = name;
  bi.lpszTitle = "\xC7\xEB\xD1\xA1\xD4\xF1\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA";  // 请选择一个文件夹：
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST id = ::SHBrowseForFolder(&bi);
  // A cancelled picker returns null, so there is nothing to free and the old status stays.
  if (!id) return;
  char path[MAX_PATH] = "";
  if (::SHGetPathFromIDList(id, path)) ShowStatus(CString("\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xBA") + path);  // 文件夹：
  ::CoTaskMemFree(id);
}

void CDemoFrame::OnTestDialog() {
  CTestDialog dlg(this);
  if (dlg.DoModal() == IDOK) ShowStatus(dlg.Summary());
}

// The close is posted, so this handler returns before the window goes and PostNcDestroy deletes
// the object.
void CDemoFrame::OnAppExit() { PostMessage(WM_CLOSE); }
