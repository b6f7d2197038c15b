// The program file: the one application object and the entry.
#include "AfxGlobals.h"
#include "app/CPbellApp.h"
#include "app/StartupOptions.h"

CPbellApp theApp;

int main(int argc, char** argv) {
  // Kept so that a password given with -p can be wiped from the arguments
  // the process list shows, once it has been read.
  RememberProcessArguments(argc, argv);
  return AfxWinMain(argc, argv);
}
