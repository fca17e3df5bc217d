// Ids of the popup menu tests' resources.
#pragma once

#define IDM_POPUP 400
#define IDM_CASCADE 401
#define IDR_POPUP_TOOLS 410

#define ID_PM_OPEN 2001
#define ID_PM_SAVE 2002
#define ID_PM_PRINT 2003
#define ID_PM_DISABLED 2004
#define ID_PM_FIND 2005
#define ID_PM_EXIT 2006
#define ID_PM_RARE 2007
#define ID_PM_CUT 2008
#define ID_PM_DEEP 2009
#define ID_PM_UNKNOWN 2010

// Ids of the program's own commands that share their numbers with the toolkit's texts.
#define ID_PROGRAM_30004 30004
#define ID_PROGRAM_30005 30005
#define ID_PROGRAM_30006 30006
