// The object tree's lists and handles: nodes own their objects, removal keeps head and tail
// right, and a handle answers only while its object lives and only for its own kind.
#include <gtest/gtest.h>

#include <vector>

#include "orlix/objects.h"

namespace objects_test {

using namespace orlix;

// A list object that writes its number to a log when deleted.
class Item final : public Linkable {
 public:
  Item(int n, std::vector<int>* log) : number(n), deleted(log) {}
  ~Item() override { deleted->push_back(number); }
  int number;
  std::vector<int>* deleted;
};

std::vector<int> Numbers(const PList& list) {
  std::vector<int> out;
  list.ForEach<Item>([&](const Item& i) { out.push_back(i.number); });
  return out;
}

int NumberOf(const PLink* node) { return static_cast<const Item&>(*node->object).number; }

TEST(OrlixLists, RemovingTheTailOfTwoThenAppendingGivesTwoWithTheNewTail) {
  std::vector<int> deleted;
  PList list;
  list.AppendObject(std::make_unique<Item>(1, &deleted));
  list.AppendObject(std::make_unique<Item>(2, &deleted));
  list.Remove(list.Last());
  EXPECT_EQ(deleted, std::vector<int>{2});
  EXPECT_EQ(NumberOf(list.Last()), 1);
  list.AppendObject(std::make_unique<Item>(3, &deleted));
  EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3}));
  EXPECT_EQ(NumberOf(list.Last()), 3);
  EXPECT_EQ(list.Last()->next, nullptr);
  // Removing the head of a single node empties head and tail; appending then starts afresh.
  PList one;
  one.AppendObject(std::make_unique<Item>(7, &deleted));
  one.Remove(one.First());
  EXPECT_EQ(one.First(), nullptr);
  EXPECT_EQ(one.Last(), nullptr);
  one.AppendObject(std::make_unique<Item>(8, &deleted));
  EXPECT_EQ(one.First(), one.Last());
}

TEST(OrlixLists, RemovingAForeignNodeChangesNothing) {
  std::vector<int> deleted;
  PList list, other;
  list.AppendObject(std::make_unique<Item>(1, &deleted));
  list.AppendObject(std::make_unique<Item>(2, &deleted));
  other.AppendObject(std::make_unique<Item>(9, &deleted));
  list.Remove(other.First());
  list.Remove(nullptr);
  EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Numbers(other), std::vector<int>{9});
  EXPECT_TRUE(deleted.empty());
}

TEST(OrlixLists, PrependNextAndClearKeepTheListWhole) {
  std::vector<int> deleted;
  PList list;
  list.Prepend(new PLink(std::make_unique<Item>(2, &deleted)));  // onto an empty list: the tail too
  EXPECT_EQ(list.First(), list.Last());
  list.Prepend(new PLink(std::make_unique<Item>(1, &deleted)));
  list.AppendObject(std::make_unique<Item>(3, &deleted));
  EXPECT_EQ(Numbers(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.Next(nullptr), list.First());
  EXPECT_EQ(NumberOf(list.Next(list.First())), 2);
  list.RemoveIf([](const Linkable& l) { return static_cast<const Item&>(l).number != 2; });
  EXPECT_EQ(Numbers(list), std::vector<int>{2});
  EXPECT_EQ(list.First(), list.Last());
  list.Clear();
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  EXPECT_EQ(deleted, (std::vector<int>{1, 3, 2}));
}

TEST(OrlixHandles, AHandleAnswersOnlyForItsLiveObjectOfItsKind) {
  Guid app{};
  auto root = std::make_unique<Orlix>(app);
  const OrlixHandle rootHandle = root->handle;
  auto* service = root->services.AppendObject(
      std::make_unique<OrlixService>(*root, Guid{}, "Test", 0, 0));
  const OrlixHandle serviceHandle = service->handle;
  auto* session = service->sessions.AppendObject(
      std::make_unique<OrlixSession>(*service, Guid{}, "Game", 0, 4));
  auto* player = session->players.AppendObject(
      std::make_unique<OrlixPlayer>(session, 5, "Anna"));
  const OrlixHandle playerHandle = player->handle;

  EXPECT_NE(rootHandle, 0u);
  EXPECT_EQ(Find<Orlix>(rootHandle), root.get());
  EXPECT_EQ(Find<OrlixService>(serviceHandle), service);
  EXPECT_EQ(Find<OrlixPlayer>(playerHandle), player);
  // Foreign kinds and null.
  EXPECT_EQ(Find<OrlixSession>(playerHandle), nullptr);
  EXPECT_EQ(Find<OrlixPlayer>(serviceHandle), nullptr);
  EXPECT_EQ(Find<OrlixPlayer>(0), nullptr);
  EXPECT_EQ(Find<OrlixPlayer>(playerHandle ^ 0x00100000u), nullptr);  // another generation

  // Deleting the service deletes everything below it, handles included, and a new object in
  // the freed slot gets a handle of its own.
  root->services.Remove(root->services.First());
  EXPECT_EQ(Find<OrlixService>(serviceHandle), nullptr);
  EXPECT_EQ(Find<OrlixPlayer>(playerHandle), nullptr);
  std::vector<OrlixHandle> fresh;
  for (int i = 0; i < 8; ++i) {
    fresh.push_back(root->services
                        .AppendObject(std::make_unique<OrlixService>(*root, Guid{}, "S", 0, 0))
                        ->handle);
  }
  for (OrlixHandle h : fresh) {
    EXPECT_NE(h, serviceHandle);
    EXPECT_NE(h, playerHandle);
  }
  root.reset();
  EXPECT_EQ(Find<Orlix>(rootHandle), nullptr);
  for (OrlixHandle h : fresh) EXPECT_EQ(Find<OrlixService>(h), nullptr);
}

TEST(OrlixHandles, TheSystemPlayerHasAPermanentHandleAndNoSession) {
  OrlixPlayer& system = SystemPlayer();
  EXPECT_EQ(system.id, 0u);
  EXPECT_EQ(system.name, "System");
  EXPECT_EQ(system.owner, nullptr);
  EXPECT_NE(system.handle, 0u);
  EXPECT_EQ(Find<OrlixPlayer>(system.handle), &system);
}

TEST(OrlixHandles, ASlotWhoseGenerationIsSpentIsNeverReused) {
  // Churn one slot through every generation: each handle must differ from all earlier ones.
  Guid app{};
  Orlix root(app);
  std::vector<OrlixHandle> seen;
  for (int i = 0; i < 5000; ++i) {
    auto* s = root.services.AppendObject(
        std::make_unique<OrlixService>(root, Guid{}, "S", 0, 0));
    seen.push_back(s->handle);
    root.services.Clear();
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

}  // namespace objects_test
