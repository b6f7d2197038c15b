#include "Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "KernelShim.h"

namespace pbmapi {

namespace {

std::string home_dir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

void fill_user_defaults(Profile* p) {
  const passwd* pw = getpwuid(getuid());
  std::string login = pw && pw->pw_name ? pw->pw_name : "user";
  std::string gecos = pw && pw->pw_gecos ? pw->pw_gecos : "";
  gecos = gecos.substr(0, gecos.find(','));
  char host[256] = "localhost";
  gethostname(host, sizeof host - 1);
  host[sizeof host - 1] = '\0';
  if (p->display_name.empty()) p->display_name = gecos.empty() ? login : gecos;
  if (p->address.empty()) p->address = login + "@" + host;
}

// A whole number of seconds from lowest to 3600 as milliseconds; the
// default for anything else.
int seconds_key(const std::string& section, const std::string& key, int lowest, int def_ms,
                const std::string& file) {
  std::string text = profile_string(section, key, "", file);
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < lowest || v > 3600) return def_ms;
  return static_cast<int>(v) * 1000;
}

// The keys a single store and a profile of several share: the sending
// command, the user's name and address, the password and certificate, and
// the link's times.
void load_link_keys(const std::string& name, const std::string& file, Profile* out) {
  out->transport = profile_string(name, "Transport", "/usr/sbin/sendmail -i", file);
  out->display_name = profile_string(name, "Name", "", file);
  out->address = profile_string(name, "Address", "", file);
  out->password_command = profile_string(name, "PasswordCommand", "", file);
  out->trusted_certificate = profile_string(name, "TrustedCertificate", "", file);
  LinkTimes& t = out->times;
  t.connect_ms = seconds_key(name, "ConnectTimeout", 1, t.connect_ms, file);
  t.command_ms = seconds_key(name, "CommandTimeout", 1, t.command_ms, file);
  t.call_ms = seconds_key(name, "CallTimeout", 1, t.call_ms, file);
  t.retry_ms = seconds_key(name, "RetryDelay", 0, t.retry_ms, file);
}

// The keys of one section with a Store key into *out; false without one.
bool load_section(const std::string& name, const std::string& file, Profile* out) {
  // "\x01" cannot be typed into an INI value: it tells "no key" from "empty".
  const std::string none = "\x01";
  std::string store = profile_string(name, "Store", none, file);
  if (store == none || store.empty()) return false;
  out->name = name;
  out->store = store;
  load_link_keys(name, file, out);
  out->trash_folder = profile_string(name, "Trash", ".Trash", file);
  out->sent_folder = profile_string(name, "Sent", ".Sent", file);
  // A folder name is one Maildir++ folder of this store, never a path.
  for (std::string* f : {&out->trash_folder, &out->sent_folder}) {
    if (f->empty() || f->find('/') != std::string::npos || *f == "." || *f == "..")
      *f = f == &out->trash_folder ? ".Trash" : ".Sent";
  }
  return true;
}

}  // namespace

bool Profile::store_is_imap() const {
  return store.rfind("imap://", 0) == 0 || store.rfind("imaps://", 0) == 0;
}

std::string Profile::maildir_path() const {
  std::string p = store.rfind("maildir:", 0) == 0 ? store.substr(8) : store;
  if (p == "~") return home_dir();
  if (p.rfind("~/", 0) == 0) return home_dir() + p.substr(1);
  return p;
}

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string n = list.substr(start, comma - start);
    size_t a = n.find_first_not_of(" \t"), b = n.find_last_not_of(" \t");
    if (a != std::string::npos) out.push_back(n.substr(a, b - a + 1));
    start = comma + 1;
  }
  return out;
}

std::string profiles_file() { return windows_directory() + "/mapi/profiles.ini"; }

bool load_profile(const std::string& requested, Profile* out) {
  *out = Profile{};
  std::string file = profiles_file();
  std::string name = requested;
  if (name.empty()) name = profile_string("Defaults", "DefaultProfile", "", file);
  if (name.empty()) {
    const char* md = std::getenv("MAILDIR");
    out->store = md && *md ? md : home_dir() + "/Maildir";
    out->transport = "/usr/sbin/sendmail -i";
    fill_user_defaults(out);
    return true;
  }
  // A profile of several stores names the sections that describe them.
  std::string stores = profile_string(name, "Stores", "", file);
  if (!stores.empty()) {
    out->name = name;
    load_link_keys(name, file, out);
    for (const std::string& member : split_names(stores)) {
      Profile p;
      // A store of the list is a section of its own with a Store key; a
      // name given twice would show its mail twice.
      if (!load_section(member, file, &p) || member == name) return false;
      for (const Profile& q : out->stores)
        if (q.name == member) return false;
      out->stores.push_back(std::move(p));
    }
    if (out->stores.empty() || out->stores.size() > kMaxStores) return false;
    fill_user_defaults(out);
    return true;
  }
  if (!load_section(name, file, out)) return false;
  fill_user_defaults(out);
  return true;
}

}  // namespace pbmapi
