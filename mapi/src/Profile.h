// A logon profile: which store a session opens, how it sends, and who the
// user is. Profiles live in "mapi/profiles.ini" in the Windows directory:
//
//   [Defaults]
//   DefaultProfile=Home
//
//   [Home]
//   Store=~/Maildir              a Maildir folder ("maildir:PATH" also), or
//                                imap://user@host:port/INBOX?tls=starttls|implicit|none
//   Transport=/usr/sbin/sendmail -i   a sendmail-style command (run without a
//                                shell, recipients appended), or smtp://host:port
//   Name=Jane Doe                the user's display name
//   Address=jane@example.org     the user's address
//   Trash=.Trash                 where deleted mail goes (a Maildir++ folder)
//   Sent=.Sent                   where copies of sent mail go
//   PasswordCommand=pass mail    a command printing the password (IMAP, SMTP)
//   TrustedCertificate=PATH      a PEM certificate to trust besides the system's
//
// A section counts as a profile when it has a Store key. No password is
// ever kept in this file. With no profile asked for and no DefaultProfile,
// the embedded default is used: the Maildir named by MAILDIR, else
// ~/Maildir, with the user's login name and host.
#pragma once

#include <string>

namespace pbmapi {

struct Profile {
  std::string name;               // the section, empty for the embedded default
  std::string store;              // a Maildir path or an IMAP URL
  std::string transport;          // a command line or an SMTP URL
  std::string display_name;
  std::string address;
  std::string trash_folder = ".Trash";
  std::string sent_folder = ".Sent";
  std::string password_command;
  std::string trusted_certificate;

  bool store_is_imap() const;
  // The Maildir path, "~" expanded.
  std::string maildir_path() const;
};

std::string profiles_file();

// Fills *out for the profile asked for (empty: the default one). False
// when that profile does not exist.
bool load_profile(const std::string& requested, Profile* out);

}  // namespace pbmapi
