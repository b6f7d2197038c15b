#include "mail/MsgTable.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_map>

HGLOBAL hMsgTable = nullptr;
int16_t nMsgCount = 0;
int16_t bCompacting = 0;

HGLOBAL (*pfnMsgTableAlloc)(UINT flags, DWORD size) = GlobalAlloc;
HGLOBAL (*pfnMsgTableReAlloc)(HGLOBAL mem, DWORD size, UINT flags) = GlobalReAlloc;

namespace {

// The block stays locked between additions; records are reached through the
// pointer of the last lock.
MsgRecord* g_records = nullptr;

// Beside the linear look-up: the index of each record by its key with ASCII
// letters folded, as lstrcmpi compares them. Keys are unique in the table,
// so the one match is also the first match in index order. When the index
// cannot grow it is given up for the rest of the run and the linear
// look-up answers alone.
struct KeyIndex {
  std::unordered_map<std::string, int16_t> map;
  bool usable = true;
  bool stale = false;  // records moved since the map was built: rebuild before use
};
KeyIndex& key_index() {
  static KeyIndex* k = new KeyIndex;
  return *k;
}
bool g_use_index = true;

std::string folded(const char* key) {
  std::string s(key);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void give_up_index() {
  key_index().map.clear();
  key_index().usable = false;
  key_index().stale = false;
}

// A removal shifts every later record; the map is rebuilt once at the next
// look-up instead of being renumbered at every removal of a compaction.
void rebuild_index() {
  KeyIndex& k = key_index();
  k.map.clear();
  k.stale = false;
  try {
    for (int i = 0; i < nMsgCount; ++i) k.map.emplace(folded(g_records[i].szKey), static_cast<int16_t>(i));
  } catch (...) {
    give_up_index();
  }
}

bool index_in_use() {
  if (!g_use_index || !key_index().usable) return false;
  if (key_index().stale) rebuild_index();
  return key_index().usable;
}

}  // namespace

void SetMsgTableIndexed(bool indexed) {
  g_use_index = indexed;
  key_index().usable = true;
  rebuild_index();
}

MsgRecord* MsgRecordAt(int index) {
  if (!g_records || index < 0 || index >= nMsgCount) return nullptr;
  return g_records + index;
}

int16_t FindMsgRecord(const char* key) {
  if (!hMsgTable || !g_records || !key) return -1;
  if (index_in_use()) {
    auto it = key_index().map.find(folded(key));
    return it == key_index().map.end() ? -1 : it->second;
  }
  for (int i = 0; i < nMsgCount; ++i)
    if (lstrcmpi(g_records[i].szKey, key) == 0) return static_cast<int16_t>(i);
  return -1;
}

int16_t AddMsgRecord(const char* key) {
  if (!key) return -1;
  int16_t found = FindMsgRecord(key);
  if (found >= 0) return found;
  if (nMsgCount == INT16_MAX) return -1;
  // The key's text is kept beside the block, at its own length: most keys
  // are far shorter than the longest one allowed.
  char cut[kMsgKeySize];
  CopyTextCut(cut, sizeof cut, key);
  char* text = strdup(cut);
  if (!text) return -1;

  const DWORD size = static_cast<DWORD>((nMsgCount + 1) * sizeof(MsgRecord));
  HGLOBAL block;
  if (!hMsgTable) {
    block = pfnMsgTableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) {
      std::free(text);
      return -1;
    }
  } else {
    GlobalUnlock(hMsgTable);
    block = pfnMsgTableReAlloc(hMsgTable, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!block) {
      // The old block is still ours and whole: lock it again and leave the
      // table exactly as it was.
      g_records = static_cast<MsgRecord*>(GlobalLock(hMsgTable));
      std::free(text);
      return -1;
    }
  }
  auto* records = static_cast<MsgRecord*>(GlobalLock(block));
  if (!records) {
    // Only a block that is not ours can fail to lock; without records the
    // table cannot go on, so it is left empty rather than pointing nowhere.
    std::free(text);
    if (!hMsgTable) GlobalFree(block);
    hMsgTable = hMsgTable ? block : nullptr;
    g_records = nullptr;
    nMsgCount = 0;
    key_index().map.clear();
    return -1;
  }
  hMsgTable = block;
  g_records = records;
  MsgRecord& rec = g_records[nMsgCount];
  std::memset(&rec, 0, sizeof rec);
  rec.szKey = text;
  if (index_in_use()) {
    try {
      key_index().map.emplace(folded(rec.szKey), nMsgCount);
    } catch (...) {
      give_up_index();
    }
  }
  return nMsgCount++;
}

void RemoveMsgRecord(int index) {
  if (!g_records || index < 0 || index >= nMsgCount) return;
  key_index().stale = true;
  std::free(const_cast<char*>(g_records[index].szKey));
  for (int j = index + 1; j < nMsgCount; ++j) g_records[j - 1] = g_records[j];
  --nMsgCount;
}

void RemoveUnseenMsgRecords() {
  if (!g_records) return;
  int kept = 0;
  for (int i = 0; i < nMsgCount; ++i) {
    if (!g_records[i].bSeen) {
      std::free(const_cast<char*>(g_records[i].szKey));
      continue;
    }
    if (kept != i) g_records[kept] = g_records[i];
    ++kept;
  }
  if (kept != nMsgCount) key_index().stale = true;
  nMsgCount = static_cast<int16_t>(kept);
}

void CopyTextCut(char* dst, int dst_size, const char* src) {
  if (dst_size <= 0) return;
  if (!src) src = "";
  size_t n = std::strlen(src);
  if (n >= static_cast<size_t>(dst_size)) {
    n = static_cast<size_t>(dst_size) - 1;
    // Step back over continuation bytes so the cut falls between characters.
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

void BuildMsgKey(char* out, int out_size, const char* msg_id, bool whole_id,
                 const char* sender, const char* subject, const char* date) {
  char id[kMsgKeySize];
  // Microsoft Mail identifiers change their tail between sessions, so only
  // the first 15 characters identify a message there.
  CopyTextCut(id, whole_id ? static_cast<int>(sizeof id) : 16, msg_id);
  char work[4 * kMsgKeySize];
  work[0] = '\0';
  for (const char* part : {static_cast<const char*>(id), sender, subject, date}) {
    if (!part) continue;
    size_t used = std::strlen(work);
    CopyTextCut(work + used, static_cast<int>(sizeof work - used), part);
  }
  CopyTextCut(out, out_size < kMaxKeyLength + 1 ? out_size : kMaxKeyLength + 1, work);
}

void ResetMsgTable() {
  for (int i = 0; g_records && i < nMsgCount; ++i) std::free(const_cast<char*>(g_records[i].szKey));
  if (hMsgTable) {
    GlobalUnlock(hMsgTable);
    GlobalFree(hMsgTable);
  }
  hMsgTable = nullptr;
  g_records = nullptr;
  nMsgCount = 0;
  bCompacting = 0;
  key_index().map.clear();
  key_index().usable = true;
  key_index().stale = false;
}
