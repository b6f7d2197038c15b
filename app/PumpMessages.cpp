#include "app/MailProgram.h"
#include "platform/user/core/message_loop.h"

BOOL PumpMessages() {
  // A quit ends the pumping and is posted again, so it stays queued.
  plat::user::MessageLoop loop;
  return loop.RunUntilIdle() ? TRUE : FALSE;
}
