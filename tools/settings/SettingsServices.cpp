/*
 * Keeps the shared control colours and passes changes of the display settings on.
 * UpdateControlColors reads colours 57 to 74 into the pair table, builds the component's block
 * from that table and hands over the block's address. Both are static, so pointers to them stay
 * valid and show later updates; without public data nothing changes.
 */
#include "tools/settings/SettingsServices.h"

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ShellCommands.h"
#include "core/base/ComponentRecords.h"
#include "tools/common/ColorListCtrl.h"
#include "tools/common/FormulaDllLoader.h"

namespace {

// The first display colour of the nine background and foreground pairs.
constexpr short kFirstControlColour = 57;
// Colour 63 is 57 + 2 * 3, the background of the fourth pair.
constexpr short kListBackColour = 63;

COLORREF g_ControlColorPairs[18] = {};
ControlColorBlock g_SettingsColorBlock;

}  // namespace

void BroadcastDisplaySettings() {
  if (IShellCommands* pShell = GetShellCommands()) pShell->BroadcastSettingsChange(GetActivePageFrame());
}

const COLORREF* GetControlColorPairs() { return g_ControlColorPairs; }

void UpdateControlColors(int nFlag) {
  CPublicData* pData = GetPublicData();
  if (!pData) return;
  for (int i = 0; i < 18; ++i)
    g_ControlColorPairs[i] = pData->GetColorOf(short(kFirstControlColour + i), g_ControlColorPairs[i]);
  ListBackgroundColor() = pData->GetColorOf(kListBackColour, ListBackgroundColor());
  // The component's block holds eight pairs.
  for (int i = 0; i < 8; ++i) {
    ControlColorEntry& entry = g_SettingsColorBlock.entries[i];
    entry.crFirst = g_ControlColorPairs[2 * i];
    entry.crSecond = g_ControlColorPairs[2 * i + 1];
    // The block owns its brushes; without this, each update would leak up to eight GDI objects.
    if (entry.hBrush) DeleteObject(entry.hBrush);
    entry.hBrush = CreateSolidBrush(entry.crFirst);
  }
  // The formula component's library is loaded on this first question.
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (loader.Load()) loader.SetControlColor(nFlag, &g_SettingsColorBlock);
}
