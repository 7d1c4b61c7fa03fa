#include "platform/rtl/Properties.h"

#include "platform/rtl/Text.h"

namespace rtl {

const std::vector<const TPropInfo*>& PublishedProperties(const TComponentClass* cls) {
  static const std::vector<const TPropInfo*> kNone;
  return cls == nullptr ? kNone : cls->Properties->All;
}

const TPropInfo* FindProperty(const TComponentClass* cls, std::string_view name) {
  for (const TPropInfo* p : PublishedProperties(cls))
    if (SameText(p->Name, name)) return p;
  return nullptr;
}

const THandlerInfo* FindHandler(const TComponentClass* cls, std::string_view name) {
  for (; cls != nullptr; cls = cls->Parent)
    for (const THandlerInfo& h : cls->Properties->Handlers)
      if (SameText(h.Name, name)) return &h;
  return nullptr;
}

bool IsStoredProp(const TPropInfo& prop, TComponent& component) {
  if (prop.ReadOnly || !prop.StoredFlag) return false;
  if (prop.StoredFn) return prop.StoredFn(component);
  switch (prop.Kind) {
    case pkBoolean:
    case pkInteger:
    case pkCardinal:
    case pkEnumeration:
      return !prop.HasDefault || prop.GetOrdinal(component) != prop.Default;
    case pkString:
      return !prop.GetString(component).empty();
    case pkStrings: {
      const TStrings* list = prop.GetStrings(component);
      return list != nullptr && list->Count() > 0;
    }
    case pkComponent:
      return prop.GetComponent(component) != nullptr;
    case pkEvent:
      return !prop.GetHandlerName(component).empty();
    case pkObject:
      return false;
  }
  return false;
}

TPropInfo& detail::AddProperty(TPropertyTable& table, std::string_view name, TPropertyKind kind, bool readOnly) {
  TPropInfo& p = table.Own.emplace_back();
  p.Name = std::string(name);
  p.Kind = kind;
  p.ReadOnly = readOnly;
  for (const TPropInfo*& slot : table.All) {
    if (SameText(slot->Name, name)) {
      slot = &p;
      return p;
    }
  }
  table.All.push_back(&p);
  return p;
}

}  // namespace rtl
