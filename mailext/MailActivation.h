// The mail client's custom-command entry in MSMAIL.INI, as main-window
// creation checks it at start-up.
//
// Not built yet: the check itself (the Setup offer, the repair of a moved
// entry, the missing-DLL warning). Until then the activation counts as not
// in force.
#pragma once

// Sets bMailActivation (and with it the effective AlwaysLogged).
void CheckMailActivation();
