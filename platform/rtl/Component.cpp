/*
 * Maintains the ownership tree of components, the two-way links between them, and the process-wide
 * registry of component classes. Public insertions and removals send Notification from the owner
 * down through the components it owns, while the private Insert and Remove change only the list
 * and the back pointer. Destruction runs in a fixed order: mark the whole subtree, tell linked
 * components, destroy owned ones, then leave the owner.
 */
#include "platform/rtl/Component.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/Format.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace rtl {

namespace {

// Compares ASCII ranges, so the result does not depend on the locale and a byte of a multi-byte
// character is refused.
bool IsValidIdent(std::string_view s) {
  auto isAlpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !isAlpha(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return isAlpha(c) || (c >= '0' && c <= '9'); });
}

void EraseOne(std::vector<TComponent*>& list, const TComponent* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// The registry of component classes. Entries are never removed, so pointers to them stay valid.
class TClassRegistry {
public:
  static TClassRegistry& Instance() {
    static TClassRegistry registry;
    return registry;
  }

  TComponentClass& Register(std::string_view name, std::type_index type, TComponentCreator create,
                            const TComponentClass* parent, bool& added) {
    std::lock_guard lock(mutex_);
    added = false;
    for (auto& cls : classes_) {
      // For a type already registered the first entry stands, with its name, creator and parent
      // unchanged.
      if (cls->Type == type) return *cls;
      if (SameText(cls->Name, name)) throw EComponentError(Format("A class named %s already exists", name));
    }
    auto cls = std::make_unique<TComponentClass>(std::string(name), type);
    cls->Create = create;
    cls->Parent = parent;
    cls->Properties = std::make_unique<TPropertyTable>();
    // Taken over once, at registration; nothing here refreshes it when the parent's table changes
    // later.
    if (parent != nullptr) cls->Properties->All = parent->Properties->All;
    classes_.push_back(std::move(cls));
    added = true;
    return *classes_.back();
  }

  const TComponentClass* ByName(std::string_view name) {
    std::lock_guard lock(mutex_);
    for (auto& cls : classes_)
      if (SameText(cls->Name, name)) return cls.get();
    return nullptr;
  }

  const TComponentClass* ByType(std::type_index type) {
    std::lock_guard lock(mutex_);
    for (auto& cls : classes_)
      if (cls->Type == type) return cls.get();
    return nullptr;
  }

private:
  // Calls Register on this object directly: going through Instance() while its static is still
  // being constructed would enter that initialisation again.
  TClassRegistry() {
    bool added = false;
    TComponentClass& root = Register("TComponent", std::type_index(typeid(TComponent)), nullptr, nullptr, added);
    // Name is written in the object line, never as a property line.
    TPropertyRegistrar<TComponent>(root)
        .String("Name", &TComponent::GetName, &TComponent::SetName)
        .Stored(false)
        .Integer("Tag", &TComponent::GetTag, &TComponent::SetTag)
        .Default(0);
  }

  std::mutex mutex_;
  // Held by pointer, so growth of the vector moves only the pointers and references to entries
  // stay good.
  std::vector<std::unique_ptr<TComponentClass>> classes_;
};

}  // namespace

TComponent::TComponent(TComponent* owner) {
  // Runs before any derived constructor body, so the opInsert broadcast sees an object that is
  // still a plain TComponent without a name.
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell linked components first, while this one still has its name and owner.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    // Both halves of the link go before the call, so the handler finds no link left to this
    // object. The list is read afresh on each round because a handler may change it.
    EraseOne(other->freeNotifies_, this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  // Broadcasts opRemove to the former siblings. An owner that destroys this component has already
  // cleared owner_, so the step is then skipped.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::SetName(std::string_view name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) throw EComponentError(Format("\"%s\" is not a valid component name", name));
  if (owner_ != nullptr && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    // The search ignores case and may find this component itself, which allows a rename that
    // changes only the case.
    if (other != nullptr && other != this) throw EComponentError(Format("A component named %s already exists", name));
  }
  name_ = std::string(name);
}

void TComponent::SetDesigning(bool value) {
  SetState(csDesigning, value);
  for (TComponent* c : components_) c->SetDesigning(value);
}

TComponent* TComponent::Components(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) RaiseListIndexError(index);
  return components_[size_t(index)];
}

int32_t TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  auto& list = owner_->components_;
  return int32_t(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  // Tested before the old owner gives the component up, so a name clash leaves ownership
  // unchanged.
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw EComponentError(Format("A component named %s already exists", component->name_));
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  Insert(component);
  // Design state is only handed down here, never cleared: a component that arrives already
  // designing stays so.
  if (InState(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component == nullptr || component->owner_ != this) return;
  // Sent while the component is still in the list, so it is told as well. The base Notification
  // drops links to it, so a move to another owner also ends its links with its old siblings.
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    // The others learn of it through its free notifications; the owner broadcast is only
    // needed for components someone asked to be told about.
    if (c->InState(csFreeNotification)) RemoveComponent(c);
    else Remove(c);
    // owner_ is null by now, so the destructor does not come back to RemoveComponent for a second
    // broadcast.
    delete c;
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
  }
  // RemoveFreeNotification leaves this flag set, so it means that a link was asked for at some
  // time, not that one exists now.
  state_.Include(csFreeNotification);
  component->state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (component == nullptr) return;
  EraseOne(freeNotifies_, component);
  EraseOne(component->freeNotifies_, this);
}

void TComponent::Destroying() {
  if (InState(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component != nullptr) RemoveFreeNotification(component);
  // A handler may destroy components, so the index is re-checked after every call.
  size_t i = components_.size();
  while (i > 0) {
    --i;
    components_[i]->Notification(component, operation);
    // With five components, i is 4 at the first call; if that handler destroys three, i drops to 2
    // and the next one called is at 1.
    if (i > components_.size()) i = components_.size();
  }
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root != this) return;
  for (size_t i = 0; i < components_.size(); ++i)
    if (!components_[i]->HasParent()) proc(components_[i]);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
  EraseOne(components_, component);
  component->owner_ = nullptr;
}

// Constructor and destructor are defined here because the unique_ptr needs the complete
// TPropertyTable, which the header only declares.
TComponentClass::TComponentClass(std::string name, std::type_index type) : Name(std::move(name)), Type(type) {}
TComponentClass::~TComponentClass() = default;

TComponentClass& detail::RegisterComponentClass(std::string_view name, std::type_index type, TComponentCreator create,
                                                const TComponentClass* parent, bool& added) {
  return TClassRegistry::Instance().Register(name, type, create, parent, added);
}

const TComponentClass* GetClass(std::string_view name) { return TClassRegistry::Instance().ByName(name); }

const TComponentClass& FindClass(std::string_view name) {
  const TComponentClass* cls = GetClass(name);
  if (cls == nullptr) throw EClassNotFound(Format("Class %s not found", name));
  return *cls;
}

const TComponentClass* ClassOf(std::type_index type) { return TClassRegistry::Instance().ByType(type); }

const TComponentClass* ClassOf(const TComponent& component) {
  const TComponentClass* cls = ClassOf(std::type_index(typeid(component)));
  // An unregistered subclass that inherits ClassName() is found this way as its registered
  // ancestor.
  return cls != nullptr ? cls : GetClass(component.ClassName());
}

}  // namespace rtl
