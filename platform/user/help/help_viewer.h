// The help window's state, shared by the frame (help_window.cpp) and the
// topic pane (help_pane.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "user/help/help_file.h"
#include "user/help/help_layout.h"
#include "win/windows.h"

namespace plat::user::help {

struct Viewer {
  std::string path;                // the file shown, as found on disk
  HelpFile file;                   // its topics
  Topic topic;                     // the topic shown (a copy: some are made up, such as a keyword's list)
  std::vector<Topic> history;      // the topics before it, for Back
  bool searching = false;          // the search is shown instead of the pane

  HWND frame = nullptr;            // the top-level window
  HWND pane = nullptr;             // shows `topic`
  HWND buttons[4] = {};            // Contents, Search, Back, Show Topics
  HWND search_label = nullptr, search_edit = nullptr, keyword_list = nullptr;
  WNDPROC edit_proc = nullptr;     // the edit's own procedure (Enter and Escape are caught before it)

  Fonts fonts;                     // owned; deleted with the window
  Layout layout;                   // `topic` laid out for the pane's width
  int layout_width = -1;           // the width `layout` was made for; -1: none yet
  int scroll = 0;                  // pixels of the topic above the pane's top
  int focus_link = -1;             // the link Tab moved to, or -1
};

// The one viewer of the program; null while there is no help window.
Viewer* viewer();

// Pane (help_pane.cpp).
LRESULT CALLBACK pane_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void pane_topic_changed(Viewer* v);  // a new topic: lay out again, scroll to the top
void follow_link(Viewer* v, const std::string& target);

// Frame (help_window.cpp).
void go_to(Viewer* v, Topic topic, bool remember);
void go_back(Viewer* v);

}  // namespace plat::user::help
