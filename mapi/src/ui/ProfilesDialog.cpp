// The account editor: "Mail Profiles" lists the profiles of the profiles
// file with New, Edit, Delete and Test; "Mail Profile" edits one as a
// form (ProfileFile.h). Test connects with what the form holds and says
// what happened (ConnectionTest.h); the password typed for a test is
// used for that test only and never written.
#include <cstdlib>

#include "ConnectionTest.h"
#include "Profile.h"
#include "ProfileFile.h"
#include "mapi.h"
#include "ui/DialogText.h"
#include "ui/Dialogs.h"
#include "ui/ModalDialog.h"

namespace pbmapi {

namespace {

// Runs two nested modal dialogs over one profiles file: a list of profile names and, above it, a
// form for a single profile. run_profiles_dialog fixes the file's path in a ListState; list_proc
// acts on the selected name, and edit loads that profile into a FormState and runs form_proc. An
// accepted form is written by save_form before it closes, after which the list is read again from
// the file and the name is kept in chosen, the final result. Both dialogs test through
// test_connection, but only the form can supply a password.
enum : int {
  kList = 201,
  kNew = 202,
  kEdit = 203,
  kDelete = 204,
  kTest = 205,
};

// kMaildir and kImap must stay neighbours, since CheckRadioButton treats them as the two ends of a
// range and clears the other buttons in it.
enum : int {
  kName = 301,
  kMaildir = 302,
  kImap = 303,
  kFolder = 304,
  kHost = 305,
  kPort = 306,
  kSecurity = 307,
  kUser = 308,
  kPasswordCommand = 309,
  kTrusted = 310,
  kSmtpHost = 311,
  kSmtpPort = 312,
  kSmtpSecurity = 313,
  kSmtpUser = 314,
  kDisplayName = 315,
  kAddress = 316,
  kTestPassword = 317,
  kTestForm = 318,
};

const char kListProp[] = "PbMapiProfiles";
const char kFormProp[] = "PbMapiProfile";
// The position in this list is the combo box index that tls_at and index_of translate, so the
// three must change together.
const char* const kSecurityNames[] = {"STARTTLS", "TLS", "None (this computer only)"};

// Index 1 is Implicit and 2 is None; anything else, also the -1 of a combo box without a
// selection, falls back to StartTls.
TlsMode tls_at(int i) {
  return i == 1 ? TlsMode::Implicit : i == 2 ? TlsMode::None : TlsMode::StartTls;
}
// The reverse of tls_at: Implicit gives 1, None gives 2 and StartTls gives 0.
int index_of(TlsMode t) { return t == TlsMode::Implicit ? 1 : t == TlsMode::None ? 2 : 0; }

void say(HWND owner, const std::string& text, bool ok, const char* title) {
  MessageBox(owner, text.c_str(), title, MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONEXCLAMATION));
}

// ---- one profile ------------------------------------------------------

struct FormState {
  std::string file;
  std::string old_name;  // empty for a new profile
  // Filled before the dialog runs and replaced only after a successful save, so edit can read the
  // final name from it.
  ProfileForm form;
};

void item(plat::res::DialogTemplate* t, int id, const char* cls, const char* text, DWORD style,
          int x, int y, int w, int h) {
  t->items.push_back(dialog_item(id, cls, text, style, x, y, w, h));
}

// The order of the items is the tab order, and a label must come right before the control its Alt
// key leads to. Each Alt letter is used once, which is why the repeated labels differ, as in
// "P&ort:" and "Po&rt:"; a new control needs a free letter.
plat::res::DialogTemplate form_template() {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template("Mail Profile", 0, 0, 292, 262);
  const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD combo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  auto label = [&](const char* text, int x, int y, int w) {
    item(&t, -1, WC_STATIC, text, SS_LEFT, x, y, w, 10);
  };
  label("Profile &name:", 6, 8, 60);
  item(&t, kName, WC_EDIT, "", edit, 70, 6, 150, 12);

  item(&t, -1, WC_BUTTON, "Mail store", BS_GROUPBOX, 4, 22, 284, 106);
  // WS_GROUP starts the radio group here and the one on the Folder edit ends it. The IMAP button
  // between them carries none, so that choosing one of the two clears the other.
  item(&t, kMaildir, WC_BUTTON, "&Maildir", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 34,
       50, 10);
  item(&t, kImap, WC_BUTTON, "&IMAP", BS_AUTORADIOBUTTON, 64, 34, 50, 10);
  label("&Folder:", 10, 48, 56);
  item(&t, kFolder, WC_EDIT, "", edit | WS_GROUP, 70, 46, 212, 12);
  label("&Server:", 10, 64, 56);
  item(&t, kHost, WC_EDIT, "", edit, 70, 62, 120, 12);
  label("P&ort:", 196, 64, 20);
  item(&t, kPort, WC_EDIT, "", edit, 218, 62, 64, 12);
  label("Securit&y:", 10, 80, 56);
  item(&t, kSecurity, WC_COMBOBOX, "", combo, 70, 78, 120, 60);
  label("&User name:", 10, 96, 56);
  item(&t, kUser, WC_EDIT, "", edit, 70, 94, 212, 12);
  label("Pass&word command:", 10, 112, 72);
  item(&t, kPasswordCommand, WC_EDIT, "", edit, 84, 110, 198, 12);

  label("Trusted &certificate:", 6, 134, 62);
  item(&t, kTrusted, WC_EDIT, "", edit, 70, 132, 218, 12);

  item(&t, -1, WC_BUTTON, "Sending (SMTP; no server: the sendmail command)", BS_GROUPBOX, 4,
       148, 284, 50);
  label("Ser&ver:", 10, 162, 56);
  item(&t, kSmtpHost, WC_EDIT, "", edit, 70, 160, 120, 12);
  label("Po&rt:", 196, 162, 20);
  item(&t, kSmtpPort, WC_EDIT, "", edit, 218, 160, 64, 12);
  label("Securi&ty:", 10, 178, 40);
  item(&t, kSmtpSecurity, WC_COMBOBOX, "", combo, 52, 176, 100, 60);
  label("&Login:", 158, 178, 22);
  item(&t, kSmtpUser, WC_EDIT, "", edit, 182, 176, 100, 12);

  label("Your n&ame:", 6, 206, 60);
  item(&t, kDisplayName, WC_EDIT, "", edit, 70, 204, 218, 12);
  label("Your a&ddress:", 6, 222, 60);
  item(&t, kAddress, WC_EDIT, "", edit, 70, 220, 218, 12);
  label("&Password for Test:", 6, 244, 62);
  item(&t, kTestPassword, WC_EDIT, "", edit | ES_PASSWORD, 70, 242, 80, 12);
  item(&t, kTestForm, WC_BUTTON, "T&est", BS_PUSHBUTTON | WS_TABSTOP, 156, 241, 40, 14);
  item(&t, IDOK, WC_BUTTON, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 241, 42, 14);
  item(&t, IDCANCEL, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 246, 241, 42, 14);
  return t;
}

// Only enables and disables: the fields of the other kind keep their text, so switching back and
// forth loses nothing, and gather still reads them.
void show_kind(HWND dlg, bool imap) {
  EnableWindow(GetDlgItem(dlg, kFolder), !imap);
  for (int id : {kHost, kPort, kSecurity, kUser, kPasswordCommand})
    EnableWindow(GetDlgItem(dlg, id), imap);
}

// A port field: *port, or false when it is not a whole number.
bool read_port(HWND dlg, int id, int* port) {
  std::string text = dialog_text(dlg, id);
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The whole text must be used up: "993" passes, while "993x" stops at the x and is refused. A
  // number too large for long comes back from strtol as its limit and fails the range check. *port
  // is written only on success.
  if (*end != '\0' || v < 1 || v > 65535) return false;
  *port = static_cast<int>(v);
  return true;
}

std::string trimmed(const std::string& s) {
  // For " a b " the first and last other characters are at 1 and 3, so three characters from 1
  // give "a b". Text of blanks alone has no such character and gives an empty string.
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The form's text fields, shown as they are and read back trimmed, and the
// member of the form each one edits.
struct TextField {
  int id;
  // A pointer to member, so that one loop can fill the controls and another can read them back.
  std::string ProfileForm::*field;
};
// Used in both directions, by form_proc to show the form and by gather to read it, so a new text
// field needs one row here and its control in form_template. The ports are left out because they
// are numbers and need checking.
const TextField kTextFields[] = {
    {kName, &ProfileForm::name},
    {kFolder, &ProfileForm::folder},
    {kHost, &ProfileForm::host},
    {kUser, &ProfileForm::user},
    {kPasswordCommand, &ProfileForm::password_command},
    {kTrusted, &ProfileForm::trusted_certificate},
    {kSmtpHost, &ProfileForm::smtp_host},
    {kSmtpUser, &ProfileForm::smtp_user},
    {kDisplayName, &ProfileForm::display_name},
    {kAddress, &ProfileForm::address},
};

// The form as typed; false (said to the user) when a port is not a number.
bool gather(HWND dlg, ProfileForm* f) {
  for (const TextField& t : kTextFields) f->*t.field = trimmed(dialog_text(dlg, t.id));
  f->imap = IsDlgButtonChecked(dlg, kImap) == BST_CHECKED;
  f->tls = tls_at(static_cast<int>(SendDlgItemMessage(dlg, kSecurity, CB_GETCURSEL, 0, 0)));
  f->smtp_tls = tls_at(static_cast<int>(SendDlgItemMessage(dlg, kSmtpSecurity, CB_GETCURSEL, 0, 0)));
  // A port is checked only where it matters: for a Maildir profile the IMAP port is not read and
  // *f keeps the value it came with. The same holds below for the SMTP port when no server is
  // named.
  if (f->imap && !read_port(dlg, kPort, &f->port)) {
    say(dlg, "The IMAP port must be a number from 1 to 65535.", false, "Mail Profile");
    SetFocus(GetDlgItem(dlg, kPort));
    return false;
  }
  if (!f->smtp_host.empty() && !read_port(dlg, kSmtpPort, &f->smtp_port)) {
    say(dlg, "The SMTP port must be a number from 1 to 65535.", false, "Mail Profile");
    SetFocus(GetDlgItem(dlg, kSmtpPort));
    return false;
  }
  return true;
}

BOOL CALLBACK form_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* st = modal_state<FormState>(dlg, msg, lparam, kFormProp);
  switch (msg) {
    case WM_INITDIALOG: {
      const ProfileForm& f = st->form;
      for (const TextField& t : kTextFields) SetDlgItemText(dlg, t.id, (f.*t.field).c_str());
      CheckRadioButton(dlg, kMaildir, kImap, f.imap ? kImap : kMaildir);
      SetDlgItemText(dlg, kPort, std::to_string(f.port).c_str());
      SetDlgItemText(dlg, kSmtpPort, std::to_string(f.smtp_port).c_str());
      for (int combo : {kSecurity, kSmtpSecurity}) {
        // The names must be in the box before CB_SETCURSEL can choose one. The combo style does
        // not sort, so they keep the order of kSecurityNames.
        for (const char* n : kSecurityNames)
          SendDlgItemMessage(dlg, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
        SendDlgItemMessage(dlg, combo, CB_SETCURSEL,
                           index_of(combo == kSecurity ? f.tls : f.smtp_tls), 0);
      }
      show_kind(dlg, f.imap);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (st == nullptr) break;
      if (id == kMaildir || id == kImap) {
        // An automatic radio button has already changed its mark when its click arrives here, so
        // asking the IMAP button is enough for either one.
        show_kind(dlg, IsDlgButtonChecked(dlg, kImap) == BST_CHECKED);
        return TRUE;
      }
      if (id == kTestForm) {
        // Works on a copy, so a test never alters the state, and values that gather does not read
        // keep what was loaded.
        ProfileForm f = st->form;
        if (!gather(dlg, &f)) return TRUE;
        std::string password = dialog_text(dlg, kTestPassword);
        // The test runs inside this message and the dialog does not react until it returns, hence
        // the wait cursor. The old one is put back before the result is shown.
        HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        TestOutcome t = test_connection(f, password);
        SetCursor(old);
        std::fill(password.begin(), password.end(), '\0');
        say(dlg, t.text, t.ok, "Test");
        return TRUE;
      }
      if (id == IDOK) {
        ProfileForm f = st->form;
        if (!gather(dlg, &f)) return TRUE;
        std::string error;
        // The old name goes along because the name in the form may have been changed. When saving
        // fails the dialog stays open with everything typed.
        if (!save_form(st->file, st->old_name, f, &error)) {
          say(dlg, error, false, "Mail Profile");
          return TRUE;
        }
        SetDlgItemText(dlg, kTestPassword, "");
        // Must be set before the run ends, since edit takes the name to select from this form and
        // the user may have renamed the profile.
        st->form = f;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        SetDlgItemText(dlg, kTestPassword, "");
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// ---- the list ---------------------------------------------------------

struct ListState {
  std::string file;
  std::string chosen;  // the profile last made or edited
};

plat::res::DialogTemplate list_template() {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template("Mail Profiles", 0, 0, 196, 104);
  item(&t, -1, WC_STATIC, "&Profiles:", SS_LEFT, 6, 6, 100, 10);
  item(&t, kList, WC_LISTBOX, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 18, 126,
       80);
  item(&t, kNew, WC_BUTTON, "&New...", BS_PUSHBUTTON | WS_TABSTOP, 140, 18, 50, 14);
  item(&t, kEdit, WC_BUTTON, "&Edit...", BS_PUSHBUTTON | WS_TABSTOP, 140, 36, 50, 14);
  item(&t, kDelete, WC_BUTTON, "&Delete", BS_PUSHBUTTON | WS_TABSTOP, 140, 54, 50, 14);
  item(&t, kTest, WC_BUTTON, "&Test", BS_PUSHBUTTON | WS_TABSTOP, 140, 72, 50, 14);
  item(&t, IDCANCEL, WC_BUTTON, "Close", BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 88, 50, 14);
  return t;
}

void fill_list(HWND dlg, const std::string& file, const std::string& select) {
  SendDlgItemMessage(dlg, kList, LB_RESETCONTENT, 0, 0);
  int at = 0, i = 0;
  // Remembers the row of the wanted name: with A, B and C in the file and "B" wanted, row 1 is
  // selected. An empty or unknown name selects row 0. Rows match the count because the list box
  // style does not sort.
  for (const std::string& n : list_profiles(file)) {
    SendDlgItemMessage(dlg, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
    if (n == select) at = i;
    ++i;
  }
  if (i > 0) SendDlgItemMessage(dlg, kList, LB_SETCURSEL, at, 0);
  // Without profiles there is nothing to select, so the buttons that need a selection are disabled
  // and only New and Close remain.
  for (int id : {kEdit, kDelete, kTest}) EnableWindow(GetDlgItem(dlg, id), i > 0);
}

std::string selected(HWND dlg) {
  LRESULT i = SendDlgItemMessage(dlg, kList, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL is negative when no row is selected, and the empty name then tells list_proc to
  // ignore Edit, Delete and Test.
  if (i < 0) return "";
  char buf[256] = "";
  SendDlgItemMessage(dlg, kList, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
  return buf;
}

void edit(HWND dlg, ListState* st, const std::string& name) {
  FormState fs{st->file, name, {}};
  // An empty name means a new profile and starts from a default ProfileForm. Otherwise the profile
  // must load first, so one that the form cannot represent is never opened and then overwritten
  // with less.
  if (!name.empty() && !load_form(st->file, name, &fs.form)) {
    say(dlg,
        "The profile \"" + name +
            "\" holds several stores or settings this dialog does not show; edit it in the "
            "profiles file.",
        false, "Mail Profiles");
    return;
  }
  plat::res::DialogTemplate t = form_template();
  // fs lives on this stack frame while the form runs. After Cancel neither the list nor chosen
  // changes.
  if (run_modal(dlg, t, form_proc, &fs) == IDOK) {
    st->chosen = fs.form.name;
    fill_list(dlg, st->file, st->chosen);
  }
}

BOOL CALLBACK list_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* st = modal_state<ListState>(dlg, msg, lparam, kListProp);
  switch (msg) {
    case WM_INITDIALOG:
      fill_list(dlg, st->file, "");
      return TRUE;
    case WM_COMMAND: {
      if (st == nullptr) break;
      int id = LOWORD(wparam);
      std::string name = selected(dlg);
      if (id == kNew) {
        edit(dlg, st, "");
        return TRUE;
      }
      // A double click on a row arrives as a notification from the list itself, with the code in
      // the high word, and acts like Edit.
      if ((id == kEdit || (id == kList && HIWORD(wparam) == LBN_DBLCLK)) && !name.empty()) {
        edit(dlg, st, name);
        return TRUE;
      }
      if (id == kDelete && !name.empty()) {
        std::string q = "Delete the profile \"" + name + "\"?";
        if (MessageBox(dlg, q.c_str(), "Mail Profiles", MB_YESNO | MB_ICONQUESTION) == IDYES) {
          std::string error;
          if (!delete_profile(st->file, name, &error)) say(dlg, error, false, "Mail Profiles");
          // Runs after a failed deletion too, so the list shows what the file holds now.
          fill_list(dlg, st->file, "");
        }
        return TRUE;
      }
      if (id == kTest && !name.empty()) {
        ProfileForm f;
        if (!load_form(st->file, name, &f)) {
          say(dlg, "The profile \"" + name + "\" cannot be tested here.", false, "Test");
          return TRUE;
        }
        // The list has no password field, so this test passes an empty password; the form's Test
        // is the one that can pass a typed one.
        TestOutcome t = test_connection(f, "");
        say(dlg, t.text, t.ok, "Test");
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

std::string run_profiles_dialog(HWND owner) {
  ListState st{profiles_file(), ""};
  plat::res::DialogTemplate t = list_template();
  // The result is not needed: changes are already in the file, and chosen stays empty when nothing
  // was saved or the dialog could not be shown.
  run_modal(owner, t, list_proc, &st);
  return st.chosen;
}

}  // namespace pbmapi
