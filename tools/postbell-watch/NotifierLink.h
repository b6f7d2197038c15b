// The way to the notifier: PBELL.DLL beside this program, called with the
// new-mail event and the notifier beside it; and the notifier's lifeline,
// the pipe on standard input whose end means the notifier has ended.
#pragma once

#include <string>

#include "pbell.h"

class NotifierLink {
 public:
  // False (with the reason in *error) when the DLL cannot be loaded.
  bool load(std::string* error);
  // Tells the notifier of new mail; counts the calls.
  void tell();
  unsigned told() const { return m_told; }

 private:
  RUNPOSTBELLPROC m_run = nullptr;
  std::string m_program;
  unsigned m_told = 0;
};

// The folder of the running program, with its trailing '/'.
std::string OwnFolder();
