// The road from the report to the chart pages as a person takes it: back to the report, a
// code typed into the keyboard wizard, the page its Enter opens and the title that names it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {

class ChartRoad : public Journey {
 protected:
  static bool IsWizard(const TopWindow& w) {
    return w.title.find("精灵") != std::string::npos || w.title.find("键盘") != std::string::npos;
  }

  // Back on the default market's report (Escape out of pages), its first row chosen.
  bool OnReport() { return BackToReport(); }

  // Types text on the page shown; whether the keyboard wizard came up for it.
  bool WizardOpens(const std::string& text) {
    const std::vector<TopWindow> before = Others();
    Screen().Type(text);
    return WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (IsWizard(w)) return true;
      return false;
    }, kPatience);
  }

  // The main title once it has held still for `hold` seconds (the page has its security): on a
  // loaded machine a page names its security and its chart in more than one paint, and two
  // looks a tenth of a second apart can both fall between them.
  std::string SettledCaption(double hold = 1) {
    std::string caption = Caption();
    auto since = std::chrono::steady_clock::now();
    WaitFor([&] {
      const std::string now = Caption();
      const bool still = now == caption;
      if (!still) since = std::chrono::steady_clock::now();
      caption = now;
      return still && std::chrono::steady_clock::now() - since >= std::chrono::duration<double>(hold);
    }, kPatience);
    return caption;
  }

  // Types a code on the report and takes the wizard's first choice with Enter; the caption of
  // the page it opened ("" when the report stayed).
  std::string OpenByWizard(const std::string& code) {
    if (!OnReport()) return "";
    const std::vector<TopWindow> before = Others();
    Screen().Type(code);
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (!IsCommentaryPopup(w)) return true;
      return false;
    }, kPatience);
    Screen().Key("Return");
    if (!WaitFor([&] { return !IsReport(); }, kPatience)) return "";
    return SettledCaption();
  }
};

}  // namespace journeys
