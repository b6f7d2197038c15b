/*
 * Edits the profiles file by converting one section into a form of plain fields and back into key
 * values. Loading, saving and deleting each parse the file's whole text into a fresh IniFile, so
 * nothing is cached between calls. A save goes through check_form first, then changes the parsed
 * text in memory, and write_text puts the result on disk as the last step. An early failure
 * therefore leaves the file alone. The URL helpers come in two directions that must agree: what
 * store_value and transport_value encode, load_form has to be able to parse again.
 */
#include "ProfileFile.h"

#include "Profile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/ini_file.h"
#include "store/ImapStore.h"

namespace pbmapi {

namespace {

namespace fs = std::filesystem;
using plat::kernel::IniFile;

// Ignores ASCII case, so "home" and "Home" count as one profile when names are compared for
// clashes, renames and list entries.
bool same_name(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The file's text; false (with *error) when it exists but cannot be read.
bool read_text(const std::string& file, std::string* text, std::string* error) {
  text->clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // A missing file is not an error: the text stays empty and the result is true, so
    // list_profiles finds no profiles and save_form can create the file with its first one.
    if (errno == ENOENT || !fs::exists(file)) return true;
    *error = "The profiles file could not be read (" + std::string(std::strerror(errno)) + ").";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Writes text as the whole file through a new file that takes the old
// one's place; the old file is untouched unless everything succeeded.
bool write_text(const std::string& file, const std::string& text, std::string* error) {
  // Both helpers return false, so that a failing step can set the message and leave in one
  // statement.
  auto fail_because = [&](const std::string& why) {
    *error = "The profiles file " + file + " could not be written (" + why +
             "). It was left as it was.";
    return false;
  };
  auto fail = [&](int err) { return fail_because(std::strerror(err)); };
  fs::path dir = fs::path(file).parent_path();
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return fail(ec.value());
  }
  // A file the user made read-only is not replaced behind their back.
  // (by its mode bits, which also hold for a user whom access() lets
  // write anything).
  struct stat st;
  // Replacing a file by rename needs write permission on its directory, not on the file, so
  // without this check a file of mode 0444 would be replaced (0444 & 0222 is 0). When stat fails,
  // as for a file not yet there, the check is passed over.
  if (stat(file.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0))
    return fail_because("it is read-only");
  // The temporary file sits in the same directory because rename cannot move a file across file
  // systems. mkstemp overwrites the X's in place, so tmp holds the real name afterwards.
  std::string tmp = file + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return fail(errno);
  // From here on an error is kept in err instead of returned at once, so that each path reaches
  // the close and, on failure, the unlink below. The first error is the one reported.
  int err = 0;
  if (fchmod(fd, 0600) != 0) err = errno;
  // write may take only part of the text, so done advances by what was accepted. An interrupted
  // call is repeated, and a write of 0 bytes becomes EIO, since the loop would otherwise spin.
  for (size_t done = 0; err == 0 && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that a crash does not leave the file's name on
  // contents that never reached the disk.
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    return fail(err);
  }
  return true;
}

// Percent-encodes each byte outside letters, digits and "-._~", so that "jane@home" becomes
// "jane%40home" and its "@" cannot be taken for the one before the host. store_value uses it for
// the folder too, where "/" becomes "%2F".
std::string url_user(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// A colon means an IPv6 address: "::1" is written "[::1]" to keep its colons apart from the one
// before the port.
std::string url_host(const std::string& h) {
  return h.find(':') != std::string::npos ? "[" + h + "]" : h;
}

const char* tls_word(TlsMode t) {
  return t == TlsMode::Implicit ? "implicit" : t == TlsMode::None ? "none" : "starttls";
}

// Undoes url_user. A "%" without two hex digits after it is kept as it stands: "50%" stays "50%",
// while "%41" becomes "A".
std::string percent_decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// smtp://[user@]host[:port][?tls=...]
bool parse_smtp(const std::string& url, ProfileForm* f) {
  std::string rest;
  if (!take_scheme(url, "smtp", &rest, &f->smtp_tls)) return false;
  // The query is cut off before the user and host are split, so that nothing in it is mistaken for
  // part of them. On a false return the form may already be partly filled.
  size_t q = rest.find('?');
  std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
  rest = rest.substr(0, q);
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  // The last "@" separates user from host, so a user name written with a bare "@" still parses:
  // "jane@home@mail" gives the user "jane@home" and the host "mail".
  size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    f->smtp_user = percent_decoded(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  std::string port;
  if (!split_host_port(rest, &f->smtp_host, &port)) return false;
  if (!query.empty() && !apply_tls_option(query, &f->smtp_tls)) return false;
  // The default port depends on the final TLS mode, so this must follow the tls option and come
  // before parse_port gets the field.
  f->smtp_port = f->smtp_tls == TlsMode::Implicit ? 465 : 587;
  return parse_port(port, &f->smtp_port) && !f->smtp_host.empty();
}

// Guards the line-based file: a line break inside a value would start a new line there. The bytes
// are compared unsigned, so UTF-8 text, whose bytes are 0x80 and above, passes.
bool has_control(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string check_host(const std::string& what, const std::string& host, int port, TlsMode tls) {
  if (host.empty()) return "Give the " + what + " server's name.";
  // These characters would change how the written URL splits. A colon is let through for IPv6
  // addresses, which are given without brackets because url_host adds them.
  if (host.find_first_of(" /?@#[]") != std::string::npos)
    return "The " + what + " server's name \"" + host + "\" is not a host name.";
  if (port < 1 || port > 65535) return "The " + what + " port must be a number from 1 to 65535.";
  if (!clear_text_allowed(tls, host))
    return "Without TLS the password would cross the network in clear: choose STARTTLS or TLS "
           "for the " + what + " server (no security is only for a server on this computer).";
  return "";
}

// Replaces a name in every Stores list (to: empty removes it).
void rename_in_lists(IniFile* ini, const std::string& from, const std::string& to) {
  for (const std::string& sec : ini->section_names()) {
    std::string list;
    if (!ini->get(sec, "Stores", &list)) continue;
    // The list is rebuilt name by name but stored only if something matched, so other lists keep
    // their own spacing. With "Home, Work", renaming Home to Cottage gives "Cottage, Work", and
    // removing it gives "Work".
    std::string out;
    bool changed = false;
    for (std::string n : split_names(list)) {
      if (same_name(n, from)) {
        changed = true;
        n = to;
      }
      if (!n.empty()) out += (out.empty() ? "" : ", ") + n;
    }
    if (changed) ini->set(sec, "Stores", out);
  }
  std::string def;
  if (ini->get("Defaults", "DefaultProfile", &def) && same_name(def, from)) {
    if (to.empty()) ini->erase_key("Defaults", "DefaultProfile");
    else ini->set("Defaults", "DefaultProfile", to);
  }
}

}  // namespace

std::vector<std::string> list_profiles(const std::string& file) {
  std::string text, error;
  std::vector<std::string> out;
  // A file that cannot be read gives an empty list, the same as a missing one; the error text is
  // dropped.
  if (!read_text(file, &text, &error)) return out;
  IniFile ini;
  ini.parse(text);
  for (const std::string& sec : ini.section_names()) {
    std::string v;
    if ((ini.get(sec, "Store", &v) && !v.empty()) || (ini.get(sec, "Stores", &v) && !v.empty()))
      out.push_back(sec);
  }
  return out;
}

bool load_form(const std::string& file, const std::string& name, ProfileForm* out) {
  *out = ProfileForm{};
  std::string text, error, v;
  if (!read_text(file, &text, &error)) return false;
  IniFile ini;
  ini.parse(text);
  if (ini.get(name, "Stores", &v) && !v.empty()) return false;
  std::string store;
  if (!ini.get(name, "Store", &store) || store.empty()) return false;
  // The form takes the section's own spelling from the file, not the one the caller used.
  for (const std::string& sec : ini.section_names())
    if (same_name(sec, name)) out->name = sec;
  if (store.rfind("imap", 0) == 0) {
    ImapTarget t;
    if (!parse_imap_url(store, &t)) return false;
    out->imap = true;
    out->host = t.host;
    out->port = t.port;
    out->tls = t.tls;
    out->user = t.user;
    out->imap_folder = t.folder;
  } else {
    // The optional prefix is 8 characters long and is dropped here; store_value writes the bare
    // path back.
    out->folder = store.rfind("maildir:", 0) == 0 ? store.substr(8) : store;
  }
  std::string transport;
  // Without a Transport value the form keeps its default sendmail command.
  if (ini.get(name, "Transport", &transport) && !transport.empty()) {
    if (transport.rfind("smtp", 0) == 0) {
      if (!parse_smtp(transport, out)) return false;
    } else {
      out->transport_command = transport;
    }
  }
  ini.get(name, "Name", &out->display_name);
  ini.get(name, "Address", &out->address);
  ini.get(name, "PasswordCommand", &out->password_command);
  ini.get(name, "TrustedCertificate", &out->trusted_certificate);
  return true;
}

std::string check_form(const ProfileForm& f) {
  if (f.name.empty()) return "Give the profile a name.";
  if (f.name.size() > 64) return "A profile's name may be at most 64 characters long.";
  // front() and back() rely on the check for an empty name above.
  if (f.name.find_first_of("[]=;") != std::string::npos || f.name.front() == ' ' ||
      f.name.back() == ' ')
    return "A profile's name may not hold [ ] = ; or begin or end with a blank.";
  if (same_name(f.name, "Defaults")) return "\"Defaults\" is not a profile's name.";
  for (const std::string* s :
       {&f.name, &f.folder, &f.host, &f.user, &f.imap_folder, &f.password_command,
        &f.trusted_certificate, &f.smtp_host, &f.smtp_user, &f.transport_command,
        &f.display_name, &f.address})
    if (has_control(*s)) return "A field holds a line break or another control character.";
  if (!f.imap) {
    if (f.folder.empty()) return "Give the Maildir folder.";
  } else {
    if (std::string e = check_host("IMAP", f.host, f.port, f.tls); !e.empty()) return e;
    if (f.user.empty()) return "Give the user name of the IMAP account.";
  }
  // Without an SMTP host the transport is the command, so the SMTP port and TLS mode are not
  // looked at.
  if (!f.smtp_host.empty())
    if (std::string e = check_host("SMTP", f.smtp_host, f.smtp_port, f.smtp_tls); !e.empty())
      return e;
  if (!f.trusted_certificate.empty() && !fs::is_regular_file(f.trusted_certificate))
    return "The trusted certificate file \"" + f.trusted_certificate + "\" does not exist.";
  if (!f.address.empty() &&
      (f.address.find('@') == std::string::npos || f.address.find(' ') != std::string::npos))
    return "The address \"" + f.address + "\" is not a mail address.";
  return "";
}

std::string store_value(const ProfileForm& f) {
  if (!f.imap) return f.folder;
  std::string folder = f.imap_folder.empty() ? "INBOX" : f.imap_folder;
  // Port and TLS mode are written out even when they equal the defaults, so the stored value does
  // not depend on them.
  return "imap://" + url_user(f.user) + "@" + url_host(f.host) + ":" + std::to_string(f.port) +
         "/" + url_user(folder) + "?tls=" + tls_word(f.tls);
}

std::string transport_value(const ProfileForm& f) {
  // The SMTP host decides: when it is set, the form's transport_command is ignored, even though it
  // has a default.
  if (f.smtp_host.empty()) return f.transport_command;
  return "smtp://" + (f.smtp_user.empty() ? "" : url_user(f.smtp_user) + "@") +
         url_host(f.smtp_host) + ":" + std::to_string(f.smtp_port) + "?tls=" +
         tls_word(f.smtp_tls);
}

bool save_form(const std::string& file, const std::string& old_name, const ProfileForm& f,
               std::string* error) {
  *error = check_form(f);
  if (!error->empty()) return false;
  std::string text;
  if (!read_text(file, &text, error)) return false;
  IniFile ini;
  ini.parse(text);
  // True for a new profile as well, so both cases run the clash check below. Changing only the
  // case of a name is not a rename and edits the section in place.
  bool renaming = old_name.empty() || !same_name(old_name, f.name);
  if (renaming) {
    for (const std::string& sec : ini.section_names())
      if (same_name(sec, f.name)) {
        *error = "There is already a profile or section called \"" + sec + "\".";
        return false;
      }
  }
  if (!old_name.empty() && renaming) {
    // The keys the form does not show go with the profile.
    for (const std::string& key : ini.key_names(old_name)) {
      std::string v;
      if (ini.get(old_name, key, &v)) ini.set(f.name, key, v);
    }
    ini.erase_section(old_name);
    rename_in_lists(&ini, old_name, f.name);
  }
  const std::string& n = f.name;
  // Set after the old section's keys were copied, so that the form's values replace the copied
  // ones.
  ini.set(n, "Store", store_value(f));
  ini.set(n, "Transport", transport_value(f));
  ini.set(n, "Name", f.display_name);
  ini.set(n, "Address", f.address);
  // An emptied field must erase its key, or the earlier value, possibly just copied by a rename,
  // would stay in force.
  if (f.password_command.empty()) ini.erase_key(n, "PasswordCommand");
  else ini.set(n, "PasswordCommand", f.password_command);
  if (f.trusted_certificate.empty()) ini.erase_key(n, "TrustedCertificate");
  else ini.set(n, "TrustedCertificate", f.trusted_certificate);
  return write_text(file, ini.text(), error);
}

bool delete_profile(const std::string& file, const std::string& name, std::string* error) {
  error->clear();
  std::string text;
  if (!read_text(file, &text, error)) return false;
  IniFile ini;
  ini.parse(text);
  if (!ini.erase_section(name)) {
    *error = "There is no profile called \"" + name + "\".";
    return false;
  }
  // The empty new name takes the profile out of the Stores lists and drops a DefaultProfile that
  // names it, so that neither refers to a section that is gone.
  rename_in_lists(&ini, name, "");
  return write_text(file, ini.text(), error);
}

}  // namespace pbmapi
