// One IMAP session held in IDLE on the profile's folder, through the
// provider's checked links: connecting, logging in, each command and the
// end of each IDLE wait within the profile's deadlines. The wait for the
// server's news itself has no deadline: the caller polls the descriptor.
#pragma once

#include <libetpan/libetpan.h>

#include <string>

#include "net/LinkBudget.h"
#include "store/ImapStore.h"

class ImapIdle {
 public:
  enum class Open { Ok, Unreachable, Refused, NoIdle };
  enum class Wake { Changed, Quiet, Dropped };

  ImapIdle(pbmapi::ImapTarget target, std::string password, std::string trusted_cert, pbmapi::LinkTimes times);
  ~ImapIdle();
  ImapIdle(const ImapIdle&) = delete;
  ImapIdle& operator=(const ImapIdle&) = delete;

  // Connects, logs in and selects the folder.
  Open open();
  // Sends IDLE; false (the session dropped) when the server does not agree.
  bool begin_idle();
  // The descriptor to poll while idling; -1 when there is no session.
  int fd() const;
  // True when the server's news is already read and waits in our buffer.
  bool buffered() const;
  // Ends IDLE with DONE and reads the answers: whether the folder changed
  // (messages came or went, flags changed) since begin_idle.
  Wake end_idle();
  void drop();

 private:
  pbmapi::ImapTarget m_target;
  std::string m_password;
  std::string m_cert;
  pbmapi::LinkBudget m_budget;
  mailimap* m_imap = nullptr;
  uint32_t m_exists = 0;  // the folder's message count when IDLE began
};
