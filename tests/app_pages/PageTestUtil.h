// A headless program with a main MDI frame and page templates of test classes: a page view
// whose saved state is one word, a page frame that saves a word of its own and records the
// page commands and keys it is given, and chart objects that may take keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/objects/KPBase.h"
#include "frames/DataSideServices.h"
#include "frames/KeyboardWizard.h"
#include "frames/KPChildFrame.h"
#include "platform/platform.h"
#include "tests/HeadlessPageProgram.h"

// A page view whose saved state is one 32-bit word after the view base's own part.
class CStateView : public CViewCutPage {
  DECLARE_DYNCREATE(CStateView)
 public:
  void Serialize(CArchive& ar) override;
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) override;
  void Layout(const CRect& rect, int nFlags) override;
  void DrawUnderObjects(CDC*) override { m_Drawn.push_back("under"); }
  void DrawOverObjects(CDC*, CRect) override { m_Drawn.push_back("over"); }
  void DrawOverlay(CDC*, CRect) override { m_Drawn.push_back("overlay"); }
  // Puts an object of the object list into the selection too.
  void Select(CKPBase* pObject) { m_SecondList.AddTail(pObject); }

  DWORD m_dwState = 0;
  int m_nReads = 0;
  std::vector<PageParams> m_CreatedPages;
  int m_nLayouts = 0;  // the layouts of the whole page (flag -1) that callers asked for
  std::vector<std::string> m_Drawn;  // the drawing steps, objects by their key answer
};

// A page frame that saves one word and records its page commands and the keys sent to it.
class CTestPageFrame : public CKPChildFrame {
  DECLARE_DYNCREATE(CTestPageFrame)
 public:
  void Serialize(CArchive& ar) override;
  BOOL OpenCommandInPage(UINT nCommand, LPARAM lParam) override;

  struct Key {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Key&) const = default;
  };
  DWORD m_dwFrameState = 0x5A5A0001;
  std::vector<std::pair<UINT, LPARAM>> m_Commands;
  std::vector<Key> m_Keys;
  std::vector<UINT> m_InitMenus;  // the first item of every popup menu opened for the frame

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A chart object that answers keys with a fixed answer and records them.
class CKeyObject : public CKPBase {
 public:
  CKeyObject(int nAnswer, int nVisible = 1, std::vector<CKeyObject*>* pOrder = nullptr)
      : m_nAnswer(nAnswer), m_nVisible(nVisible), m_pOrder(pOrder) {}
  int OnKeyDown(UINT nChar, UINT, UINT) override {
    m_Keys.push_back(nChar);
    if (m_pOrder) m_pOrder->push_back(this);
    return m_nAnswer;
  }
  int IsVisible() override { return m_nVisible; }
  void PaintTo(CDC*) override {
    if (m_pDrawn) m_pDrawn->push_back(std::to_string(m_nAnswer));
  }
  void UpdateData(CViewObject* pView, WPARAM wParam, LPARAM lParam) override {
    m_Data.push_back({pView, wParam, lParam});
  }
  struct Data {
    CViewObject* pView;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Data&) const = default;
  };
  std::vector<Data> m_Data;
  int m_nAnswer;
  int m_nVisible;
  std::vector<CKeyObject*>* m_pOrder;
  std::vector<std::string>* m_pDrawn = nullptr;  // where PaintTo says it was drawn
  std::vector<UINT> m_Keys;
};

// The formula component's keyboard wizard, which takes the focus when it opens: the text it
// was opened with, empty while none is open. Closes it.
inline std::string TakeKeyboardWizardInput() {
  const HWND hEdit = ::GetFocus();
  const HWND hWizard = hEdit ? ::GetParent(hEdit) : nullptr;
  if (!hWizard || ::GetDlgCtrlID(hEdit) != 1001 || !::GetDlgItem(hWizard, 1002)) return "";
  char text[64] = {};
  ::GetWindowText(hEdit, text, sizeof text);
  ::SendMessage(hWizard, WM_CLOSE, 0, 0);
  return text;
}

// Template ids of the test program.
enum : int { kSplitTemplate = 26043, kReportTemplate = 26201, kQuoteTemplate = -1 };

class PageProgram : public HeadlessPageProgram {
 protected:
  PageProgram() : HeadlessPageProgram(800, 600) {}

  // Adds a template of the test classes and registers it under its id.
  CKPMultiDocTemplate* AddTemplate(int nId);
  // The page frame of a document's first view.
  static CTestPageFrame* FrameOf(CDocument* pDoc);
  static CStateView* ViewOf(CDocument* pDoc, int nIndex = 0);
  // Adds a second view to the frame of a document.
  static CStateView* AddView(CDocument* pDoc);
  int OpenPageCount();
};

// The bytes of a file of the installation, and writing them.
std::string ReadFileBytes(const CString& path);
void WriteFileBytes(const CString& path, const std::string& bytes);
BOOL FileExists(const CString& path);
