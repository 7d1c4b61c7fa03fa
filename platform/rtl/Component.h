// TComponent: the class library's component with an owner, a name, a state and notifications,
// and the class registry through which form descriptions create components by class name.
//
// An owner destroys the components it owns when it is destroyed (the last one first); an
// owned component destroyed on its own leaves its owner's list. Destruction sets csDestroying
// on the component and on everything it owns before anything is freed. C++ runs a derived
// destructor before ~TComponent, so a class whose destructor can be called back (status
// reports, notifications) calls Destroying() first in its own destructor.
// Main-thread objects: a component and the components linked to it are used by one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EComponentError, Exception);
RTL_DECLARE_EXCEPTION(EClassNotFound, Exception);

enum TComponentStateItem : uint8_t {
  csLoading = 0,
  csReading = 1,
  csWriting = 2,
  csDestroying = 3,
  csDesigning = 4,
  csAncestor = 5,
  csUpdating = 6,
  csFixups = 7,
  csFreeNotification = 8,
};

// A set of TComponentStateItem values.
class TComponentState {
public:
  constexpr TComponentState() = default;
  constexpr TComponentState(std::initializer_list<TComponentStateItem> items) {
    for (auto item : items) Include(item);
  }
  [[nodiscard]] constexpr bool Contains(TComponentStateItem item) const { return (bits_ >> item) & 1u; }
  constexpr void Include(TComponentStateItem item) { bits_ |= uint32_t(1) << item; }
  constexpr void Exclude(TComponentStateItem item) { bits_ &= ~(uint32_t(1) << item); }
  [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const TComponentState&) const = default;

private:
  uint32_t bits_ = 0;
};

enum TOperation : uint8_t { opInsert = 0, opRemove = 1 };

class TComponent;
using TGetChildProc = std::function<void(TComponent* child)>;

class TComponent : public TPersistent {
public:
  // Inserts the new component into owner's list when owner is given.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  const char* ClassName() const override { return "TComponent"; }

  [[nodiscard]] TComponent* Owner() const { return owner_; }
  [[nodiscard]] const std::string& GetName() const { return name_; }
  // An empty name or an identifier (letter or "_", then letters, digits, "_"), unique among
  // the owner's components without regard to case; otherwise EComponentError.
  virtual void SetName(std::string_view name);
  [[nodiscard]] intptr_t GetTag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }

  [[nodiscard]] TComponentState ComponentState() const { return state_; }
  [[nodiscard]] bool InState(TComponentStateItem item) const { return state_.Contains(item); }
  // Sets or clears csDesigning here and on every owned component.
  void SetDesigning(bool value);

  [[nodiscard]] int32_t ComponentCount() const { return int32_t(components_.size()); }
  // Index from 0; outside the list raises EListError "List index out of bounds (%d)".
  [[nodiscard]] TComponent* Components(int32_t index) const;
  [[nodiscard]] int32_t ComponentIndex() const;
  // The owned component with that name, without regard to case; nullptr for "" or none.
  [[nodiscard]] TComponent* FindComponent(std::string_view name) const;

  // Takes component over from its current owner (if any) and tells everyone opInsert.
  void InsertComponent(TComponent* component);
  // Gives up ownership (the component is then its caller's) after telling everyone opRemove.
  void RemoveComponent(TComponent* component);
  // Destroys every owned component, the last one first.
  void DestroyComponents();

  // Links this component and component both ways: each is told opRemove when the other is
  // destroyed. Asking twice links once.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Enters csDestroying here and in every owned component; idempotent.
  void Destroying();

  // Told of components inserted into or removed from the owner, and of linked components
  // being destroyed. The base forgets a removed link and passes the call to every owned
  // component. An override calls the inherited one.
  virtual void Notification(TComponent* component, TOperation operation);

  // Ends loading (clears csLoading). Called after a form description has been read and all
  // its references are set; an override calls the inherited one first.
  virtual void Loaded();

  // The parent relation of form descriptions (a control inside a panel): nested object blocks
  // are read with the root as owner and the enclosing object as parent component.
  [[nodiscard]] virtual bool HasParent() const { return false; }
  [[nodiscard]] virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent) { (void)parent; }
  // The components written as nested blocks of this one. The base gives, for the root, every
  // owned component without a parent; controls add their child controls owned by root.
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);

protected:
  // The reader and the writer of form descriptions set csLoading, csReading and csWriting.
  friend class TReader;
  friend class TWriter;
  void SetState(TComponentStateItem item, bool value) { value ? state_.Include(item) : state_.Exclude(item); }

private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  TComponent* owner_ = nullptr;
  std::string name_;
  intptr_t tag_ = 0;
  TComponentState state_;
  std::vector<TComponent*> components_;     // owned
  std::vector<TComponent*> freeNotifies_;   // linked, not owned
};

// Creates a component of a registered class with the given owner. With an owner the new
// component belongs to it; without one it belongs to the caller.
using TComponentCreator = TComponent* (*)(TComponent* owner);

struct TPropertyTable;

// One registered class: its name, how to make one (none for a class that is only an
// ancestor), its ancestor among the registered classes, and its published properties.
struct TComponentClass {
  std::string Name;
  std::type_index Type;
  TComponentCreator Create = nullptr;
  const TComponentClass* Parent = nullptr;
  std::unique_ptr<TPropertyTable> Properties;

  TComponentClass(std::string name, std::type_index type);
  ~TComponentClass();
};

namespace detail {
// Registers a class; names compare without regard to case. Registering the same class again
// returns its entry with added false; another class under a taken name raises EComponentError
// "A class named %s already exists".
TComponentClass& RegisterComponentClass(std::string_view name, std::type_index type, TComponentCreator create,
                                        const TComponentClass* parent, bool& added);
}  // namespace detail

// The registered class of that name, nullptr when there is none.
[[nodiscard]] const TComponentClass* GetClass(std::string_view name);
// The same; raises EClassNotFound "Class %s not found" when there is none.
[[nodiscard]] const TComponentClass& FindClass(std::string_view name);
// The registered class of the object's dynamic type, or else of its ClassName(); nullptr when
// neither is registered.
[[nodiscard]] const TComponentClass* ClassOf(const TComponent& component);
[[nodiscard]] const TComponentClass* ClassOf(std::type_index type);

namespace detail {
template <class T, class Base>
TComponentClass& RegisterClassOf(std::string_view name, bool& added) {
  static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<TComponent, Base>);
  const TComponentClass* parent = ClassOf(std::type_index(typeid(Base)));
  if (parent == nullptr) throw EClassNotFound("Class " + std::string(name) + " has an unregistered ancestor");
  TComponentCreator create = nullptr;
  if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
    create = [](TComponent* owner) -> TComponent* { return new T(owner); };
  return RegisterComponentClass(name, std::type_index(typeid(T)), create, parent, added);
}
}  // namespace detail

// Registers T under name with Base as its registered ancestor (TComponent itself is always
// registered). A T that can be made with T(TComponent* owner) gets a creator. Classes are
// registered at start-up, before any form description is read; RegisterClass in Properties.h
// also publishes the class's properties.
template <class T, class Base = TComponent>
TComponentClass& RegisterClass(std::string_view name) {
  bool added = false;
  return detail::RegisterClassOf<T, Base>(name, added);
}

}  // namespace rtl
