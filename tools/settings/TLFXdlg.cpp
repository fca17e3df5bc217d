/*
 * Turns two securities, a price field, an operator and two expressions into a three-line formula,
 * compiles it into the formula TLFX and opens the page that shows it. A security arrives by a
 * choose button or by dragging, and goes where m_pTargetEdit and m_ppTarget point, so these two
 * must be changed together. OnOK checks the input, then BuildFormula writes the source and passes
 * it to CompileFormula, and only after that is the page opened. A failure up to that point shows a
 * message and keeps the dialog open.
 */
#include "tools/settings/TLFXdlg.h"

#include "blocks/DlgSelectStock.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/display/Favorites.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "chartlib/views/ViewObject.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/FormulaDllLoader.h"
#include "tools/res/SettingsPageIds.h"
#include "tools/settings/TechUnionDlg.h"
#include "formula/evaluation/Expression.h"

namespace {
#define TEXT_PAGE "\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6"  // 套利分析
#define TEXT_NO_CODE "\xB1\xD8\xD0\xEB\xD1\xA1\xD4\xF1\xB4\xFA\xC2\xEB\xA3\xA1"  // 必须选择代码！
#define TEXT_NO_FORMULA \
  "\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6\xB9\xAB\xCA\xBD\xC3\xBB\xD3\xD0\xB6\xA8\xD2\xE5\xA3\xA1"  // 套利分析公式没有定义！
#define TEXT_PARSE_ERROR \
  "\xBD\xE2\xCE\xF6\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6\xB9\xAB\xCA\xBD\xB4\xED\xCE\xF3\xA3\xA1"  // 解析套利分析公式错误！
#define TEXT_NO_PAGE "\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6\xD2\xB3\xC3\xE6\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xA1"  // 套利分析页面不存在！
#define TEXT_PAGE_ERROR \
  "\xB4\xF2\xBF\xAA\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6\xD2\xB3\xC3\xE6\xB4\xED\xCE\xF3\xA3\xA1"  // 打开套利分析页面错误！
#define TEXT_NO_COMBINATION                                                                                      \
  "\xCC\xD7\xC0\xFB\xB7\xD6\xCE\xF6\xD7\xE9\xBA\xCF\xCD\xBC\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xC7\xEB\xCA\xD6\xCA" \
  "\xD6\xB9\xA4\xBC\xD3\xC8\xEB\xA3\xA1"  // 套利分析组合图不存在，请手手工加入！
#define TEXT_USE_DEFAULT_NAME "\xC7\xEB\xCA\xB9\xD3\xC3\xC4\xAC\xC8\xCF\xB5\xC4\xB1\xE4\xC1\xBF\xC3\xFB"  // 请使用默认的变量名
#define TEXT_RESULT "\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB:"  // 计算结果:
#define TEXT_BANG "\xA3\xA1"                            // ！

constexpr const char* kFormulaName = "TLFX";
constexpr int kArbitrageMark = 1073807360;  // 0x40010000
constexpr WPARAM kDragRawData = 4103;
constexpr WORD kFuturesFilter = 0x4000;
// Added to the combo in this order; OnInitDialog preselects index 1, which is the minus as long as
// the combo does not sort.
const char* const kOperators[] = {"+", "-", "*", "/"};
// Indexed by m_nPriceField, so the order must match the radio buttons, starting with the open
// price.
const char* const kFieldWords[] = {"open", "close", "HIGH", "low"};

int ShowTlfxMessage(CWnd* pOwner, LPCSTR pszText) { return CommonMessageBox(pOwner, pszText, "", MB_OK); }
}  // namespace

// Reduces a security's name to characters that can name a formula line: "A-B 1" becomes "AB1". A
// null record gives an empty string, which BuildFormula relies on.
CString FormulaSafeStockName(const StockRecord* pStock) {
  if (!pStock) return CString();
  const CString strName(pStock->m_szName);
  CString strSafe;
  for (int i = 0; i < strName.GetLength(); ++i) {
    const BYTE c = BYTE(strName[i]);
    // A lead byte of a double-byte character is copied together with its trail byte, which may
    // itself look like an ASCII letter or mark and must not be tested alone. A lead byte at the
    // very end is dropped.
    if (c >= 0x81 && i + 1 < strName.GetLength()) {
      strSafe += strName[i];
      strSafe += strName[++i];
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      strSafe += char(c);
    }
  }
  // A name made only of marks and blanks would leave nothing to stand for the line.
  if (strSafe.IsEmpty()) {
    strSafe = pStock->GetCode();
    strSafe.Trim();
  }
  return strSafe;
}

IMPLEMENT_DYNAMIC(CTLFXdlg, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CTLFXdlg, CQevBaseDialog)
  ON_BN_CLICKED(IDC_TLFX_CHOOSE1, OnChooseFirst)
  ON_BN_CLICKED(IDC_TLFX_CHOOSE2, OnChooseSecond)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

CTLFXdlg::CTLFXdlg(CWnd* pParent) : CQevBaseDialog(IDD_TLFX, pParent) {}
CTLFXdlg::~CTLFXdlg() = default;

void CTLFXdlg::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TLFX_STOCK1, m_editStock1);
  DDX_Control(pDX, IDC_TLFX_STOCK2, m_editStock2);
  DDX_Control(pDX, IDC_TLFX_OPERATOR, m_comboOperator);
  // DDX_Radio numbers the buttons of a group from the given id on, from 0, and gives -1 when none
  // is checked.
  DDX_Radio(pDX, IDC_TLFX_FIELD_OPEN, m_nPriceField);
  DDX_Radio(pDX, IDC_TLFX_METHOD_ARBITRAGE, m_nMethod);
}

void CTLFXdlg::ShowStock(CQevEdit* pEdit, const StockRecord* pStock) {
  if (!pEdit || !pStock) return;
  pEdit->SetWindowText(CString(pStock->GetCode()) + " - " + pStock->m_szName);
}

BOOL CTLFXdlg::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const char* op : kOperators) m_comboOperator.AddString(op);
  m_comboOperator.SetCurSel(1);
  // A security dragged in before either button was used goes to the first field.
  m_pTargetEdit = &m_editStock1;
  m_ppTarget = &m_pStock1;
  // The current security of the open page is offered as the first one. It is looked up again by
  // its key, and the field stays empty if that finds nothing.
  if (CPageFrame* pFrame = GetActivePageFrame())
    if (IPageView* pPage = pFrame->GetCurrentPageView())
      if (StockRecord* pCurrent = pPage->GetPageObject()->GetCurrentStock())
        if (StockRecord* pListed = FindStockByCodeText(&pCurrent->m_Key)) {
          m_pStock1 = pListed;
          ShowStock(&m_editStock1, pListed);
        }
  // d1 and d2 stand for the two securities. The user may write around them, but BuildFormula
  // insists that each is still there.
  SetDlgItemText(IDC_TLFX_EXPR1, "d1");
  SetDlgItemText(IDC_TLFX_EXPR2, "d2");
  return TRUE;
}

StockRecord* CTLFXdlg::PickSecurity() {
  CDlgSelectStock dialog(this);
  PageParams params;
  params.Clear();
  dialog.m_flags = SELECT_PICK_ONE;
  // The dialog gets only a pointer to params, so params has to live until its stock has been read
  // below.
  dialog.m_pPageParams = &params;
  dialog.m_marketFilter = kFuturesFilter;
  if (dialog.DoModal() != IDOK || !GetActivePageFrame()) return nullptr;
  return FindStockByCodeText(&params.stock);
}

void CTLFXdlg::ChooseSecurity() {
  StockRecord* pStock = PickSecurity();
  // A cancelled or failed choice keeps the security that was there before.
  if (!pStock || !m_ppTarget) return;
  *m_ppTarget = pStock;
  ShowStock(m_pTargetEdit, pStock);
}

// The target set here outlasts the choice, so a later drag also lands in this field.
void CTLFXdlg::OnChooseFirst() {
  m_pTargetEdit = &m_editStock1;
  m_ppTarget = &m_pStock1;
  ChooseSecurity();
}

void CTLFXdlg::OnChooseSecond() {
  m_pTargetEdit = &m_editStock2;
  m_ppTarget = &m_pStock2;
  ChooseSecurity();
}

// Fills the field chosen last. A security that cannot be found changes nothing, and 1 is returned
// only when no page frame is active.
LRESULT CTLFXdlg::OnDragData(WPARAM, LPARAM lParam) {
  if (!m_pTargetEdit || !m_ppTarget || !lParam) return 0;
  if (!GetActivePageFrame()) return 1;
  const auto* pData = reinterpret_cast<const DragData*>(lParam);
  if (StockRecord* pStock = FindStockByCodeText(&pData->stock)) {
    *m_ppTarget = pStock;
    ShowStock(m_pTargetEdit, pStock);
  }
  return 0;
}

// Gives -1 when the user has already been told what is wrong, 0 when no formula could be built or
// compiled, and otherwise the result of CompileFormula. OnOK chooses its message by this.
int CTLFXdlg::BuildFormula(CString* pSource) {
  const CString strName1 = FormulaSafeStockName(m_pStock1), strName2 = FormulaSafeStockName(m_pStock2);
  // Catches a missing security too, before the records are used below.
  if (strName1.IsEmpty() || strName2.IsEmpty()) return 0;
  CString strSuffix;
  // Method 0 puts the mark on both price lines; any other method puts it on the result line alone.
  if (m_nMethod == 0) strSuffix.Format(",%i", kArbitrageMark);
  // A field index outside 0 to 3, such as -1 for no checked button, falls back to the close.
  const char* pszField = kFieldWords[m_nPriceField >= 0 && m_nPriceField < 4 ? m_nPriceField : 1];
  CString strCode1(m_pStock1->GetCode()), strCode2(m_pStock2->GetCode());
  strCode1.Trim();
  strCode2.Trim();
  CString strLine1, strLine2;
  // Name AB1, code X1, the close and method 0 give the line AB1:"X1$close",1073807360; and a line
  // break.
  strLine1.Format("%s:\"%s$%s\"%s;\r\n", strName1.GetString(), strCode1.GetString(), pszField, strSuffix.GetString());
  strLine2.Format("%s:\"%s$%s\"%s;\r\n", strName2.GetString(), strCode2.GetString(), pszField, strSuffix.GetString());
  const int nOperator = m_comboOperator.GetCurSel();
  if (nOperator < 0) return 0;
  CString strOperator;
  m_comboOperator.GetLBText(nOperator, strOperator);
  CString strExpr1, strExpr2;
  GetDlgItemText(IDC_TLFX_EXPR1, strExpr1);
  GetDlgItemText(IDC_TLFX_EXPR2, strExpr2);
  for (const auto& [pExpr, pszVariable] : {std::pair{&strExpr1, "d1"}, std::pair{&strExpr2, "d2"}})
    if (pExpr->Find(pszVariable) < 0) {
      ShowTlfxMessage(this, CString(TEXT_USE_DEFAULT_NAME) + "\" " + pszVariable + " \"" + TEXT_BANG);
      return -1;
    }
  // The placeholders become the names of the two lines above, so the result can refer to them:
  // d1*2, minus and d2 with the names AB1 and CD2 give AB1*2-CD2.
  strExpr1.Replace("d1", strName1);
  strExpr2.Replace("d2", strName2);
  CString strResult;
  if (m_nMethod == 0)
    strResult.Format(TEXT_RESULT "%s%s%s;\r\n", strExpr1.GetString(), strOperator.GetString(), strExpr2.GetString());
  else
    strResult.Format(TEXT_RESULT "%s%s%s,%i;\r\n", strExpr1.GetString(), strOperator.GetString(), strExpr2.GetString(),
                     kArbitrageMark);
  const CString strSource = strLine1 + strLine2 + strResult;
  if (pSource) *pSource = strSource;
  return CompileFormula(strSource, FindIndicatorFormula(kFormulaName));
}

int CTLFXdlg::CompileFormula(const CString& strSource, CExpression* pFormula) {
  if (!pFormula) return 0;
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  // The loaded component gets the addresses of the source and the formula as message parameters,
  // and its answer becomes the result.
  if (loader.IsLoaded() && loader.m_pfnOnMessage)
    return loader.OnMessage(g_nMsgCompileDragData, reinterpret_cast<WPARAM>(&strSource), reinterpret_cast<LPARAM>(pFormula));
  // Without the component the engine compiles the source itself; a source it refuses leaves
  // the formula as it was.
  const CString strOld = pFormula->source;
  pFormula->ClearTree();
  pFormula->source = strSource;
  // Success needs both a zero return and a compiled state.
  if (pFormula->Compile() == 0 && pFormula->IsCompiled()) return 1;
  // The old tree is already gone, so putting the old text back is not enough; it has to be
  // compiled again.
  pFormula->ClearTree();
  pFormula->source = strOld;
  pFormula->Compile();
  return 0;
}

void CTLFXdlg::OnOK() {
  // Brings the radio choices into m_nPriceField and m_nMethod, which BuildFormula reads.
  if (!UpdateData(TRUE)) return;
  if (!m_pStock1 || !m_pStock2) {
    ShowTlfxMessage(this, TEXT_NO_CODE);
    return;
  }
  // Checked separately because CompileFormula answers 0 for a missing formula, which would be
  // reported as a parse error.
  if (!FindIndicatorFormula(kFormulaName)) {
    ShowTlfxMessage(this, TEXT_NO_FORMULA);
    return;
  }
  const int nBuilt = BuildFormula(nullptr);
  if (nBuilt < 0) return;
  if (nBuilt == 0) {
    ShowTlfxMessage(this, TEXT_PARSE_ERROR);
    return;
  }
  IShellCommands* pShell = GetShellCommands();
  CPageFrame* pFrame = pShell ? pShell->OpenPageByName(TEXT_PAGE, FALSE) : nullptr;
  if (!pFrame) {
    ShowTlfxMessage(this, TEXT_NO_PAGE);
    return;
  }
  IPageView* pPage = pFrame->GetCurrentPageView();
  if (!pPage) {
    ShowTlfxMessage(this, TEXT_PAGE_ERROR);
    return;
  }
  CFavoriteItemArray items;
  ReadFavoriteEntry(TEXT_PAGE, items);
  // An empty combination only brings up a message; the page is still set up and the dialog closes.
  // SendMessage returns after the page has handled the message, so the address of the local array
  // is good for the whole call.
  if (items.empty())
    ShowTlfxMessage(this, TEXT_NO_COMBINATION);
  else
    pPage->GetPageWnd()->SendMessage(g_nMsgCompileDragData, kDragRawData, reinterpret_cast<LPARAM>(&items));
  // The first security is made current before the refresh, so that the page data is refreshed with
  // it in place.
  pPage->GetPageObject()->SetCurrentStock(m_pStock1);
  pFrame->RefreshPageData();
  CQevBaseDialog::OnOK();
}
