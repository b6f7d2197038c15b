// The help window: one per program, like the help engine of the original
// platform. A button bar (Contents, Search, Back) above a pane that shows
// one topic: its heading, its text wrapped to the pane, links in green.
// Tab and Shift+Tab move between links, Enter or a click follows one,
// Backspace goes back; the search shows every keyword of the file, picked
// from a list or typed, and opens the topics that carry it.
//
// Not done: pop-up topics (HELP_CONTEXTPOPUP shows the topic in the
// window), pictures, fonts chosen by the file, printing and bookmarks.
#pragma once

#include <string>

#include "user/help/help_file.h"
#include "win/windows.h"

namespace plat::user::help {

// Child ids, for desktop automation and tests.
constexpr int kIdContents = 1;
constexpr int kIdSearch = 2;
constexpr int kIdBack = 3;
constexpr int kIdShow = 4;        // the search's "Show Topics" button
constexpr int kIdTopicPane = 100;  // its window text is the topic's heading
constexpr int kIdSearchEdit = 101;
constexpr int kIdKeywordList = 102;
constexpr int kIdSearchLabel = 103;

constexpr const char* kHelpWindowClass = "PbHelp";

// Shows `file` (read from `path`) in the help window, made when there is
// none, at its contents topic. Returns the window, or null when it could
// not be made.
HWND show_contents(const std::string& path, HelpFile file);
// The topic with `context`; a "Topic not found" page that leads to the
// contents when the file has none.
HWND show_context(const std::string& path, HelpFile file, uint32_t context);
// The topic of `keyword`: the one topic that carries it, a list of links
// when several do, or the search with the word typed when none does.
HWND show_keyword(const std::string& path, HelpFile file, const std::string& keyword);
// The search with `text` typed.
HWND show_search(const std::string& path, HelpFile file, const std::string& text);

// Destroys the help window; false when there was none.
bool close_help_window();
// The help window, or null.
HWND help_window();

}  // namespace plat::user::help
