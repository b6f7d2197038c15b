// Attachments: written into the session's private folder under safe names,
// with their places in the note text.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AttachmentFolder.h"
#include "MapiTestSupport.h"

namespace mapitest {
namespace {

// Reads one crafted multipart message through the MAPI library and checks what becomes of its
// attachments, on disk and in the returned structure. hostile_message() builds the message; the
// tests deliver it to a test maildir, log on, and then read it with different flags. The expected
// indexes 0 to 5 follow the order of its parts. The last test needs no maildir or session: it
// calls AttachmentFolder::sanitise directly. Both ways use the 304-byte name made here.
std::string long_name() { return std::string(300, 'n') + ".pdf"; }

// The attachments by index: 0 climbs with ../, 1 is an absolute path whose base64 body decodes to
// "hello", 2 has no name, 3 carries a NUL as %00, 4 has the 304-byte name, 5 is named on
// Content-Type alone. Changing their order or number breaks the indexes in the tests below.
std::string hostile_message() {
  return "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: files\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
         "--b\nContent-Type: text/plain\n\nBefore\n"
         "--b\nContent-Type: text/plain\nContent-Disposition: attachment; "
         "filename=\"../../.bashrc\"\n\necho owned\n"
         "--b\nContent-Type: text/plain\n\nAfter\n"
         "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
         "filename=\"/etc/passwd\"\nContent-Transfer-Encoding: base64\n\naGVsbG8=\n"
         "--b\nContent-Type: application/octet-stream\n\nno name at all\n"
         "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
         "filename*=utf-8''a%00b.txt\n\nnul\n"
         "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
         "filename=\"" + long_name() + "\"\n\nlong\n"
         "--b\nContent-Type: image/png; name=\"pic.png\"\n\npng without disposition\n"
         "--b--\n";
}

// A file that cannot be opened gives an empty string, which still fails the comparison, since no
// expected content is empty.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Attachments : public MaildirWorld {};

TEST_F(Attachments, LandInThePrivateFolderUnderSafeNames) {
  deliver("1.msg", "new", "", 1798000000, hostile_message());
  logon_default();
  lpMapiMessage m = read("1.msg", 0);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nFileCount, 6u);
  // The line end before a boundary belongs to the boundary.
  const char* contents[] = {"echo owned", "hello", "no name at all", "nul", "long",
                            "png without disposition"};
  std::string folder;
  for (ULONG i = 0; i < m->nFileCount; ++i) {
    const MapiFileDesc& f = m->lpFiles[i];
    ASSERT_NE(f.lpszPathName, nullptr) << i;
    fs::path p = fs::weakly_canonical(f.lpszPathName);
    // <runtime>/pbmapi-XXXXXX/m-XXXXXX/<name>
    EXPECT_EQ(p.parent_path().parent_path().parent_path(), fs::canonical(runtime)) << p;
    // The first file sets the session folder, two levels above it; the others must share it, and
    // its mode is checked after the loop.
    if (i == 0) folder = p.parent_path().parent_path().string();
    EXPECT_EQ(p.parent_path().parent_path().string(), folder);
    std::string name = p.filename().string();
    EXPECT_NE(name[0], '.') << name;
    EXPECT_LE(name.size(), 200u);
    struct stat st;
    ASSERT_EQ(lstat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    EXPECT_EQ(slurp(p), contents[i]) << name;
  }
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_STREQ(m->lpFiles[0].lpszFileName, "../../.bashrc");  // shown as the message names it
  EXPECT_EQ(fs::path(m->lpFiles[0].lpszPathName).filename(), "bashrc");
  EXPECT_EQ(fs::path(m->lpFiles[1].lpszPathName).filename(), "passwd");
  // Shortening the 304-byte name to at most 200 bytes must not cost it its extension.
  EXPECT_TRUE(fs::path(m->lpFiles[4].lpszPathName).filename().string().ends_with(".pdf"));
  EXPECT_FALSE(fs::exists(root / ".bashrc"));
  // Joined as it stands to <runtime>/pbmapi-XXXXXX/m-XXXXXX, the name ../../.bashrc would land
  // exactly here.
  EXPECT_FALSE(fs::exists(runtime / ".bashrc"));

  // The first attachment sits between the two texts, on a placeholder; the
  // others follow all text.
  ASSERT_NE(m->lpFiles[0].nPosition, (ULONG)-1);
  // (ULONG)-1 means no position and must be ruled out before indexing. Position 7 is the six
  // letters of "Before" plus the line end, counted from 0.
  EXPECT_EQ(m->lpszNoteText[m->lpFiles[0].nPosition], ' ');
  EXPECT_STREQ(m->lpszNoteText, "Before\n \nAfter");
  EXPECT_EQ(m->lpFiles[0].nPosition, 7u);
  for (ULONG i = 1; i < m->nFileCount; ++i) EXPECT_EQ(m->lpFiles[i].nPosition, (ULONG)-1);
  lib->FreeBuffer(m);
}

TEST_F(Attachments, SuppressedAttachmentsAreDescribedButNotWritten) {
  deliver("1.msg", "new", "", 1798000000, hostile_message());
  logon_default();
  lpMapiMessage m = read("1.msg", MAPI_PEEK | MAPI_SUPPRESS_ATTACH);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->nFileCount, 6u);
  for (ULONG i = 0; i < m->nFileCount; ++i) EXPECT_EQ(m->lpFiles[i].lpszPathName, nullptr);
  EXPECT_STREQ(m->lpFiles[5].lpszFileName, "pic.png");
  // Not even a session folder may be left by the logon and this read.
  EXPECT_TRUE(fs::is_empty(runtime));
  lib->FreeBuffer(m);
}

TEST_F(Attachments, EnvelopeReadCountsTheFilesWithoutTextOrFiles) {
  deliver("1.msg", "new", "", 1798000000, hostile_message());
  deliver("2.msg", "new", "", 1798000001, "From: a@example.org\nSubject: plain\n\nno files\n");
  logon_default();
  lpMapiMessage m = read("1.msg", MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->nFileCount, 6u);
  // An envelope read gives a null text pointer, not an empty string.
  EXPECT_EQ(m->lpszNoteText, nullptr);
  for (ULONG i = 0; i < m->nFileCount; ++i) EXPECT_EQ(m->lpFiles[i].lpszPathName, nullptr);
  EXPECT_TRUE(fs::is_empty(runtime));
  lib->FreeBuffer(m);
  lpMapiMessage plain = read("2.msg", MAPI_PEEK | MAPI_ENVELOPE_ONLY);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->nFileCount, 0u);
  lib->FreeBuffer(plain);
}

TEST_F(Attachments, TwoReadsOfOneMessageGetFilesOfTheirOwn) {
  deliver("1.msg", "new", "", 1798000000, hostile_message());
  logon_default();
  // MAPI_PEEK leaves the message unmarked, so the second read finds it in the same state as the
  // first.
  lpMapiMessage a = read("1.msg", MAPI_PEEK);
  lpMapiMessage b = read("1.msg", MAPI_PEEK);
  ASSERT_TRUE(a && b);
  EXPECT_STRNE(a->lpFiles[0].lpszPathName, b->lpFiles[0].lpszPathName);
  // The reader deletes its files when done; the other read's stay.
  for (ULONG i = 0; i < a->nFileCount; ++i) fs::remove(a->lpFiles[i].lpszPathName);
  EXPECT_TRUE(fs::exists(b->lpFiles[0].lpszPathName));
  lib->FreeBuffer(a);
  lib->FreeBuffer(b);
}

TEST_F(Attachments, ReadThatCannotMarkTheMessageLeavesNoFilesBehind) {
  deliver("1.msg", "new", "", 1798000000, hostile_message());
  logon_default();
  // Directories are not counted, so a folder left empty by the failed read would not fail the
  // test.
  auto files_under_runtime = [&] {
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(runtime))
      if (!e.is_directory()) ++n;
    return n;
  };
  // A store where the message cannot be moved into cur/ (as on a
  // read-only store): the read fails, and its attachment files go with it.
  fs::remove_all(maildir / "cur");
  lpMapiMessage m = nullptr;
  // Without MAPI_PEEK the read has to mark the message, and so runs into the missing cur/. The
  // result pointer must stay null, which leaves the caller nothing to free.
  EXPECT_NE(lib->ReadMail(session, 0, const_cast<char*>("1.msg"), 0, 0, &m),
            (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(files_under_runtime(), 0);
  EXPECT_TRUE(fs::exists(maildir / "new" / "1.msg"));
  // Once the message can be marked, the same read keeps its files.
  fs::create_directories(maildir / "cur");
  m = read("1.msg", 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(files_under_runtime(), 6);
  lib->FreeBuffer(m);
}

struct NameCase {
  std::string given;
  std::string safe;
};

TEST(AttachmentNames, SanitisedNamesStayInsideTheFolder) {
  // The second argument of sanitise is an index from 0: a name with nothing usable left becomes
  // "attachment-" and index + 1, so 2 gives attachment-3. Both slash and backslash end a folder
  // part, and control characters turn into underscores. The NUL row needs its explicit length of
  // 7, or the string would end after "a".
  const NameCase rows[] = {
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Windows\\evil.exe", "evil.exe"},
      {"", "attachment-3"},
      {"..", "attachment-3"},
      {". . .", "attachment-3"},
      {std::string("a\0b.txt", 7), "a_b.txt"},
      {"line\nbreak\r.txt", "line_break_.txt"},
      {"-rf", "rf"},
      {"report.pdf.", "report.pdf"},
      {"Grüße.txt", "Grüße.txt"},
  };
  for (const NameCase& r : rows)
    EXPECT_EQ(pbmapi::AttachmentFolder::sanitise(r.given, 2), r.safe) << r.given;

  std::string long_utf8;
  for (int i = 0; i < 150; ++i) long_utf8 += "ü";  // two bytes each
  // These are 304, 304 and 300 bytes long, so each must be cut; the last has no extension to keep.
  for (const std::string& name : {long_name(), long_utf8 + ".doc", long_utf8}) {
    std::string s = pbmapi::AttachmentFolder::sanitise(name, 0);
    EXPECT_LE(s.size(), 200u);
    EXPECT_EQ(s.find('/'), std::string::npos);
    // Cut on a character boundary: no half of a two-byte "ü" at the end.
    EXPECT_NE(static_cast<unsigned char>(s[s.find_last_not_of(".pdoc")]), 0xC3) << s;
  }
  EXPECT_TRUE(pbmapi::AttachmentFolder::sanitise(long_name(), 0).ends_with(".pdf"));
  EXPECT_TRUE(pbmapi::AttachmentFolder::sanitise(long_utf8 + ".doc", 0).ends_with(".doc"));
}

}  // namespace
}  // namespace mapitest
