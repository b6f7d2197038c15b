// Several stores seen as one, over stores that fail when told to: the
// merged order, identifiers that route back to their store, and what a
// walk reports of a store whose server does not answer.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "mapi.h"
#include "net/LinkBudget.h"
#include "store/CompositeStore.h"

namespace pbmapi {
namespace {

// A store held in memory; `down` makes every operation fail as an
// unreachable server does. Remote stores have a link budget.
class FakeStore : public Store {
 public:
  struct Msg {
    int64_t received;
    bool unread;
  };
  explicit FakeStore(bool remote) : m_budget(LinkTimes{}, LinkLimits{}), m_remote(remote) {}

  std::map<std::string, Msg> msgs;  // in the store's own order (by id)
  bool down = false;
  std::vector<std::string> removed;
  bool listed = false;  // tells a message's state from its listing, as a Maildir does
  int reads = 0;
  std::map<std::string, std::vector<std::string>> files;  // known without the body

  uint32_t find_next(const FindQuery& q, const std::string& seed, std::string* out) override {
    if (down) return MAPI_E_NETWORK_FAILURE;
    auto it = seed.empty() ? msgs.begin() : msgs.upper_bound(seed);
    while (it != msgs.end() && q.unread_only && !it->second.unread) ++it;
    if (it == msgs.end()) return MAPI_E_NO_MESSAGES;
    *out = it->first;
    return SUCCESS_SUCCESS;
  }
  uint32_t read_raw(const std::string& id, ReadPart, std::string* raw, StoreEntry* e) override {
    if (down) return MAPI_E_NETWORK_FAILURE;
    ++reads;
    auto it = msgs.find(id);
    if (it == msgs.end()) return MAPI_E_INVALID_MESSAGE;
    *raw = "Subject: " + id + "\r\n\r\n";
    *e = {id, it->second.unread, it->second.received};
    return SUCCESS_SUCCESS;
  }
  uint32_t mark_read(const std::string& id) override {
    if (down) return MAPI_E_NETWORK_FAILURE;
    if (!msgs.count(id)) return MAPI_E_INVALID_MESSAGE;
    msgs[id].unread = false;
    return SUCCESS_SUCCESS;
  }
  uint32_t save(const std::string&, bool unread, const std::string& replace,
                std::string* id) override {
    if (!replace.empty()) msgs.erase(replace);
    *id = "saved" + std::to_string(msgs.size());
    msgs[*id] = {999, unread};
    return SUCCESS_SUCCESS;
  }
  uint32_t remove(const std::string& id) override {
    if (down) return MAPI_E_NETWORK_FAILURE;
    if (msgs.erase(id) == 0) return MAPI_E_INVALID_MESSAGE;
    removed.push_back(id);
    return SUCCESS_SUCCESS;
  }
  uint32_t erase(const std::string& id) override { return remove(id); }
  uint32_t keep_sent(const std::string&) override { return SUCCESS_SUCCESS; }
  LinkBudget* link_budget() override { return m_remote ? &m_budget : nullptr; }
  bool listed_entry(const std::string& id, StoreEntry* e) override {
    auto it = msgs.find(id);
    if (!listed || it == msgs.end()) return false;
    *e = {id, it->second.unread, it->second.received};
    return true;
  }
  bool envelope_files(const std::string& id, std::vector<std::string>* names) override {
    auto it = files.find(id);
    if (it == files.end()) return false;
    *names = it->second;
    return true;
  }

 private:
  LinkBudget m_budget;
  bool m_remote;
};

class Composite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<CompositeStore::Member> members;
    for (int i = 0; i < 3; ++i) {
      auto s = std::make_unique<FakeStore>(i > 0);
      stores[i] = s.get();
      members.push_back({"store" + std::to_string(i + 1), std::move(s)});
    }
    composite = std::make_unique<CompositeStore>(std::move(members));
  }

  std::vector<std::string> walk(bool unread_only = true) {
    FindQuery q;
    q.unread_only = unread_only;
    std::vector<std::string> ids;
    std::string seed, id;
    uint32_t rc;
    while ((rc = composite->find_next(q, seed, &id)) == SUCCESS_SUCCESS) {
      ids.push_back(id);
      seed = id;
    }
    EXPECT_EQ(rc, (uint32_t)MAPI_E_NO_MESSAGES);
    return ids;
  }

  FakeStore* stores[3];
  std::unique_ptr<CompositeStore> composite;
};

TEST_F(Composite, MergesByDeliveryTimeAndRoutesEveryOperationToItsStore) {
  stores[0]->msgs = {{"a", {30, true}}, {"b", {10, true}}};
  stores[1]->msgs = {{"1.5", {20, true}}, {"1.6", {30, true}}, {"1.7", {5, false}}};
  stores[2]->msgs = {{"1.5", {10, true}}};
  // Ties go by the store's place.
  EXPECT_EQ(walk(), (std::vector<std::string>{"1:b", "3:1.5", "2:1.5", "1:a", "2:1.6"}));
  EXPECT_EQ(walk(false).front(), "2:1.7");

  std::string raw;
  StoreEntry e;
  ASSERT_EQ(composite->read_raw("3:1.5", ReadPart::HeadersOnly, &raw, &e), SUCCESS_SUCCESS);
  EXPECT_EQ(raw, "Subject: 1.5\r\n\r\n");
  EXPECT_EQ(e.id, "3:1.5");
  ASSERT_EQ(composite->mark_read("2:1.5"), SUCCESS_SUCCESS);
  EXPECT_FALSE(stores[1]->msgs["1.5"].unread);
  EXPECT_TRUE(stores[2]->msgs["1.5"].unread);
  ASSERT_EQ(composite->remove("3:1.5"), SUCCESS_SUCCESS);
  EXPECT_EQ(stores[2]->removed, std::vector<std::string>{"1.5"});
  EXPECT_EQ(stores[1]->msgs.count("1.5"), 1u);

  // New messages go to the first store; a replacement to the one named.
  std::string id;
  ASSERT_EQ(composite->save("x", true, "", &id), SUCCESS_SUCCESS);
  EXPECT_EQ(id.substr(0, 2), "1:");
  ASSERT_EQ(composite->save("x", true, "2:1.6", &id), SUCCESS_SUCCESS);
  EXPECT_EQ(id.substr(0, 2), "2:");
  EXPECT_EQ(stores[1]->msgs.count("1.6"), 0u);
}

// A multi-store profile's envelope reads are served like a single
// store's: a store that tells a message's state from its listing answers
// for it (and is not read to make the walk), and a store that knows a
// message's files names them.
TEST_F(Composite, ListingStateAndFileNamesComeFromTheStoreNamed) {
  stores[0]->listed = true;
  stores[0]->msgs = {{"a", {30, true}}, {"b", {10, false}}};
  stores[1]->msgs = {{"1.5", {20, true}}};
  stores[1]->files = {{"1.5", {"report.pdf"}}};
  EXPECT_EQ(walk(false), (std::vector<std::string>{"1:b", "2:1.5", "1:a"}));
  EXPECT_EQ(stores[0]->reads, 0);
  EXPECT_EQ(stores[1]->reads, 1);

  StoreEntry e;
  ASSERT_TRUE(composite->listed_entry("1:b", &e));
  EXPECT_EQ(e.id, "1:b");
  EXPECT_FALSE(e.unread);
  EXPECT_EQ(e.received, 10);
  std::vector<std::string> names;
  ASSERT_TRUE(composite->envelope_files("2:1.5", &names));
  EXPECT_EQ(names, std::vector<std::string>{"report.pdf"});
  // The other way round, and for identifiers that name no store, neither
  // answers.
  for (const char* id : {"2:1.5", "1:zz", "4:a", "a", "1:"}) EXPECT_FALSE(composite->listed_entry(id, &e)) << id;
  for (const char* id : {"1:a", "2:1.6", "4:1.5", "1.5"}) EXPECT_FALSE(composite->envelope_files(id, &names)) << id;
}

TEST_F(Composite, IdentifiersThatNameNoStoreAreRefused) {
  stores[0]->msgs = {{"a", {1, true}}};
  walk();
  std::string raw, id;
  StoreEntry e;
  for (const char* bad : {"a", "0:a", "4:a", "1:", ":a", "01:a", "1~0123456789abcdef", "1x"})
    EXPECT_EQ(composite->read_raw(bad, ReadPart::Whole, &raw, &e),
              (uint32_t)MAPI_E_INVALID_MESSAGE)
        << bad;
  EXPECT_EQ(composite->find_next({}, "9:a", &id), (uint32_t)MAPI_E_INVALID_MESSAGE);
}

TEST_F(Composite, AnIdentifierTooLongWithItsPrefixIsHashedAndStillRoutes) {
  std::string inner(PB_MAPI_MAX_MSGID, 'm');
  stores[1]->msgs = {{inner, {1, true}}};
  std::vector<std::string> ids = walk();
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_LE(ids[0].size(), (size_t)PB_MAPI_MAX_MSGID);
  EXPECT_EQ(ids[0].substr(0, 2), "2~");
  ASSERT_EQ(composite->mark_read(ids[0]), SUCCESS_SUCCESS);
  EXPECT_FALSE(stores[1]->msgs[inner].unread);
}

TEST_F(Composite, AStoreThatFailsKeepsItsLastMessagesAndHidesNoOther) {
  stores[0]->msgs = {{"m1", {10, true}}};
  stores[1]->msgs = {{"1.1", {20, true}}, {"1.2", {25, true}}};
  stores[2]->msgs = {{"1.1", {30, true}}};
  ASSERT_EQ(walk().size(), 4u);

  // Read through the session before the server went: no longer unread.
  ASSERT_EQ(composite->mark_read("2:1.2"), SUCCESS_SUCCESS);
  stores[1]->down = true;
  stores[0]->msgs["m2"] = {40, true};
  EXPECT_EQ(walk(), (std::vector<std::string>{"1:m1", "2:1.1", "3:1.1", "1:m2"}));
  ASSERT_EQ(composite->failed_last_walk().size(), 1u);
  EXPECT_EQ(composite->failed_last_walk()[0].first, "store2");
  // Its envelope is the one last read; the whole message needs the server.
  std::string raw;
  StoreEntry e;
  ASSERT_EQ(composite->read_raw("2:1.1", ReadPart::HeadersOnly, &raw, &e), SUCCESS_SUCCESS);
  EXPECT_EQ(raw, "Subject: 1.1\r\n\r\n");
  EXPECT_TRUE(e.unread);
  EXPECT_EQ(composite->read_raw("2:1.1", ReadPart::Whole, &raw, &e),
            (uint32_t)MAPI_E_NETWORK_FAILURE);
  EXPECT_EQ(composite->remove("2:1.1"), (uint32_t)MAPI_E_NETWORK_FAILURE);

  // Back again: its part is current.
  stores[1]->down = false;
  stores[1]->msgs.erase("1.1");
  EXPECT_EQ(walk(), (std::vector<std::string>{"1:m1", "3:1.1", "1:m2"}));
  EXPECT_TRUE(composite->failed_last_walk().empty());

  // Every store down: nothing current to report, and the walk says so.
  for (FakeStore* s : stores) s->down = true;
  std::string id;
  EXPECT_EQ(composite->find_next({}, "", &id), (uint32_t)MAPI_E_NETWORK_FAILURE);
}

TEST_F(Composite, AMessageDeletedBeforeItsStoreFailsDoesNotComeBack) {
  stores[1]->msgs = {{"1.1", {20, true}}, {"1.2", {21, true}}};
  stores[0]->msgs = {{"m", {1, true}}};
  ASSERT_EQ(walk().size(), 3u);
  ASSERT_EQ(composite->remove("2:1.1"), SUCCESS_SUCCESS);
  stores[1]->down = true;
  EXPECT_EQ(walk(), (std::vector<std::string>{"1:m", "2:1.2"}));
}

}  // namespace
}  // namespace pbmapi
