#include "read/ComposeReply.h"

BOOL ComposeReplyAvailable() { return FALSE; }

BOOL ComposeReply(CReadView*, ReplyKind) { return FALSE; }
