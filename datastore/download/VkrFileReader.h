// Reader of the program's .vkr exchange files (written by CVkrGenerator): a 16-byte header
// (magic 12344321, creation time, number of source files, 4000), blocks of a 28-byte head
// (marker, StockKey, three zero words, byte length) and 30-byte records, and an end mark.
#pragma once

#include "datastore/download/DadFileReader.h"

class CVkrFileReader : public CDadFileReader {
 public:
  CVkrFileReader();

  // The records with their level set to the missing-value mark; the scale is not used.
  DataSourceBlock* Read(const void* pRequest, int nPriceScale) override;
  DataSourceBlock* ReadRaw(const StockKey* pKey) override;
  BOOL ReadBlockKey(LONGLONG nOffset, StockKey& key) override;
  INT32 MeasureBlock(LONGLONG& nPosition) override;

 protected:
  LPCSTR GetExtension() const override;
  BOOL CheckHeader() override;

 private:
  std::vector<BYTE> m_vkrRecords;
  DataSourceBlock m_vkrResult;
};
