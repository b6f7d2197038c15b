// The private folder a session writes attachments into: mode 0700, below
// $XDG_RUNTIME_DIR (or the temporary folder when that is unusable), one
// sub-folder per message read, files mode 0600. File names come from the
// message and are made safe first: what is left can never name anything
// outside the folder.
#pragma once

#include <string>
#include <vector>

#include "MessageData.h"

namespace pbmapi {

class AttachmentFolder {
 public:
  AttachmentFolder() = default;
  AttachmentFolder(const AttachmentFolder&) = delete;
  AttachmentFolder& operator=(const AttachmentFolder&) = delete;
  // Removes the folders that are empty by then. Files the reader has not
  // deleted yet stay: a read window may still show them.
  ~AttachmentFolder();

  // Writes each attachment; paths[i] is the file of attachments[i].
  // SUCCESS_SUCCESS or MAPI_E_ATTACHMENT_WRITE_FAILURE (nothing is left
  // behind then).
  uint32_t write(const std::vector<Attachment>& attachments, std::vector<std::string>* paths);

  // Removes the files of the last write and their sub-folder, for a read
  // that failed after its attachments were written.
  void discard_last(const std::vector<std::string>& paths);

  const std::string& folder() const { return m_folder; }

  // A safe file name for the given name (index: the attachment's place,
  // for the name of an attachment that has none).
  static std::string sanitise(const std::string& name, size_t index);

 private:
  bool ensure_folder();

  std::string m_folder;                // the session's folder, empty until first used
  std::vector<std::string> m_subdirs;  // one per message read
};

}  // namespace pbmapi
