// Published properties: what form descriptions read and write, registered per class in
// published order after the ancestor's, and the named handler methods of root components.
//
// A class publishes through TPropertyRegistrar with member-function pointers (or field
// pointers) for getter and setter; a null setter makes the property read-only. Stored rule:
// read-only properties are never stored; Boolean, integer and enumeration properties are
// stored unless they equal a declared Default; strings, string lists and references when not
// empty; events when bound to a named handler. Stored(false) or StoredIf(pred) replace that.
// Re-publishing a name an ancestor publishes replaces its accessors but keeps its place.
// Tables are built at start-up by one thread and only read afterwards.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

namespace rtl {

enum TPropertyKind : uint8_t {
  pkBoolean = 0,
  pkInteger = 1,      // signed
  pkCardinal = 2,     // unsigned
  pkEnumeration = 3,
  pkString = 4,
  pkStrings = 5,      // a string list, assigned by content
  pkComponent = 6,    // a reference to another component, by name
  pkEvent = 7,        // bound to a named handler method of the root component
  pkObject = 8,       // an object the component owns, read-only; never stored
};

struct THandlerInfo;

// One published property. The accessors of the property's kind are set; the others are empty.
struct TPropInfo {
  std::string Name;
  TPropertyKind Kind = pkInteger;
  bool ReadOnly = false;
  int64_t MinValue = 0;  // ordinal kinds: the range the setter's type can hold
  int64_t MaxValue = 0;
  std::vector<std::string> EnumNames;  // pkEnumeration: the name of each value from 0
  bool HasDefault = false;
  int64_t Default = 0;
  bool StoredFlag = true;
  std::function<bool(TComponent&)> StoredFn;

  std::function<int64_t(TComponent&)> GetOrdinal;
  std::function<void(TComponent&, int64_t)> SetOrdinal;
  std::function<std::string(TComponent&)> GetString;
  std::function<void(TComponent&, const std::string&)> SetString;
  std::function<const TStrings*(TComponent&)> GetStrings;
  std::function<void(TComponent&, const TStrings&)> SetStrings;
  std::function<TComponent*(TComponent&)> GetComponent;
  // False when target is not of the class the property refers to (nullptr is always taken).
  std::function<bool(TComponent&, TComponent* target)> SetComponent;
  std::function<TPersistent*(TComponent&)> GetObject;  // pkObject
  const std::type_info* EventType = nullptr;  // pkEvent: typeid of the std::function type
  // pkEvent: the name of the handler the event is bound to, "" when none or not a named one.
  std::function<std::string(TComponent&)> GetHandlerName;
  // pkEvent: binds the event to handler of root, or empties it for nullptr. The caller has
  // checked that the handler's EventType is this property's.
  std::function<void(TComponent&, const THandlerInfo* handler, TComponent& root)> SetEvent;
};

// One handler method that a root component publishes for its components' events.
struct THandlerInfo {
  std::string Name;
  const std::type_info* EventType = nullptr;
  // Stores into out (a std::function of type *EventType) a call of this method on root.
  std::function<void(TComponent& root, void* out)> Bind;
};

struct TPropertyTable {
  std::deque<TPropInfo> Own;               // this class's entries (stable addresses)
  std::vector<const TPropInfo*> All;       // ancestors' first, in published order
  std::deque<THandlerInfo> Handlers;
};

// The published properties of the class, in order; empty for nullptr.
[[nodiscard]] const std::vector<const TPropInfo*>& PublishedProperties(const TComponentClass* cls);
// By name without regard to case; nullptr when the class has none of that name.
[[nodiscard]] const TPropInfo* FindProperty(const TComponentClass* cls, std::string_view name);
// A handler method of the class or an ancestor, by name without regard to case.
[[nodiscard]] const THandlerInfo* FindHandler(const TComponentClass* cls, std::string_view name);
// Whether the writer stores the property's current value on component.
[[nodiscard]] bool IsStoredProp(const TPropInfo& prop, TComponent& component);

namespace detail {

// The callable bound to an event by handler name; the writer finds the name through
// std::function::target.
template <class Sig>
struct TBoundHandler;
template <class R, class... A>
struct TBoundHandler<R(A...)> {
  const std::string* Name;  // the registered handler's name, which lives as long as the program
  std::function<R(A...)> Call;
  R operator()(A... args) const { return Call(std::forward<A>(args)...); }
};

template <class F>
struct TEventTraits;
template <class R, class... A>
struct TEventTraits<std::function<R(A...)>> {
  using Sig = R(A...);
};

template <class M>
struct TMethodTraits;
template <class C, class R, class... A>
struct TMethodTraits<R (C::*)(A...)> {
  using Class = C;
  using Event = std::function<R(A...)>;
  using Sig = R(A...);
};

template <class T>
T& Cast(TComponent& c) {
  if constexpr (std::is_same_v<T, TComponent>) {
    return c;
  } else {
    T* p = dynamic_cast<T*>(&c);
    if (p == nullptr) throw EComponentError(std::string("Property accessor called on a ") + c.ClassName());
    return *p;
  }
}

template <class T, class G>
decltype(auto) InvokeGet(const G& get, T& obj) {
  if constexpr (std::is_member_object_pointer_v<G>) return (obj.*get);
  else return (obj.*get)();
}

template <class T, class S, class V>
void InvokeSet(const S& set, T& obj, V&& value) {
  if constexpr (std::is_member_object_pointer_v<S>) obj.*set = std::forward<V>(value);
  else (obj.*set)(std::forward<V>(value));
}

template <class T, class G>
using GetResult = std::remove_cvref_t<decltype(InvokeGet<T>(std::declval<const G&>(), std::declval<T&>()))>;

}  // namespace detail

template <class T>
class TPropertyRegistrar {
public:
  explicit TPropertyRegistrar(TComponentClass& cls) : table_(*cls.Properties) {}

  template <class G, class S>
  TPropertyRegistrar& Boolean(std::string_view name, G get, S set) {
    static_assert(std::is_same_v<detail::GetResult<T, G>, bool>, "a Boolean property reads a bool");
    TPropInfo& p = Add(name, pkBoolean, IsReadOnly<S>());
    p.MinValue = 0;
    p.MaxValue = 1;
    AddOrdinal<bool>(p, get, set);
    return *this;
  }

  // Signed (pkInteger) or unsigned (pkCardinal) by the getter's type.
  template <class G, class S>
  TPropertyRegistrar& Integer(std::string_view name, G get, S set) {
    using V = detail::GetResult<T, G>;
    static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "an integer property reads an integer");
    TPropInfo& p = Add(name, std::is_signed_v<V> ? pkInteger : pkCardinal, IsReadOnly<S>());
    p.MinValue = int64_t(std::numeric_limits<V>::min());
    p.MaxValue = std::numeric_limits<V>::max() > uint64_t(std::numeric_limits<int64_t>::max())
                     ? std::numeric_limits<int64_t>::max()
                     : int64_t(std::numeric_limits<V>::max());
    AddOrdinal<V>(p, get, set);
    return *this;
  }

  template <class G, class S>
  TPropertyRegistrar& Enumeration(std::string_view name, G get, S set, std::initializer_list<std::string_view> names) {
    return Enumeration(name, get, set, std::vector<std::string_view>(names));
  }
  // names: the value names from 0, any range of things convertible to std::string_view.
  template <class G, class S, class Names>
  TPropertyRegistrar& Enumeration(std::string_view name, G get, S set, const Names& names) {
    using V = detail::GetResult<T, G>;
    static_assert(std::is_enum_v<V>, "an enumeration property reads an enumeration");
    TPropInfo& p = Add(name, pkEnumeration, IsReadOnly<S>());
    for (const auto& n : names) p.EnumNames.emplace_back(std::string_view(n));
    p.MinValue = 0;
    p.MaxValue = int64_t(p.EnumNames.size()) - 1;
    AddOrdinal<V>(p, get, set);
    return *this;
  }

  template <class G, class S>
  TPropertyRegistrar& String(std::string_view name, G get, S set) {
    static_assert(std::is_convertible_v<detail::GetResult<T, G>, std::string>, "a string property reads text");
    TPropInfo& p = Add(name, pkString, IsReadOnly<S>());
    p.GetString = [get](TComponent& c) { return std::string(detail::InvokeGet(get, detail::Cast<T>(c))); };
    if constexpr (!std::is_null_pointer_v<S>)
      p.SetString = [set](TComponent& c, const std::string& v) { detail::InvokeSet(set, detail::Cast<T>(c), v); };
    return *this;
  }

  // The getter gives the list (a pointer or a reference to a TStrings); the setter takes the
  // read content as const TStrings& or const TStrings* and copies it.
  template <class G, class S>
  TPropertyRegistrar& Strings(std::string_view name, G get, S set) {
    TPropInfo& p = Add(name, pkStrings, IsReadOnly<S>());
    p.GetStrings = [get](TComponent& c) -> const TStrings* {
      decltype(auto) v = detail::InvokeGet(get, detail::Cast<T>(c));
      if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(v)>>) return v;
      else return &v;
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.SetStrings = [set](TComponent& c, const TStrings& v) {
        T& obj = detail::Cast<T>(c);
        if constexpr (std::is_invocable_v<S, T&, const TStrings&>) (obj.*set)(v);
        else (obj.*set)(&v);
      };
    }
    return *this;
  }

  // A reference to a component of the class the getter returns a pointer to.
  template <class G, class S>
  TPropertyRegistrar& Component(std::string_view name, G get, S set) {
    using P = detail::GetResult<T, G>;
    static_assert(std::is_pointer_v<P> && std::is_base_of_v<TComponent, std::remove_cv_t<std::remove_pointer_t<P>>>,
                  "a reference property reads a component pointer");
    using Target = std::remove_cv_t<std::remove_pointer_t<P>>;
    TPropInfo& p = Add(name, pkComponent, IsReadOnly<S>());
    p.GetComponent = [get](TComponent& c) -> TComponent* { return detail::InvokeGet(get, detail::Cast<T>(c)); };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.SetComponent = [set](TComponent& c, TComponent* target) {
        Target* typed = target == nullptr ? nullptr : dynamic_cast<Target*>(target);
        if (target != nullptr && typed == nullptr) return false;
        detail::InvokeSet(set, detail::Cast<T>(c), typed);
        return true;
      };
    }
    return *this;
  }

  // An object the component owns (a collection, for instance), published read-only: the
  // getter gives a pointer to it; form descriptions neither store nor read it.
  template <class G>
  TPropertyRegistrar& Object(std::string_view name, G get) {
    using P = detail::GetResult<T, G>;
    static_assert(std::is_pointer_v<P> && std::is_base_of_v<TPersistent, std::remove_cv_t<std::remove_pointer_t<P>>>,
                  "an object property reads a pointer to a persistent object");
    TPropInfo& p = Add(name, pkObject, true);
    p.GetObject = [get](TComponent& c) -> TPersistent* { return detail::InvokeGet(get, detail::Cast<T>(c)); };
    return *this;
  }

  // An event of a std::function type; its handler is found by name in the root component.
  template <class G, class S>
  TPropertyRegistrar& Event(std::string_view name, G get, S set) {
    using F = detail::GetResult<T, G>;
    using Sig = typename detail::TEventTraits<F>::Sig;
    TPropInfo& p = Add(name, pkEvent, IsReadOnly<S>());
    p.EventType = &typeid(F);
    p.GetHandlerName = [get](TComponent& c) -> std::string {
      const F& f = detail::InvokeGet(get, detail::Cast<T>(c));
      const auto* bound = f.template target<detail::TBoundHandler<Sig>>();
      return bound == nullptr ? std::string() : *bound->Name;
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.SetEvent = [set](TComponent& c, const THandlerInfo* handler, TComponent& root) {
        T& obj = detail::Cast<T>(c);
        F f;
        if (handler != nullptr) handler->Bind(root, &f);
        detail::InvokeSet(set, obj, std::move(f));
      };
    }
    return *this;
  }

  // A handler method of T that events of components read under a T root can name.
  template <class M>
  TPropertyRegistrar& Handler(std::string_view name, M method) {
    using Traits = detail::TMethodTraits<M>;
    using F = typename Traits::Event;
    using Sig = typename Traits::Sig;
    static_assert(std::is_base_of_v<typename Traits::Class, T>);
    THandlerInfo& h = table_.Handlers.emplace_back();
    h.Name = std::string(name);
    h.EventType = &typeid(F);
    const std::string* stableName = &h.Name;
    h.Bind = [method, stableName](TComponent& root, void* out) {
      T* self = &detail::Cast<T>(root);
      *static_cast<F*>(out) = detail::TBoundHandler<Sig>{stableName, BindMethod(self, method)};
    };
    return *this;
  }

  // Modifiers of the property registered last.
  TPropertyRegistrar& Default(int64_t value) {
    last_->HasDefault = true;
    last_->Default = value;
    return *this;
  }
  TPropertyRegistrar& Stored(bool stored) {
    last_->StoredFlag = stored;
    return *this;
  }
  template <class P>
  TPropertyRegistrar& StoredIf(P predicate) {
    last_->StoredFn = [predicate](TComponent& c) { return bool((detail::Cast<T>(c).*predicate)()); };
    return *this;
  }

private:
  template <class S>
  static constexpr bool IsReadOnly() {
    return std::is_null_pointer_v<S>;
  }

  template <class V, class G, class S>
  static void AddOrdinal(TPropInfo& p, G get, S set) {
    p.GetOrdinal = [get](TComponent& c) { return int64_t(detail::InvokeGet(get, detail::Cast<T>(c))); };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.SetOrdinal = [set](TComponent& c, int64_t v) {
        if constexpr (std::is_same_v<V, bool>) detail::InvokeSet(set, detail::Cast<T>(c), v != 0);
        else detail::InvokeSet(set, detail::Cast<T>(c), static_cast<V>(v));
      };
    }
  }

  template <class C, class R, class... A>
  static std::function<R(A...)> BindMethod(T* self, R (C::*method)(A...)) {
    return [self, method](A... args) -> R { return (self->*method)(std::forward<A>(args)...); };
  }

  TPropInfo& Add(std::string_view name, TPropertyKind kind, bool readOnly);

  TPropertyTable& table_;
  TPropInfo* last_ = nullptr;
};

namespace detail {
// Adds a property to the table, replacing an ancestor's entry of the same name in its place.
TPropInfo& AddProperty(TPropertyTable& table, std::string_view name, TPropertyKind kind, bool readOnly);
}  // namespace detail

template <class T>
TPropInfo& TPropertyRegistrar<T>::Add(std::string_view name, TPropertyKind kind, bool readOnly) {
  last_ = &detail::AddProperty(table_, name, kind, readOnly);
  return *last_;
}

// Registers T (see Component.h) and, the first time, has publish(TPropertyRegistrar<T>&)
// publish its properties and handlers.
template <class T, class Base = TComponent, class Publish>
TComponentClass& RegisterClass(std::string_view name, Publish&& publish) {
  bool added = false;
  TComponentClass& cls = detail::RegisterClassOf<T, Base>(name, added);
  if (added) {
    TPropertyRegistrar<T> registrar(cls);
    publish(registrar);
  }
  return cls;
}

// Binds an event of type F to the root's handler method of that name; EComponentError when
// the root publishes no such handler or its parameters differ from F's.
template <class F>
[[nodiscard]] F NamedHandler(TComponent& root, std::string_view name) {
  const THandlerInfo* h = FindHandler(ClassOf(root), name);
  if (h == nullptr || *h->EventType != typeid(F))
    throw EComponentError("Handler " + std::string(name) + " not found in " + root.ClassName());
  F f;
  h->Bind(root, &f);
  return f;
}

// The handler name an event is bound to, "" when it is empty or not bound by name.
template <class F>
[[nodiscard]] std::string HandlerName(const F& event) {
  const auto* bound = event.template target<detail::TBoundHandler<typename detail::TEventTraits<F>::Sig>>();
  return bound == nullptr ? std::string() : *bound->Name;
}

}  // namespace rtl
