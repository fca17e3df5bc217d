#include "app/DemoFrame.h"

#include "core/Folders.h"
#include "core/Paths.h"

BEGIN_MESSAGE_MAP(CDemoFrame, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDemoFrame::Create() {
  LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                   static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  return CreateEx(0, cls, "Quelbo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 720, nullptr, nullptr);
}

BOOL CDemoFrame::OnEraseBkgnd(CDC*) { return TRUE; }  // OnPaint covers the whole client area

void CDemoFrame::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  CFont font;
  font.CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 0));
  CRect line = client;
  line.top += 40;
  dc.DrawText("Quelbo \xD0\xD0\xC7\xE9\xD6\xD5\xB6\xCB", &line, DT_CENTER | DT_SINGLELINE);  // 行情终端
  dc.SetTextColor(RGB(192, 192, 192));
  line.top += 40;
  CString home = "\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC\xA3\xBA" + GetAppDirectory();  // 安装目录：
  dc.DrawText(home, &line, DT_CENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS);
  dc.SelectObject(old);
}
