// Ids of the tool bar tests' resources.
#pragma once

#define IDR_BAR_FRAME 500
#define IDR_BAR_TOOLS 510
#define IDM_BAR_DROP 520
#define IDM_BAR_DOC 530

// These values, 2001 to 2016 with gaps, lie clear of 500 to 530 above, so the two groups cannot
// collide.
#define ID_TB_OPEN 2001
#define ID_TB_SAVE 2002
#define ID_TB_FIND 2005
#define ID_TB_CUT 2008
#define ID_TB_PLAIN 2010
#define ID_TB_WIDE 2011
#define ID_TB_CHECK 2012
#define ID_TB_GO 2013
#define ID_TB_EXIT 2014
#define ID_TB_DOC 2015
#define ID_TB_UNHANDLED 2016
