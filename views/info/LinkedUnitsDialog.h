// The linked-pages dialog of an analysis unit, as the unit opens it.
#pragma once

class CKPSplitViewBase;

// Lists the other units of the unit's page and keeps the ones the user links to it.
void RunLinkedUnitsDialog(CKPSplitViewBase* pUnit);
