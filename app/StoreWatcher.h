// The store watcher (postbell-watch beside the program), which tells this
// notifier of new mail the moment the store changes. It is started once
// the notifier runs, unless the key Watch of "Post Bell" is 0, and ended
// when the notifier ends. It gets a pipe as its standard input: the logon
// password on the first line (so that it never shows in a process list),
// and the pipe's end tells it that the notifier has gone.
#pragma once

#include <sys/types.h>

// Starts the watcher; its process id, or 0 when it is switched off or
// cannot be started (the notifier then checks at its interval only).
pid_t StartStoreWatcher();
// Ends the watcher started by StartStoreWatcher, if any.
void StopStoreWatcher();
