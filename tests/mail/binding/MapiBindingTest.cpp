// BindMapi and CVersion against real copies of MAPI.DLL with other version
// blocks, placed in a private Windows directory. The test programs live
// outside the bin folder, so LoadLibrary finds only what the test puts
// there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/AppGlobals.h"
#include "mail/CVersion.h"
#include "mail/MapiBinding.h"

namespace fs = std::filesystem;

// The start-up facts that BindMapi fills; the rest of the program's
// globals are not needed here.
AppEnvRecord AppEnv = {};

namespace {

// Each value other than None stands for a file that copy_path can find. None yields an empty path,
// and place treats it as "leave this name absent".
enum class Copy { None, V4, V3, NoBlock, Standin };

fs::path copy_path(Copy c) {
  fs::path tests = fs::path(PB_BIN_DIR).parent_path() / "tests" / "mapi-copies";
  switch (c) {
    case Copy::V4: return fs::path(PB_BIN_DIR) / "MAPI.DLL";
    case Copy::V3: return tests / "v3" / "MAPI.DLL";
    case Copy::NoBlock: return tests / "none" / "MAPI.DLL";
    case Copy::Standin: return tests / "mapi32" / "MAPI32.DLL";
    case Copy::None: break;
  }
  return {};
}

class Binding : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so the template has to be a writable array and not a string
  // literal. Each test gets a directory of its own, named by POSTBELL_WINDIR before any library is
  // looked up.
  void SetUp() override {
    char tmpl[] = "/tmp/pbbind-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    windir = tmpl;
    setenv("POSTBELL_WINDIR", tmpl, 1);
  }
  // The library is released before its file is removed. The error_code overload reports a failed
  // removal through ec, so cleanup does not throw.
  void TearDown() override {
    ReleaseMapi();
    std::error_code ec;
    fs::remove_all(windir, ec);
  }
  // The ASSERT ends only this helper when a copy is missing; the calling test runs on with the
  // failure recorded.
  void place(Copy c, const char* as) {
    if (c == Copy::None) return;
    ASSERT_TRUE(fs::exists(copy_path(c))) << copy_path(c);
    fs::copy_file(copy_path(c), windir / as);
  }
  // Each comparison adds 0 or 1, so a full binding gives 12 and a released or missing library
  // gives 0.
  static int bound_entries() {
    const void* entries[] = {
        (const void*)MapiFns.MAPILogon,       (const void*)MapiFns.MAPILogoff,
        (const void*)MapiFns.MAPISendMail,    (const void*)MapiFns.MAPISendDocuments,
        (const void*)MapiFns.MAPIFindNext,    (const void*)MapiFns.MAPIReadMail,
        (const void*)MapiFns.MAPISaveMail,    (const void*)MapiFns.MAPIDeleteMail,
        (const void*)MapiFns.MAPIFreeBuffer,  (const void*)MapiFns.MAPIAddress,
        (const void*)MapiFns.MAPIDetails,     (const void*)MapiFns.MAPIResolveName};
    int n = 0;
    for (const void* e : entries) n += e != nullptr;
    return n;
  }
  fs::path windir;
};

struct BindCase {
  const char* name;
  Copy mapi;    // installed as MAPI.DLL
  Copy mapi32;  // installed as MAPI32.DLL
  int result;
  int new_mapi;
  int entries;
};

const BindCase kCases[] = {
    {"version4", Copy::V4, Copy::None, 0, 1, 12},
    {"version3_with_mapi32_version4", Copy::V3, Copy::Standin, 0, 1, 12},
    {"version3_alone", Copy::V3, Copy::None, 0, 0, 12},
    {"no_version_block", Copy::NoBlock, Copy::None, 0, 0, 12},
    {"library_without_the_names", Copy::Standin, Copy::None, 0, 1, 0},
    {"only_mapi32_version4", Copy::None, Copy::Standin, 2, 1, 0},
    {"nothing_installed", Copy::None, Copy::None, 2, 0, 0},
};

class BindMapiCases : public Binding, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BindMapiCases, SetsTheLevelAndTheEntries) {
  const BindCase& c = GetParam();
  place(c.mapi, "MAPI.DLL");
  place(c.mapi32, "MAPI32.DLL");
  EXPECT_EQ(BindMapi(), c.result);
  EXPECT_EQ(AppEnv.bNewMapi, c.new_mapi);
  // The two level flags are complements: a row with new_mapi 1 expects bOldMapi 0, and the other
  // way round.
  EXPECT_EQ(AppEnv.bOldMapi, 1 - c.new_mapi);
  EXPECT_EQ(bound_entries(), c.entries);
  // A null handle goes with result 2 alone. The library without the names returns 0 and keeps its
  // handle, although no entry was bound.
  EXPECT_EQ(hMapiLib == 0, c.result == 2);
  // A null entry is a failed call, never a call.
  EXPECT_EQ(MapiCall(MapiFns.MAPILogoff, LHANDLE(12345), ULONG_PTR(0), FLAGS(0), ULONG(0)),
            c.entries ? ULONG(MAPI_E_INVALID_SESSION) : ULONG(MAPI_E_FAILURE));
  // TearDown releases once more after this, so a second release has to be harmless.
  ReleaseMapi();
  EXPECT_EQ(bound_entries(), 0);
  EXPECT_EQ(hMapiLib, (HINSTANCE)0);
}

// The row's name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Installs, BindMapiCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Binding, CVersionReadsTheBlockOrLeavesEverythingEmpty) {
  place(Copy::V3, "MAPI.DLL");
  CVersion v3("MAPI.DLL");
  EXPECT_EQ(v3.m_bValid, 1);
  EXPECT_EQ(v3.m_nProductMajor, 3);
  EXPECT_EQ(v3.m_nProductMinor, 2);
  // The high word is the major number and the low word the minor: 3 and 2 give 0x00030002.
  EXPECT_EQ(v3.m_dwProductVersionMS, 0x00030002u);
  EXPECT_EQ(v3.m_strProductVersion, "3.2.0.0");
  EXPECT_EQ(v3.m_strFileVersion, "3.2.0.0");

  // Only MAPI.DLL was placed, so both names are absent. The four words are joined by OR because
  // the result is 0 only if each of them is.
  for (const char* absent : {"MAPI32.DLL", "NOSUCH.DLL"}) {
    CVersion v(absent);
    EXPECT_EQ(v.m_bValid, 0);
    EXPECT_EQ(v.m_dwFileVersionMS | v.m_dwFileVersionLS | v.m_dwProductVersionMS |
                  v.m_dwProductVersionLS,
              0u);
    EXPECT_EQ(v.m_nProductMajor, 0);
    EXPECT_TRUE(v.m_strFileVersion.empty());
    EXPECT_TRUE(v.m_strProductVersion.empty());
  }

  // Created from its run-time class, as the framework would.
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CVersion)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CVersion)));
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "CVersion");
  EXPECT_EQ(static_cast<CVersion*>(made.get())->m_bValid, 0);
}

}  // namespace
