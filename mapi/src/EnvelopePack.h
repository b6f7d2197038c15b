// A parsed message kept in memory between walks as one string: its texts
// one after another, each after its length, with the few numbers and
// flags between them. A kept envelope then costs its texts and a few
// bytes rather than a MessageContent's strings, vectors and their
// allocations (about a third of the memory).
#pragma once

#include <string>

#include "MessageData.h"

namespace pbmapi {

std::string pack_message(const MessageContent& content);
// What pack_message was given. A string that pack_message did not make
// gives false and leaves *out as it was.
bool unpack_message(const std::string& packed, MessageContent* out);

}  // namespace pbmapi
