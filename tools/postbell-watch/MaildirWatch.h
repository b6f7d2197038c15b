// Waits on inotify for the entries of a Maildir's new/ and cur/ folders
// (created, moved in or out, deleted). A Maildir that is missing, or that
// goes away, is waited for on the nearest folder above it that exists, so
// that it is found again when it comes back; nothing is ever polled.
#pragma once

#include <string>

class MaildirWatch {
 public:
  explicit MaildirWatch(std::string root);
  ~MaildirWatch();
  MaildirWatch(const MaildirWatch&) = delete;
  MaildirWatch& operator=(const MaildirWatch&) = delete;

  // The inotify descriptor to poll; -1 when inotify is not available.
  int fd() const { return m_fd; }
  // True while new/ and cur/ are both watched.
  bool attached() const { return m_wd_new >= 0 && m_wd_cur >= 0; }
  // Reads what is pending on fd(); true when the store changed (messages
  // came, went or moved, or the Maildir vanished or came back).
  bool take_events();

 private:
  void attach();
  void detach();

  std::string m_root;
  int m_fd = -1;
  int m_wd_new = -1, m_wd_cur = -1;
  int m_wd_wait = -1;  // a folder above, while the Maildir is incomplete
};
