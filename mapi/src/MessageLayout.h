// Between Simple MAPI's records and ours: laying a read message out as a
// MapiMessage in an arena, and taking a caller's MapiMessage apart for
// saving or sending (with every pointer and count checked before use).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BufferRegistry.h"
#include "MessageData.h"
#include "MimeWriter.h"
#include "store/Store.h"

namespace pbmapi {

enum class BodyPart { EnvelopeOnly, Whole };

// paths: the attachment files written (empty when none were written).
std::unique_ptr<MessageArena> lay_out(const MessageContent& content, const StoreEntry& entry,
                                      BodyPart body, const std::vector<std::string>& paths);

// "YYYY/MM/DD HH:MM" in local time.
std::string format_received(int64_t seconds);

// The address in a caller's recipient: lpszAddress (an "SMTP:" prefix is
// dropped), else an entry id of ours ("SMTP:" and the address).
std::string recipient_address(const MapiRecipDesc& r);

// False when the message is not usable (a count without its array).
bool take_message(const MapiMessage* in, OutgoingMessage* out);

}  // namespace pbmapi
