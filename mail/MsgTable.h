// The message table: the program's memory of the unread messages the mail
// check has seen. One moveable global memory block holds the records back to
// back; it lives for the whole run and is never written to disk.
//
// An index is a position: it is valid only until the next addition (the
// block may move) or the next compaction (later records shift down). Nobody
// keeps one across a return to the message loop; actions find their record
// again by key.
#pragma once

#include <cstdint>

#include "win/windows.h"

class CPopupDlg;

// Room of the fixed buffers a key passes through; the shortest is the
// hand-over buffer to a new pop-up, so every key is cut to fit there.
constexpr int kMsgIdSize = 66;
constexpr int kMsgKeySize = 536;
constexpr int kMaxKeyLength = 511;

struct MsgRecord {
  char szMsgId[kMsgIdSize];   // identifier as last returned by MAPIFindNext
  const char* szKey;          // lookup key, written once at creation; its text
                              // belongs to the table and goes with the record
  int16_t bSuppressed;        // no pop-up and no sound while unread
  int16_t bPopupOpen;         // a pop-up is open; counts against PopCount
  int16_t nRemindTicks;       // remind countdown in ticks; 0 = none
  CPopupDlg* pPopup;          // the pop-up showing the message, while it exists
  int16_t nPopupSlot;         // stagger slot, 0 = none yet; reused later
  int16_t bSeen;              // the current (or last) scan found it unread
  HWND hwndPrevFocus;         // gets the focus back when the pop-up goes
  int16_t bChimed;            // the audio alert is not to sound again
};

extern HGLOBAL hMsgTable;     // 0 until the first record is added
extern int16_t nMsgCount;     // records in use
extern int16_t bCompacting;   // set while CompactMsgTable removes records

// The record at an index, through the block's current lock.
MsgRecord* MsgRecordAt(int index);

// First record whose key matches case-insensitively, in index order; -1
// when none does or the table is empty.
int16_t FindMsgRecord(const char* key);

// The index of the key's record, appending a zeroed record when the key is
// new; -1 when the block cannot grow (the table is then unchanged).
int16_t AddMsgRecord(const char* key);

// Removes the record at index: later records shift down one position. The
// block is not shrunk. Only the mail check's compaction calls it.
void RemoveMsgRecord(int index);

// Removes every record whose bSeen is 0, in one pass over the table: the
// records that stay keep their order. The block is not shrunk. Only the
// mail check's compaction calls it.
void RemoveUnseenMsgRecords();

// Builds a message's key: the identifier (whole for the Exchange client,
// else its first 15 characters), the sender's display name, the subject and
// the date received, with no separators, cut the same way everywhere to fit
// the smallest buffer it passes through.
void BuildMsgKey(char* out, int out_size, const char* msg_id, bool whole_id,
                 const char* sender, const char* subject, const char* date);

// Copies src into dst of dst_size bytes, cutting at a character boundary so
// that a UTF-8 sequence is never split. Always terminates.
void CopyTextCut(char* dst, int dst_size, const char* src);

// Look-up through an index by key beside the linear scan (the default), or
// by the linear scan alone; both give the same answers.
void SetMsgTableIndexed(bool indexed);

// Empties the table and frees its block (tests and program end only).
void ResetMsgTable();

// The allocation calls for the table's block (GlobalAlloc, GlobalReAlloc);
// tests replace them to make growth fail.
extern HGLOBAL (*pfnMsgTableAlloc)(UINT flags, DWORD size);
extern HGLOBAL (*pfnMsgTableReAlloc)(HGLOBAL mem, DWORD size, UINT flags);
