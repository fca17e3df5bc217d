/*
 * Works out the cost, return and break-even price of a share trade, and the ex-rights price of a
 * share. ReadFields brings the edits into members, Calculate passes these to CalculateInvest and
 * ExRightsPriceText, and the returned texts go into the result controls; the two functions touch
 * no window themselves. The fee rate and the minimum fee are loaded from the profile in
 * OnInitDialog and written back in OnCancel. ShowFields rewrites the input fields from the
 * members, so typed text has to be read first if it is to survive.
 */
#include "tools/calculators/DlgInvestCalc.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "chartlib/views/ShellCommands.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockKey.h"
#include "core/securities/DragData.h"
#include "tools/calculators/BreakEvenPrice.h"
#include "platform/sys/shell/Shell.h"
#include "tools/res/CalcIds.h"

namespace {

constexpr char kSection[] = "UserData";

// Empty or unreadable text gives 0, because atof reports no error.
float FieldFloat(CWnd* pDialog, int nId) {
  CString s;
  pDialog->GetDlgItemText(nId, s);
  return float(std::atof(s));
}

void SetFieldFloat(CWnd* pDialog, int nId, float f) {
  CString s;
  s.Format("%g", double(f));
  pDialog->SetDlgItemText(nId, s);
}

}  // namespace

CString StockKeyCodeText(const StockKey& key) {
  // Room for six characters and the terminator. The returned CString copies the text, so the local
  // buffer may go.
  char sz[7];
  key.GetCodeText(sz);
  return sz;
}

void NextDialogControl(CWnd* pDialog) {
  // Zero for both parameters asks for the next control with a tab stop. Sending the message,
  // unlike a plain SetFocus, lets the dialog keep its default button up to date.
  if (pDialog) pDialog->SendMessage(WM_NEXTDLGCTL, 0, 0);
}

// The rate is text in per mille, and null counts as 0. For 1000 shares at "5.5", bought at 10 and
// sold at 11 with a minimum fee of 10, the fees are 55 and 60.5. That makes 10055.000 invested,
// 10939.500 returned, a profit of 884.500, a ratio of 8.80% and a break-even price of 10.111.
InvestResult CalculateInvest(int nShares, LPCSTR pszRate, float fBuy, float fSell, float fMinFee) {
  const float rate = float(std::atof(pszRate ? pszRate : "")) * 0.001f;
  const float n = float(nShares);
  // Fees are compared with the minimum in units of 1e-5, cut toward zero.
  auto below = [fMinFee](float x) { return (long long)(x * 100000) < (long long)(fMinFee * 100000); };
  // No trade, no fee: the minimum applies to a trade that takes place.
  auto sideFee = [&](float a) { return a == 0 ? 0.0f : below(a * rate) ? fMinFee : a * rate; };
  const float breakEven = float(CalcBreakEvenPrice(nShares, fBuy, rate, fMinFee));
  // Each side is held to the minimum separately: 100 shares at 5 with a rate of 0.0055 come to
  // 2.75, so a minimum of 10 is charged. With no selling price that side has no fee.
  const float buyFee = sideFee(n * fBuy), sellFee = sideFee(n * fSell);
  const float invested = n * fBuy + buyFee, returned = n * fSell - sellFee;
  InvestResult r;
  r.breakEven.Format("%.3f", double(breakEven));
  r.fee.Format("%.3f", double(buyFee + sellFee));
  r.invested.Format("%.3f", double(invested));
  r.returned.Format("%.3f", double(returned));
  r.profit.Format("%.3f", double(returned - invested));
  // The cast drops the fraction, so an investment below 1 counts as none; this also keeps zero out
  // of the divisor.
  if ((long long)invested == 0) r.ratio = "0.000";
  else r.ratio.Format("%.2f%%", double((returned - invested) / invested * 100));
  return r;
}

// The amounts are per share held. A base of 10, a dividend of 0.5, 0.3 rights at 6 and a bonus of
// 0.2 give (10 - 0.5 + 1.8) / 1.5, shown as "7.533".
CString ExRightsPriceText(float fBase, float fDividend, float fRightsPrice, float fRightsPerShare,
                          float fBonusPerShare) {
  const float shares = fBonusPerShare + fRightsPerShare + 1;
  const float price = shares != 0 ? (fBase - fDividend + fRightsPrice * fRightsPerShare) / shares : 0.0f;
  // A price that is less than 0.001 away from zero is shown as plain zero, so a tiny negative
  // value does not appear as "-0.000".
  if ((long long)(price * 1000) == 0) return "0.000";
  CString s;
  s.Format("%.3f", double(price));
  return s;
}

// Looks for each name in all directories of PATH before trying the next name, so the order of the
// names outranks the order of the directories. Returns the full path, or an empty string when none
// is found or PATH is not set.
CString FindDesktopCalculator() {
  const char* pszPath = std::getenv("PATH");
  if (!pszPath) return CString();
  for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
    std::string dirs = pszPath;
    size_t start = 0;
    while (start <= dirs.size()) {
      // After the last colon find returns npos, which min cuts to the length. For "/usr/bin:/bin"
      // the parts are 0 to 8 and 9 to 13; start then becomes 14, past the size of 13, and the loop
      // ends.
      const size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string dir = dirs.substr(start, end - start);
      if (!dir.empty()) {
        const std::string file = dir + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file.c_str();
      }
      start = end + 1;
    }
  }
  return CString();
}

IMPLEMENT_DYNAMIC(CDlgInvestCalc, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgInvestCalc, CQevBaseDialog)
  ON_BN_CLICKED(IDC_INVEST_RESET, OnReset)
  ON_BN_CLICKED(IDC_INVEST_SYSTEM_CALC, OnSystemCalculator)
  ON_EN_KILLFOCUS(IDC_INVEST_CODE, OnCodeKillFocus)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

CDlgInvestCalc::CDlgInvestCalc(CWnd* pParent) : CQevBaseDialog(IDD_INVEST_CALC, pParent) {
  // The window is created here, so OnInitDialog runs while the constructor is still at work.
  Create(IDD_INVEST_CALC, pParent);
  CenterWindow(pParent);
}

BOOL CDlgInvestCalc::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const char* rate : {"5.5", "6.5", "7.5", "1.5", "4.5", "5.0"})
    SendDlgItemMessage(IDC_INVEST_RATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate));
  // Without an application object, the rate and the minimum keep the values the members already
  // have.
  if (CWinApp* pApp = AfxGetApp()) {
    m_strFeeRate = pApp->GetProfileString(kSection, "PoundAge", "5.5");
    m_fMinFee = float(std::atof(pApp->GetProfileString(kSection, "MinPound", "10")));
  }
  // The button is usable only if one of the known calculators is found.
  if (CWnd* pButton = GetDlgItem(IDC_INVEST_SYSTEM_CALC)) pButton->EnableWindow(!FindDesktopCalculator().IsEmpty());
  ShowFields();
  Calculate();
  return TRUE;
}

// Covers the same fields as ShowFields; a new input field belongs in both, or its text and its
// member drift apart.
void CDlgInvestCalc::ReadFields() {
  GetDlgItemText(IDC_INVEST_CODE, m_strCode);
  CString s;
  GetDlgItemText(IDC_INVEST_SHARES, s);
  m_nShares = std::atoi(s);
  GetDlgItemText(IDC_INVEST_RATE, m_strFeeRate);
  m_fBuyPrice = FieldFloat(this, IDC_INVEST_BUY);
  m_fSellPrice = FieldFloat(this, IDC_INVEST_SELL);
  m_fBonusPerShare = FieldFloat(this, IDC_INVEST_BONUS);
  m_fRightsPerShare = FieldFloat(this, IDC_INVEST_RIGHTS);
  m_fDividendPerShare = FieldFloat(this, IDC_INVEST_DIVIDEND);
  m_fRightsPrice = FieldFloat(this, IDC_INVEST_RIGHTS_PRICE);
  m_fBasePrice = FieldFloat(this, IDC_INVEST_BASE);
  m_fMinFee = FieldFloat(this, IDC_INVEST_MIN_FEE);
}

void CDlgInvestCalc::ShowFields() {
  SetDlgItemText(IDC_INVEST_CODE, m_strCode);
  // TRUE marks the value as signed, so a negative count is shown with its minus sign despite the
  // cast to UINT.
  SetDlgItemInt(IDC_INVEST_SHARES, UINT(m_nShares), TRUE);
  SetDlgItemText(IDC_INVEST_RATE, m_strFeeRate);
  SetFieldFloat(this, IDC_INVEST_BUY, m_fBuyPrice);
  SetFieldFloat(this, IDC_INVEST_SELL, m_fSellPrice);
  SetFieldFloat(this, IDC_INVEST_BONUS, m_fBonusPerShare);
  SetFieldFloat(this, IDC_INVEST_RIGHTS, m_fRightsPerShare);
  SetFieldFloat(this, IDC_INVEST_DIVIDEND, m_fDividendPerShare);
  SetFieldFloat(this, IDC_INVEST_RIGHTS_PRICE, m_fRightsPrice);
  SetFieldFloat(this, IDC_INVEST_BASE, m_fBasePrice);
  SetFieldFloat(this, IDC_INVEST_MIN_FEE, m_fMinFee);
}

// Uses the members only; callers run ReadFields first when the edits may have changed.
void CDlgInvestCalc::Calculate() {
  const InvestResult r = CalculateInvest(m_nShares, m_strFeeRate, m_fBuyPrice, m_fSellPrice, m_fMinFee);
  SetDlgItemText(IDC_INVEST_BREAK_EVEN, r.breakEven);
  SetDlgItemText(IDC_INVEST_INVESTED, r.invested);
  SetDlgItemText(IDC_INVEST_RETURNED, r.returned);
  SetDlgItemText(IDC_INVEST_FEE, r.fee);
  SetDlgItemText(IDC_INVEST_PROFIT, r.profit);
  SetDlgItemText(IDC_INVEST_RATIO, r.ratio);
  SetDlgItemText(IDC_INVEST_EX_RIGHTS, ExRightsPriceText(m_fBasePrice, m_fDividendPerShare, m_fRightsPrice,
                                                         m_fRightsPerShare, m_fBonusPerShare));
}

// The base class is not called, so the window stays open after calculating.
void CDlgInvestCalc::OnOK() {
  ReadFields();
  Calculate();
}

// Keeps the code and the fee rate. The minimum fee also goes to 0, so the fee then follows the
// rate alone.
void CDlgInvestCalc::OnReset() {
  m_nShares = 0;
  m_fBuyPrice = m_fSellPrice = m_fMinFee = 0;
  m_fBonusPerShare = m_fRightsPerShare = m_fDividendPerShare = m_fRightsPrice = m_fBasePrice = 0;
  ShowFields();
  ReadFields();
  Calculate();
}

void CDlgInvestCalc::OnSystemCalculator() {
  // Searched again at the click; if the program has gone since the button was enabled, nothing
  // happens.
  const CString strProgram = FindDesktopCalculator();
  if (!strProgram.IsEmpty()) ::ShellExecute(GetSafeHwnd(), "open", strProgram, nullptr, nullptr, SW_SHOWNORMAL);
}

// Reads all the fields and not just the code, which brings the members level with the screen
// before a later ShowFields.
void CDlgInvestCalc::OnCodeKillFocus() { ReadFields(); }

LRESULT CDlgInvestCalc::OnCompileDragData(WPARAM, LPARAM lParam) {
  const auto* pData = reinterpret_cast<const DragData*>(lParam);
  if (!pData) return 0;
  // Only the code comes from the dropped data; ShowFields writes the other fields from their
  // members.
  m_strCode = StockKeyCodeText(pData->stock);
  ShowFields();
  SetFocus();
  return 0;
}

BOOL CDlgInvestCalc::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const HWND hFocus = ::GetFocus();
    if (pMsg->wParam == VK_RETURN) {
      const HWND hOk = ::GetDlgItem(GetSafeHwnd(), IDOK), hClose = ::GetDlgItem(GetSafeHwnd(), IDCANCEL);
      // Enter moves on to the next control unless the focus is on the OK or Close button. The key
      // is not consumed here and still goes to the base class below.
      if (hFocus != hOk && hFocus != hClose) NextDialogControl(this);
    } else if (hFocus && hFocus == ::GetDlgItem(GetSafeHwnd(), IDC_INVEST_CODE) &&
               GetShellCommands() && GetShellCommands()->ShowKeyboardWizardForKey(this, pMsg)) {
      // The keyboard wizard has taken the key typed in the code field, so it must not reach the
      // edit as well.
      return TRUE;
    }
  }
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

void CDlgInvestCalc::OnCancel() {
  // Read first, so that a rate or minimum typed just before closing is the one stored.
  ReadFields();
  if (CWinApp* pApp = AfxGetApp()) {
    pApp->WriteProfileString(kSection, "PoundAge", m_strFeeRate);
    // The member serves as the text buffer for the minimum from here on, for example "10.000", so
    // the rate has to be written before this line.
    m_strFeeRate.Format("%.3f", double(m_fMinFee));
    pApp->WriteProfileString(kSection, "MinPound", m_strFeeRate);
  }
  if (IsModeless()) CQevBaseDialog::OnCancel();
  else DestroyWindow();
}
