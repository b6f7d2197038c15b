// Attachments in the read window: each file of a message is shown as a
// marker inside the body, where the message puts it, and the files Simple
// MAPI wrote are deleted with the read document.
#pragma once

#include <cstdint>
#include <string>

#include "mapi/include/mapi.h"

class CReadDoc;

constexpr int64_t kNoPosition = -1;

// The marker of attachment `index`: "<<path>>", else "<<name>>", else
// "<<Attach@position>>" or "<<Attach@End>>"; empty when the message has no
// file list. Returns the rendering position (kNoPosition for none).
int64_t BuildAttachmentMarker(const MapiMessage& msg, ULONG index, std::string* marker);

// The received note text with every attachment's marker in it: a marker
// with a position replaces the placeholder character there (positions
// count in the received text), the others follow the text in list order.
// A position outside the text, or one a former attachment already took,
// counts as none, so every marker is shown once and no text is lost.
std::string PlaceAttachmentMarkers(const MapiMessage& msg);

// Deletes the file of every attachment that names a path, and then its
// folder when that is left empty; a file that is gone already or cannot be
// deleted is left alone, and so is a folder that still holds anything.
void DeleteAttachmentFiles(const CReadDoc& doc);
