// Where the read window's Reply to Sender and Reply to All commands go: a
// reply to the window's message, built here and handed to the mail
// system's send dialog. A sent reply closes the read window.
#pragma once

#include "win/windows.h"

class CReadView;

enum class ReplyKind { Sender = 1, All = 2 };

// Whether replies can be written from a read window at all: the mail
// system must offer its send call.
BOOL ComposeReplyAvailable();

// Builds a reply to the view's message and hands it to the send dialog;
// TRUE only when a reply was sent. A view without a message sends nothing.
BOOL ComposeReply(CReadView* view, ReplyKind kind);
