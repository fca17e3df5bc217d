// Values and helpers that the right-hand panels share: the previous close of a past day shown
// in history mode, the price scale of an index kind, and the display colours and fonts that
// the tables point at.
#pragma once

#include "platform/base/base.h"
#include "core/securities/StockKey.h"

class FontItem;

#pragma pack(push, 1)
// One trade of the tick lists and pushes.
struct TickEntry {
  WORD minute;    // the n-th trading minute of the market's sessions
  BYTE unused;
  signed char second;
  INT32 price;
  UINT32 volume;  // cumulative volume of the day; Hong Kong: the trade's own shares
  INT32 bid;      // best bid and ask when the trade was made
  INT32 ask;
  INT32 third;    // trades of the day so far; futures: open interest; Hong Kong: trade kind
};
#pragma pack(pop)
static_assert(sizeof(TickEntry) == 24);

// The Hong Kong quote delay of the login (0: live), which the page frames set when they log
// in; the tables take no Hong Kong ticks while it is not 0.
int HongKongQuoteDelay();
void SetHongKongQuoteDelay(int nDelay);

// The trade-record types.
enum : WORD {
  TICKS_TODAY = 0x0601,
  TICKS_LATEST = 0x0603,
  TICKS_PAST_DAY = 0x0604,
  PRICE_STATISTICS = 0x060A,
  TICK_PUSH = 0x0A06,
};

// The entries of a tick-list answer (0x601, 0x603, 0x604: int32 n at 16, entries from 20),
// bounded by the answer's length: n is cut to the entries that are there; 0 and null when the
// answer holds none.
int ReadTickList(const BYTE* pAnswer, int nLength, const TickEntry** ppEntries);
// A security's block of a tick push (0x0A06: int32 m at 16, then blocks of key, int32 k and k
// entries): k, cut to the entries that are there, and the first entry; 0 when the push has
// no block of the key or a damaged one stops the walk before it.
int FindTickBlock(const BYTE* pPush, int nLength, const StockKey& key, const TickEntry** ppEntries);
// The requests of the trade records, zero-filled, with the header and the key at 20; the
// length goes to *pLength. 0x603 asks for `nWanted` ticks; 0x604 for the day `dwDate`.
BYTE* BuildTickRequest(WORD wType, const StockKey& key, DWORD dwRequester, BYTE cSequence, int* pLength,
                       SHORT nWanted = 0, UINT32 dwDate = 0);

// The previous close (price units) of the past day that a page in history mode shows; the
// quote tables store it from the history trend answers, the trade-detail tables sign their
// ticks against it. 0 at start.
extern INT32 HistoryPrevClose;

// 1000 for the kinds 0, 2-11, 22, 23 and 26; 1 for every other kind.
int GetValueScaleOfKind(int nKind);

// Display colours of the catalogue, by id.
enum PanelColourId : short {
  PCOL_BACKGROUND = 4,      // "背景"
  PCOL_FIXED_TEXT = 5,      // "固定文本"
  PCOL_NAME_TEXT = 6,       // "名称文本"
  PCOL_CODE_TEXT = 7,       // "代码文本"
  PCOL_TIME_TEXT = 15,      // "日期/时间"
  PCOL_RISE = 9,            // "上涨"
  PCOL_FALL = 10,           // "下跌"
  PCOL_LEVEL = 11,          // "平盘"
  PCOL_TOTAL_HANDS = 12,    // "总手;手数"
  PCOL_CURRENT_HANDS = 13,  // "现手"
  PCOL_HLINE = 17,          // "横线"
  PCOL_VLINE = 18,          // "竖线"
  PCOL_RATIO = 35,          // "量比指标"
  PCOL_BROKER_ONE = 136,    // "经纪名色一"
  PCOL_BROKER_TWO = 137,    // "经纪名色二"
  PCOL_BROKER_THREE = 138,  // "经纪名色三"
};
// The display font "固定文本".
constexpr short PFONT_FIXED_TEXT = 2003;

// The colour value of a catalogue colour, held by the catalogue (a shared black when the
// catalogue has no such colour).
const COLORREF* PanelColour(short nId);
// A catalogue font item, or null.
FontItem* PanelFont(short nId);
// The bits of the display-option flag word that are set (1 table borders, 4 fewer grid
// lines, 0x80 Hong Kong text quotes).
DWORD TestPanelDisplayFlags(DWORD dwBits);

// The registered message "Compile Drag Data" through which a table hands the main window a
// security or a seat, and the main window's handle (null without one).
UINT PanelDragMessage();
HWND PanelMainWindow();

// Appends a built request to the batch's lists, or frees it when there are no lists.
void AppendPanelRequest(BYTE* p, int nLength, CPtrArray* pPackets, CWordArray* pLengths);
