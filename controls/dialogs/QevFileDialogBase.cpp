/*
 * Supplies the runtime class data through which MFC identifies this dialog class.
 */
#include "controls/dialogs/QevFileDialogBase.h"

IMPLEMENT_DYNAMIC(CQevFileDialogBase, CFileDialog)
