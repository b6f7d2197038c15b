// mmsystem.dll loaded by file name, as the program loads it, playing into a
// private ALSA configuration (never the sound card).
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "sound_sink.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace sndtest;
using Clock = std::chrono::steady_clock;

namespace {

// Calls waveOutGetNumDevs and sndPlaySound through dlsym and checks the device count, the return
// values and the raw bytes that come out of ALSA. The fixture gives each of its tests a temporary
// folder, an ALSA configuration and an open library; a test writes wave files there, plays them
// and compares the sink with the samples. The sink is either one numbered file per play or a FIFO
// drained slowly by SlowSink, which keeps a sound playing long enough to be interrupted.
constexpr unsigned kSndSync = 0x0000, kSndAsync = 0x0001, kSndNoStop = 0x0010;

using NumDevsFn = unsigned (*)();
using PlayFn = int (*)(const char*, unsigned);

class MmsystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pb-mmsystem-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    sink = dir + "/sink.raw";
    UseAlsa(Alsa::kFileSink, sink);
    lib = dlopen(PB_BIN_DIR "/mmsystem.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    num_devs = reinterpret_cast<NumDevsFn>(dlsym(lib, "waveOutGetNumDevs"));
    play = reinterpret_cast<PlayFn>(dlsym(lib, "sndPlaySound"));
    ASSERT_TRUE(num_devs && play);
  }
  // The library goes first, while the folder its sink writes to still exists. `lib` is null when a
  // test has already unloaded it.
  void TearDown() override {
    if (lib) dlclose(lib);
    unsetenv("ALSA_CONFIG_PATH");
    fs::remove_all(dir);
  }
  // Each call rewrites the same alsa.conf, so a later call replaces the configuration within a
  // test.
  void UseAlsa(Alsa kind, const std::string& to) {
    setenv("ALSA_CONFIG_PATH", WriteAlsaConfig(dir + "/alsa.conf", kind, to).c_str(), 1);
  }
  std::string Wave(const std::string& name, int rate, int channels, const std::vector<short>& s) {
    std::string path = dir + "/" + name;
    WriteWave(path, rate, channels, s);
    return path;
  }
  // Polls the sink until play `n` (from 0) holds `bytes`; false after 10 s.
  bool WaitPlay(size_t n, const std::string& bytes) {
    for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
      // The whole content is compared, since the file of a play exists before its last samples are
      // written.
      std::vector<std::string> plays = SinkPlays(sink);
      if (plays.size() > n && plays[n] == bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::string dir, sink;
  void* lib = nullptr;
  NumDevsFn num_devs = nullptr;
  PlayFn play = nullptr;
};

TEST_F(MmsystemTest, DeviceCountSeesConfiguredOutputsButNotTheNullDevice) {
  // Both the null device and the default PCM carry a hint in this configuration, so 1 means that
  // the null device was left out.
  EXPECT_EQ(num_devs(), 1u);
  UseAlsa(Alsa::kNullOnly, "");
  EXPECT_EQ(num_devs(), 0u);
}

TEST_F(MmsystemTest, PlaysEachFileSampleExactlyOnceIntoTheSink) {
  struct Case {
    int rate, channels, frames;
  };
  // Half a second of mono, half a second of stereo and a single frame: 8000, 88200 and 2 bytes in
  // the sink.
  const Case cases[] = {{8000, 1, 4000}, {44100, 2, 22050}, {22050, 1, 1}};
  std::vector<std::string> expected;
  int seed = 0;
  for (const Case& c : cases) {
    // The seed shifts the pattern's start (seed 1 begins at -29000, seed 2 at -28000), so one
    // sound can't pass for another.
    std::vector<short> s = Pattern(c.frames, c.channels, ++seed);
    std::string path = Wave("s" + std::to_string(seed) + ".wav", c.rate, c.channels, s);
    expected.push_back(AsBytes(s));
    auto t0 = Clock::now();
    ASSERT_EQ(play(path.c_str(), kSndAsync), 1) << c.rate;
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1)) << "an asynchronous play returns at once";
    // Play n lands in sink file n, hence the index. Waiting also lets this sound finish, since the
    // next play would cut it off.
    ASSERT_TRUE(WaitPlay(expected.size() - 1, expected.back())) << c.rate;
  }
  // A synchronous play ends with its samples in the sink; by then no
  // sound before it has played again.
  std::vector<short> last = Pattern(100, 1, 9);
  ASSERT_EQ(play(Wave("last.wav", 8000, 1, last).c_str(), kSndSync), 1);
  expected.push_back(AsBytes(last));
  std::vector<std::string> plays = SinkPlays(sink);
  // Sizes come first and stop the test, so a mismatch prints four numbers and not the samples.
  ASSERT_EQ(Sizes(plays), Sizes(expected));
  EXPECT_TRUE(plays == expected) << "the samples differ";
}

TEST_F(MmsystemTest, BadFilesFailAtOnceAndPlayNothing) {
  // A play that blocks, for instance on opening the FIFO below, would otherwise stall the whole
  // run.
  pb::test::Watchdog dog(60, "a bad sound file hung sndPlaySound");
  // 8000 mono samples make 16000 bytes of data behind a 44-byte header.
  std::string good = Wave("good.wav", 8000, 1, Pattern(8000, 1, 1));
  std::string bytes = ReadAll(good);
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir + "/" + name, std::ios::binary) << content;
    return dir + "/" + name;
  };
  // A header announcing 2 GB of 8 kHz mono samples, all present as holes.
  std::string huge = write("huge.wav", bytes.substr(0, 44));
  const off_t two_gb = off_t(1) << 31;
  {
    std::fstream f(huge, std::ios::in | std::ios::out | std::ios::binary);
    // The RIFF size counts all that follows its own field, that is the file less 8 bytes: data +
    // 44 - 8 = data + 36.
    uint32_t data = uint32_t(two_gb), riff = uint32_t(two_gb + 36);
    // Opened for reading and writing, the file keeps its header; only the two size fields, at
    // bytes 4 and 40, are replaced.
    f.seekp(4).write(reinterpret_cast<char*>(&riff), 4);
    f.seekp(40).write(reinterpret_cast<char*>(&data), 4);
  }
  // Growing the file by truncate leaves a hole that reads as zeros, so 2 GB cost next to no disk
  // space.
  ASSERT_EQ(truncate(huge.c_str(), two_gb + 44), 0);
  std::string zeros = write("zeros.wav", "");
  ASSERT_EQ(truncate(zeros.c_str(), two_gb), 0);
  std::string fifo = dir + "/fifo.wav";
  // No one writes to this FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir + "/folder.wav");

  // data-cut.wav keeps 8022 of 16044 bytes: its header is whole and announces 16000 bytes of data,
  // but only 7978 follow.
  const std::string cases[] = {
      dir + "/missing.wav",
      write("empty.wav", ""),
      write("text.wav", "RIFF? no, just some text that is not a sound\n"),
      write("header-cut.wav", bytes.substr(0, 30)),
      write("data-cut.wav", bytes.substr(0, bytes.size() / 2)),
      huge,
      zeros,
      fifo,
      dir + "/folder.wav",
      "",
  };
  for (const std::string& path : cases) {
    auto t0 = Clock::now();
    // Even an asynchronous play has to report a bad file through its return value, so the file is
    // judged before the call returns.
    EXPECT_EQ(play(path.c_str(), kSndAsync), 0) << path;
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2)) << path;
  }
  // The good file still plays, and is all the sink ever got.
  ASSERT_EQ(play(good.c_str(), kSndSync), 1);
  std::vector<std::string> plays = SinkPlays(sink);
  // Exactly one entry: a bad file that had opened the sink would have left a file of its own and
  // moved the good play to a later number.
  ASSERT_EQ(Sizes(plays), std::vector<size_t>{bytes.size() - 44});
  EXPECT_TRUE(plays[0] == bytes.substr(44)) << "the samples differ";
}

TEST_F(MmsystemTest, NoOutputDeviceFailsThePlay) {
  UseAlsa(Alsa::kNullOnly, "");
  EXPECT_EQ(play(Wave("a.wav", 8000, 1, Pattern(100, 1, 1)).c_str(), kSndAsync), 0);
}

// A sink that takes samples slowly, as a sound card does: the file plugin
// writes into a FIFO that a reader drains at about 200 KB/s.
class SlowSink {
 public:
  explicit SlowSink(const std::string& fifo) {
    mkfifo(fifo.c_str(), 0600);
    // The reading end has to be opened first: without waiting, a FIFO opens for reading with no
    // writer, but for writing only when a reader exists.
    m_fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // Our own writer end keeps the reader from seeing an end of file
    // between two plays.
    m_keep = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    m_thread = std::thread([this] {
      char buf[2048];
      while (!m_stop) {
        // At most 2048 bytes every 10 ms gives the 200 KB/s. An empty FIFO makes read return -1 at
        // once, and the loop simply tries again.
        ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
          std::lock_guard<std::mutex> g(m_lock);
          m_data.append(buf, size_t(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~SlowSink() {
    // The thread sees the flag after its current pass; it is joined before the descriptors close
    // because it still reads from one of them.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
    ::close(m_keep);
  }
  // Returns a copy made under the lock, as the reader thread may be appending.
  std::string Data() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_data;
  }
  // Waits until the data received ends with `tail`; false after 20 s.
  bool WaitEndsWith(const std::string& tail) {
    for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
      std::string d = Data();
      if (d.size() >= tail.size() && d.compare(d.size() - tail.size(), tail.size(), tail) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  int m_fd = -1, m_keep = -1;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::string m_data;
  std::thread m_thread;
};

TEST_F(MmsystemTest, ANewPlayCutsOffTheOneBefore) {
  pb::test::Watchdog dog(60, "a cut-off play hung");
  std::string fifo = dir + "/sink.fifo";
  UseAlsa(Alsa::kFifoSink, fifo);
  // This creates the FIFO, so it must come before the first play; the configuration only names the
  // path.
  SlowSink sink_reader(fifo);
  // Five minutes: the reader would need about 25 s for all of it.
  std::vector<short> first = Pattern(8000 * 300, 1, 1), second = Pattern(2000, 1, 2);
  std::string first_path = Wave("first.wav", 8000, 1, first), second_path = Wave("second.wav", 8000, 1, second);

  ASSERT_EQ(play(first_path.c_str(), kSndAsync), 1);
  // Waits until the first sound has really reached the sink, so that the next calls meet a sound
  // in progress.
  for (auto end = Clock::now() + std::chrono::seconds(10); sink_reader.Data().empty() && Clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(sink_reader.Data().empty());
  EXPECT_EQ(play(second_path.c_str(), kSndAsync | kSndNoStop), 0) << "SND_NOSTOP keeps the sound that plays";

  ASSERT_EQ(play(second_path.c_str(), kSndAsync), 1);
  ASSERT_TRUE(sink_reader.WaitEndsWith(AsBytes(second)));
  std::string got = sink_reader.Data();
  // What came before the second sound's 4000 bytes.
  std::string head = got.substr(0, got.size() - second.size() * sizeof(short));
  std::string all_first = AsBytes(first);
  // The first sound is 4,800,000 bytes long, so fewer than 480,000 of them may have got through.
  EXPECT_LT(head.size(), all_first.size() / 10);
  EXPECT_TRUE(head == all_first.substr(0, head.size())) << "the first sound's beginning, then the second";
}

TEST_F(MmsystemTest, UnloadingTheLibraryCutsOffTheSoundThatPlays) {
  pb::test::Watchdog dog(60, "unloading mmsystem.dll hung");
  std::string fifo = dir + "/sink.fifo";
  UseAlsa(Alsa::kFifoSink, fifo);
  SlowSink sink_reader(fifo);
  ASSERT_EQ(play(Wave("long.wav", 8000, 1, Pattern(8000 * 300, 1, 1)).c_str(), kSndAsync), 1);
  for (auto end = Clock::now() + std::chrono::seconds(10); sink_reader.Data().empty() && Clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto t0 = Clock::now();
  // Drops the fixture's handle while the sound plays; clearing `lib` then keeps TearDown from
  // closing it a second time.
  EXPECT_EQ(dlclose(lib), 0);
  lib = nullptr;
  // Played to its end, the sound would take the reader more than 20 s.
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
}

// Loading mmsystem.dll maps no ALSA: the program loads it at start and
// most runs never play a sound. The first device count brings ALSA in.
// Run in a fresh process, since a library once loaded stays loaded.
TEST(MmsystemLoad, AlsaComesWithTheFirstCountNotWithTheLibrary) {
  // This style starts the test program anew for the child instead of only forking, so ALSA loaded
  // by earlier tests is not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto alsa_loaded = [] {
    // RTLD_NOLOAD yields a handle only if the library is already loaded. That handle counts as a
    // reference, so it is given back.
    void* h = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  // The exit code tells which step failed: 10 the library did not load, 11 ALSA came with it, 12
  // the function is missing, 13 the count did not bring ALSA in.
  EXPECT_EXIT(
      {
        void* lib = dlopen(PB_BIN_DIR "/mmsystem.dll", RTLD_NOW | RTLD_LOCAL);
        if (!lib) _exit(10);
        if (alsa_loaded()) _exit(11);
        auto count = reinterpret_cast<NumDevsFn>(dlsym(lib, "waveOutGetNumDevs"));
        if (!count) _exit(12);
        count();
        _exit(alsa_loaded() ? 0 : 13);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
