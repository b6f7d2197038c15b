// The program file: the one application object and the entry.
#include <string>
#include <vector>

#include "AfxGlobals.h"
#include "app/CPbellApp.h"
#include "app/StartupOptions.h"
#include "win/winuser.h"

CPbellApp theApp;

int main(int argc, char** argv) {
  // The program reads a copy of its arguments. The system's own, which the
  // process list shows, lose every password at once, before anything else
  // runs: a second copy forwards its command and ends early.
  std::vector<std::string> kept(argv, argv + argc);
  std::vector<char*> args;
  for (std::string& a : kept) args.push_back(a.data());
  args.push_back(nullptr);
  HideLogonPasswords(argc, argv);
  // The session's end, a closed terminal or Ctrl+C close the program the
  // way an Exit does, unless a reply being written refuses.
  plat::user::EndSessionOnSignals();
  return AfxWinMain(argc, args.data());
}
