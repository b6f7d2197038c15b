// Sending a composed message through the profile's transport. A
// sendmail-style command is run directly (no shell): its words, then "--"
// and the recipients' addresses as separate arguments, the message on its
// standard input. An smtp:// or smtps:// transport goes to that server
// (net/SmtpClient.h).
#pragma once

#include <string>
#include <vector>

#include "net/LinkBudget.h"

namespace pbmapi {

// The words of a command line: split at blanks, with "..." grouping words
// that contain blanks. No other character is special.
std::vector<std::string> split_command(const std::string& command_line);

// Runs a command (no shell) and gives its standard output with the last
// line end removed; false when it cannot be run or does not exit with 0.
bool run_for_output(const std::string& command_line, std::string* out);

struct SendContext {
  std::string transport;            // the profile's Transport
  std::string from;                 // the user's address
  std::string password;             // for an SMTP server that wants a login
  std::string trusted_certificate;  // for an SMTP server's TLS
  LinkTimes times;                  // an SMTP server's deadlines
};

uint32_t send_message(const SendContext& ctx, const std::vector<std::string>& addresses,
                      const std::string& raw);

}  // namespace pbmapi
