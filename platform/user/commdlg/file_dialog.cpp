// GetOpenFileName and GetSaveFileName: a dialog of our own controls in the
// classic layout. The file name edit (edt1) over the file list (lst1) on
// the left, the folder path (stc1) over the folder list (lst2) on the
// right, the filter combo box (cmb1) below, OK and Cancel at the side.
// There is no drive list: the file system has one root.
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "res/restypes.h"
#include "user/commdlg/file_listing.h"
#include "user/controls/control_util.h"
#include "win/commdlg.h"

namespace plat::user::commdlg {
namespace {

DWORD g_last_error = 0;

enum class Kind { Open, Save };

struct FileDialog {
  OPENFILENAME* ofn = nullptr;      // the caller's request, filled in on OK
  Kind kind = Kind::Open;
  std::vector<FilterPair> filters;  // from lpstrFilter
  int filter = 0;                   // index into filters of the one chosen
  std::string folder;               // the folder listed, absolute
  std::string pattern;              // wildcards the file list shows
  std::string saved_cwd;            // the current directory before the dialog
  std::vector<std::string> folder_names;  // the real name behind each item of lst2 (".." first)
};

// List texts stay below 256 bytes with their zero, the size callers of
// LB_GETTEXT on these lists are known to use; a longer folder name is
// shown shortened (it is opened by its real name, kept beside the list).
constexpr size_t kMaxItemText = 255;

std::string shown_folder(const std::string& name) {
  std::string shown = "[" + name + "]";
  if (shown.size() <= kMaxItemText) return shown;
  size_t cut = 0;
  for (size_t i = 0; i < name.size(); i = plat::user::ctl::utf8_next(name, i)) {
    size_t next = plat::user::ctl::utf8_next(name, i);
    if (next + 5 > kMaxItemText) break;  // "[" + name + "...]"
    cut = next;
  }
  return "[" + name.substr(0, cut) + "...]";
}

const plat::res::DialogTemplate& file_template() {
  static const plat::res::DialogTemplate t = [] {
    plat::res::DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    d.x = 36;
    d.y = 24;
    d.cx = 264;
    d.cy = 134;
    d.font_name = "MS Sans Serif";
    d.point_size = 8;
    const DWORD vis = WS_CHILD | WS_VISIBLE;
    d.items = {
        {stc3, "STATIC", "File &Name:", vis | SS_LEFT, 0, 6, 6, 76, 9},
        {edt1, "EDIT", "", vis | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 6, 16, 90, 12},
        {lst1, "LISTBOX", "", vis | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 0, 6, 32, 90, 68},
        {-1, "STATIC", "&Directories:", vis | SS_LEFT, 0, 110, 6, 92, 9},
        {stc1, "STATIC", "", vis | SS_LEFT | SS_NOPREFIX, 0, 110, 18, 92, 9},
        {lst2, "LISTBOX", "", vis | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 0, 110, 32, 92, 68},
        {stc2, "STATIC", "List Files of &Type:", vis | SS_LEFT, 0, 6, 104, 90, 9},
        {cmb1, "COMBOBOX", "", vis | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 6, 114, 90, 60},
        {IDOK, "BUTTON", "OK", vis | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 208, 6, 50, 14},
        {IDCANCEL, "BUTTON", "Cancel", vis | WS_TABSTOP | BS_PUSHBUTTON, 0, 208, 24, 50, 14},
        {chx1, "BUTTON", "&Read Only", vis | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0, 208, 68, 50, 12},
    };
    return d;
  }();
  return t;
}

FileDialog* data_of(HWND dlg) { return reinterpret_cast<FileDialog*>(GetWindowLongPtr(dlg, DWL_USER)); }

std::string current_dir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

std::string item_text(HWND dlg, int list, int index) {
  LRESULT n = SendDlgItemMessage(dlg, list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == LB_ERR) return {};
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendDlgItemMessage(dlg, list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

// The folder as the label over the folder list can show it: whole when it
// fits, else its first part and as many of its last parts as fit, with
// "..." for what is left out ("/home/.../sounds"), so that the user still
// sees where the list is rather than a path cut off in the middle of a name.
std::string fitted_folder(HWND dlg, const std::string& folder) {
  HWND label = GetDlgItem(dlg, stc1);
  RECT rc;
  if (!label || !GetClientRect(label, &rc) || rc.right <= 0) return folder;
  HDC dc = GetDC(label);
  if (!dc) return folder;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0)));
  auto fits = [&](const std::string& t) {
    SIZE sz{};
    return GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz) && sz.cx <= rc.right;
  };
  std::string shown = folder;
  if (!fits(folder)) {
    size_t head_end = folder.find('/', 1);  // the first part, with its leading "/"
    std::string head = head_end == std::string::npos ? std::string() : folder.substr(0, head_end);
    size_t last = folder.rfind('/');
    shown = "..." + folder.substr(last);  // the last part alone, when nothing more fits
    // Tails from the longest down to the last part alone.
    for (size_t cut = folder.find('/', head_end == std::string::npos ? 1 : head_end + 1);
         cut != std::string::npos && cut <= last; cut = folder.find('/', cut + 1)) {
      std::string t = head + "/..." + folder.substr(cut);
      if (fits(t)) {
        shown = t;
        break;
      }
    }
  }
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return shown;
}

void fill_lists(HWND dlg, FileDialog* d) {
  FolderListing l = list_folder(d->folder, d->pattern);
  SendDlgItemMessage(dlg, lst1, LB_RESETCONTENT, 0, 0);
  for (const std::string& f : l.files) SendDlgItemMessage(dlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  SendDlgItemMessage(dlg, lst2, LB_RESETCONTENT, 0, 0);
  // The folder list keeps its order: the way up first, then the subfolders.
  HWND folders = GetDlgItem(dlg, lst2);
  d->folder_names.clear();
  if (d->folder != "/") {
    SendMessage(folders, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("[..]"));
    d->folder_names.push_back("..");
  }
  for (const std::string& f : l.folders) {
    std::string shown = shown_folder(f);
    SendMessage(folders, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(shown.c_str()));
    d->folder_names.push_back(f);
  }
  SetDlgItemText(dlg, stc1, fitted_folder(dlg, d->folder).c_str());
  // The preview plays names as listed, relative to the folder shown.
  if (chdir(d->folder.c_str()) != 0) {
    // An unreadable folder is still shown; names are then taken as full paths on OK.
  }
}

void change_folder(HWND dlg, FileDialog* d, const std::string& folder) {
  d->folder = folder;
  fill_lists(dlg, d);
  // The pattern comes back selected, so that typing replaces it.
  SetDlgItemText(dlg, edt1, d->pattern.c_str());
  SendDlgItemMessage(dlg, edt1, EM_SETSEL, 0, -1);
}

bool open_selected_folder(HWND dlg, FileDialog* d) {
  LRESULT sel = SendDlgItemMessage(dlg, lst2, LB_GETCURSEL, 0, 0);
  if (sel < 0 || sel >= static_cast<LRESULT>(d->folder_names.size())) return false;
  change_folder(dlg, d, join_path(d->folder, d->folder_names[static_cast<size_t>(sel)]));
  return true;
}

void tell_hook_selection(HWND dlg, FileDialog* d, int list) {
  OPENFILENAME* ofn = d->ofn;
  if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook) return;
  LRESULT index = SendDlgItemMessage(dlg, list, LB_GETCURSEL, 0, 0);
  ofn->lpfnHook(dlg, WM_COMMDLG_LBSELCHANGED, static_cast<WPARAM>(list),
                MAKELPARAM(static_cast<WORD>(index), CD_LBSELCHANGE));
}

void complain(HWND dlg, const std::string& name, const char* what) {
  std::string caption = plat::user::ctl::window_text(dlg);
  MessageBox(dlg, (name + "\n" + what).c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
  // The name is offered again, selected, for the user to correct.
  HWND edit = GetDlgItem(dlg, edt1);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, -1);
}

// The file as it is spelled on disk: names typed or completed with a
// default extension match without regard to case, as the program expects.
std::string existing_spelling(const std::string& path) {
  if (is_file(path)) return path;
  size_t slash = path.find_last_of('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  std::string name = path.substr(slash + 1);
  FolderListing l = list_folder(dir, "*");
  for (const std::string& f : l.files)
    if (plat::user::ctl::compare_nocase(f, name) == 0) return join_path(dir, f);
  return path;
}

// Hands the chosen path back to the caller; false when the buffer is too
// small for it.
bool fill_result(HWND dlg, FileDialog* d, const std::string& path) {
  OPENFILENAME* ofn = d->ofn;
  if (!ofn->lpstrFile || ofn->nMaxFile < path.size() + 1) {
    g_last_error = FNERR_BUFFERTOOSMALL;
    complain(dlg, path, "The name is too long for this program.");
    return false;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  size_t slash = path.find_last_of('/');
  size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::string title = path.substr(name_at);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    size_t n = title.size() < ofn->nMaxFileTitle - 1 ? title.size() : ofn->nMaxFileTitle - 1;
    std::memcpy(ofn->lpstrFileTitle, title.c_str(), n);
    ofn->lpstrFileTitle[n] = '\0';
  }
  ofn->nFileOffset = static_cast<WORD>(name_at);
  size_t dot = title.find_last_of('.');
  ofn->nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(name_at + dot + 1);
  ofn->nFilterIndex = static_cast<DWORD>(d->filter + 1);
  return true;
}

std::string default_extension(const OPENFILENAME* ofn) {
  if (!ofn->lpstrDefExt || !*ofn->lpstrDefExt) return {};
  std::string ext = ofn->lpstrDefExt;
  size_t dot = ext.find_last_of('.');
  if (dot != std::string::npos) ext = ext.substr(dot + 1);
  if (has_wildcard(ext)) return {};
  return ext;
}

void on_ok(HWND dlg, FileDialog* d) {
  // Enter on the folder list opens the folder chosen there.
  if (GetFocus() == GetDlgItem(dlg, lst2) && open_selected_folder(dlg, d)) return;
  std::string text = plat::user::ctl::window_text(GetDlgItem(dlg, edt1));
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return;
  std::string full = join_path(d->folder, text);
  if (has_wildcard(text)) {
    size_t slash = text.find_last_of('/');
    std::string dir = slash == std::string::npos ? d->folder : join_path(d->folder, text.substr(0, slash));
    if (!is_folder(dir)) {
      complain(dlg, text, "The folder does not exist.\nCheck the path and try again.");
      return;
    }
    d->pattern = slash == std::string::npos ? text : text.substr(slash + 1);
    change_folder(dlg, d, dir);
    return;
  }
  if (is_folder(full)) {
    change_folder(dlg, d, full);
    return;
  }
  size_t slash = full.find_last_of('/');
  std::string dir = slash == 0 ? "/" : full.substr(0, slash);
  std::string name = full.substr(slash + 1);
  std::string ext = default_extension(d->ofn);
  if (name.find('.') == std::string::npos && !ext.empty() && !is_file(existing_spelling(full))) full += "." + ext;
  full = existing_spelling(full);
  DWORD flags = d->ofn->Flags;
  bool path_must = (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) || d->kind == Kind::Save;
  if (path_must && !is_folder(dir)) {
    complain(dlg, text, "The folder does not exist.\nCheck the path and try again.");
    return;
  }
  if (d->kind == Kind::Open && (flags & OFN_FILEMUSTEXIST) && !is_file(full)) {
    complain(dlg, text, "File not found.\nPlease verify the correct file name was given.");
    return;
  }
  if (d->kind == Kind::Save && (flags & OFN_OVERWRITEPROMPT) && is_file(full)) {
    std::string caption = plat::user::ctl::window_text(dlg);
    if (MessageBox(dlg, (full + " already exists.\nDo you want to replace it?").c_str(), caption.c_str(),
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
  }
  if (!fill_result(dlg, d, full)) return;
  EndDialog(dlg, IDOK);
}

void on_init(HWND dlg, FileDialog* d) {
  OPENFILENAME* ofn = d->ofn;
  SetWindowText(dlg, ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle
                                                         : (d->kind == Kind::Save ? "Save As" : "Open"));
  if (ofn->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dlg, chx1), SW_HIDE);
  if (ofn->Flags & OFN_READONLY) CheckDlgButton(dlg, chx1, BST_CHECKED);
  d->filters = parse_filter(ofn->lpstrFilter);
  if (d->filters.empty()) d->filters.push_back({"All Files (*.*)", "*.*"});
  for (const FilterPair& f : d->filters)
    SendDlgItemMessage(dlg, cmb1, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(f.description.c_str()));
  int index = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
  if (index >= static_cast<int>(d->filters.size())) index = 0;
  d->filter = index;
  SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  d->pattern = d->filters[static_cast<size_t>(index)].pattern;

  d->folder = current_dir();
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    std::string f = join_path(d->folder, ofn->lpstrInitialDir);
    if (is_folder(f)) d->folder = f;
  }
  std::string initial = ofn->lpstrFile ? std::string(ofn->lpstrFile) : std::string();
  std::string name = initial;
  size_t slash = initial.find_last_of('/');
  if (slash != std::string::npos) {
    std::string dir = join_path(d->folder, slash == 0 ? "/" : initial.substr(0, slash));
    if (is_folder(dir)) {
      d->folder = dir;
      name = initial.substr(slash + 1);
    }
  }
  // A pattern given as the file name chooses what the list shows.
  if (has_wildcard(name)) d->pattern = name;
  fill_lists(dlg, d);
  SetDlgItemText(dlg, edt1, name.empty() ? d->pattern.c_str() : name.c_str());
  SendDlgItemMessage(dlg, edt1, EM_LIMITTEXT, ofn->nMaxFile > 1 ? ofn->nMaxFile - 1 : 259, 0);
}

void on_command(HWND dlg, FileDialog* d, WPARAM wparam) {
  int id = LOWORD(wparam), code = HIWORD(wparam);
  switch (id) {
    case IDOK: on_ok(dlg, d); break;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); break;
    case lst1:
      if (code == LBN_SELCHANGE) {
        LRESULT sel = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
        if (sel != LB_ERR) SetDlgItemText(dlg, edt1, item_text(dlg, lst1, static_cast<int>(sel)).c_str());
        tell_hook_selection(dlg, d, lst1);
      } else if (code == LBN_DBLCLK) {
        on_ok(dlg, d);
      }
      break;
    case lst2:
      if (code == LBN_SELCHANGE) {
        tell_hook_selection(dlg, d, lst2);
      } else if (code == LBN_DBLCLK) {
        open_selected_folder(dlg, d);
      }
      break;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        LRESULT sel = SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < static_cast<LRESULT>(d->filters.size())) {
          d->filter = static_cast<int>(sel);
          d->pattern = d->filters[static_cast<size_t>(sel)].pattern;
          change_folder(dlg, d, d->folder);
        }
      }
      break;
    default: break;
  }
}

BOOL CALLBACK file_dialog_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  FileDialog* d = msg == WM_INITDIALOG ? reinterpret_cast<FileDialog*>(lparam) : data_of(dlg);
  if (!d) return FALSE;
  OPENFILENAME* ofn = d->ofn;
  LPOFNHOOKPROC hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtr(dlg, DWL_USER, lparam);
    on_init(dlg, d);
    // The hook initialises after us, with the caller's structure, and
    // decides about the focus.
    if (hook) return static_cast<BOOL>(hook(dlg, WM_INITDIALOG, wparam, reinterpret_cast<LPARAM>(ofn)));
    HWND edit = GetDlgItem(dlg, edt1);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    return FALSE;
  }
  // Everything else reaches the hook first; what it handles stops there.
  if (hook && hook(dlg, msg, wparam, lparam)) return TRUE;
  if (msg == WM_COMMAND) {
    on_command(dlg, d, wparam);
    return TRUE;
  }
  return FALSE;
}

BOOL run(OPENFILENAME* ofn, Kind kind) {
  g_last_error = 0;
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME)) {
    g_last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.kind = kind;
  d.saved_cwd = current_dir();
  int r = DialogBoxIndirectParam(ofn->hInstance, &file_template(), ofn->hwndOwner, file_dialog_proc,
                                 reinterpret_cast<LPARAM>(&d));
  if ((ofn->Flags & OFN_NOCHANGEDIR) || r != IDOK) {
    if (chdir(d.saved_cwd.c_str()) != 0) {
      // The old directory is gone; the listed one stays current.
    }
  }
  if (r == -1) g_last_error = CDERR_DIALOGFAILURE;
  return r == IDOK;
}

}  // namespace
}  // namespace plat::user::commdlg

BOOL GetOpenFileName(OPENFILENAME* ofn) { return plat::user::commdlg::run(ofn, plat::user::commdlg::Kind::Open); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return plat::user::commdlg::run(ofn, plat::user::commdlg::Kind::Save); }
DWORD CommDlgExtendedError() { return plat::user::commdlg::g_last_error; }
