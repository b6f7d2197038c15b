#include "Transport.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "mapi.h"
#include "net/SmtpClient.h"

extern char** environ;

namespace pbmapi {

std::vector<std::string> split_command(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  bool quoted = false, have = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      have = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) words.push_back(cur);
  return words;
}

namespace {

// Runs argv (looked up on PATH unless it names a folder) with fd as its
// descriptor child_fd, and waits for it. False when it could not be started
// or waited for; its exit status in *status otherwise.
bool run_with_fd(std::vector<std::string>& argv_s, int fd, int child_fd, int* status) {
  std::vector<char*> argv;
  for (std::string& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, child_fd);
  pid_t pid = -1;
  int rc = argv_s[0].find('/') != std::string::npos
               ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ)
               : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  while (waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool run_for_output(const std::string& command_line, std::string* out) {
  out->clear();
  std::vector<std::string> argv_s = split_command(command_line);
  if (argv_s.empty()) return false;
  int fd = memfd_create("pbmapi-output", MFD_CLOEXEC);
  if (fd < 0) return false;
  int status = 0;
  if (!run_with_fd(argv_s, fd, 1, &status)) {
    ::close(fd);
    return false;
  }
  ::lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  ::close(fd);
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

uint32_t send_message(const SendContext& ctx, const std::vector<std::string>& addresses,
                      const std::string& raw) {
  const std::string& transport = ctx.transport;
  if (transport.rfind("smtp://", 0) == 0 || transport.rfind("smtps://", 0) == 0) {
    SmtpJob job{transport, ctx.password, ctx.trusted_certificate, ctx.from, addresses, raw,
                ctx.times};
    return smtp_send(job);
  }
  std::string cmd = transport.rfind("sendmail:", 0) == 0 ? transport.substr(9) : transport;
  std::vector<std::string> argv_s = split_command(cmd);
  if (argv_s.empty()) return MAPI_E_FAILURE;
  if (addresses.empty()) return MAPI_E_INVALID_RECIPS;
  argv_s.push_back("--");
  for (const std::string& a : addresses) {
    // An address is one argument; one that could still be read as an
    // option or holds a line break is refused rather than passed on.
    if (a.empty() || a[0] == '-' || a.find_first_of("\r\n") != std::string::npos)
      return MAPI_E_INVALID_RECIPS;
    argv_s.push_back(a);
  }

  // The message goes in through an anonymous in-memory file, so no pipe
  // can block or break while the transport runs.
  int fd = memfd_create("pbmapi-outgoing", MFD_CLOEXEC);
  if (fd < 0) return MAPI_E_FAILURE;
  size_t done = 0;
  while (done < raw.size()) {
    ssize_t n = ::write(fd, raw.data() + done, raw.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return MAPI_E_FAILURE;
    }
    done += static_cast<size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);

  int status = 0;
  bool ran = run_with_fd(argv_s, fd, 0, &status);
  ::close(fd);
  if (!ran) return MAPI_E_FAILURE;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

}  // namespace pbmapi
