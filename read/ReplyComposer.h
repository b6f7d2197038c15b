// The pieces of a reply to a read message: its subject, the quoted
// header, the note text and the recipient list. The read view's
// ComposeReply puts them together and hands them to the send dialog.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mapi/include/mapi.h"

// The send dialog's body edit takes at most this many bytes as typed (CR
// LF line ends counted); a longer quote would leave the user no room.
inline constexpr size_t kComposeEditLimit = 30000;
// Room kept free in it for the user's own answer.
inline constexpr size_t kReplyAnswerRoom = 4096;
inline constexpr size_t kReplyNoteLimit = kComposeEditLimit - kReplyAnswerRoom;

// "RE: " before the subject, unless it starts with "RE:" already; a
// leading "FW:" becomes "RE:". Case matters: "Re:" is no prefix.
std::string ReplySubject(const char* subject);

// The quoted header that opens the reply's note: the date (already in its
// display form), sender, To and Copy names and the original subject, with
// bare line feeds.
std::string ReplyQuote(const MapiMessage& msg, const char* dateText);

// The note: the quote followed by the body as the read window shows it.
// When the note would pass `limit` bytes in the send dialog (where each
// line end takes two), it is cut on a character boundary (at a line end
// near there when there is one) and `marker` is put where the rest was.
// A NUL in the body, which would end the note early, shows as a blank.
std::string ReplyNote(std::string_view quote, std::string_view body, size_t limit,
                      std::string_view marker);

// The recipients of Reply to All into `block`, which has room for the
// message's nRecipCount plus one entries. Each entry whose display name is
// the user's own (ignoring case; only when that name is known and not
// empty) becomes the sender as a To recipient; the others keep their class,
// or become To when forceTo is set. When no own entry was found, the
// sender is added at the end. Gives the count; *ownFound tells which case
// it was. Entries point into `msg` and `own`: they live as long as those.
ULONG FillReplyAllRecipients(const MapiMessage& msg, const MapiRecipDesc& own, int forceTo,
                             MapiRecipDesc* block, bool* ownFound);

// The message box text when the recipient block could not be had.
std::string ReplyAddressFailureText(bool unknownSelf, bool noHandle, bool noPointer);
