// The main window's creation, the logons and the waits for another
// program's window run message loops of their own, inside whatever called
// them: the start-up, a check, a menu command. What those loops dispatch must not pull the ground
// from under them. A close would destroy the main window in the middle of
// its own creation, or end a wait whose timer goes with the window; a
// check-now would log on again from inside the sign-in. So while such a
// loop runs, a close or a check-now is noted and carried out (posted to the
// main window again) once the outermost of them has returned, and the
// libraries whose code those loops run (MAPI.DLL with its sign-in dialog)
// are released only after the last of them has ended.
//
// Not covered: the message boxes and dialogs of the program itself, which
// have their own guards (a reply being written refuses the close).
#pragma once

enum class LoopKind {
  Creation,  // the main window's creation: its boxes, the Setup offer, the logon
  Logon,     // MAPILogon, which may show the sign-in dialog
  Wait,      // a wait for another program's window (the mail program, its spooler)
};

class NestedLoop {
 public:
  explicit NestedLoop(LoopKind kind);
  ~NestedLoop();
  NestedLoop(const NestedLoop&) = delete;
  NestedLoop& operator=(const NestedLoop&) = delete;

  // A logon or a wait is running somewhere down the stack.
  static bool Running();
  static bool LogonRunning();

  // True when the request was noted, to be carried out once the loops have
  // returned; false when none runs and the caller carries it out now.
  static bool DeferClose();
  static bool DeferCheckNow();

  // A close waits: the waits end early on it, since nobody waits for the
  // mail program on the way out.
  static bool ClosePending();

  // Calls release at once when no loop runs, else when the last one has
  // ended. Each function is called once, however often it was handed in.
  static void ReleaseWhenIdle(void (*release)());

  // Forgets every loop and request (tests only).
  static void Reset();

 private:
  LoopKind m_kind;
};
