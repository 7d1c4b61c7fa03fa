#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rtl {
namespace {

// Records, when destroyed, its own name and whether it and its owner were already marked
// destroying; keeps a link that free notification clears.
class TProbe : public TComponent {
public:
  explicit TProbe(TComponent* owner, std::vector<std::string>* log = nullptr) : TComponent(owner), log_(log) {}
  ~TProbe() override {
    if (log_ != nullptr) {
      bool ownerDestroying = Owner() == nullptr || Owner()->InState(csDestroying);
      log_->push_back(GetName() + (InState(csDestroying) && ownerDestroying ? "" : "!not destroying"));
    }
  }
  const char* ClassName() const override { return "TProbe"; }

  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    notifications.push_back((operation == opInsert ? "+" : "-") + component->GetName());
    if (operation == opRemove && component == link) link = nullptr;
  }

  void SetLink(TComponent* target) {
    if (link != nullptr) link->RemoveFreeNotification(this);
    link = target;
    if (target != nullptr) target->FreeNotification(this);
  }

  TComponent* link = nullptr;
  std::vector<std::string> notifications;

private:
  std::vector<std::string>* log_;
};

TProbe* Named(TProbe* p, const char* name) {
  p->SetName(name);
  return p;
}

TEST(ComponentTest, OwnerDestroysWhatItOwnsLastFirstAfterMarkingEverythingDestroying) {
  std::vector<std::string> log;
  {
    TProbe owner(nullptr);
    Named(new TProbe(&owner, &log), "A");
    TProbe* b = Named(new TProbe(&owner, &log), "B");
    Named(new TProbe(b, &log), "B1");  // owned by B, destroyed with it
    Named(new TProbe(&owner, &log), "C");
    owner.Destroying();  // what a derived destructor does first
    EXPECT_TRUE(b->InState(csDestroying));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "B1", "A"}));
}

TEST(ComponentTest, ComponentDestroyedAloneLeavesItsOwnerAndSiblingsAreTold) {
  TProbe owner(nullptr);
  TProbe* a = Named(new TProbe(&owner), "A");
  TProbe* b = Named(new TProbe(&owner), "B");
  EXPECT_EQ(a->notifications, (std::vector<std::string>{"+"}));  // told of B before B is named
  ASSERT_EQ(owner.ComponentCount(), 2);
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  EXPECT_EQ(b->notifications, (std::vector<std::string>{"-A"}));
  EXPECT_THROW((void)owner.Components(1), EListError);
  EXPECT_THROW((void)owner.Components(-1), EListError);
}

TEST(ComponentTest, FreeNotificationClearsLinksInBothDirections) {
  auto holder = std::make_unique<TProbe>(nullptr);
  TProbe otherOwner(nullptr);
  TProbe* target = Named(new TProbe(&otherOwner), "Target");
  holder->SetLink(target);
  delete target;
  EXPECT_EQ(holder->link, nullptr);

  // The holder going first must leave nothing behind in the target (ASan checks the later
  // destruction of the target).
  TProbe* target2 = Named(new TProbe(&otherOwner), "Target2");
  holder->SetLink(target2);
  holder.reset();
  delete target2;

  // A link given up is not told.
  TProbe watcher(nullptr);
  TProbe* target3 = Named(new TProbe(&otherOwner), "Target3");
  watcher.SetLink(target3);
  watcher.SetLink(nullptr);
  delete target3;
  EXPECT_TRUE(watcher.notifications.empty());
}

TEST(ComponentTest, LinkedComponentsDestroyedTogetherWithTheirOwner) {
  // A link between two components of one owner is cleared whichever goes first.
  TProbe owner(nullptr);
  TProbe* user = Named(new TProbe(&owner), "User");
  TProbe* used = Named(new TProbe(&owner), "Used");
  user->SetLink(used);
  used->SetLink(user);
  owner.DestroyComponents();
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(ComponentTest, NamesAreIdentifiersUniqueWithinTheOwnerWithoutRegardToCase) {
  TProbe owner(nullptr);
  TProbe* a = Named(new TProbe(&owner), "Memo1");
  TProbe* b = new TProbe(&owner);
  struct Row {
    const char* name;
    bool ok;
  } rows[] = {{"", true},   {"_x9", true},  {"Memo2", true}, {"memo1", false},
              {"9a", false}, {"a b", false}, {"a.b", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.ok) {
      EXPECT_NO_THROW(b->SetName(row.name));
      EXPECT_EQ(b->GetName(), row.name);
    } else {
      EXPECT_THROW(b->SetName(row.name), EComponentError);
    }
  }
  EXPECT_EQ(owner.FindComponent("MEMO1"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  new TProbe(&owner);  // several unnamed components are fine
  EXPECT_EQ(owner.ComponentCount(), 3);
}

TEST(ComponentTest, InsertComponentMovesOwnershipAndPassesDesigning) {
  TProbe first(nullptr);
  TProbe second(nullptr);
  second.SetDesigning(true);
  TProbe* c = Named(new TProbe(&first), "C");
  second.InsertComponent(c);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_TRUE(c->InState(csDesigning));
  Named(new TProbe(&second), "Other");
  EXPECT_THROW(second.InsertComponent(Named(new TProbe(&first), "other")), EComponentError);
  EXPECT_EQ(first.ComponentCount(), 1);  // refused: stays with its first owner
}

class TRegistered : public TComponent {
public:
  using TComponent::TComponent;
  const char* ClassName() const override { return "TRegistered"; }
};
class TOtherRegistered : public TComponent {
public:
  using TComponent::TComponent;
};

TEST(ComponentTest, ClassRegistryCreatesByNameWithOwner) {
  RegisterClass<TRegistered>("TRegistered");
  EXPECT_EQ(&RegisterClass<TRegistered>("TRegistered"), &FindClass("tregistered"));  // registering again is harmless
  TProbe owner(nullptr);
  TComponent* made = FindClass("TRegistered").Create(&owner);
  EXPECT_NE(dynamic_cast<TRegistered*>(made), nullptr);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(ClassOf(*made), &FindClass("TRegistered"));

  EXPECT_EQ(GetClass("TNope"), nullptr);
  try {
    (void)FindClass("TNope");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TNope not found");
  }
  EXPECT_THROW(RegisterClass<TOtherRegistered>("TREGISTERED"), EComponentError);
}

}  // namespace
}  // namespace rtl
