// The note text of mail whose body is HTML: the plain rendering when the
// message has one, else the HTML's text with its paragraphs and line
// breaks, never its markup.
#include <dlfcn.h>
#include <unistd.h>

#include "MapiTestSupport.h"

namespace mapitest {
namespace {

std::string message(const std::string& content_type, const std::string& body) {
  return "From: Ann <ann@example.org>\nTo: bob@example.org\nSubject: html\n"
         "Content-Type: " + content_type + "\n\n" + body;
}

class HtmlBody : public MaildirWorld {};

TEST_F(HtmlBody, ShownAsTextWithItsParagraphsAndLineBreaks) {
  struct Case {
    const char* name;
    std::string raw;
    const char* note;
  } cases[] = {
      {"HTML only",
       message("text/html; charset=utf-8",
               "<html><head><title>T</title><style>p{color:red}</style></head><body>"
               "<p>Hello   <b>Bob</b>,</p><p>one<br>two &amp; &lt;three&gt; caf\xC3\xA9</p>"
               "<script>alert(1)</script><ul><li>a</li><li>b</li></ul></body></html>\n"),
       "Hello Bob,\n\none\ntwo & <three> caf\xC3\xA9\n\na\nb\n"},
      {"the plain rendering wins",
       message("multipart/alternative; boundary=\"b\"",
               "--b\nContent-Type: text/html\n\n<p>rich</p>\n--b\nContent-Type: text/plain\n\nplain\n--b--\n"),
       "plain"},  // the line end before a boundary belongs to the boundary
      {"an HTML whole with its picture",
       message("multipart/related; boundary=\"b\"",
               "--b\nContent-Type: text/html\n\n<div>look</div><pre>a  b\n c</pre>\n"
               "--b\nContent-Type: image/png\nContent-Disposition: inline; filename=\"p.png\"\n\nPNG\n--b--\n"),
       "look\na  b\n c\n"},
      {"unclosed and broken markup", message("text/html", "<p>one<p>two <i>three</div></td>&bogus;"),
       "one\n\ntwo three&bogus;\n"},
      {"a charset other than UTF-8",
       message("text/html; charset=iso-8859-1", "<p>caf\xE9</p>"), "caf\xC3\xA9\n"},
  };
  for (size_t n = 0; n < std::size(cases); ++n)
    deliver("h" + std::to_string(n), "new", "", 1700000000 + time_t(n), cases[n].raw);
  logon_default();
  std::vector<std::string> ids = walk(0);
  ASSERT_EQ(ids.size(), std::size(cases));
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    lpMapiMessage m = read(ids[i], MAPI_PEEK | MAPI_SUPPRESS_ATTACH);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->lpszNoteText, nullptr);
    EXPECT_STREQ(m->lpszNoteText, cases[i].note);
    lib->FreeBuffer(m);
  }
}

bool loaded(const char* soname) {
  void* h = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

// A session on a Maildir, its walks and plain reads map none of the
// libraries that speak to servers or read HTML; the first HTML body
// brings in their module, and its text is read through it. In a fresh
// process, since a library once loaded stays.
TEST_F(HtmlBody, NetworkAndHtmlLibrariesComeOnlyWithTheFirstHtmlBody) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  deliver("plain", "new", "", 1700000000, message("text/plain", "hello\n"));
  deliver("rich", "new", "", 1700000001, message("text/html", "<p>rich</p>"));
  const char* libraries[] = {"libpbmapi_net.so", "libgnutls.so.30", "libetpan.so.20", "libxml2.so.2"};
  auto run = [&]() -> int {
    if (lib->Logon(0, nullptr, nullptr, 0, 0, &session) != SUCCESS_SUCCESS) return 10;
    std::vector<std::string> ids = walk(0);
    if (ids.size() != 2) return 11;
    lpMapiMessage plain = read(ids[0], MAPI_PEEK | MAPI_SUPPRESS_ATTACH);
    if (!plain) return 12;
    lib->FreeBuffer(plain);
    for (const char* l : libraries)
      if (loaded(l)) return 20;
    lpMapiMessage rich = read(ids[1], MAPI_PEEK | MAPI_SUPPRESS_ATTACH);
    if (!rich || !rich->lpszNoteText || std::string(rich->lpszNoteText) != "rich\n") return 13;
    lib->FreeBuffer(rich);
    return loaded("libpbmapi_net.so") && loaded("libxml2.so.2") ? 0 : 21;
  };
  EXPECT_EXIT(_exit(run()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace mapitest
