// The read window in process on the headless desktop: opened by a
// pop-up's Read over the real check cycle and the small fake store, whose
// whole-message read hands out the messages set up here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "AfxGlobals.h"
#include "CDocTemplate.h"
#include "CMultiDocTemplate.h"
#include "CWinApp.h"
#include "FakeStore.h"
#include "afxres.h"
#include "alerts/CPopupDlg.h"
#include "alerts/PopupHandover.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "read/CReadDoc.h"
#include "read/CReadHeaderForm.h"
#include "read/CReadMsg.h"
#include "read/CReadView.h"
#include "read/OwnAddress.h"
#include "read/ReplyComposer.h"
#include "read/ReadWindows.h"
#include "resources/resource.h"
#include "user/core/user_internal.h"

namespace fs = std::filesystem;

namespace {

// Runs the real read window against a mail store whose functions are partly replaced. Envelope
// reads pass through to the fake store, while whole-message reads are answered by read_mail from
// g_full and given back through free_buffer, which keeps count. ReadFromPopup is the usual way in:
// it adds a message, scans, clicks Read on the pop-up and returns the window that opened. The
// fixture's SetUp installs the replacements after the store is reset, and its TearDown closes the
// windows before it checks that no message is still handed out. The Replies fixture adds a send
// call that records the reply and the window's state at that moment.
class ReadTestApp : public CWinApp {
 public:
  ReadTestApp() : CWinApp("Postbell") {}
  void OnNew() {
    // A null path makes the template open a new, untitled document, so tests also use this to get
    // a read window with no message in it.
    if (CDocTemplate* t = GetDocTemplate(0)) t->OpenDocumentFile(nullptr, TRUE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReadTestApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnNew)
END_MESSAGE_MAP()
ReadTestApp theTestApp;

// What the whole-message read of one id hands out.
struct FullMsg {
  // The defaults make a complete message, so a test sets just the fields it is about.
  std::string subject = "Lunch", date = "1996/03/04 14:05", from = "Ann Example", note = "Hello.\n";
  std::vector<std::pair<ULONG, std::string>> recips;  // class, name
  struct File {
    ULONG position;
    // An empty path or name reaches the program as a null pointer, not as an empty string.
    std::string path, name;
  };
  std::vector<File> files;
};

// One handed-out message and the storage its pointers point into.
struct Handed {
  MapiMessage msg{};  // first, so that the message's address is this one's
  // Owns the strings that msg, orig, recips and files point at, so a Handed stays at one address
  // from the read until it is freed.
  FullMsg copy;
  MapiRecipDesc orig{};
  std::vector<MapiRecipDesc> recips;
  std::vector<MapiFileDesc> files;
};

// Keyed by message id; an id that is absent makes the whole-message read fail.
std::map<std::string, FullMsg> g_full;
// Messages handed out and not yet freed. TearDown expects none.
std::set<void*> g_handed;
int g_full_reads = 0, g_full_frees = 0;
// Starts as a value the tests do not expect, so flags of 0 prove that a read took place.
FLAGS g_last_full_flags = 0xFFFF;
// The functions bound before the replacements went in; calls that are not about a whole message go
// on to them.
LPMAPIREADMAIL g_envelope_read = nullptr;
LPMAPIFREEBUFFER g_envelope_free = nullptr;

// Answers a whole-message read with a Handed built from the g_full entry: the strings are copied
// first, then the recipient and file arrays are filled, and last the message is pointed at them.
ULONG read_mail(LHANDLE s, ULONG_PTR ui, char* id, FLAGS flags, ULONG r, lpMapiMessage* out) {
  if (flags & MAPI_ENVELOPE_ONLY) return g_envelope_read(s, ui, id, flags, r, out);
  // Counted before the lookup, so a read that fails counts too.
  ++g_full_reads;
  g_last_full_flags = flags;
  auto it = g_full.find(id);
  if (it == g_full.end()) return MAPI_E_INVALID_MESSAGE;
  auto* h = new Handed;
  // A copy of its own, so a test may change or erase the g_full entry while a window still holds
  // the message.
  h->copy = it->second;
  FullMsg& c = h->copy;
  h->orig.ulRecipClass = MAPI_ORIG;
  h->orig.lpszName = c.from.data();
  for (auto& [cls, name] : c.recips) {
    MapiRecipDesc d{};
    d.ulRecipClass = cls;
    // Points at the string inside the copy, which no longer changes; growing h->recips moves the
    // descriptors but not the names.
    d.lpszName = name.data();
    h->recips.push_back(d);
  }
  for (auto& f : c.files) {
    MapiFileDesc d{};
    d.nPosition = f.position;
    d.lpszPathName = f.path.empty() ? nullptr : f.path.data();
    d.lpszFileName = f.name.empty() ? nullptr : f.name.data();
    h->files.push_back(d);
  }
  h->msg.lpszSubject = c.subject.data();
  h->msg.lpszNoteText = c.note.data();
  h->msg.lpszDateReceived = c.date.data();
  h->msg.lpOriginator = &h->orig;
  h->msg.nRecipCount = ULONG(h->recips.size());
  // Taken after the loops, because an array still growing could move and leave this pointer
  // behind.
  h->msg.lpRecips = h->recips.empty() ? nullptr : h->recips.data();
  h->msg.nFileCount = ULONG(h->files.size());
  h->msg.lpFiles = h->files.empty() ? nullptr : h->files.data();
  // A read without MAPI_PEEK marks the message as read in the store, which the first test looks
  // for.
  if (!(flags & MAPI_PEEK)) fake::MarkRead(id);
  // The message is the first member, so the pointer the program later frees is this same address.
  g_handed.insert(h);
  *out = &h->msg;
  return SUCCESS_SUCCESS;
}

ULONG free_buffer(void* p) {
  // The pointer leaves the set before the delete. Anything not in the set, such as an envelope
  // message, goes to the store's own function.
  if (g_handed.erase(p)) {
    ++g_full_frees;
    delete static_cast<Handed*>(p);
    return SUCCESS_SUCCESS;
  }
  return g_envelope_free(p);
}

// What one call of the send call was handed.
struct SentReply {
  FLAGS flags = 0;
  HWND parent = nullptr;
  std::string subject, note;
  std::vector<std::pair<ULONG, std::string>> recips;  // class, name
  ULONG files = 0;
  // Stays -1 when no read window is open during the call.
  int replying = -1;              // the read window's mark during the call
  HWND found_replying = nullptr;  // what the main window's close would find
};
std::vector<SentReply> g_replies;
ULONG g_reply_result = SUCCESS_SUCCESS;

// Copies what it is given, since the message and its strings belong to the caller and may be gone
// when the test looks. It then notes the program's state while the call is still running.
ULONG send_reply(LHANDLE, ULONG_PTR ui, lpMapiMessage m, FLAGS flags, ULONG) {
  SentReply r;
  r.flags = flags;
  r.parent = reinterpret_cast<HWND>(ui);
  r.subject = m->lpszSubject ? m->lpszSubject : "";
  r.note = m->lpszNoteText ? m->lpszNoteText : "";
  for (ULONG i = 0; i < m->nRecipCount; ++i)
    r.recips.push_back({m->lpRecips[i].ulRecipClass, m->lpRecips[i].lpszName ? m->lpRecips[i].lpszName : ""});
  r.files = m->nFileCount;
  // The window opened last stands at the back of the list; the reply tests have just one open.
  r.replying = aReadWindows.empty() ? -1 : aReadWindows.back()->m_bReplying;
  r.found_replying = FocusReplyingReadWindow();
  g_replies.push_back(r);
  // The test picks the result beforehand: success closes the read window, a user abort leaves it
  // open.
  return g_reply_result;
}

class ReadWindows : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    // Static and writable, because the framework keeps the pointer to the command line after this
    // function returns.
    static char empty_cmd[] = "";
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
    // Removed before the settings load, so that a window size stored by one test does not reach
    // the next.
    std::remove((desktop.WinDir() + "/POSTBELL.INI").c_str());
    SetAppProfileName("POSTBELL.INI");
    PrivateProfile profile("POSTBELL.INI");
    AppSettings = AppSettingsRecord{};
    LoadSettings(profile, 0);
    AppSettings.bPopup = 1;
    AppSettings.NoFocus = 0;
    AppEnv = AppEnvRecord{};
    AppEnv.bWin31 = 1;
    ResetMsgTable();
    ResetCheckCycle();
    ResetMailSession();
    fake::ResetStore();
    // These must be the store's functions and not read_mail from the test before, or an envelope
    // read would call itself without end. That is why they are saved after the store is reset and
    // before the replacements go in.
    g_envelope_read = MapiFns.MAPIReadMail;
    g_envelope_free = MapiFns.MAPIFreeBuffer;
    MapiFns.MAPIReadMail = read_mail;
    MapiFns.MAPIFreeBuffer = free_buffer;
    g_full.clear();
    g_full_reads = g_full_frees = 0;
    g_last_full_flags = 0xFFFF;
    // The application object outlives a test, so the template is added once; it remains template
    // 0, the one OnNew opens.
    if (theTestApp.GetDocTemplateCount() == 0)
      theTestApp.AddDocTemplate(new CMultiDocTemplate(IDR_READTYPE, RUNTIME_CLASS(CReadDoc), RUNTIME_CLASS(CReadMsg),
                                                      RUNTIME_CLASS(CReadView)));
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ReadTestMain";
    // The result is not checked: if an earlier test has already registered the class, that
    // registration serves.
    RegisterClass(&wc);
    hMainWnd = CreateWindowEx(0, "ReadTestMain", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hMainWnd, nullptr);
    nTimerPhase = 2;
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/pbread-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    scratch = tmpl;
  }

  void TearDown() override {
    // Windows close before the checks below, as a message is freed when its window's document
    // goes. The pump afterwards lets posted closing work finish.
    CloseAllReadWindows();
    for (int i = 0; i < nMsgCount; ++i) ClosePopupOf(MsgRecordAt(i)->pPopup, "");
    Pump();
    EXPECT_TRUE(aReadWindows.empty());
    EXPECT_TRUE(g_handed.empty()) << "messages not freed";
    // Leftovers are deleted after the failed check, so the next test starts with an empty set.
    for (void* p : g_handed) delete static_cast<Handed*>(p);
    g_handed.clear();
    DestroyWindow(hMainWnd);
    hMainWnd = nullptr;
    ResetMsgTable();
    theTestApp.OnIdle(1);
    // With an error code the removal does not throw, so a folder already gone does not fail the
    // test.
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }

  static void Pump() {
    MSG msg;
    // Runs until the queue is empty. The limit of 10000 messages ends a test whose window keeps
    // posting to itself instead of letting it hang.
    for (int guard = 0; guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
      if (msg.message == WM_QUIT) break;
      // The framework sees the message first, as in its own loop, so that accelerator keys become
      // commands.
      if (!theTestApp.PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
  }

  static void Scan() {
    bCheckNow = 1;
    // The pump that follows lets the pop-ups for new messages open before the caller looks for
    // them.
    CheckMail();
    Pump();
  }

  // A message in the store and its whole form; a scan gives it a pop-up,
  // whose Read opens the window. Returns the new read window.
  CReadMsg* ReadFromPopup(const std::string& id, const FullMsg& full) {
    fake::AddMessage(id, full.from, full.subject);
    g_full[id] = full;
    Scan();
    // The last record is taken to be this message's. Another message wanted in the same scan is
    // added to the store before this call, as the Run Mail test does.
    int i = nMsgCount - 1;
    HWND dlg = i >= 0 ? PopupWindow(MsgRecordAt(i)->pPopup) : nullptr;
    EXPECT_NE(dlg, nullptr);
    // EXPECT does not leave the function, so a missing pop-up returns null here and the caller's
    // ASSERT_NE ends the test.
    if (!dlg) return nullptr;
    size_t before = aReadWindows.size();
    // Posts what the button itself would send its dialog on a click; the window opens while Pump
    // handles it.
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_POP_READ, BN_CLICKED), LPARAM(GetDlgItem(dlg, IDC_POP_READ)));
    Pump();
    EXPECT_EQ(aReadWindows.size(), before + 1);
    // Compared with the earlier count, since windows from previous calls may still be open.
    return aReadWindows.size() > before ? aReadWindows.back() : nullptr;
  }

  static std::string Text(HWND h) {
    char buf[512] = "";
    GetWindowText(h, buf, sizeof buf);
    return buf;
  }
  // Looks the control up in the header form, which is a window of its own inside the frame.
  static std::string Item(CReadMsg* w, int id) { return Text(GetDlgItem(w->m_pForm->m_hWnd, id)); }
  static std::vector<std::string> ComboItems(HWND box) {
    std::vector<std::string> out;
    int n = int(SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[256] = "";
      // CB_GETLBTEXT takes no buffer size, so names used in these tests stay shorter than 256
      // characters.
      SendMessage(box, CB_GETLBTEXT, i, LPARAM(buf));
      out.push_back(buf);
    }
    return out;
  }
  static CReadDoc* Doc(CReadMsg* w) { return static_cast<CReadDoc*>(w->GetActiveDocument()); }
  static CReadView* View(CReadMsg* w) { return static_cast<CReadView*>(w->GetActiveView()); }
  // The name may lead into a subfolder, which must exist already. The temporary stream is closed
  // at the end of its statement, so the file is on disk when the path is returned.
  std::string MakeFile(const std::string& name) {
    fs::path p = scratch / name;
    std::ofstream(p) << "x";
    return p.string();
  }

  fs::path scratch;
};

TEST_F(ReadWindows, ReadFromThePopupShowsTheWholeMessageAndMarksItRead) {
  setenv("TZ", "UTC", 1);
  FullMsg m;
  // Given out of order, so that the sorted boxes below cannot be the order of arrival: Zoe comes
  // before Bob here and after him in the box.
  m.recips = {{MAPI_TO, "Zoe"}, {MAPI_CC, "Carl"}, {MAPI_TO, "Bob"}, {MAPI_BCC, "Al"}, {MAPI_ORIG, "Orla"}};
  m.note = "Dear Bob, see #.\nBye";
  // Index 14 of the note is the #, and the marker takes the place of that one character.
  m.files = {{14, "", "plan.pdf"}};
  CReadMsg* w = ReadFromPopup("id-1", m);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->m_pForm, nullptr);
  EXPECT_EQ(g_full_reads, 1);
  EXPECT_EQ(g_last_full_flags, FLAGS(0)) << "whole, files written, marked read";
  EXPECT_FALSE(fake::S().msgs[0].unread);
  EXPECT_EQ(Text(w->m_hWnd), std::string(Doc(w)->GetTitle()) + " - Lunch");
  EXPECT_EQ(std::string(Doc(w)->GetTitle()).rfind("Postbell", 0), 0u);
  EXPECT_EQ(Item(w, IDC_RH_FROM), "Ann Example");
  EXPECT_EQ(Item(w, IDC_RH_TIME), "Monday, March 04, 1996,  14:05 PM");
  EXPECT_EQ(Item(w, IDC_RH_SUBJECT), "Lunch");
  HWND to = GetDlgItem(w->m_pForm->m_hWnd, IDC_RH_TO), copy = GetDlgItem(w->m_pForm->m_hWnd, IDC_RH_COPY);
  EXPECT_EQ(ComboItems(to), (std::vector<std::string>{"Bob", "Zoe"}));
  EXPECT_EQ(ComboItems(copy), (std::vector<std::string>{"Al", "Carl", "Orla"})) << "CC, BCC and originator";
  EXPECT_EQ(SendMessage(to, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(Text(to), "Bob") << "the first name in sorted order shows";
  EXPECT_EQ(Doc(w)->BodyText(), "Dear Bob, see <<plan.pdf>>.\nBye");
  EXPECT_FALSE(Doc(w)->IsModified());
  EXPECT_TRUE(IsWindowVisible(w->m_pForm->m_hWnd));
  EXPECT_EQ(MsgRecordAt(0)->bSuppressed, 1);
  EXPECT_EQ(PopupWindow(MsgRecordAt(0)->pPopup), nullptr) << "the pop-up closed";
  // The header band sits above the view, both across the client area.
  RECT client, form, view;
  // The client rectangle starts at 0,0 while the other two are in screen coordinates. So sizes are
  // compared with the client's, and positions just between the form and the view.
  GetClientRect(w->m_hWnd, &client);
  GetWindowRect(w->m_pForm->m_hWnd, &form);
  GetWindowRect(View(w)->m_hWnd, &view);
  EXPECT_EQ(form.right - form.left, client.right);
  EXPECT_EQ(view.top, form.top + w->m_rcForm.bottom);
  EXPECT_EQ(view.bottom - view.top, client.bottom - w->m_rcForm.bottom);
}

TEST_F(ReadWindows, OnlyToRecipientsLeaveTheCopyBoxEmptyAndAnEmptySubjectKeepsTheCaption) {
  FullMsg m;
  m.subject = "";
  m.recips = {{MAPI_TO, "Bob"}};
  CReadMsg* w = ReadFromPopup("id-1", m);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(ComboItems(GetDlgItem(w->m_pForm->m_hWnd, IDC_RH_COPY)).empty());
  // With a subject the document title comes first; without one the program's name does.
  EXPECT_EQ(Text(w->m_hWnd), "Postbell - " + std::string(Doc(w)->GetTitle())) << "the framework's caption";
}

TEST_F(ReadWindows, EveryWindowOpenedTakesTheNextNumberAlsoAfterTheFirstClosed) {
  CReadMsg* first = ReadFromPopup("id-1", FullMsg{});
  ASSERT_NE(first, nullptr);
  std::string title(Doc(first)->GetTitle());
  ASSERT_EQ(title.rfind("Postbell", 0), 0u);
  // Skips the 8 letters of "Postbell". The count runs on from test to test, so the starting number
  // is read from the title: after "Postbell3" the next window must be "Postbell4".
  int n = std::atoi(title.c_str() + 8);
  ASSERT_GT(n, 0);
  first->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  Pump();
  ASSERT_TRUE(aReadWindows.empty());
  FullMsg m;
  m.subject = "Second";
  CReadMsg* second = ReadFromPopup("id-2", m);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Text(second->m_hWnd), "Postbell" + std::to_string(n + 1) + " - Second");
}

TEST_F(ReadWindows, ClosingDeletesTheAttachmentFilesAndNothingElse) {
  FullMsg m;
  std::string a = MakeFile("a.txt"), b = MakeFile("b.bin"), other = MakeFile("other");
  // One file with path and name, one with a path alone, and one with a name alone, for which there
  // is no file to delete.
  m.files = {{ULONG(-1), a, "a.txt"}, {ULONG(-1), b, ""}, {ULONG(-1), "", "named-only"}};
  CReadMsg* w = ReadFromPopup("id-1", m);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Doc(w)->m_bHasAttachments, 1);
  // None of the three has a position, so they follow the text in list order, and the first shows
  // its path although it has a name.
  EXPECT_EQ(Doc(w)->BodyText(), "Hello.\n<<" + a + ">><<" + b + ">><<named-only>>");
  EXPECT_TRUE(fs::exists(a) && fs::exists(b)) << "the files live while the window is open";
  w->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  Pump();
  EXPECT_TRUE(aReadWindows.empty());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  // Lies in the same folder but is not named by the message, so it must survive.
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(g_full_frees, 1);
}

TEST_F(ReadWindows, ClosingLeavesNoEmptyAttachmentFolderBehind) {
  // As the mail library writes them: the files of one message in a folder
  // of their own. A folder that holds something else stays.
  fs::create_directory(scratch / "m-1");
  fs::create_directory(scratch / "m-2");
  // Folder m-1 holds nothing but its message's files and goes with them; m-2 also holds a file
  // that belongs to no message and has to stay.
  std::string a = MakeFile("m-1/a"), b = MakeFile("m-1/b"), c = MakeFile("m-2/c"), kept = MakeFile("m-2/kept");
  FullMsg m1, m2;
  m1.files = {{ULONG(-1), a, ""}, {ULONG(-1), b, ""}};
  m2.files = {{ULONG(-1), c, ""}};
  CReadMsg* w1 = ReadFromPopup("id-1", m1);
  CReadMsg* w2 = ReadFromPopup("id-2", m2);
  ASSERT_NE(w1, nullptr);
  ASSERT_NE(w2, nullptr);
  w1->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  w2->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
  Pump();
  EXPECT_FALSE(fs::exists(scratch / "m-1"));
  EXPECT_FALSE(fs::exists(c));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(scratch));
}

TEST_F(ReadWindows, TheMainWindowClosingClosesEveryReadWindowAndDeletesTheirFiles) {
  FullMsg m1, m2;
  std::string a = MakeFile("a"), b = MakeFile("b");
  m1.files = {{ULONG(-1), a, ""}};
  m2.files = {{0, b, ""}};
  ASSERT_NE(ReadFromPopup("id-1", m1), nullptr);
  ASSERT_NE(ReadFromPopup("id-2", m2), nullptr);
  ASSERT_EQ(aReadWindows.size(), 2u);
  // Called directly, as no real main window runs here; both messages must have been freed once it
  // is done.
  CloseAllReadWindows();
  Pump();
  EXPECT_TRUE(aReadWindows.empty());
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_EQ(g_full_frees, 2);
}

TEST_F(ReadWindows, AKeyNoLongerTrackedOrAFailedReadLoadsNothing) {
  for (bool tracked : {false, true}) {
    SCOPED_TRACE(tracked);
    // Run by hand to give both passes a fresh store and table. The first call undoes the SetUp
    // made by the test framework, whose own TearDown then clears up after the last pass.
    TearDown();
    SetUp();
    CReadMsg* w = ReadFromPopup("id-1", FullMsg{});
    ASSERT_NE(w, nullptr);
    CReadDoc* doc = Doc(w);
    int reads = g_full_reads;
    // A second load into a fresh document of another window.
    theTestApp.OnNew();
    CReadMsg* w2 = aReadWindows.back();
    ASSERT_NE(w2, w);
    if (tracked) g_full.erase("id-1");  // the store no longer has it
    // In the first pass the key is not in the table and no read is made; in the second it is, but
    // the store has lost the message, so one read is made and fails.
    Doc(w2)->LoadMessage(tracked ? MsgRecordAt(0)->szKey : "no such key");
    w2->ShowHeader();
    EXPECT_EQ(g_full_reads, reads + (tracked ? 1 : 0)) << "no read for a key not in the table";
    EXPECT_EQ(Doc(w2)->m_lpMessage, nullptr);
    EXPECT_EQ(Doc(w2)->m_text.GetSize(), 0);
    EXPECT_EQ(Item(w2, IDC_RH_FROM), "") << "no header from an absent message";
    EXPECT_EQ(Text(w2->m_hWnd), "Postbell - " + std::string(Doc(w2)->GetTitle()));
    int mode;
    SIZE total, page, line;
    View(w2)->GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(total.cx, 100);
    EXPECT_EQ(total.cy, 100) << "the empty body's fallback";
    // The failed load must not touch the message held by the other window.
    EXPECT_NE(doc->m_lpMessage, nullptr);
  }
}

// The vertical bar that a long body brings narrows the view: the body is
// wrapped again for the narrower width, so no line runs under the bar and
// no horizontal bar is needed.
TEST_F(ReadWindows, TheKeysScrollTheBodyWrappedBesideItsBar) {
  FullMsg m;
  m.note.clear();
  std::string words;
  for (int w = 0; w < 40; ++w) words += " words";
  // Each line holds 40 words after its number, enough to wrap, so the body is taller than its 200
  // line breaks suggest.
  for (int i = 0; i < 200; ++i) m.note += "Line " + std::to_string(i) + words + "\n";
  CReadMsg* w = ReadFromPopup("id-1", m);
  ASSERT_NE(w, nullptr);
  CReadView* v = View(w);
  int mode;
  SIZE total, page, line;
  v->GetDeviceScrollSizes(mode, total, page, line);
  RECT client;
  GetClientRect(v->m_hWnd, &client);
  ASSERT_GT(line.cy, 0);
  EXPECT_GT(total.cy, 200 * line.cy - 1) << "every line measured";
  // The client width already leaves out the vertical bar, so a body wrapped to the width before
  // the bar came would be too wide here.
  EXPECT_LE(total.cx, client.right) << "wrapped to the view's width beside the bar";
  EXPECT_TRUE(GetWindowLong(v->m_hWnd, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLong(v->m_hWnd, GWL_STYLE) & WS_HSCROLL) << "nothing to scroll sideways";
  EXPECT_EQ(page.cy % line.cy, 0) << "a page of whole lines";
  // Less than or equal to one line is left over, which together with the check above makes the
  // page the tallest run of whole lines that fits, give or take one.
  EXPECT_LE(client.bottom - page.cy, line.cy);
  plat::drv::WinId id = plat::user::IdFromWindow(v->m_hWnd);
  // The steps build on one another, so their order matters. With a line of 10 and a page of 200,
  // Down gives 10, Page Down 210, Up 200 and Page Up 0; then Ctrl+End goes to the bottom and
  // Ctrl+Home back to 0.
  struct Step {
    unsigned vk, mods;
    int y;  // expected scroll position; -1: the bottom
  } steps[] = {
      {VK_DOWN, 0, line.cy},       {VK_NEXT, 0, line.cy + page.cy}, {VK_UP, 0, page.cy},
      {VK_PRIOR, 0, 0},            {VK_END, plat::drv::kModControl, -1}, {VK_HOME, plat::drv::kModControl, 0},
  };
  // Keys go to the window with the focus, which has to be the view.
  SetFocus(v->m_hWnd);
  for (const Step& s : steps) {
    pb::headless::KeyPress(id, s.vk, s.mods);
    Pump();
    // At the bottom the last part of the body fills the client area, so the position is the body's
    // height less the client's.
    int want = s.y >= 0 ? s.y : total.cy - client.bottom;
    EXPECT_EQ(v->GetScrollPosition().y, want) << s.vk;
  }
  // Left and Right go to the ends; a wrapped body has no width to scroll.
  pb::headless::KeyPress(id, VK_RIGHT);
  Pump();
  EXPECT_EQ(v->GetScrollPosition().x, 0);
}

// Few lines, each wrapping into many: only the measure shows the bar is
// needed, and the body is measured again beside it.
TEST_F(ReadWindows, ParagraphsThatOnlyWrapPastThePageAreWrappedBesideTheBar) {
  FullMsg m;
  m.note.clear();
  // Three line breaks would fit the page easily; the height comes from wrapping the 4000
  // characters of each paragraph.
  for (int p = 0; p < 3; ++p) {
    for (int w = 0; w < 2000; ++w) m.note += "a ";  // fine-grained, so lines fill the width closely
    m.note += "\n";
  }
  CReadMsg* w = ReadFromPopup("id-1", m);
  ASSERT_NE(w, nullptr);
  CReadView* v = View(w);
  int mode;
  SIZE total, page, line;
  v->GetDeviceScrollSizes(mode, total, page, line);
  RECT client;
  GetClientRect(v->m_hWnd, &client);
  EXPECT_GT(total.cy, client.bottom);
  EXPECT_LE(total.cx, client.right);
  EXPECT_TRUE(GetWindowLong(v->m_hWnd, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLong(v->m_hWnd, GWL_STYLE) & WS_HSCROLL);
}

TEST_F(ReadWindows, ASizeTheUserDragsIsRememberedAndMaximisingIsNot) {
  CReadMsg* w = ReadFromPopup("id-1", FullMsg{});
  ASSERT_NE(w, nullptr);
  plat::drv::WinId id = plat::user::IdFromWindow(w->m_hWnd);
  // Maximising sizes the window, but not through the Size command.
  w->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  Pump();
  w->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  Pump();
  EXPECT_EQ(AppProfile().GetProfileString(szSettingsSection, "ReadWindowSize", ""), "");
  // The Size command from the keyboard: two steps right and down, Enter.
  for (unsigned vk : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}) pb::headless::KeyPress(id, vk);
  w->SendMessage(WM_SYSCOMMAND, SC_SIZE);
  Pump();
  RECT client, outer;
  GetClientRect(w->m_hWnd, &client);
  GetWindowRect(w->m_hWnd, &outer);
  std::string stored = AppProfile().GetProfileString(szSettingsSection, "ReadWindowSize", "");
  // What is stored is the client size, for example "400,300".
  EXPECT_EQ(stored, std::to_string(client.right) + "," + std::to_string(client.bottom));
  // The next window opens with the pair as its outer size.
  theTestApp.OnNew();
  Pump();
  RECT next;
  GetWindowRect(aReadWindows.back()->m_hWnd, &next);
  // The stored pair is applied to the whole window, borders included, so its client area comes out
  // smaller than the one that was measured.
  EXPECT_EQ(next.right - next.left, client.right);
  EXPECT_EQ(next.bottom - next.top, client.bottom);
  // Empty, half, not numeric, negative and zero: none may be taken as a size, and the window must
  // still open at a usable width.
  for (const char* bad : {"", "12", "x,y", "-5,300", "0,0"}) {
    AppProfile().WriteProfileString(szSettingsSection, "ReadWindowSize", bad);
    theTestApp.OnNew();
    Pump();
    GetWindowRect(aReadWindows.back()->m_hWnd, &next);
    EXPECT_GT(next.right - next.left, 100) << "the default size for '" << bad << "'";
  }
}

TEST_F(ReadWindows, TheReplyCommandsAreOfferedWithASendCallAndGreyWithout) {
  CReadMsg* w = ReadFromPopup("id-1", FullMsg{});
  ASSERT_NE(w, nullptr);
  HMENU compose = GetSubMenu(GetMenu(w->m_hWnd), 2);
  // Kept and put back by hand below, as this fixture's TearDown does not restore the send call.
  LPMAPISENDMAIL send = MapiFns.MAPISendMail;
  for (bool bound : {true, false}) {
    MapiFns.MAPISendMail = bound ? send_reply : nullptr;
    // The framework updates the menu items when their menu is about to open, so the message has to
    // be sent again after the binding changes.
    w->SendMessage(WM_INITMENUPOPUP, WPARAM(compose), 2);
    for (UINT id : {UINT(ID_READ_REPLY_SENDER), UINT(ID_READ_REPLY_ALL)})
      EXPECT_EQ((GetMenuState(compose, id, MF_BYCOMMAND) & MF_GRAYED) != 0, !bound) << id;
  }
  MapiFns.MAPISendMail = send;
  HMENU file = GetSubMenu(GetMenu(w->m_hWnd), 0);
  w->SendMessage(WM_INITMENUPOPUP, WPARAM(file), 0);
  EXPECT_FALSE(GetMenuState(file, ID_FILE_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
}

// Replies go to a send call that records what it was handed and what the
// program's state was while its dialog would be up.
class Replies : public ReadWindows {
 protected:
  void SetUp() override {
    ReadWindows::SetUp();
    g_replies.clear();
    g_reply_result = SUCCESS_SUCCESS;
    saved_send_ = MapiFns.MAPISendMail;
    MapiFns.MAPISendMail = send_reply;
    pb::headless::ClearMessageBoxes();
    // Boxes are answered with OK at once, so a reply that shows one does not wait for a user.
    pb::headless::SetDefaultMessageBoxAnswer(IDOK);
    // The user learnt in one test must not be known in the next.
    OwnIdentity = {};
  }
  void TearDown() override {
    // Put back before the base fixture closes the windows, so nothing is left pointing at the
    // recorder.
    MapiFns.MAPISendMail = saved_send_;
    pb::headless::SetDefaultMessageBoxAnswer(0);
    OwnIdentity = {};
    ReadWindows::TearDown();
  }
  // Jane is the user; the message went to her among others.
  static FullMsg ToJane() {
    FullMsg m;
    m.note = "Shall we?\n";
    m.recips = {{MAPI_TO, "Bob"}, {MAPI_TO, "Jane Doe"}, {MAPI_CC, "Cy"}, {MAPI_BCC, "Hid"}};
    return m;
  }
  // Lower case on purpose: the recipient is "Jane Doe", so the match must ignore case. The arrays
  // are static because OwnIdentity keeps the pointers after this returns.
  static void KnowJane() {
    static char name[] = "jane doe", address[] = "jane@example.org";
    OwnIdentity.lpszName = name;
    OwnIdentity.lpszAddress = address;
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (auto& b : pb::headless::MessageBoxes()) out.push_back(b.caption + ": " + b.text);
    return out;
  }
  LPMAPISENDMAIL saved_send_ = nullptr;
};

// The quoted header names the recipients of the received message, so Jane is still listed although
// the reply leaves her out. Hid, a blind copy, is not shown.
const char kJaneQuote[] =
    "\n\n----------\nDate:\t\tMonday, March 04, 1996,  14:05 PM\nFrom:\t\tAnn Example"
    "\nTo:\t\tBob;Jane Doe\nCopy:\t\tCy\nSubject: \tLunch\n\n\n";

TEST_F(Replies, ReplyToAllHandsTheBuiltReplyToTheDialogThenClosesTheWindow) {
  KnowJane();
  CReadMsg* w = ReadFromPopup("id-1", ToJane());
  ASSERT_NE(w, nullptr);
  // Saved now, since the window object is gone by the time the handles are compared.
  HWND view = View(w)->m_hWnd, frame = w->m_hWnd;
  w->PostMessage(WM_COMMAND, ID_READ_REPLY_ALL);
  Pump();
  ASSERT_EQ(g_replies.size(), 1u);
  const SentReply& r = g_replies[0];
  EXPECT_EQ(r.flags, FLAGS(MAPI_DIALOG));
  // The dialog's parent is the view, while the window found as replying is the frame around it.
  EXPECT_EQ(r.parent, view);
  EXPECT_EQ(r.subject, "RE: Lunch");
  EXPECT_EQ(r.note, std::string(kJaneQuote) + "Shall we?\n");
  // The user's entry became the sender, in place; Bcc stays Bcc.
  EXPECT_EQ(r.recips, (std::vector<std::pair<ULONG, std::string>>{
                          {MAPI_TO, "Bob"}, {MAPI_TO, "Ann Example"}, {MAPI_CC, "Cy"}, {MAPI_BCC, "Hid"}}));
  EXPECT_EQ(r.files, 0u);
  // While the dialog was up the window was marked and the main window's
  // close would have found it.
  EXPECT_EQ(r.replying, 1);
  EXPECT_EQ(r.found_replying, frame);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  // The reply was sent: the window has closed after the command.
  EXPECT_TRUE(aReadWindows.empty());
  // The command was posted, so the window could close within the same pump once the reply had
  // returned.
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(FocusReplyingReadWindow(), nullptr);
}

TEST_F(Replies, ACancelledReplyKeepsTheWindowAndReplyToSenderGoesToTheSenderOnly) {
  CReadMsg* w = ReadFromPopup("id-1", ToJane());
  ASSERT_NE(w, nullptr);
  g_reply_result = MAPI_USER_ABORT;
  w->PostMessage(WM_COMMAND, ID_READ_REPLY_SENDER);
  Pump();
  ASSERT_EQ(g_replies.size(), 1u);
  EXPECT_EQ(g_replies[0].recips, (std::vector<std::pair<ULONG, std::string>>{{MAPI_TO, "Ann Example"}}));
  EXPECT_EQ(g_replies[0].subject, "RE: Lunch");
  // No discovery and no removal message for a reply to the sender.
  EXPECT_EQ(OwnIdentity.lpszAddress, nullptr);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
  ASSERT_EQ(aReadWindows.size(), 1u);
  // The mark must be cleared on cancel too, or the main window's close would go on finding a reply
  // under way.
  EXPECT_EQ(w->m_bReplying, 0);
  EXPECT_EQ(FocusReplyingReadWindow(), nullptr);
  // The reply can be started again.
  w->PostMessage(WM_COMMAND, ID_READ_REPLY_SENDER);
  Pump();
  EXPECT_EQ(g_replies.size(), 2u);
  EXPECT_EQ(aReadWindows.size(), 1u);
}

TEST_F(Replies, WithTheUserUnknownTheSenderIsAddedAndTheUserIsTold) {
  // The fake store saves no probe, so the user stays unknown.
  AppSettings.ForceMAPI_TO = 1;
  CReadMsg* w = ReadFromPopup("id-1", ToJane());
  ASSERT_NE(w, nullptr);
  w->PostMessage(WM_COMMAND, ID_READ_REPLY_ALL);
  Pump();
  ASSERT_EQ(g_replies.size(), 1u);
  EXPECT_EQ(g_replies[0].recips,
            (std::vector<std::pair<ULONG, std::string>>{
                {MAPI_TO, "Bob"}, {MAPI_TO, "Jane Doe"}, {MAPI_TO, "Cy"}, {MAPI_TO, "Hid"}, {MAPI_TO, "Ann Example"}}));
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Reply: Could not automatically remove your name from the receipient list.\n"
                            "Please delete your name from the receipients, if desired."});
}

TEST_F(Replies, AQuoteLongerThanTheDialogHoldsIsCutOnACharacterWithAMarker) {
  KnowJane();
  FullMsg big = ToJane();
  // Refilled with a word of two-byte letters, so that a cut at an arbitrary byte could fall inside
  // a letter. Three times the limit makes sure the quote is too long.
  big.note.clear();
  while (big.note.size() < 3 * kReplyNoteLimit) big.note += "\xC3\xA9t\xC3\xA9 ";
  CReadMsg* w = ReadFromPopup("id-1", big);
  ASSERT_NE(w, nullptr);
  w->PostMessage(WM_COMMAND, ID_READ_REPLY_ALL);
  Pump();
  ASSERT_EQ(g_replies.size(), 1u);
  const std::string& note = g_replies[0].note;
  const std::string marker = "\n\n[The rest of the message is not quoted: it is longer than a reply can hold.]\n";
  ASSERT_GT(note.size(), marker.size());
  EXPECT_EQ(note.substr(note.size() - marker.size()), marker);
  // A line break counts twice against the limit: a note of 100 bytes with 5 breaks takes up 105.
  EXPECT_LE(note.size() + std::count(note.begin(), note.end(), '\n'), kReplyNoteLimit);
  std::string kept = note.substr(0, note.size() - marker.size());
  // What remains between the quoted header and the marker must be the beginning of the original
  // text, unchanged.
  EXPECT_EQ(big.note.compare(0, kept.size() - std::strlen(kJaneQuote), kept.substr(std::strlen(kJaneQuote))), 0);
  EXPECT_NE(static_cast<unsigned char>(kept.back()) & 0xC0, 0x80u) << "cut inside a character";
  EXPECT_NE(static_cast<unsigned char>(kept.back()), 0xC3u) << "cut inside a character";
}

TEST_F(ReadWindows, RunMailClosesTheWindowAndTheOtherPopupsAndBringsTheClientUp) {
  // Added first, so the scan inside ReadFromPopup gives both messages a pop-up and id-1 still ends
  // up as the last record.
  fake::AddMessage("id-2", "Bea", "Other");  // its pop-up stays open until Run Mail
  CReadMsg* w = ReadFromPopup("id-1", FullMsg{});
  ASSERT_NE(w, nullptr);
  HWND other_pop = nullptr;
  // The pop-up of id-1 closed when its window opened, so the one found here belongs to id-2.
  for (int i = 0; i < nMsgCount; ++i)
    if (HWND p = PopupWindow(MsgRecordAt(i)->pPopup)) other_pop = p;
  ASSERT_NE(other_pop, nullptr);
  // The mail client is looked for by window class, so a plain window of this class can play its
  // part.
  std::strcpy(szMailWndClass, "ReadTestMailClient");
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "ReadTestMailClient";
  RegisterClass(&wc);
  HWND client = CreateWindowEx(0, "ReadTestMailClient", "Mail", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
  // Minimised beforehand, so that coming back to normal size shows the command acted on it.
  ShowWindow(client, SW_MINIMIZE);
  HWND read_window = w->m_hWnd;
  PostMessage(read_window, WM_COMMAND, ID_READ_RUN_MAIL, 0);
  Pump();
  EXPECT_FALSE(IsWindow(read_window));
  EXPECT_TRUE(aReadWindows.empty());
  EXPECT_FALSE(IsWindow(other_pop)) << "every pop-up dismissed";
  EXPECT_FALSE(IsIconic(client)) << "shown normally";
  EXPECT_EQ(GetFocus(), client);
  DestroyWindow(client);
  // Cleared so that later tests do not look for a client window that no longer exists.
  szMailWndClass[0] = '\0';
}

}  // namespace
