// Where the read window's Reply to Sender and Reply to All commands go.
//
// Not built yet: replies. ComposeReplyAvailable() is FALSE, so both
// commands stay grey, and ComposeReply sends nothing and says so.
#pragma once

#include "win/windows.h"

class CReadView;

enum class ReplyKind { Sender = 1, All = 2 };

// Whether replies can be written from a read window at all.
BOOL ComposeReplyAvailable();

// Builds a reply to the view's message and hands it to the send dialog;
// TRUE only when a reply was sent.
BOOL ComposeReply(CReadView* view, ReplyKind kind);
