/*
 * Gives the base reader the layout of .vkr files: head and record sizes, header check, block key
 * and block length. Read fetches a block through the base class and widens its records to the
 * K-line size in its own buffer.
 */
#include "datastore/download/VkrFileReader.h"

#include <cstring>

#include "core/connections/RequestHeader.h"
#include "core/tables/KLineRecord.h"

CVkrFileReader::CVkrFileReader() {
  m_nHeadSize = VKR_HEAD_SIZE;
  m_nRecordSize = VKR_RECORD_SIZE;
}

LPCSTR CVkrFileReader::GetExtension() const { return ".vkr"; }

BOOL CVkrFileReader::CheckHeader() {
  INT32 magic = 0;
  return m_nFileLength > 15 && ReadWordAt(0, magic) && magic == VKR_MAGIC;
}

// Moves the position only past a good block: a length of 60 advances it by 28 + 60 = 88. Returns 0
// when no block starts here and -1 for a negative length.
INT32 CVkrFileReader::MeasureBlock(LONGLONG& nPosition) {
  BYTE head[VKR_HEAD_SIZE];
  if (!ReadAt(nPosition, head, sizeof head)) return 0;
  INT32 marker, length;
  memcpy(&marker, head, 4);
  memcpy(&length, head + 24, 4);
  if (marker != -1) return 0;
  if (length < 0) return -1;
  nPosition += VKR_HEAD_SIZE + static_cast<LONGLONG>(length);
  return length;
}

BOOL CVkrFileReader::ReadBlockKey(LONGLONG nOffset, StockKey& key) {
  return ReadAt(nOffset + 4, &key, sizeof key) && key.m_wMarketType != 0;
}

DataSourceBlock* CVkrFileReader::ReadRaw(const StockKey* pKey) { return ReadBlock(pKey); }

DataSourceBlock* CVkrFileReader::Read(const void* pRequest, int /*nPriceScale*/) {
  if (pRequest == nullptr) return nullptr;
  StockKey key;
  memcpy(&key, static_cast<const BYTE*>(pRequest) + sizeof(RequestHeader), sizeof key);
  const DataSourceBlock* block = ReadBlock(&key);
  if (block == nullptr) return nullptr;
  const int n = block->m_nLength / VKR_RECORD_SIZE;
  if (n < 1) return nullptr;
  m_vkrRecords.assign(static_cast<size_t>(n) * KLINE_RECORD_SIZE, 0);
  const BYTE* in = static_cast<const BYTE*>(block->m_pData);
  const INT32 missing = 0x7FFFFFFF;
  for (int i = 0; i < n; ++i, in += VKR_RECORD_SIZE) {
    BYTE* out = m_vkrRecords.data() + static_cast<size_t>(i) * KLINE_RECORD_SIZE;
    memcpy(out, in, VKR_RECORD_SIZE);
    // The mark at offset 28 also overwrites the last two of the 30 bytes just copied.
    memcpy(out + 28, &missing, 4);
  }
  // The result points into a member buffer, so it holds only until the next Read.
  m_vkrResult.m_pData = m_vkrRecords.data();
  m_vkrResult.m_nLength = n * KLINE_RECORD_SIZE;
  return &m_vkrResult;
}
