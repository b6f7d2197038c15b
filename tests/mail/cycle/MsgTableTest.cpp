// The message table: keys, look-up, growth, removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mail/MsgTable.h"

namespace {

// Every case runs with the key index and with the linear look-up alone.
class MsgTableTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ResetMsgTable();
    SetMsgTableIndexed(GetParam());
  }
  void TearDown() override {
    pfnMsgTableAlloc = GlobalAlloc;
    pfnMsgTableReAlloc = GlobalReAlloc;
    ResetMsgTable();
    SetMsgTableIndexed(true);
  }
  static std::string Key(const char* id, bool whole_id, const char* from = "Ann Smith",
                         const char* subject = "Lunch", const char* date = "2024/03/01 08:00") {
    char key[kMsgKeySize];
    BuildMsgKey(key, sizeof key, id, whole_id, from, subject, date);
    return key;
  }
};

TEST_P(MsgTableTest, KeyIsIdSenderSubjectDateWithTheIdCutOutsideExchange) {
  EXPECT_EQ(Key("0123456789ABCDEFGHIJ", true), "0123456789ABCDEFGHIJAnn SmithLunch2024/03/01 08:00");
  EXPECT_EQ(Key("0123456789ABCDEFGHIJ", false), "0123456789ABCDEAnn SmithLunch2024/03/01 08:00");
  EXPECT_EQ(Key("short", false, "Bob", nullptr, "d"), "shortBobd");
}

TEST_P(MsgTableTest, EqualKeysShareOneRecord) {
  // Two messages whose identifiers differ only after the 15th character,
  // with the same sender, subject and date, are one message to Microsoft
  // Mail; the Exchange client's whole identifiers keep them apart.
  int a = AddMsgRecord(Key("000000000000001-first", false).c_str());
  int b = AddMsgRecord(Key("000000000000001-second", false).c_str());
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(nMsgCount, 1);
  EXPECT_EQ(AddMsgRecord(Key("000000000000001-first", true).c_str()), 1);
  EXPECT_EQ(AddMsgRecord(Key("000000000000001-second", true).c_str()), 2);
}

TEST_P(MsgTableTest, KeysDifferingInLetterCaseFindTheSameRecord) {
  ASSERT_EQ(AddMsgRecord("abcAnn SmithLunch"), 0);
  EXPECT_EQ(FindMsgRecord("ABCANN SMITHLUNCH"), 0);
  EXPECT_EQ(AddMsgRecord("AbcAnn smithLUNCH"), 0);
  EXPECT_EQ(nMsgCount, 1);
  EXPECT_EQ(FindMsgRecord("abcAnn SmithLunc"), -1);
}

TEST_P(MsgTableTest, EmptyTableFindsNothing) {
  EXPECT_EQ(FindMsgRecord("x"), -1);
  EXPECT_EQ(hMsgTable, nullptr);
  EXPECT_EQ(MsgRecordAt(0), nullptr);
}

TEST_P(MsgTableTest, PresentKeyReturnsItsIndexAndLeavesTheRecordUntouched) {
  AddMsgRecord("k0");
  AddMsgRecord("k1");
  MsgRecord* r = MsgRecordAt(1);
  r->bSuppressed = 1;
  r->nRemindTicks = 7;
  r->nPopupSlot = 3;
  std::strcpy(r->szMsgId, "id-1");
  EXPECT_EQ(AddMsgRecord("K1"), 1);
  EXPECT_EQ(nMsgCount, 2);
  r = MsgRecordAt(1);
  EXPECT_EQ(r->bSuppressed, 1);
  EXPECT_EQ(r->nRemindTicks, 7);
  EXPECT_EQ(r->nPopupSlot, 3);
  EXPECT_STREQ(r->szMsgId, "id-1");
  EXPECT_STREQ(r->szKey, "k1");  // the first spelling stays
}

TEST_P(MsgTableTest, GrowthKeepsEveryRecordAndZeroesTheNewOne) {
  // Many additions, so the block is reallocated (and may move) many times.
  for (int i = 0; i < 300; ++i) {
    std::string key = "key" + std::to_string(i);
    ASSERT_EQ(AddMsgRecord(key.c_str()), i);
    const MsgRecord* r = MsgRecordAt(i);
    EXPECT_EQ(r->bSeen | r->bSuppressed | r->bPopupOpen | r->nRemindTicks | r->nPopupSlot | r->bChimed, 0);
    EXPECT_EQ(r->pPopup, nullptr);
    MsgRecordAt(i)->nRemindTicks = static_cast<int16_t>(i);
  }
  EXPECT_EQ(GlobalSize(hMsgTable), 300 * sizeof(MsgRecord));
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(MsgRecordAt(i)->nRemindTicks, i);
    EXPECT_EQ(FindMsgRecord(("KEY" + std::to_string(i)).c_str()), i);
  }
}

TEST_P(MsgTableTest, RemovalInTheMiddleShiftsLaterRecordsWhole) {
  for (const char* k : {"a", "b", "c", "d"}) AddMsgRecord(k);
  MsgRecordAt(2)->nRemindTicks = 5;
  std::strcpy(MsgRecordAt(3)->szMsgId, "id-d");
  RemoveMsgRecord(1);
  ASSERT_EQ(nMsgCount, 3);
  EXPECT_EQ(FindMsgRecord("a"), 0);
  EXPECT_EQ(FindMsgRecord("b"), -1);
  EXPECT_EQ(FindMsgRecord("c"), 1);
  EXPECT_EQ(MsgRecordAt(1)->nRemindTicks, 5);
  EXPECT_EQ(FindMsgRecord("d"), 2);
  EXPECT_STREQ(MsgRecordAt(2)->szMsgId, "id-d");
  // The block is not shrunk; the next addition sizes it to the count + 1.
  EXPECT_EQ(GlobalSize(hMsgTable), 4 * sizeof(MsgRecord));
  EXPECT_EQ(AddMsgRecord("e"), 3);
  EXPECT_EQ(GlobalSize(hMsgTable), 4 * sizeof(MsgRecord));
  RemoveMsgRecord(3);  // the last one
  RemoveMsgRecord(7);  // out of range: nothing
  EXPECT_EQ(nMsgCount, 3);
}

TEST_P(MsgTableTest, RemovingTheUnseenKeepsTheOthersWholeAndInOrder) {
  // Unseen records at the start, in the middle, side by side and at the end.
  const char* keys[] = {"a", "b", "c", "d", "e", "f", "g"};
  const bool seen[] = {false, true, false, false, true, true, false};
  for (int i = 0; i < 7; ++i) {
    AddMsgRecord(keys[i]);
    MsgRecordAt(i)->bSeen = seen[i];
    MsgRecordAt(i)->nRemindTicks = static_cast<int16_t>(10 + i);
    std::strcpy(MsgRecordAt(i)->szMsgId, (std::string("id-") + keys[i]).c_str());
  }
  RemoveUnseenMsgRecords();
  ASSERT_EQ(nMsgCount, 3);
  const char* kept[] = {"b", "e", "f"};
  const int was_at[] = {1, 4, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FindMsgRecord(kept[i]), i) << kept[i];
    EXPECT_EQ(MsgRecordAt(i)->nRemindTicks, 10 + was_at[i]);
    EXPECT_STREQ(MsgRecordAt(i)->szMsgId, (std::string("id-") + kept[i]).c_str());
  }
  for (const char* gone : {"a", "c", "d", "g"}) EXPECT_EQ(FindMsgRecord(gone), -1) << gone;
  // Nothing unseen: nothing moves; all unseen: the table is empty.
  RemoveUnseenMsgRecords();
  EXPECT_EQ(nMsgCount, 3);
  for (int i = 0; i < 3; ++i) MsgRecordAt(i)->bSeen = 0;
  RemoveUnseenMsgRecords();
  EXPECT_EQ(nMsgCount, 0);
  EXPECT_EQ(FindMsgRecord("b"), -1);
  EXPECT_EQ(AddMsgRecord("b"), 0);
}

HGLOBAL refuse_alloc(UINT, DWORD) { return nullptr; }
HGLOBAL refuse_realloc(HGLOBAL, DWORD, UINT) { return nullptr; }

TEST_P(MsgTableTest, FailedGrowthLeavesTheTableAsItWas) {
  pfnMsgTableAlloc = refuse_alloc;
  EXPECT_EQ(AddMsgRecord("first"), -1);
  EXPECT_EQ(hMsgTable, nullptr);
  EXPECT_EQ(nMsgCount, 0);

  pfnMsgTableAlloc = GlobalAlloc;
  AddMsgRecord("a");
  AddMsgRecord("b");
  MsgRecordAt(1)->bSuppressed = 1;
  HGLOBAL block = hMsgTable;
  pfnMsgTableReAlloc = refuse_realloc;
  EXPECT_EQ(AddMsgRecord("c"), -1);
  EXPECT_EQ(hMsgTable, block);
  EXPECT_EQ(nMsgCount, 2);
  EXPECT_EQ(FindMsgRecord("b"), 1);
  EXPECT_EQ(MsgRecordAt(1)->bSuppressed, 1);
  // A key already present needs no growth and is still found.
  EXPECT_EQ(AddMsgRecord("a"), 0);

  pfnMsgTableReAlloc = GlobalReAlloc;
  EXPECT_EQ(AddMsgRecord("c"), 2);
}

TEST_P(MsgTableTest, OverlongKeysAreCutTheSameWayWhereverTheyAreBuilt) {
  std::string subject(700, 's');
  std::string a = Key("id", true, "Ann", subject.c_str());
  std::string b = Key("id", true, "Ann", (subject + "tail").c_str());
  EXPECT_EQ(a.size(), size_t(kMaxKeyLength));
  EXPECT_EQ(a, b);
  ASSERT_EQ(AddMsgRecord(a.c_str()), 0);
  EXPECT_EQ(FindMsgRecord(b.c_str()), 0);

  // A cut never splits a UTF-8 character: "ü" is two bytes and would
  // straddle the 511th byte.
  std::string name = std::string(kMaxKeyLength - 3, 'x') + "\xC3\xBC\xC3\xBC";
  std::string k = Key("", true, name.c_str(), nullptr, "");
  EXPECT_EQ(k.size(), size_t(kMaxKeyLength - 1));
  EXPECT_EQ(k.substr(k.size() - 2), "\xC3\xBC");
}

INSTANTIATE_TEST_SUITE_P(LookUp, MsgTableTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Indexed" : "Linear"; });

}  // namespace
