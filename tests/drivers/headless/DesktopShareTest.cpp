// Processes sharing one desktop folder, at the driver level: the folder's
// privacy, finding and posting to another process's window, peers that are
// gone or hang, and desktopctl against a peer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "driver/driver.h"
#include "headless_control.h"
#include "protocol/desktop_protocol.h"
#include "test_support.h"

namespace {

using plat::drv::Driver;
using pb::test::Process;
using pb::test::TestDesktop;

std::string peer_path() { return std::string(PB_TESTS_DIR) + "/pb_driver_peer"; }

struct Listed {
  std::vector<plat::drv::RemoteWindow> windows;
};

// The driver takes a plain function and a context pointer, so the lambda captures nothing and
// reaches the list through that pointer. Returning true asks for the next window.
std::vector<plat::drv::RemoteWindow> enum_remote() {
  Listed l;
  Driver().EnumRemote(
      [](const plat::drv::RemoteWindow& w, void* c) {
        static_cast<Listed*>(c)->windows.push_back(w);
        return true;
      },
      &l);
  return l.windows;
}

// A socket file that looks like a process of the desktop: listening (and
// never answering) or closed (left behind by a process that died).
int fake_peer_socket(const std::string& dir, int pid, bool keep_listening) {
  // The file name is made from the pid, and that is how others learn which process it belongs to,
  // so a made-up pid is enough to pose as one.
  std::string path = pb::desktop::SocketPath(dir, pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Once it is listening, the system completes connections into the backlog without any accept. A
  // peer can therefore connect and send, and then waits for a reply that does not come, just as
  // with a hung process.
  EXPECT_EQ(listen(fd, 4), 0);
  if (!keep_listening) {
    // Closing does not remove the file that bind made. What remains is a name on which connecting
    // is refused, as after a crash. In the other case the caller owns the descriptor and has to
    // close it.
    close(fd);
    return -1;
  }
  return fd;
}

// Returns only when the peer has printed its ready line, so a test may look for its window
// straight away. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
Process start_peer(const TestDesktop& desk, const char* cls, const char* title,
                   const std::vector<std::string>& env = {}, bool popup = false) {
  std::vector<std::string> args = {cls, title};
  if (popup) args.push_back("popup");
  Process p = pb::test::Spawn(peer_path(), args, env, desk.Root());
  EXPECT_GT(p.pid, 0);
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "ready\n", 20)) << p.Stderr();
  return p;
}

TEST(DesktopFolder, CreatedPrivateAndSharedWithPeers) {
  TestDesktop desk;
  // The first call starts the driver, which makes the folder and puts this process's socket in it.
  // ResetDriver takes the socket away again, as the last check shows.
  Driver();
  struct stat st{};
  ASSERT_EQ(stat(desk.DesktopDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(pb::headless::DesktopFolderInUse(), desk.DesktopDir());
  EXPECT_TRUE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), getpid())));
  plat::drv::ResetDriver();
  EXPECT_FALSE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), getpid())));
}

TEST(DesktopFolder, RefusedWhenOthersCouldEnterIt) {
  struct Case {
    const char* what;
    // Lays out the bad folder before the driver's first call in that round, as that is when the
    // driver decides whether to share. The modes are set again with chmod because mkdir applies
    // the umask: without it, 0755 could come out as a private folder and the case would test
    // nothing.
    void (*make)(const std::string& dir, const std::string& root);
  } cases[] = {
      {"mode 0755", [](const std::string& d, const std::string&) { mkdir(d.c_str(), 0755); chmod(d.c_str(), 0755); }},
      {"mode 0710", [](const std::string& d, const std::string&) { mkdir(d.c_str(), 0710); chmod(d.c_str(), 0710); }},
      {"a symlink to a private folder",
       [](const std::string& d, const std::string& root) {
         // The target is as private as a folder can be, so what gets refused is the link itself.
         std::string real = root + "/real";
         mkdir(real.c_str(), 0700);
         symlink(real.c_str(), d.c_str());
       }},
      {"a file", [](const std::string& d, const std::string&) { close(creat(d.c_str(), 0600)); }},
  };
  for (const auto& c : cases) {
    TestDesktop desk;
    c.make(desk.DesktopDir(), desk.Root());
    // The driver still runs, alone; nothing is shared through that folder.
    EXPECT_STREQ(Driver().name, "headless") << c.what;
    EXPECT_EQ(pb::headless::DesktopFolderInUse(), "") << c.what;
    EXPECT_FALSE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), getpid()))) << c.what;
    // The command line tool must refuse the folder by itself too, and say why, rather than report
    // an empty desktop.
    auto r = pb::test::RunDesktopctl({"list"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("desktopctl: the desktop folder"), std::string::npos) << c.what << ": " << r.err;
  }
}

TEST(DesktopFolder, RefusedWhenAnotherUserOwnsIt) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  TestDesktop desk;
  mkdir(desk.DesktopDir().c_str(), 0700);
  // The mode stays 0700, so the owner is the only thing wrong with the folder.
  ASSERT_EQ(chown(desk.DesktopDir().c_str(), 65534, 65534), 0);
  EXPECT_EQ(pb::headless::DesktopFolderInUse(), "");
  Driver();
  EXPECT_EQ(pb::headless::DesktopFolderInUse(), "");
  auto r = pb::test::RunDesktopctl({"list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
}

TEST(DesktopShare, PeerOfAnotherUserIsNotServed) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  TestDesktop desk;
  Driver();
  // The folder is ours and private, so another user cannot even reach the
  // socket; open it up to show that the socket itself refuses them too.
  chmod(desk.Root().c_str(), 0711);
  // Search permission alone lets the other user reach a socket whose path it knows, without being
  // able to list the folder.
  chmod(desk.DesktopDir().c_str(), 0711);
  std::string sock = pb::desktop::SocketPath(desk.DesktopDir(), getpid());
  chmod(sock.c_str(), 0777);
  pid_t child = fork();
  // The child leaves through _exit, so the test program's own exit handlers do not run twice. Its
  // status tells the parent how far it got: 3 for no change of user, 4 for no connection, 5 for an
  // answer received, and 0 for the expected close without one.
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, sock.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    // Whether or not the request still gets out, the connection is closed
    // unanswered.
    pb::desktop::Fields reply;
    pb::desktop::SendFrame(fd, {"post", "1", "273", "1234", "0"}, 2000);
    _exit(pb::desktop::RecvFrame(fd, &reply, 5000) ? 5 : 0);
  }
  // Serve until the child is done.
  int status = 0;
  // The driver serves its socket only while it waits, so the parent has to keep waiting for events
  // or the child would just run into its timeout. WNOHANG keeps the loop turning, and the count
  // bounds it to about five seconds.
  for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
    Driver().WaitEvents(Driver().TickMs() + 10, [](const plat::drv::Event&) { ADD_FAILURE() << "event from a stranger"; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DesktopShare, SecondProcessFindsAndPostsAThirdOnAnotherDesktopCannot) {
  pb::test::Watchdog dog(60, "the two-process desktop test");
  TestDesktop desk;
  Process peer = start_peer(desk, "PbDriverPeer", "Peer Window");
  // Asked for in small letters although the class is PbDriverPeer: class names match in any case.
  uint64_t id = pb::test::WaitForRemoteWindow("pbdriverpeer", 20);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(pb::desktop::RemotePid(id), peer.pid);
  auto windows = enum_remote();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title, "Peer Window");
  EXPECT_TRUE(windows[0].visible);
  EXPECT_TRUE(windows[0].ours);
  EXPECT_EQ(windows[0].width, 30);

  EXPECT_TRUE(Driver().RemotePost(id, 0x111, 1234, -5));
  EXPECT_TRUE(Driver().RemoteShow(id, 9));
  EXPECT_TRUE(Driver().RemoteRaise(id));
  // The peer has made no popup, so the window itself is the answer.
  EXPECT_EQ(Driver().RemoteLastActivePopup(id), id);
  // 0x111 is 273 in decimal. The -5 must arrive with its sign, and the three requests must be
  // carried out in the order they were sent.
  EXPECT_TRUE(pb::test::WaitForFileText(peer.out_path, "post 119 273 1234 -5\nshow 9\nraise\n", 20))
      << peer.Stdout();
  // A window the peer does not have, and ids that name no process.
  EXPECT_FALSE(Driver().RemotePost(pb::desktop::MakeRemoteId(peer.pid, 999), 0x111, 1, 0));
  // This process's own pid is no remote peer, so posting to it this way fails like an unknown one.
  EXPECT_FALSE(Driver().RemotePost(pb::desktop::MakeRemoteId(getpid(), 1), 0x111, 1, 0));
  EXPECT_FALSE(Driver().RemotePost(0, 0x111, 1, 0));

  // Another desktop folder sees nothing of it.
  auto other = pb::test::RunDesktopctl({"list"}, {"POSTBELL_DESKTOP=" + desk.Root() + "/other"});
  EXPECT_EQ(other.status, 1);  // that desktop does not exist yet
  // A desktop that exists but is empty is a success with no output, while a missing one is an
  // error. Making the folder is all that changes between the two calls. It has to be 0700 to be
  // accepted.
  mkdir((desk.Root() + "/other").c_str(), 0700);
  other = pb::test::RunDesktopctl({"list"}, {"POSTBELL_DESKTOP=" + desk.Root() + "/other"});
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.out, "");
  other = pb::test::RunDesktopctl({"click", "PbDriverPeer", "1"}, {"POSTBELL_DESKTOP=" + desk.Root() + "/other"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("no window \"PbDriverPeer\""), std::string::npos) << other.err;

  // Once the peer is gone, posting fails and its socket is cleared away.
  pb::test::KillAndReap(&peer);
  EXPECT_FALSE(Driver().RemotePost(id, 0x111, 1234, 0));
  EXPECT_TRUE(enum_remote().empty());
  // The pid is taken from the window id, since the process behind peer has already been reaped.
  EXPECT_FALSE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), pb::desktop::RemotePid(id))));
}

TEST(DesktopShare, StaleAndHungSocketsDoNotHideLivePeers) {
  pb::test::Watchdog dog(60, "the hung-peer test");
  TestDesktop desk;
  Driver();
  // Both pids lie far above what Linux gives out, so neither can belong to a running process.
  fake_peer_socket(desk.DesktopDir(), 999999990, false);
  int hung = fake_peer_socket(desk.DesktopDir(), 999999991, true);
  Process peer = start_peer(desk, "PbDriverPeer", "Live");
  auto windows = enum_remote();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].pid, peer.pid);
  // The two sockets are told apart by connecting: the stale one refuses and is removed during the
  // listing, while the hung one still takes connections and has to stay, as its owner may recover.
  EXPECT_FALSE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), 999999990)));
  EXPECT_TRUE(std::filesystem::exists(pb::desktop::SocketPath(desk.DesktopDir(), 999999991)));
  EXPECT_FALSE(Driver().RemotePost(pb::desktop::MakeRemoteId(999999991, 1), 0x111, 1, 0));
  // The list shows the live peer and names the hung one instead of
  // passing over it as if it had no windows.
  auto r = pb::test::RunDesktopctl({"list"});
  // The status is 1 although the live window was printed: the list is known to be incomplete, and
  // a script should be able to notice that.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\t\"Live\"\t"), std::string::npos);
  EXPECT_NE(r.err.find("process 999999991 did not answer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("999999990"), std::string::npos) << "a stale socket is no peer";
  // A window not found may be one of the silent peer's: the error says so.
  r = pb::test::RunDesktopctl({"wait", "Nothing", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("process 999999991 did not answer"), std::string::npos) << r.err;
  close(hung);
}

TEST(DesktopShare, RequestsReachTheCoreAsEventsOnlyThroughTheWait) {
  TestDesktop desk;
  plat::drv::TopLevelInfo info;
  // The window's id inside this process. Peers do not see it; they use the serial, which is 1 for
  // the first window, and the driver turns it back into this id when it makes the event.
  info.id = 0x5150;
  info.class_name = "Mine";
  info.title = "Mine";
  Driver().WindowCreated(info);
  // This process plays both sides: a raw request to its own socket, then
  // the wait that hands the event over.
  int fd = pb::desktop::ConnectPeer(desk.DesktopDir(), getpid(), 1000);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pb::desktop::SendFrame(fd, {"post", "1", "273", "800", "0"}, 1000));
  // Static because the callback is a plain function that captures nothing, so it can only use
  // variables with static lifetime.
  static std::vector<plat::drv::Event> seen;
  seen.clear();
  for (int i = 0; i < 100 && seen.empty(); ++i)
    Driver().WaitEvents(Driver().TickMs() + 20, [](const plat::drv::Event& e) { seen.push_back(e); });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, plat::drv::EventType::RemotePost);
  EXPECT_EQ(seen[0].window, 0x5150u);
  EXPECT_EQ(seen[0].msg, 273u);
  EXPECT_EQ(seen[0].wparam, 800u);
  pb::desktop::Fields reply;
  // The sender gets its reply once the request has been taken in by the wait.
  ASSERT_TRUE(pb::desktop::RecvFrame(fd, &reply, 1000));
  EXPECT_EQ(reply, pb::desktop::Fields{"0"});
  close(fd);

  // Garbage gets the connection closed, and nothing reaches the core.
  fd = pb::desktop::ConnectPeer(desk.DesktopDir(), getpid(), 1000);
  ASSERT_GE(fd, 0);
  // Read as a length, the first four bytes are far beyond the largest frame, so the connection can
  // be dropped without waiting for more data.
  const char junk[] = "\xff\xff\xff\xff garbage";
  ASSERT_EQ(send(fd, junk, sizeof junk, 0), static_cast<ssize_t>(sizeof junk));
  seen.clear();
  for (int i = 0; i < 5; ++i)
    Driver().WaitEvents(Driver().TickMs() + 10, [](const plat::drv::Event& e) { seen.push_back(e); });
  EXPECT_TRUE(seen.empty());
  char c;
  // A result of 0 means that the other side closed the connection, as opposed to a timeout or an
  // error.
  EXPECT_EQ(recv(fd, &c, 1, 0), 0);
  close(fd);
}

TEST(DesktopShare, LastActivePopupIsTheOwnedWindowActivatedLast) {
  TestDesktop desk;
  Process peer = start_peer(desk, "PbDriverPeer", "Owner", {}, true);
  auto windows = enum_remote();
  ASSERT_EQ(windows.size(), 2u);
  // The order of the enumeration is not promised, so the two windows are told apart by their
  // titles.
  uint64_t owner = windows[0].title == "Owner" ? windows[0].id : windows[1].id;
  uint64_t popup = windows[0].title == "Popup" ? windows[0].id : windows[1].id;
  EXPECT_EQ(Driver().RemoteLastActivePopup(owner), popup);
  EXPECT_EQ(Driver().RemoteLastActivePopup(popup), popup);
  // A process that is gone answers with the window itself.
  pb::test::KillAndReap(&peer);
  EXPECT_EQ(Driver().RemoteLastActivePopup(owner), owner);
}

TEST(DesktopEcho, AWholeProcessTellsWhatTheDesktopShowsOnStderr) {
  struct Case {
    // Set to nothing or to 1, the variable turns the echo on; only the 0 case turns it off here.
    std::vector<std::string> env;
    bool echoed;
  } cases[] = {{{"POSTBELL_ECHO="}, true}, {{"POSTBELL_ECHO=1"}, true}, {{"POSTBELL_ECHO=0"}, false}};
  for (const auto& c : cases) {
    TestDesktop desk;
    Process p = start_peer(desk, "PbDriverPeer", "Echo", c.env);
    // Killing the peer before reading its stderr takes nothing away: start_peer has already waited
    // for the ready line, and the echo must be out by then, unbuffered.
    pb::test::KillAndReap(&p);
    EXPECT_EQ(p.Stderr().find("[desktop] peer Echo ready\n") != std::string::npos, c.echoed)
        << c.env[0] << ": " << p.Stderr();
  }
}

TEST(Desktopctl, ListAndAutomationAgainstAPeer) {
  pb::test::Watchdog dog(90, "desktopctl against a peer");
  TestDesktop desk;
  Process peer = start_peer(desk, "PbDriverPeer", "Peer Window");
  auto r = pb::test::RunDesktopctl({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  char want[200];
  // The fields are separated by tabs, so a title with spaces stays one field. The handle is the
  // peer's pid joined with serial 1, its first window, and 10 20 30 40 is the rectangle the peer
  // gave it.
  std::snprintf(want, sizeof want, "0x%llx\t%d\tPbDriverPeer\t\"Peer Window\"\tvisible\tnot-iconic\t10 20 30 40\tnot-topmost\n",
                static_cast<unsigned long long>(pb::desktop::MakeRemoteId(peer.pid, 1)), peer.pid);
  EXPECT_EQ(r.out, want);
  // Everything before the first tab is the handle, in just the form in which the commands accept
  // it back.
  std::string handle = r.out.substr(0, r.out.find('\t'));

  // The window by handle, class (any case) and title; the peer answers.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // stdout, or the start of stderr when failing
  } cases[] = {
      {{"click", handle, "104"}, 0, "peer did: click 0x"},
      {{"text", "pbdriverpeer", "105"}, 0, "peer did: text pbdriverpeer 105\n"},
      {{"type", "Peer Window", "hello", "world"}, 0, "peer did: type Peer Window hello world\n"},
      {{"click", "PbDriverPeer", "x"}, 1, "desktopctl: \"x\" is not a control id"},
      {{"click", "NoSuchWindow", "1"}, 1, "desktopctl: no window \"NoSuchWindow\""},
      {{"key", "PbDriverPeer", "hyper+q"}, 1, "desktopctl: unknown modifier"},
      {{"answer", "ok"}, 1, "desktopctl: no message box on the desktop"},
      {{"answer", "maybe"}, 1, "desktopctl: \"maybe\" is not a button"},
      {{"wait", "Peer Window", "5"}, 0, ""},
      {{"wait", "Nobody", "0"}, 1, "desktopctl: no window \"Nobody\" after 0 seconds"},
      {{"wait", "Nobody", "soon"}, 1, "desktopctl: \"soon\" is not a number of seconds"},
      {{"frobnicate"}, 1, "usage: desktopctl list"},
      {{"list", "extra"}, 1, "usage: desktopctl list"},
      {{}, 1, "usage: desktopctl list"},
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    auto res = pb::test::RunDesktopctl(c.args);
    EXPECT_EQ(res.status, c.status) << what << res.err;
    const std::string& got = c.status == 0 ? res.out : res.err;
    // rfind from position 0 can only match at the very start, so this is a prefix test; the handle
    // after "click" need not be spelled out. An expected empty text matches whatever was printed.
    EXPECT_EQ(got.rfind(c.out, 0), 0u) << what << "gave: " << got;
  }
  // Keys go through the peer's input, with their modifiers; pictures are
  // written from what the peer presented.
  r = pb::test::RunDesktopctl({"key", "PbDriverPeer", "alt+n", "escape"});
  EXPECT_EQ(r.status, 0) << r.err;
  // 78 is the code of N, sent with alt as 4, and 27 is escape without modifiers. The two arguments
  // arrive as separate keystrokes, in order.
  EXPECT_TRUE(pb::test::WaitForFileText(peer.out_path, "keydown 78 4\nkeydown 27 0\n", 20)) << peer.Stdout();
  std::string png = desk.Root() + "/peer.png";
  r = pb::test::RunDesktopctl({"shot", "PbDriverPeer", png});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(png));
  r = pb::test::RunDesktopctl({"shot", "PbDriverPeer", desk.Root() + "/missing/dir/peer.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

}  // namespace
