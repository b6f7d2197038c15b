// WinHelp: finds the help file (beside the program, in the current or the
// Windows folder when named without a folder), reads it and shows the
// asked-for topic in the help window. A request that cannot be served
// says why on the desktop's echo and returns FALSE.
#include <string>

#include "user/core/wm_state.h"
#include "user/help/help_window.h"
#include "win/winbase.h"

namespace {

void say(const std::string& line) { plat::user::detail::echo_line("help: " + line); }

// The file's place on disk, or "" when it is nowhere to be found.
std::string find_help_file(const char* name) {
  OFSTRUCT of{};
  if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) return "";
  return of.szPathName;
}

}  // namespace

BOOL WinHelp(HWND, LPCSTR help_file, UINT command, UINT_PTR data) {
  namespace help = plat::user::help;
  if (command == HELP_QUIT) {
    help::close_help_window();
    return TRUE;  // no help window is what was asked for
  }
  std::string name = help_file ? help_file : "";
  if (name.empty()) {
    say("no help file named");
    return FALSE;
  }
  std::string path = find_help_file(name.c_str());
  if (path.empty()) {
    say("cannot find \"" + name + "\"");
    return FALSE;
  }
  help::HelpFile file;
  std::string error;
  if (!help::load_help_file(path, &file, &error)) {
    say("\"" + name + "\": " + error);
    return FALSE;
  }
  const char* text = data ? reinterpret_cast<const char*>(data) : "";
  HWND shown = nullptr;
  switch (command) {
    case HELP_INDEX:  // also HELP_CONTENTS
      shown = help::show_contents(path, std::move(file));
      break;
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      shown = help::show_context(path, std::move(file), static_cast<uint32_t>(data));
      break;
    case HELP_KEY:
      shown = help::show_keyword(path, std::move(file), text);
      break;
    case HELP_PARTIALKEY:
      shown = help::show_search(path, std::move(file), text);
      break;
    default:
      say("command " + std::to_string(command) + " is not supported");
      return FALSE;
  }
  if (!shown) say("the help window could not be made");
  return shown ? TRUE : FALSE;
}
