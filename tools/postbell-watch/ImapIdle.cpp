/*
 * Logs in to an IMAP server, selects a folder and tells whether it changed across one IDLE. open()
 * must return Ok before begin_idle(); the caller then waits on fd(), and end_idle() closes the
 * round before the next begin_idle(). These three free m_imap when they fail, and the null pointer
 * tells the other methods that there is no session.
 */
#include "ImapIdle.h"

#include <algorithm>

#include "net/TlsLink.h"

namespace {

pbmapi::LinkLimits imap_limits() {
  pbmapi::LinkLimits l;
  l.literals = true;
  return l;
}

// A reply that cannot be parsed counts as a broken link, so open() reports Unreachable for it and
// not Refused.
bool stream_failed(int rc) {
  return rc == MAILIMAP_ERROR_STREAM || rc == MAILIMAP_ERROR_PARSE || rc == MAILIMAP_ERROR_CONNECTION_REFUSED;
}

}  // namespace

ImapIdle::ImapIdle(pbmapi::ImapTarget target, std::string password, std::string trusted_cert,
                   pbmapi::LinkTimes times)
    : m_target(std::move(target)),
      m_password(std::move(password)),
      m_cert(std::move(trusted_cert)),
      m_budget(times, imap_limits()) {}

ImapIdle::~ImapIdle() {
  drop();
  std::fill(m_password.begin(), m_password.end(), '\0');
}

void ImapIdle::drop() {
  if (m_imap) {
    mailimap_free(m_imap);
    m_imap = nullptr;
  }
}

ImapIdle::Open ImapIdle::open() {
  pbmapi::LinkCall call(m_budget);
  drop();
  mailstream* stream = pbmapi::open_stream(m_target.host, m_target.port, m_target.tls, m_cert, &m_budget);
  if (!stream) return Open::Unreachable;
  m_imap = mailimap_new(0, nullptr);
  if (!m_imap) {
    // The session does not hold the stream before mailimap_connect, so drop() could not close it
    // here.
    mailstream_close(stream);
    return Open::Unreachable;
  }
  m_budget.begin_command();
  int rc = mailimap_connect(m_imap, stream);
  if (rc != MAILIMAP_NO_ERROR_NON_AUTHENTICATED && rc != MAILIMAP_NO_ERROR_AUTHENTICATED) {
    drop();
    return Open::Unreachable;
  }
  if (m_target.tls == pbmapi::TlsMode::StartTls) {
    m_budget.begin_command();
    // A server without STARTTLS is not spoken to in clear.
    if (mailimap_starttls(m_imap) != MAILIMAP_NO_ERROR ||
        pbmapi::upgrade_to_tls(m_imap->imap_stream, m_target.host, m_cert) != pbmapi::LinkResult::Ok) {
      drop();
      return Open::Unreachable;
    }
  }
  m_budget.begin_command();
  rc = mailimap_login(m_imap, m_target.user.c_str(), m_password.c_str());
  if (rc != MAILIMAP_NO_ERROR) {
    // Refused is kept for a server that answered no; a stream error or a fault noted by the budget
    // makes it Unreachable.
    bool link = stream_failed(rc) || m_budget.fault() != pbmapi::LinkFault::None;
    drop();
    return link ? Open::Unreachable : Open::Refused;
  }
  // The capabilities after login are the ones that count.
  struct mailimap_capability_data* caps = nullptr;
  m_budget.begin_command();
  rc = mailimap_capability(m_imap, &caps);
  if (caps) mailimap_capability_data_free(caps);
  if (rc != MAILIMAP_NO_ERROR) {
    drop();
    return Open::Unreachable;
  }
  if (!mailimap_has_idle(m_imap)) {
    drop();
    return Open::NoIdle;
  }
  m_budget.begin_command();
  rc = mailimap_select(m_imap, m_target.folder.c_str());
  if (rc != MAILIMAP_NO_ERROR || !m_imap->imap_selection_info) {
    bool link = stream_failed(rc) || m_budget.fault() != pbmapi::LinkFault::None;
    drop();
    return link ? Open::Unreachable : Open::Refused;
  }
  return Open::Ok;
}

bool ImapIdle::begin_idle() {
  if (!m_imap) return false;
  pbmapi::LinkCall call(m_budget);
  // The count is taken before IDLE is sent, as the base for end_idle(): with 12 here, "* 13
  // EXISTS" later gives 13 != 12, a change.
  m_exists = m_imap->imap_selection_info ? m_imap->imap_selection_info->sel_exists : 0;
  m_budget.begin_command();
  if (mailimap_idle(m_imap) != MAILIMAP_NO_ERROR) {
    drop();
    return false;
  }
  return true;
}

int ImapIdle::fd() const { return m_imap ? mailimap_idle_get_fd(m_imap) : -1; }

// poll() sees only the descriptor, so bytes already read into this buffer would not wake the
// caller.
bool ImapIdle::buffered() const { return m_imap && m_imap->imap_stream && m_imap->imap_stream->read_buffer_len > 0; }

ImapIdle::Wake ImapIdle::end_idle() {
  if (!m_imap) return Wake::Dropped;
  pbmapi::LinkCall call(m_budget);
  m_budget.begin_command();
  if (mailimap_idle_done(m_imap) != MAILIMAP_NO_ERROR) {
    drop();
    return Wake::Dropped;
  }
  // "* n EXISTS" sets the count; expunges and flag changes are listed.
  bool changed = m_imap->imap_selection_info && m_imap->imap_selection_info->sel_exists != m_exists;
  // The count alone can miss a change: one message expunged and one arrived leaves 12 - 1 + 1 =
  // 12, so the lists are looked at too.
  if (const mailimap_response_info* info = m_imap->imap_response_info) {
    if (info->rsp_expunged && !clist_isempty(info->rsp_expunged)) changed = true;
    if (info->rsp_fetch_list && !clist_isempty(info->rsp_fetch_list)) changed = true;
  }
  return changed ? Wake::Changed : Wake::Quiet;
}
