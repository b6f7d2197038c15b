/*
 * Turns a message's attachment list into text markers within its body, and later removes the files
 * that list names. PlaceAttachmentMarkers asks BuildAttachmentMarker for each marker and position,
 * sorts the usable positions and rebuilds the note in one pass. CReadDoc takes that text as its
 * body and calls DeleteAttachmentFiles while its message is still allocated, since the paths live
 * in it.
 */
#include "read/Attachments.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "read/CReadDoc.h"

int64_t BuildAttachmentMarker(const MapiMessage& msg, ULONG index, std::string* marker) {
  marker->clear();
  if (msg.lpFiles == nullptr || index >= msg.nFileCount) return kNoPosition;
  const MapiFileDesc& f = msg.lpFiles[index];
  // All ones means no position; comparing as ULONG gives kNoPosition whatever that type's width.
  int64_t position = f.nPosition == ULONG(-1) ? kNoPosition : int64_t(f.nPosition);
  if (f.lpszPathName) {
    *marker = std::string("<<") + f.lpszPathName + ">>";
  } else if (f.lpszFileName) {
    *marker = std::string("<<") + f.lpszFileName + ">>";
  } else if (position == kNoPosition) {
    *marker = "<<Attach@End>>";
  } else {
    *marker = "<<Attach@" + std::to_string(position) + ">>";
  }
  return position;
}

std::string PlaceAttachmentMarkers(const MapiMessage& msg) {
  std::string_view note = msg.lpszNoteText ? std::string_view(msg.lpszNoteText) : std::string_view();
  struct Placed {
    size_t at;
    std::string marker;
  };
  std::vector<Placed> inside;
  std::string tail;
  for (ULONG i = 0; i < msg.nFileCount; ++i) {
    std::string marker;
    int64_t p = BuildAttachmentMarker(msg, i, &marker);
    if (marker.empty()) continue;
    bool taken = std::any_of(inside.begin(), inside.end(), [&](const Placed& q) { return int64_t(q.at) == p; });
    // The first attachment in list order keeps a contested position; later ones go to the tail.
    if (p >= 0 && size_t(p) < note.size() && !taken) {
      inside.push_back({size_t(p), std::move(marker)});
    } else {
      tail += marker;
    }
  }
  // One pass over the text: each placed marker stands for its character.
  std::stable_sort(inside.begin(), inside.end(), [](const Placed& a, const Placed& b) { return a.at < b.at; });
  size_t grown = tail.size();
  for (const Placed& q : inside) grown += q.marker.size();
  std::string out;
  out.reserve(note.size() + grown);
  size_t from = 0;
  for (const Placed& q : inside) {
    out.append(note.substr(from, q.at - from));
    out += q.marker;
    // Skips the placeholder character: with the note "Hi *!" and a marker at 3, "Hi " and the
    // marker are written, then copying resumes at 4 with "!".
    from = q.at + 1;
  }
  out.append(note.substr(std::min(from, note.size())));
  out += tail;
  return out;
}

void DeleteAttachmentFiles(const CReadDoc& doc) {
  const MapiMessage* msg = doc.m_lpMessage;
  if (msg == nullptr || msg->lpFiles == nullptr) return;
  for (ULONG i = 0; i < msg->nFileCount; ++i) {
    const char* path = msg->lpFiles[i].lpszPathName;
    if (path == nullptr || *path == '\0' || ::unlink(path) != 0) continue;
    // The mail library writes each message's files into a folder of their
    // own; once the last is gone that folder goes too (rmdir leaves a folder
    // that still holds anything).
    const char* slash = std::strrchr(path, '/');
    // A slash at the very start of the path leaves no folder name to remove.
    if (slash != nullptr && slash != path) ::rmdir(std::string(path, slash).c_str());
  }
}
