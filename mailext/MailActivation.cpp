#include "mailext/MailActivation.h"

#include "app/AppGlobals.h"

void CheckMailActivation() { AppEnv.bMailActivation = 0; }
