/*
 * Gives the file dialog base its MFC run-time class information.
 */
#include "controls/QevFileDialogBase.h"

IMPLEMENT_DYNAMIC(CQevFileDialogBase, CFileDialog)
