// WinHelp without a help engine: the request is echoed for the user to see
// and reported as not started.
#include <string>

#include "user/core/wm_state.h"

BOOL WinHelp(HWND, LPCSTR help_file, UINT command, UINT_PTR data) {
  if (command == HELP_QUIT) return TRUE;  // nothing to close
  std::string line = "help \"" + std::string(help_file ? help_file : "") + "\"";
  switch (command) {
    case HELP_KEY:
    case HELP_PARTIALKEY:
      line += " key \"" + std::string(data ? reinterpret_cast<const char*>(data) : "") + "\"";
      break;
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      line += " context " + std::to_string(data);
      break;
    case HELP_INDEX:
      line += " index";
      break;
    default:
      line += " command " + std::to_string(command);
  }
  plat::user::detail::echo_line(line + ": no help viewer is installed");
  return FALSE;
}
