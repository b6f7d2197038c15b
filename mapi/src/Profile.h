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
//   ConnectTimeout=5             seconds to reach an IMAP or SMTP server
//   CommandTimeout=10            seconds for the server to answer one command
//   CallTimeout=20               seconds for one Simple MAPI call in all
//   RetryDelay=5                 seconds before a server that let a deadline
//                                pass is tried again (doubling while it keeps
//                                doing so, up to 5 minutes; 0: at once)
//
// A profile may instead hold several stores, each a section of its own
// with its Store and that store's keys (Trash, Sent, PasswordCommand,
// TrustedCertificate, the timeouts); the profile gives the rest:
//
//   [Everything]
//   Stores=Home, Work        the sections of its stores, in this order
//   Transport=smtp://jane@mail.example.org
//   Name=Jane Doe
//   Address=jane@example.org
//
// Its sessions walk all the stores as one (store/CompositeStore.h). A
// store named twice, a name without a Store key or more than kMaxStores
// make the profile unusable.
//
// A section counts as a profile when it has a Store or a Stores key. No password is
// ever kept in this file. With no profile asked for and no DefaultProfile,
// the embedded default is used: the Maildir named by MAILDIR, else
// ~/Maildir, with the user's login name and host.
#pragma once

#include <string>
#include <vector>

#include "net/LinkBudget.h"

namespace pbmapi {

constexpr size_t kMaxStores = 16;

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
  LinkTimes times;                // the network deadlines
  std::vector<Profile> stores;    // a profile of several stores: one each

  bool store_is_imap() const;
  // The Maildir path, "~" expanded.
  std::string maildir_path() const;
};

std::string profiles_file();

// The names of a Stores list ("Home, Work"), blanks around each dropped,
// empty ones left out.
std::vector<std::string> split_names(const std::string& list);

// Fills *out for the profile asked for (empty: the default one). False
// when that profile does not exist.
bool load_profile(const std::string& requested, Profile* out);

}  // namespace pbmapi
