// Modules by file name, their handles and paths, and version blocks read
// from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel/module.h"
#include "kernel_fixture.h"
#include "win/ver.h"
#include "win/winbase.h"

using kernel_test::CopyFile;
using kernel_test::TempWinDir;

namespace {

// Tests copy this library under the name and into the folder they need, so that each decides where
// the search can find it.
const std::string kTestLib = std::string(PB_KERNEL_FIXTURES) + "/TESTLIB.DLL";

// LoadLibrary reports failure as a small number in place of a handle. Values up to 32 are error
// codes, so tests compare the number and not just null.
uintptr_t value(HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); }

std::string file_name(HINSTANCE h) {
  char buf[PATH_MAX];
  int n = GetModuleFileName(h, buf, sizeof buf);
  return std::string(buf, size_t(n));
}

// readlink gives a length and no terminator, so the string is built from the length. A failure
// (-1) gives an empty string.
std::string self_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  return std::string(buf, size_t(n > 0 ? n : 0));
}

// Its address lies inside the program's own image, which is what ModuleFromAddress has to
// recognise.
int marker_in_program = 0;

// FARPROC is the generic void (*)(); the cast to the real type is meant.
template <typename Fn>
Fn as(FARPROC p) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

}  // namespace

TEST(Modules, ProgramInstance) {
  HINSTANCE self = GetModuleHandle(nullptr);
  EXPECT_GT(value(self), 32u);
  EXPECT_EQ(plat::kernel::ModuleFromAddress(&marker_in_program), self);
  // A null handle stands for the program itself, so both calls give the same path.
  EXPECT_EQ(file_name(nullptr), self_path());
  EXPECT_EQ(file_name(self), self_path());
  char small[5];
  // Five bytes hold four characters and the terminator; the return value counts what was copied,
  // not the full length.
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 4);
  EXPECT_EQ(std::string(small), self_path().substr(0, 4));
}

TEST(Modules, SearchOrderAndHandles) {
  TempWinDir win;
  std::filesystem::create_directory(win.Path("system"));
  CopyFile(kTestLib, win.Path("system/TESTLIB.DLL"));

  // Found in the system folder, by a name in another letter case.
  HINSTANCE lib = LoadLibrary("testlib.dll");
  ASSERT_GT(value(lib), 32u);
  // Both sides are compared as resolved paths, so a symbolic link in the temporary folder's path
  // makes no difference.
  EXPECT_EQ(file_name(lib), std::filesystem::canonical(win.Path("system/TESTLIB.DLL")).string());
  EXPECT_EQ(GetModuleHandle("TESTLIB.DLL"), lib);
  // The extension may be left out, and letter case does not matter.
  EXPECT_EQ(GetModuleHandle("TestLib"), lib);

  // The handle the library saw for itself while loading is the same one.
  using InstanceFn = HINSTANCE (*)();
  auto at_load = as<InstanceFn>(GetProcAddress(lib, "testlib_instance_at_load"));
  ASSERT_NE(at_load, nullptr);
  EXPECT_EQ(at_load(), lib);
  auto answer = as<int (*)()>(GetProcAddress(lib, "testlib_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(lib, "no_such_function"), nullptr);
  // MAKEINTRESOURCE(1) is the number 1 in the form of a pointer, not a string, so the lookup must
  // not read through it.
  EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(1)), nullptr);

  // Counted: the second load gives the same handle, two frees unload.
  EXPECT_EQ(LoadLibrary("TESTLIB.DLL"), lib);
  // The count goes from 2 to 1 here, and the library stays findable. The next call takes it to 0
  // and unloads it, after which the old handle is refused.
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(GetModuleHandle("TESTLIB.DLL"), lib);
  EXPECT_TRUE(FreeLibrary(lib));
  EXPECT_EQ(GetModuleHandle("TESTLIB.DLL"), nullptr);
  EXPECT_FALSE(FreeLibrary(lib));

  // The Windows directory comes before its system folder.
  CopyFile(kTestLib, win.Path("TESTLIB.DLL"));
  // The copy in the system folder is still there, so the path found shows which folder was
  // searched first.
  lib = LoadLibrary("TESTLIB.DLL");
  ASSERT_GT(value(lib), 32u);
  EXPECT_EQ(file_name(lib), std::filesystem::canonical(win.Path("TESTLIB.DLL")).string());
  FreeLibrary(lib);
}

TEST(Modules, ProgramFolderComesFirst) {
  TempWinDir win;
  // A library of this name must also stand beside the test program. This copy is the rival that
  // would be loaded if the Windows directory were searched first.
  CopyFile(kTestLib, win.Path("BESIDE.DLL"));
  HINSTANCE lib = LoadLibrary("Beside.Dll");
  ASSERT_GT(value(lib), 32u);
  std::string beside = std::filesystem::path(self_path()).parent_path().string() + "/BESIDE.DLL";
  EXPECT_EQ(file_name(lib), std::filesystem::canonical(beside).string());
  FreeLibrary(lib);
}

TEST(Modules, FailureCodes) {
  TempWinDir win;
  kernel_test::WriteFile(win.Path("TEXT.DLL"), "not a library");
  // The codes are the Windows ones: 2 for a file not found, 3 for a path whose folder does not
  // exist, 11 for a file that is not a valid library.
  struct Case {
    std::string name;
    uintptr_t want;
  } cases[] = {
      {"MISSING.DLL", 2},
      {win.Dir() + "/MISSING.DLL", 2},
      {win.Dir() + "/no/such/folder/X.DLL", 3},
      {"TEXT.DLL", 11},
      {"", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(value(LoadLibrary(c.name.c_str())), c.want) << c.name;
  EXPECT_EQ(GetModuleHandle("MISSING.DLL"), nullptr);
  // The value 2 is an error code such as LoadLibrary returns, so it names no module and the length
  // is 0.
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HINSTANCE>(2), nullptr, 0), 0);
}

TEST(VersionInfo, ReadsBlockAtItsOffsets) {
  TempWinDir win;
  CopyFile(kTestLib, win.Path("TESTLIB.DLL"));
  // It starts at 99 so that the 0 written by the call can be seen.
  DWORD handle = 99;
  DWORD size = GetFileVersionInfoSize("TESTLIB.DLL", &handle);
  EXPECT_EQ(handle, 0u);
  ASSERT_EQ(size, 72u);
  unsigned char block[72];
  ASSERT_TRUE(GetFileVersionInfo("TESTLIB.DLL", 0, size, block));
  // The fields are copied out with memcpy, because a byte array need not be aligned for wider
  // types.
  auto word = [&](int at) {
    uint16_t w;
    std::memcpy(&w, block + at, 2);
    return w;
  };
  auto dword = [&](int at) {
    uint32_t d;
    std::memcpy(&d, block + at, 4);
    return d;
  };
  EXPECT_EQ(word(0), 72);
  // The block's 72 bytes are two words (4), the 16 bytes of "VS_VERSION_INFO" with its terminator,
  // and the 52 bytes of VS_FIXEDFILEINFO. That is why the signature is expected at offset 20.
  EXPECT_EQ(word(2), 52);
  EXPECT_STREQ(reinterpret_cast<char*>(block + 4), "VS_VERSION_INFO");
  EXPECT_EQ(dword(20), 0xFEEF04BDu);
  // Each version number takes two words, the higher part in the upper one: 0x00010002 is 1.2.
  EXPECT_EQ(dword(28), 0x00010002u);  // file 1.2
  EXPECT_EQ(dword(32), 0x00030004u);  //      .3.4
  EXPECT_EQ(dword(36), 0x00050006u);  // product 5.6
  EXPECT_EQ(dword(40), 0x00070008u);  //         .7.8
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  // The root path "\\" asks for the fixed part. The pointer returned leads into block, so it is
  // good only as long as block is.
  ASSERT_TRUE(VerQueryValue(block, "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  EXPECT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
}

TEST(VersionInfo, FilesWithoutBlock) {
  TempWinDir win;
  kernel_test::WriteFile(win.Path("TEXT.DLL"), "not an ELF file at all");
  // A library cut short: its header points at section headers that are
  // not there.
  std::string whole = kernel_test::ReadFile(kTestLib);
  // The first 200 bytes still hold the whole ELF header, so the file looks like a library until
  // the section headers are sought.
  kernel_test::WriteFile(win.Path("CUT.DLL"), whole.substr(0, 200));
  kernel_test::WriteFile(win.Path("EMPTY.DLL"), "");
  unsigned char block[72];
  // The program itself is the one complete ELF file in the list; it fails only because it carries
  // no version block.
  for (std::string name : {std::string("MISSING.DLL"), std::string("TEXT.DLL"), std::string("CUT.DLL"),
                           std::string("EMPTY.DLL"), self_path()}) {
    DWORD h;
    EXPECT_EQ(GetFileVersionInfoSize(name.c_str(), &h), 0u) << name;
    EXPECT_FALSE(GetFileVersionInfo(name.c_str(), 0, sizeof block, block)) << name;
  }
}
