// Lookups over compiled resources: LoadString's cutting and its missing
// ids, the raw resource calls, and resources kept apart by module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixtures/lookup_ids.h"
#include "kernel/module.h"
#include "res/restypes.h"
#include "win/winbase.h"
#include "win/winres.h"
#include "win/winuser.h"

// Checks resource lookup at two levels, the Win32 calls and the plat::res finders below them,
// often by asking both for one id and comparing the answers. A null module means the executable
// throughout. The function declared here serves only by its address, from which ModuleFromAddress
// gets the handle of the library that contains it. A further library is loaded by path and freed
// again, to see its resources come and go.
extern "C" int pb_res_fixture_anchor();

namespace {

// The size counts the closing zero and the result does not, so size 8 leaves room for seven
// letters of "Postbell". With size 6 five bytes are free: "Grü" takes four, the fifth would be
// half of ß, and the result is 4.
TEST(ResLoadStringTest, CopiesAndCutsWithAZero) {
  // The umlaut text is split into two literals because a hex escape takes in every hex digit after
  // it, and the e would join \x9f.
  struct Case {
    UINT id;
    int size;
    int result;
    const char* text;
  } cases[] = {
      {IDS_TITLE, 100, 8, "Postbell"},
      {IDS_TITLE, 9, 8, "Postbell"},  // exactly room for the zero
      {IDS_TITLE, 8, 7, "Postbel"},
      {IDS_TITLE, 1, 0, ""},
      // "Grüße": a cut never splits the two bytes of ü or ß.
      {IDS_UMLAUTS, 100, 7, "Gr\xc3\xbc\xc3\x9f" "e"},
      {IDS_UMLAUTS, 4, 2, "Gr"},
      {IDS_UMLAUTS, 5, 4, "Gr\xc3\xbc"},
      {IDS_UMLAUTS, 6, 4, "Gr\xc3\xbc"},
      {IDS_EMPTY, 10, 0, ""},
      {4711, 10, 0, ""},  // missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " size " << c.size);
    char buf[128];
    // The filling shows up both a missing zero and a write beyond the given size.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadString(nullptr, c.id, buf, c.size), c.result);
    EXPECT_STREQ(buf, c.text);
    EXPECT_EQ(buf[c.size], 'x') << "wrote past the buffer";
  }
}

// With size 0 there is no room even for the zero, so the buffer must stay as it was. A missing id
// with a real buffer differs: it leaves an empty string.
TEST(ResLoadStringTest, NoBufferOrNoRoomWritesNothing) {
  char buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE, buf, 0), 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(LoadString(nullptr, IDS_TITLE, nullptr, 10), 0);
}

TEST(ResFindResourceTest, HandsOutTheCompiledStructs) {
  const plat::res::DialogTemplate* d = plat::res::FindDialog(nullptr, IDD_SMALL);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption, "Small");

  for (LPCSTR name : {MAKEINTRESOURCE(IDD_SMALL), static_cast<LPCSTR>("#100")}) {
    HRSRC r = FindResource(nullptr, name, RT_DIALOG);
    ASSERT_NE(r, nullptr);
    HGLOBAL g = LoadResource(nullptr, r);
    // Compared by address: the locked resource is the very struct that FindDialog returns, not a
    // copy or a binary template.
    EXPECT_EQ(LockResource(g), d);
    EXPECT_EQ(SizeofResource(nullptr, r), sizeof(plat::res::DialogTemplate));
  }

  HRSRC s = FindResource(nullptr, MAKEINTRESOURCE(IDS_TITLE), RT_STRING);
  ASSERT_NE(s, nullptr);
  auto* entry = static_cast<const plat::res::StringEntry*>(LockResource(LoadResource(nullptr, s)));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text, "Postbell");
  // For a string the size is that of its text, eight letters and one more byte, not that of the
  // StringEntry.
  EXPECT_EQ(SizeofResource(nullptr, s), 9u);

  EXPECT_EQ(LockResource(LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(IDR_MENU), RT_MENU))),
            plat::res::FindMenu(nullptr, IDR_MENU));
  EXPECT_EQ(LockResource(LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(IDR_MENU), RT_ACCELERATOR))),
            plat::res::FindAccelerators(nullptr, IDR_MENU));
  EXPECT_EQ(LockResource(LoadResource(nullptr, FindResource(nullptr, MAKEINTRESOURCE(IDR_MENU), RT_GROUP_ICON))),
            plat::res::FindIcon(nullptr, IDR_MENU));
}

TEST(ResFindResourceTest, WhatIsNotThereIsNull) {
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(999), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDD_SMALL), RT_MENU), nullptr);  // right id, wrong type
  EXPECT_EQ(FindResource(nullptr, "SMALL", RT_DIALOG), nullptr);                   // we have no named resources
  EXPECT_EQ(FindResource(nullptr, "#10x", RT_DIALOG), nullptr);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(IDD_SMALL), RT_BITMAP), nullptr);
  EXPECT_EQ(plat::res::FindDialog(nullptr, 999), nullptr);
  // The address of a local stands for a handle that no lookup gave out; it must be refused.
  int not_a_handle = 0;
  EXPECT_EQ(LockResource(reinterpret_cast<HGLOBAL>(&not_a_handle)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&not_a_handle)), 0u);
}

// The one reading of resource names that LoadMenu, LoadAccelerators,
// LoadIcon and FindResource all go by.
TEST(ResResourceNumberTest, NumbersAndWhatIsNotANumber) {
  // Numbers span 16 bits, 0 to 65535. Since "#0" is a valid 0, failure needs a value outside that
  // range, -1.
  const struct {
    LPCSTR name;
    int number;
  } rows[] = {
      {MAKEINTRESOURCE(7), 7}, {MAKEINTRESOURCE(0xffff), 0xffff}, {"#12", 12}, {"#0", 0},
      {"#65535", 65535},
      {"SMALL", -1}, {"", -1}, {"#", -1}, {"#12x", -1}, {"#-1", -1}, {"#65536", -1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(plat::res::ResourceNumber(r.name), r.number)
        << (IS_INTRESOURCE(r.name) ? "(number)" : r.name);
}

TEST(ResModuleResourcesTest, NullModuleIsTheExecutable) {
  HINSTANCE self = GetModuleHandle(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(plat::res::ModuleResources(nullptr), plat::res::ModuleResources(self));
  EXPECT_NE(plat::res::ModuleResources(nullptr), nullptr);
  EXPECT_EQ(plat::res::FindString(self, IDS_TITLE), plat::res::FindString(nullptr, IDS_TITLE));
}

TEST(ResModuleResourcesTest, ALibraryKeepsItsOwnResources) {
  HINSTANCE lib = plat::kernel::ModuleFromAddress(reinterpret_cast<const void*>(&pb_res_fixture_anchor));
  ASSERT_NE(lib, nullptr);
  // Were the fixture linked into the program itself, the checks below would not compare two
  // modules.
  ASSERT_NE(lib, GetModuleHandle(nullptr));
  char buf[64];
  EXPECT_EQ(LoadString(lib, IDS_LIBRARY_ONLY, buf, sizeof buf), 16);
  EXPECT_STREQ(buf, "from the library");
  // The same id means each module's own string.
  LoadString(lib, IDS_TITLE, buf, sizeof buf);
  EXPECT_STREQ(buf, "Library title");
  LoadString(nullptr, IDS_TITLE, buf, sizeof buf);
  EXPECT_STREQ(buf, "Postbell");
  // The program does not see the library's strings.
  EXPECT_EQ(LoadString(nullptr, IDS_LIBRARY_ONLY, buf, sizeof buf), 0);
  // The program has this dialog, so null shows that a library's lookup does not fall back to the
  // executable.
  EXPECT_EQ(plat::res::FindDialog(lib, IDD_SMALL), nullptr);
}

TEST(ResModuleResourcesTest, AnUnloadedLibraryLeavesNoResourcesBehind) {
  HINSTANCE lib = LoadLibrary(PB_RES_LOADABLE);
  ASSERT_GT(reinterpret_cast<uintptr_t>(lib), 32u);
  char buf[64];
  EXPECT_EQ(LoadString(lib, IDS_LIBRARY_ONLY, buf, sizeof buf), 16);
  const plat::res::ResourceSet* set = plat::res::ModuleResources(lib);
  EXPECT_NE(set, nullptr);
  FreeLibrary(lib);
  // The stale handle is now only a key to look up, and must find nothing.
  EXPECT_EQ(LoadString(lib, IDS_LIBRARY_ONLY, buf, sizeof buf), 0);
  EXPECT_EQ(plat::res::ModuleResources(lib), nullptr);
}

}  // namespace
