// The saved forms of formulas, their values, selection conditions and page parameters,
// in the class library's archive conventions (little-endian, length-prefixed strings).
#include <algorithm>
#include <cstring>
#include <memory>

#include "formula/evaluation/Expression.h"
#include "formula/values/NumericValue.h"
#include "core/securities/PageParams.h"
#include "formula/batch/SelectResult.h"
#include "platform/sys/files/Archive.h"

// ---- page parameters ----

void PageParams::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << DWORD(type) << DWORD(selector) << stock.m_wMarketType << StockCodeText(stock);
    ar.Write(name, sizeof(name));
    for (short v : tail) ar << v;
    return;
  }
  DWORD t, s;
  CString code;
  ar >> t >> s >> stock.m_wMarketType >> code;
  type = int(t);
  selector = int(s);
  // Zeroing first pads a short code: four characters leave the other bytes 0. A longer one is cut
  // to six.
  std::memset(stock.m_szCode, 0, sizeof(stock.m_szCode));
  std::memcpy(stock.m_szCode, code.GetString(), size_t(std::min(6, code.GetLength())));
  if (ar.Read(name, sizeof(name)) != sizeof(name)) AfxThrowArchiveException(CArchiveException::endOfFile);
  if (PageFormatVersion > 0)
    for (short& v : tail) ar >> v;
}

// ---- selection conditions ----

void SelectParamItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << name << formulaType << short(period) << text << op << left << right;
    return;
  }
  short p;
  ar >> name >> formulaType >> p >> text >> op >> left >> right;
  // The period goes through a signed short and back with its 16 bits unchanged: 40000 is saved as
  // -25536 and read as 40000.
  period = WORD(p);
}

void SelectCondGroup::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << name << rangeStart << rangeEnd << extra << value << allMustHold << int(items.size());
    for (auto& item : items) item->Serialize(ar);
    return;
  }
  // Loading replaces the conditions held so far; the count read after the header fields says how
  // many items follow.
  ClearItems();
  int count;
  ar >> name >> rangeStart >> rangeEnd >> extra >> value >> allMustHold >> count;
  for (int i = 0; i < count; ++i) {
    items.push_back(std::make_unique<SelectParamItem>());
    items.back()->Serialize(ar);
  }
}

void CSelectResult::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << title << int(groups.size());
    for (auto& group : groups) group->Serialize(ar);
    return;
  }
  ClearGroups();
  int count;
  ar >> title >> count;
  for (int i = 0; i < count; ++i) {
    groups.push_back(std::make_unique<SelectCondGroup>());
    groups.back()->Serialize(ar);
  }
}

// ---- parameters ----

void CNumericValue::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << GetValue(nullptr) << GetSecond() << GetThird() << GetNote() << GetFourth();
    return;
  }
  // Read into locals first, so that a read that throws leaves the value as it was.
  double number, second, third, fourth;
  CString note;
  ar >> number >> second >> third >> note >> fourth;
  m_number = number;
  m_second = second;
  m_third = third;
  m_note = note;
  m_fourth = fourth;
}

// ---- formulas ----

CString EnsureTrailingSemicolon(const CString& source) {
  const int n = source.GetLength();
  // A source of at most one character is returned unchanged. Otherwise "A:CLOSE" becomes
  // "A:CLOSE;", while a text ending in the two-byte GBK semicolon counts as ended; testing its
  // last byte against ';' would miss it.
  if (n <= 1 || source[n - 1] == ';') return source;
  if (BYTE(source[n - 2]) == 0xA3 && BYTE(source[n - 1]) == 0xBB) return source;  // "；"
  return source + ";";
}

void CExpression::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    const OrderedValueMap* table = params;
    ar << int(2) << type << name << text2 << EnsureTrailingSemicolon(source) << fullName << description << notes
       << text3 << flags << flags2 << style << int(table ? table->GetCount() : 0);
    for (int i = 0; table && i < table->GetCount(); ++i) {
      ar << table->GetKeyAt(i);
      // A parameter is saved as numbers whatever value stands for it.
      CNumericValue numbers;
      numbers.CopyNumbers(table->GetAt(i));
      numbers.Serialize(ar);
    }
    return;
  }
  int version;
  ar >> version;
  if (version != 1 && version != 2) AfxThrowArchiveException(CArchiveException::badSchema);
  int count;
  ar >> type >> name >> text2 >> source >> fullName >> description >> notes >> text3 >> flags >> flags2 >> style >>
      count;
  // Version 1 streams carry both fields too: they have been read to keep the position and are now
  // replaced.
  if (version == 1) {
    flags = 0;
    flags2 = 64;
  }
  // The tree and parameters of the old source must go before the new parameters are added, and
  // sourceLink may point to a holder of that tree.
  ClearTree();
  delete params;
  params = nullptr;
  sourceLink = nullptr;
  for (int i = 0; i < count; ++i) {
    CString key;
    ar >> key;
    auto value = std::make_unique<CNumericValue>();
    value->Serialize(ar);
    AddParam(key, value.release());
  }
  AppendTerminators();
}

// ---- formula values ----

void CExpValue::Serialize(CArchive& ar) {
  // Saving starts with a tag byte, but loading does not read one: LoadTagged takes it off the
  // stream and sets the kind of value first. Calling this directly on a saved entry would read the
  // tag as part of the body.
  if (ar.IsStoring()) {
    if (IsSelectResult()) {
      CSelectResult* result = GetSelectResult();
      ar << BYTE(result ? 2 : 0);
      if (result) result->Serialize(ar);
      return;
    }
    CExpression* formula = Formula();
    // An entry that is not to be saved still takes one byte, 0, which LoadTagged turns into null,
    // so that the entries after it are read from the right place.
    if (!formula || formula->TestStyle(CExpression::StyleNotSaved)) {
      ar << BYTE(0);
      return;
    }
    ar << BYTE(1);
    formula->Serialize(ar);
    return;
  }
  if (IsSelectResult()) {
    if (!object) object = new CSelectResult();
    GetSelectResult()->Serialize(ar);
    return;
  }
  if (!object) object = new CExpression();
  Formula()->Serialize(ar);
}

CExpValue* CExpValue::LoadTagged(CArchive& ar) {
  BYTE tag;
  ar >> tag;
  if (tag != 1 && tag != 2) return nullptr;
  auto value = std::make_unique<CExpValue>();
  // Must come before Serialize, which picks its branch by IsSelectResult. The caller owns the
  // value returned.
  if (tag == 2) value->SetSelectResult(new CSelectResult());
  value->Serialize(ar);
  return value.release();
}
