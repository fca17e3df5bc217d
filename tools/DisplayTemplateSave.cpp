// Saving a template from a settings list box. A file of its own: a column group is checked
// against the report table's column catalogue, so only the callers that save templates (the
// settings dialogs) link the grid.
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "grid/KPGridTable.h"
#include "chartlib/display/DisplayTemplates.h"

namespace {

// Writes the items of a settings list box into the template files, one section per template name.
// A colour, font or option item supplies only a kind and an id, and its values are looked up in
// the public data; a column group item is the column number itself. After a colour or font save
// the name is recorded as the current choice, while an empty list withdraws it.
#define TEXT_SAVE_EMPTY_LIST "\xC9\xAB\xB2\xCA\xB3\xF6\xB4\xED\xE0\xB6"  // 色彩出错喽

// The id keeps items of equal name apart within a section: "Grid" with id 12 becomes "Grid-12".
CString EntryKey(const CString& strName, short nId) {
  CString strKey;
  strKey.Format("%s-%i", strName.GetString(), int(nId));
  return strKey;
}

void WriteColourEntry(const ColorItem& item, const CString& strPath, const CString& strSection) {
  CString strValue;
  strValue.Format("%i;%i;%i;%i;%i", TEMPLATE_ENTRY_COLOUR, int(item.id), item.penStyle, item.penWidth, int(item.colour));
  WritePrivateProfileString(strSection, EntryKey(item.name, item.id), strValue, strPath);
}

void WriteFontEntry(const FontItem& item, float fZoom, const CString& strPath, const CString& strSection) {
  // Without a font the structure stays zeroed, and the entry is still written, with zero sizes and
  // no face name.
  LOGFONT lf{};
  if (item.font) item.font->GetLogFont(&lf);
  CString strValue;
  // Dividing by the zoom stores sizes independent of it, and the cast drops the fraction: a height
  // of -18 at zoom 1.5 is stored as -12.
  strValue.Format("%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%s", TEMPLATE_ENTRY_FONT, int(item.id),
                  int(float(lf.lfHeight) / fZoom), int(float(lf.lfWidth) / fZoom), int(lf.lfEscapement),
                  int(lf.lfOrientation), int(lf.lfWeight), int(lf.lfItalic), int(lf.lfUnderline),
                  int(lf.lfStrikeOut), int(lf.lfCharSet), int(lf.lfOutPrecision), int(lf.lfClipPrecision),
                  int(lf.lfQuality), int(lf.lfPitchAndFamily), lf.lfFaceName);
  WritePrivateProfileString(strSection, EntryKey(item.name, item.id), strValue, strPath);
}

void WriteOptionEntry(const OptionItem& item, const CString& strPath, const CString& strSection) {
  CString strValue;
  // A flag's state comes from the public data's flag word, and the masked bit itself is stored:
  // key 0x20 gives 32 when set, 0 when clear.
  if (item.kind == OptionItem::KIND_FLAG)
    strValue.Format("%i;%i;%i;%i", TEMPLATE_ENTRY_OPTION, int(item.id), 1,
                    int(item.key & GetPublicData()->m_dwOptionFlags[0]));
  else
    strValue.Format("%i;%i;%i;%s", TEMPLATE_ENTRY_OPTION, int(item.id), int(item.kind), item.defaultValue.GetString());
  WritePrivateProfileString(strSection, EntryKey(item.name, item.id), strValue, strPath);
}

}  // namespace

void SaveDisplayTemplate(CString strName, CListBox* pList, int nKind) {
  if (strName.IsEmpty()) return;
  CString strColourPath = GetTemplateFilePath(TEMPLATE_COLOUR);
  CString strFontPath = GetTemplateFilePath(TEMPLATE_FONT);
  if (nKind == TEMPLATE_COLUMN_GROUP) {
    strColourPath = GetTemplateFilePath(TEMPLATE_COLUMN_GROUP);
    // Rows are keyed by position, so without this erase rows 3 and 4 of an old five-row group
    // would survive saving a three-row one.
    WritePrivateProfileString(strName, nullptr, nullptr, strColourPath);
  }
  const int nCount = pList ? pList->GetCount() : 0;
  const float fZoom = GetTemplateFontZoom();
  CPublicData* pData = GetPublicData();
  // The template is erased once, in the file of its first colour or font item, before
  // anything is written: options listed ahead of the colours would otherwise be erased with
  // the old colours.
  for (int i = 0; i < nCount && nKind != TEMPLATE_COLUMN_GROUP; ++i) {
    const DWORD_PTR nData = pList->GetItemData(i);
    // LB_ERR is the list's answer to a failed read; neither it nor zero may be used as a pointer.
    if (nData == 0 || nData == DWORD_PTR(LB_ERR)) continue;
    const BYTE kind = reinterpret_cast<const IconListItem*>(nData)->kind;
    if (kind != TEMPLATE_ENTRY_COLOUR && kind != TEMPLATE_ENTRY_FONT) continue;
    WritePrivateProfileString(strName, nullptr, nullptr, kind == TEMPLATE_ENTRY_COLOUR ? strColourPath : strFontPath);
    break;
  }
  for (int i = 0; i < nCount; ++i) {
    if (nKind == TEMPLATE_COLUMN_GROUP) {
      const WORD wColumn = WORD(pList->GetItemData(i));
      // A column outside the catalogue is skipped and leaves a gap: with row 1 unknown, three rows
      // give keys 0 and 2.
      if (!CKPGridTable::GetColumnDef(wColumn)) continue;
      CString strKey, strValue;
      strKey.Format("%i", i);
      strValue.Format("%i", int(wColumn));
      WritePrivateProfileString(strName, strKey, strValue, strColourPath);
      continue;
    }
    const DWORD_PTR nData = pList->GetItemData(i);
    if (nData == 0 || nData == DWORD_PTR(LB_ERR)) continue;
    const auto* pItem = reinterpret_cast<const IconListItem*>(nData);
    if (pItem->kind == TEMPLATE_ENTRY_COLOUR) {
      if (const ColorItem* pColour = pData->FindFieldEntry(short(pItem->id)))
        WriteColourEntry(*pColour, strColourPath, strName);
      // The kind now follows the last colour or font item in the list and decides below which
      // choice is recorded; option items leave it alone.
      nKind = TEMPLATE_COLOUR;
    } else if (pItem->kind == TEMPLATE_ENTRY_FONT) {
      if (const FontItem* pFont = pData->FindListEntry(short(pItem->id))) WriteFontEntry(*pFont, fZoom, strFontPath, strName);
      nKind = TEMPLATE_FONT;
    } else if (pItem->kind == TEMPLATE_ENTRY_OPTION) {
      if (const OptionItem* pOption = pData->FindKeyedEntry(short(pItem->id)))
        WriteOptionEntry(*pOption, strColourPath, strName);
    }
  }
  if (nCount > 0) {
    if (nKind & TEMPLATE_COLOUR) pData->SaveTemplateChoice(strName, "", "");
    else if (nKind & TEMPLATE_FONT) pData->SaveTemplateChoice("", strName, "");
    return;
  }
  CWinApp* pApp = AfxGetApp();
  // A null value removes the profile entry, so the choice does not keep naming a template that was
  // saved empty.
  if (pApp && GetTargetTemplateName(nKind) == strName)
    pApp->WriteProfileString("system", GetTemplateFileName(nKind), nullptr);
  WriteErrorLine(MODULE_QUELBO, ".\\DlgColorSetting", 957, TEXT_SAVE_EMPTY_LIST);
}

