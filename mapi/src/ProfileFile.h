// Editing "mapi/profiles.ini" (Profile.h gives its keys) one profile at a
// time, as the account editor does: a profile is a form of plain fields
// that becomes the Store, Transport, Name, Address, PasswordCommand and
// TrustedCertificate keys of its section; every other key and line of the
// file stays as it was.
//
// The file is written whole into a new file beside it (mode 0600, since
// it names the user's servers and password commands) that then takes its
// place, so that a failed write (a read-only folder or file, a full disk)
// leaves the old file as it was. No password is ever part of a form: it
// comes from the password command or is asked at sign-in.
#pragma once

#include <string>
#include <vector>

#include "net/ServerUrl.h"

namespace pbmapi {

struct ProfileForm {
  std::string name;
  bool imap = false;
  std::string folder;  // the Maildir, when not imap
  // The IMAP store.
  std::string host;
  int port = 143;
  TlsMode tls = TlsMode::StartTls;
  std::string user;
  std::string imap_folder = "INBOX";  // kept as the file has it
  std::string password_command;  // empty: the password is asked at sign-in
  std::string trusted_certificate;
  // The SMTP transport; no host: the sendmail command.
  std::string smtp_host;
  int smtp_port = 587;
  TlsMode smtp_tls = TlsMode::StartTls;
  std::string smtp_user;
  std::string transport_command = "/usr/sbin/sendmail -i";  // kept as the file has it
  std::string display_name;
  std::string address;
};

// The profiles of the file, in the file's order (sections with a Store or
// Stores key).
std::vector<std::string> list_profiles(const std::string& file);

// The form of a profile of the file; false when there is none of that name
// or it holds several stores (those are edited in the file).
bool load_form(const std::string& file, const std::string& name, ProfileForm* out);

// What is wrong with the form, in words for the user; empty when nothing.
std::string check_form(const ProfileForm& form);

// The Store and Transport values of a form.
std::string store_value(const ProfileForm& form);
std::string transport_value(const ProfileForm& form);

// Writes the form as the profile old_name (empty: a new one; a different
// name renames it). False with *error in words when the form is not
// usable, the name is taken, or the file cannot be written.
bool save_form(const std::string& file, const std::string& old_name, const ProfileForm& form,
               std::string* error);

// Removes the profile (and a DefaultProfile that names it).
bool delete_profile(const std::string& file, const std::string& name, std::string* error);

}  // namespace pbmapi
