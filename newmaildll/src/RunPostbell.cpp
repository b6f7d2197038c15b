// RUNPOSTBELL: turns a mail-client event into the notifier's command line
// and starts it with WinExec, which runs the program directly (no shell),
// so a message identifier is never more than words on that command line.
//
// No state is kept between calls. The library needs no initialisation of
// its own on this platform: loading it always succeeds.
#include <cstring>

#include "pbell.h"
#include "win/winbase.h"

namespace {

// The text appended for each event; a code missing here starts nothing.
struct Event {
  uint16_t code;
  const char* text;
  bool takes_id;  // the identifier follows when exactly one message is selected
};
constexpr Event kEvents[] = {
    {PBELL_MENU, " Menu", false},          {PBELL_OPEN, " -d Open", true},
    {PBELL_REPLY, " -d Reply", true},      {PBELL_FORWARD, " -d Forward", true},
    {PBELL_PRINT, " -d Print", true},      {PBELL_SAVE, " -d Save", true},
    {PBELL_DELIVERY, " -d Delivery", true}, {PBELL_STARTUP, " -d Startup", true},
    {PBELL_EXIT, " -d Exit", true},        {PBELL_NEWMAIL, " -d NewMail", true},
};

const Event* find_event(uint16_t code) {
  for (const Event& e : kEvents)
    if (e.code == code) return &e;
  return nullptr;
}

// Appends text at *used; false (and nothing appended) when it does not fit
// with the terminating NUL.
bool append(char* buf, size_t* used, const char* text) {
  size_t n = std::strlen(text);
  if (n >= PBELL_COMMAND_LINE_SIZE - *used) return false;
  std::memcpy(buf + *used, text, n + 1);
  *used += n;
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t RUNPOSTBELL(const MailParamBlock* block) {
  if (!block || !block->lpszCommandLine) return 1;
  const Event* event = find_event(block->wCommand);
  if (!event) return 1;
  // A line that does not fit is refused whole: a cut line could name
  // another program, or the right one with half an identifier.
  char line[PBELL_COMMAND_LINE_SIZE];
  size_t used = 0;
  line[0] = '\0';
  if (!append(line, &used, block->lpszCommandLine) || !append(line, &used, event->text)) return 1;
  if (event->takes_id && block->wMessageCount == 1) {
    if (!append(line, &used, " -ID:") || !append(line, &used, block->lpszMessageIds ? block->lpszMessageIds : ""))
      return 1;
  }
  WinExec(line, SW_SHOWNORMAL);  // a failed start is not reported
  return 1;
}
