// HTML mail as plain text, for a message whose only body is HTML: the
// document is parsed with libxml2's HTML parser (forgiving, as mail needs)
// and its text kept, with paragraphs, line breaks and list items on lines
// of their own. Markup, scripts and styles never reach the text.
#pragma once

#include <string>

namespace pbmapi {

// html: UTF-8. The result is UTF-8 with '\n' line ends.
std::string html_to_text(const std::string& html);

}  // namespace pbmapi
