// The user's own recipient entry, learnt from the mail store: Simple MAPI
// has no call that names the logged-on user, so a probe message of a
// private type is saved, read back for the originator the store filled
// in, and deleted.
#pragma once

#include "mapi/include/mapi.h"

// The probe's message type; no other message of the store has it.
inline constexpr char kWhoAmIType[] = "IPC.WhoAmI.Note";

// The user's own entry; all zero or null until a discovery succeeds, and
// kept for the rest of the run. A null lpszAddress means not known yet.
// Its name, address and entry id live in global memory blocks it owns.
extern MapiRecipDesc OwnIdentity;

// Fills *pIdentity from the originator of a freshly saved probe and gives
// 1; 0 (and *pIdentity unchanged) when not logged on or when the store
// refuses a step. No probe is left behind: probes left over from a run
// that ended between the save and the delete are deleted first, and the
// new one is deleted whether or not it could be read back.
int DiscoverOwnAddress(MapiRecipDesc* pIdentity);
