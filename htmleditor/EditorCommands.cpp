// The editor command numbers and the bar's menus: every button and menu choice of the bar,
// and the composer's own clear and save, end in ExecEditorCommand.
#include "controls/bars/QevMenu.h"
#include "htmleditor/DomTable.h"
#include "htmleditor/EditorTables.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HyperToolBar.h"

namespace {

// Turns a toolbar button or menu choice into a command number, and the number into an action on
// the edited document. OnToolCommand receives the button's ID and opens a popup menu through
// RunMenu, opens a colour palette, or looks the ID up in kButtonCommands. The resulting number
// goes to ExecEditorCommand, which finds its row in kEditorCommands and switches on the action
// there. Colour commands take their value from m_strColors, so the colour has to be stored there
// before the command runs.
constexpr UINT kMenuItem = MF_STRING | MF_BYPOSITION;
// Carries no MF_BYPOSITION of its own; RunMenu adds that flag to each entry it inserts.
constexpr HyperMenuEntry kMenuSeparator = {"", 0, MF_SEPARATOR};

// What a command number does besides the component's own commands.
enum class EditorAction {
  kNone,
  kExec,  // the component's command, with the integer 0 unless a colour text is given
  kPageColor,
  kViewMode,
  kSave,
  kCopy,
  kLineProperties,
  kInsertTable,
  kTableProperties,
  kRowAbove,
  kRowBelow,
  kColumnLeft,
  kColumnRight,
  kDeleteRow,
  kDeleteColumn,
  kSplit,
  kMerge,
  kCellColor,
  kClear,
  kNobr,
  kBack,
  kForward,
  kParagraph,
};

// nExec and nColorKind are read only for kExec. nColorKind is used directly as an index into
// m_strColors, so 0 already selects a colour and only a negative value means none.
struct EditorCommandEntry {
  UINT nCommand;
  EditorAction action;
  int nExec;       // the component's command for kExec
  int nColorKind;  // the remembered colour whose text is the value; -1 for the integer 0
};

// Several numbers may share an action: 15 and HYPERCMD_INSERT_TABLE both open the table dialog. A
// number may have only one row, because the lookup stops at the first match. A new kExec command
// needs just a row here; a new kind of action also needs a case in ExecEditorCommand.
const EditorCommandEntry kEditorCommands[] = {
    {5, EditorAction::kExec, IDM_BOLD, -1},
    {6, EditorAction::kExec, IDM_ITALIC, -1},
    {7, EditorAction::kExec, IDM_UNDERLINE, -1},
    {8, EditorAction::kExec, IDM_STRIKETHROUGH, -1},
    {HYPERCMD_TEXT_COLOR, EditorAction::kExec, IDM_FORECOLOR, CHyperToolBar::kColorText},
    {HYPERCMD_HIGHLIGHT, EditorAction::kExec, IDM_BACKCOLOR, CHyperToolBar::kColorHighlight},
    {HYPERCMD_PAGE_COLOR, EditorAction::kPageColor, 0, -1},
    {12, EditorAction::kExec, IDM_REMOVEFORMAT, -1},
    {14, EditorAction::kExec, IDM_HYPERLINK, -1},
    {15, EditorAction::kInsertTable, 0, -1},
    {16, EditorAction::kExec, IDM_IMAGE, -1},
    {19, EditorAction::kExec, IDM_JUSTIFYRIGHT, -1},
    {20, EditorAction::kExec, IDM_JUSTIFYCENTER, -1},
    {21, EditorAction::kExec, IDM_JUSTIFYLEFT, -1},
    {22, EditorAction::kExec, IDM_ORDERLIST, -1},
    {23, EditorAction::kExec, IDM_UNORDERLIST, -1},
    {24, EditorAction::kExec, IDM_HORIZONTALLINE, -1},
    {26, EditorAction::kViewMode, 0, -1},
    {27, EditorAction::kViewMode, 0, -1},
    {30, EditorAction::kExec, IDM_UNDO, -1},
    {31, EditorAction::kExec, IDM_REDO, -1},
    {32, EditorAction::kExec, IDM_OPEN, -1},
    {HYPERCMD_SAVE, EditorAction::kSave, 0, -1},
    {34, EditorAction::kExec, IDM_CUT, -1},
    {35, EditorAction::kCopy, 0, -1},
    {36, EditorAction::kExec, IDM_PASTE, -1},
    {HYPERCMD_INSERT_LINE, EditorAction::kExec, IDM_HORIZONTALLINE, -1},
    {HYPERCMD_LINE_PROPERTIES, EditorAction::kLineProperties, 0, -1},
    {HYPERCMD_INSERT_TABLE, EditorAction::kInsertTable, 0, -1},
    {HYPERCMD_TABLE_PROPERTIES, EditorAction::kTableProperties, 0, -1},
    {HYPERCMD_ROW_ABOVE, EditorAction::kRowAbove, 0, -1},
    {HYPERCMD_ROW_BELOW, EditorAction::kRowBelow, 0, -1},
    {HYPERCMD_COLUMN_LEFT, EditorAction::kColumnLeft, 0, -1},
    {HYPERCMD_COLUMN_RIGHT, EditorAction::kColumnRight, 0, -1},
    {HYPERCMD_DELETE_ROW, EditorAction::kDeleteRow, 0, -1},
    {HYPERCMD_DELETE_COLUMN, EditorAction::kDeleteColumn, 0, -1},
    {HYPERCMD_SPLIT_CELL, EditorAction::kSplit, 0, -1},
    {HYPERCMD_MERGE_CELLS, EditorAction::kMerge, 0, -1},
    {HYPERCMD_CELL_COLOR, EditorAction::kCellColor, 0, -1},
    {HYPERCMD_CLEAR, EditorAction::kClear, 0, -1},
    {HYPERCMD_NOBR, EditorAction::kNobr, 0, -1},
    {HYPERCMD_BACK, EditorAction::kBack, 0, -1},
    {HYPERCMD_FORWARD, EditorAction::kForward, 0, -1},
    {HYPERCMD_PARAGRAPH, EditorAction::kParagraph, 0, -1},
};

// Returns null for a number without a row, which ExecEditorCommand takes as nothing to do.
const EditorCommandEntry* FindEditorCommand(UINT nCommand) {
  for (const EditorCommandEntry& entry : kEditorCommands)
    if (entry.nCommand == nCommand) return &entry;
  return nullptr;
}

// The buttons that run a command number directly.
const UINT kButtonCommands[][2] = {
    {HYPERBAR_BOLD, 5},          {HYPERBAR_ITALIC, 6},       {HYPERBAR_UNDERLINE, 7},  {HYPERBAR_STRIKE, 8},
    {HYPERBAR_REMOVE_FORMAT, 12}, {HYPERBAR_HYPERLINK, 14},  {HYPERBAR_IMAGE, 16},     {HYPERBAR_RESERVED, 17},
    {HYPERBAR_ALIGN_RIGHT, 19},  {HYPERBAR_CENTER, 20},      {HYPERBAR_ALIGN_LEFT, 21}, {HYPERBAR_ORDERED, 22},
    {HYPERBAR_UNORDERED, 23},    {HYPERBAR_EDIT_MODE, 26},   {HYPERBAR_SOURCE, 27},    {HYPERBAR_UNDO, 30},
    {HYPERBAR_REDO, 31},         {HYPERBAR_OPEN, 32},        {HYPERBAR_SAVE, 33},      {HYPERBAR_CUT, 34},
    {HYPERBAR_COPY, 35},         {HYPERBAR_PASTE, 36},
};

}  // namespace

// A hex escape swallows every hex digit after it, so plain text beginning with 0-9 or A-F right
// behind one must go into a separate literal. The tab in the first entry only sets off the
// shortcut text; it does not make the key work. RunMenu recognises this array by its address, and
// OnToolCommand passes the length 15 as a literal, so a new entry changes both numbers.
const HyperMenuEntry kHyperTableMenu[15] = {
    {"\xB2\xE5\xC8\xEB\xB1\xED\xB8\xF1\tCtrl + T", HYPERCMD_INSERT_TABLE, kMenuItem},  // 插入表格\tCtrl + T
    {"\xB1\xED\xB8\xF1\xCA\xF4\xD0\xD4", HYPERCMD_TABLE_PROPERTIES, kMenuItem},  // 表格属性
    kMenuSeparator,
    {"\xCF\xF2\xC9\xCF\xCC\xED\xBC\xD3\xD0\xD0", HYPERCMD_ROW_ABOVE, kMenuItem},  // 向上添加行
    {"\xCF\xF2\xCF\xC2\xCC\xED\xBC\xD3\xD0\xD0", HYPERCMD_ROW_BELOW, kMenuItem},  // 向下添加行
    {"\xCF\xF2\xD7\xF3\xCC\xED\xBC\xD3\xC1\xD0", HYPERCMD_COLUMN_LEFT, kMenuItem},  // 向左添加列
    {"\xCF\xF2\xD3\xD2\xCC\xED\xBC\xD3\xC1\xD0", HYPERCMD_COLUMN_RIGHT, kMenuItem},  // 向右添加列
    kMenuSeparator,
    {"\xC9\xBE\xB3\xFD\xB5\xB1\xC7\xB0\xD0\xD0", HYPERCMD_DELETE_ROW, kMenuItem},  // 删除当前行
    {"\xC9\xBE\xB3\xFD\xB5\xB1\xC7\xB0\xC1\xD0", HYPERCMD_DELETE_COLUMN, kMenuItem},  // 删除当前列
    kMenuSeparator,
    {"\xB2\xF0\xB7\xD6\xB5\xA5\xD4\xAA\xB8\xF1", HYPERCMD_SPLIT_CELL, kMenuItem},  // 拆分单元格
    {"\xBA\xCF\xB2\xA2\xB5\xA5\xD4\xAA\xB8\xF1", HYPERCMD_MERGE_CELLS, kMenuItem},  // 合并单元格
    kMenuSeparator,
    {"\xB1\xED\xB8\xF1\xB1\xB3\xBE\xB0\xC9\xAB", HYPERCMD_CELL_COLOR, kMenuItem},  // 表格背景色
};

const HyperMenuEntry kHyperLineMenu[2] = {
    {"\xB2\xE5\xC8\xEB\xB7\xD6\xB8\xEE\xCF\xDF", HYPERCMD_INSERT_LINE, kMenuItem},  // 插入分割线
    {"\xB7\xD6\xB8\xEE\xCF\xDF\xCA\xF4\xD0\xD4", HYPERCMD_LINE_PROPERTIES, kMenuItem},  // 分割线属性
};

// The plain numbers are those of the toolbar buttons, for example 34 for HYPERBAR_CUT, so button
// and menu entry run the same row of kEditorCommands.
const HyperMenuEntry kHyperEditMenu[13] = {
    {"\xB4\xF2\xBF\xAA", 32, kMenuItem},  // 打开
    {"\xBC\xD3\xD4\xD8", HYPERCMD_LOAD, kMenuItem},  // 加载
    {"\xB1\xA3\xB4\xE6", HYPERCMD_SAVE, kMenuItem},  // 保存
    {"\xC7\xE5\xBF\xD5", HYPERCMD_CLEAR, kMenuItem},  // 清空
    kMenuSeparator,
    {"\xBC\xF4\xC7\xD0", 34, kMenuItem},  // 剪切
    {"\xB8\xB4\xD6\xC6", 35, kMenuItem},  // 复制
    {"\xD5\xB3\xCC\xF9", 36, kMenuItem},  // 粘贴
    kMenuSeparator,
    {"\xBB\xD6\xB8\xB4", 31, kMenuItem},  // 恢复
    {"\xB3\xB7\xCF\xFA", 30, kMenuItem},  // 撤销
    kMenuSeparator,
    {"\xD1\xD5\xC9\xAB\xC9\xE8\xD6\xC3", HYPERCMD_COLOR_SETTINGS, kMenuItem},  // 颜色设置
};

// Shown in place of the edit menu when GetEditMode reports IDM_BROWSEMODE.
const HyperMenuEntry kHyperBrowseMenu[2] = {
    {"\xCF\xF2\xBA\xF3", HYPERCMD_BACK, kMenuItem},  // 向后
    {"\xCF\xF2\xC7\xB0", HYPERCMD_FORWARD, kMenuItem},  // 向前
};

const HyperMenuEntry kHyperParagraphMenu[1] = {
    {"\xB6\xCE\xC2\xE4", HYPERCMD_PARAGRAPH, kMenuItem},  // 段落
};

// A missing editor or an unknown number ends the call silently. The error box at the end belongs
// to the actions that set bFailed, which are kExec and kNobr.
void CHyperToolBar::ExecEditorCommand(UINT nCommand) {
  // Only the low 16 bits name the command, so 0x10005 runs the same row as 5.
  nCommand &= 0xFFFF;
  if (!m_pEditor) return;
  const EditorCommandEntry* pEntry = FindEditorCommand(nCommand);
  if (!pEntry) return;
  CDomDocument& doc = m_pEditor->GetDocument();

  // The cell commands need a cell of a table at the selection; GetCurrentCell says why not.
  CDomTableCell cell;
  CDomTable table;
  // This is a numeric range test, so the five actions below that use cell or table need numbers
  // between these bounds. One placed outside would reach its case with an empty cell; an unrelated
  // command placed inside would refuse to run without a cell at the selection.
  if (nCommand >= HYPERCMD_DELETE_ROW && nCommand <= HYPERCMD_CELL_COLOR) {
    cell = doc.GetCurrentCell();
    if (!cell.IsValid()) return;
    table = cell.GetTable();
    if (!table.IsValid()) return;
  }

  BOOL bFailed = FALSE;
  switch (pEntry->action) {
    case EditorAction::kNone: break;
    case EditorAction::kExec: {
      VARIANT value;
      // Both branches must set type and value, since VARIANT starts uninitialised and VariantClear
      // acts on vt. HYPERCMD_TEXT_COLOR passes the text in m_strColors[kColorText]; number 5
      // passes the integer 0.
      if (pEntry->nColorKind >= 0) {
        value.vt = VT_BSTR;
        value.bstrVal = AnsiToBstr(m_strColors[pEntry->nColorKind]);
      } else {
        value.vt = VT_I4;
        value.lVal = 0;
      }
      bFailed = !m_pEditor->ExecCommand(pEntry->nExec, value, TRUE);
      // Frees the BSTR made for a colour, so it has to follow ExecCommand; the integer needs no
      // freeing.
      VariantClear(&value);
      break;
    }
    case EditorAction::kPageColor: {
      CDomElement body = doc.GetBodyElement(TRUE);
      body.SetAttribute("bgcolor", m_strColors[kColorPage]);
      break;
    }
    case EditorAction::kViewMode:
      // Numbers 26 and 27 both land here and the number is not consulted: the check states of the
      // two buttons decide, so they must already show the new mode.
      m_pEditor->SetViewMode(IsButtonChecked(HYPERBAR_SOURCE), IsButtonChecked(HYPERBAR_EDIT_MODE));
      break;
    case EditorAction::kSave:
      // Comes before the save, so that the document is written after the tag removal.
      doc.RemoveUnsupportedTags();
      m_pEditor->SaveDocument();
      break;
    case EditorAction::kCopy: m_pEditor->CopySelection(); break;
    case EditorAction::kLineProperties: EditHorizontalLine(); break;
    case EditorAction::kInsertTable:
      InsertTableDialog();
      // Runs however the dialog was closed, since its result is not looked at.
      doc.RemoveUnsupportedTags();
      break;
    case EditorAction::kTableProperties: EditTableProperties(this, &doc); break;
    case EditorAction::kRowAbove: doc.InsertRowAtCursor(FALSE); break;
    case EditorAction::kRowBelow: doc.InsertRowAtCursor(TRUE); break;
    case EditorAction::kColumnLeft: doc.InsertColumnAtCursor(FALSE); break;
    case EditorAction::kColumnRight: doc.InsertColumnAtCursor(TRUE); break;
    case EditorAction::kDeleteRow: table.DeleteRow(cell.GetRowIndex()); break;
    // GetColumnIndex gives the logical column, not the cell's position in the row: behind cells
    // with colSpans 2 and 1, the third cell is at column 3. DeleteColumn counts the same way.
    case EditorAction::kDeleteColumn: table.DeleteColumn(cell.GetColumnIndex()); break;
    case EditorAction::kSplit: cell.Split(); break;
    case EditorAction::kMerge:
      // Shows its own message and leaves bFailed alone, so that only one box appears.
      if (!cell.MergeRight()) ShowError("You can only combine cells which have a right neighbour.");
      break;
    case EditorAction::kCellColor: cell.SetBgColor(m_strColors[kColorCell]); break;
    case EditorAction::kClear: m_pEditor->ClearDocument(); break;
    case EditorAction::kNobr: bFailed = !doc.WrapSelection("<Nobr>", "</Nobr>"); break;
    case EditorAction::kBack: m_pEditor->GoBack(); break;
    case EditorAction::kForward: m_pEditor->GoForward(); break;
    case EditorAction::kParagraph: EditParagraph(); break;
  }
  if (bFailed) ShowError("The selection or cursor position is invalid for this function!");
}

// Shows the menu at the mouse pointer and handles the choice before returning. With nCount 0 the
// entries are not read, so pEntries may then be null.
void CHyperToolBar::RunMenu(const HyperMenuEntry* pEntries, int nCount) {
  CQevMenu menu;
  if (!menu.CreatePopupMenu()) return;
  // Each entry goes to the current end of the menu.
  for (int i = 0; i < nCount; ++i)
    menu.InsertMenu(UINT(-1), pEntries[i].nFlags | MF_BYPOSITION, pEntries[i].nCommand, pEntries[i].pszText);
  CPoint point;
  ::GetCursorPos(&point);
  // TPM_RETURNCMD makes the call return the chosen number. Dismissing the menu gives 0, which goes
  // through the same lookup as a choice, so 0 must not become a command number.
  const UINT nChosen =
      UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x, point.y, this));
  menu.DestroyMenu();
  // The cell colour is picked first, under the image button beside the table menu's.
  if (pEntries == kHyperTableMenu && nChosen == HYPERCMD_CELL_COLOR) {
    // The palette is handed the command number, and this path skips ExecEditorCommand, which would
    // apply the colour remembered from before.
    ShowColorPalette(HYPERCMD_CELL_COLOR, 15, m_crColors[kColorCell]);
    return;
  }
  ExecEditorCommand(nChosen);
}

// Buttons with a menu or palette are dealt with in the switch and return; the others go on to
// kButtonCommands. HYPERBAR_BOLD, for instance, maps to 5, whose row runs IDM_BOLD. An ID found in
// neither place does nothing.
void CHyperToolBar::OnToolCommand(UINT nID) {
  switch (nID) {
    case HYPERBAR_PARAGRAPH: RunMenu(kHyperParagraphMenu, 1); return;
    case HYPERBAR_TEXT_COLOR: ShowColorPalette(HYPERCMD_TEXT_COLOR, 9, m_crColors[kColorText]); return;
    case HYPERBAR_HIGHLIGHT: ShowColorPalette(HYPERCMD_HIGHLIGHT, 10, m_crColors[kColorHighlight]); return;
    case HYPERBAR_PAGE_COLOR: ShowColorPalette(HYPERCMD_PAGE_COLOR, 11, m_crColors[kColorPage]); return;
    case HYPERBAR_TABLE: RunMenu(kHyperTableMenu, 15); return;
    case HYPERBAR_LINE: RunMenu(kHyperLineMenu, 2); return;
    case HYPERBAR_FILE_MENU: {
      // Without an editor the mode is 0, which is meant to match neither constant and so leads to
      // the menu without entries.
      const UINT nMode = m_pEditor ? m_pEditor->GetEditMode() : 0;
      if (nMode == IDM_EDITMODE)
        RunMenu(kHyperEditMenu, 13);
      else if (nMode == IDM_BROWSEMODE)
        RunMenu(kHyperBrowseMenu, 2);
      else
        RunMenu(nullptr, 0);
      return;
    }
    default: break;
  }
  for (const auto& button : kButtonCommands)
    if (button[0] == nID) {
      ExecEditorCommand(button[1]);
      return;
    }
}
