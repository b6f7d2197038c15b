// The files of a message told from its IMAP BODYSTRUCTURE, so that an
// envelope read can count and name them without fetching any body. The
// parts are judged as the MIME reader judges a whole message: the text
// that makes the note is no file, everything else is.
#pragma once

#include <string>
#include <vector>

struct mailimap_body;

namespace pbmapi {

// The display names of the message's files in order; an empty name for a
// file that has none.
std::vector<std::string> files_of_structure(const mailimap_body* body);

}  // namespace pbmapi
