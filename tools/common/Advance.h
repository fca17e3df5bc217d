// CAdvance: the user-feedback dialog ("用户反馈"). The kind of feedback, the header text the
// opener sets and the local time go in front of the user's text, and the whole is sent to
// the quotes server as one feedback record (0x0C14); the dialog stays open for more.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"

enum : WORD { FEEDBACK_REQUEST_TYPE = 0x0C14 };

// The feedback record: the request header with L (the text's bytes with its NUL) in the
// requester field and B = (L + 7) / 8 in the count, then B blocks of 8 bytes holding the text,
// its NUL and zeros. Empty for an empty message.
std::vector<BYTE> BuildFeedbackRecord(const CString& strMessage);

class CAdvance : public CQevBaseDialog {
  DECLARE_DYNAMIC(CAdvance)
 public:
  explicit CAdvance(CWnd* pParent = nullptr);

  CString m_strHeader;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnRetype();
  DECLARE_MESSAGE_MAP()
};
