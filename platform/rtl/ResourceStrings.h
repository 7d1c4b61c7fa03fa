// Resource strings: the fixed texts of a unit, compiled in as one table and read through one
// accessor.
//
// A unit declares an unscoped enumeration of text ids that ends with a count, a table with
// exactly that many texts in the same order, and an overload of LoadResString for its id type:
//
//   enum TStreamsRes : uint8_t { SFCreateErrorEx, SFOpenErrorEx, kStreamsResCount };
//   inline constexpr rtl::TResourceTable<TStreamsRes, kStreamsResCount> kStreamsRes{{
//       "Cannot create file \"%s\". %s",
//       "Cannot open file \"%s\". %s",
//   }};
//   [[nodiscard]] inline std::string_view LoadResString(TStreamsRes id) { return kStreamsRes[id]; }
//
// The table refuses to compile when a text is missing or empty, so ids and texts cannot drift
// apart. Texts are the system's own, character for character; most of them are Format patterns.
#pragma once

#include <cstddef>
#include <string_view>

namespace rtl {

template <class Id, size_t Count>
class TResourceTable {
public:
  // Exactly Count texts, none of them empty (checked while compiling a constexpr table).
  template <size_t N>
  consteval TResourceTable(const std::string_view (&texts)[N]) {
    static_assert(N == Count, "a resource table needs one text per id");
    for (size_t i = 0; i < N; ++i) {
      if (texts[i].empty()) throw "a resource text is empty";
      texts_[i] = texts[i];
    }
  }

  [[nodiscard]] constexpr std::string_view operator[](Id id) const { return texts_[size_t(id)]; }
  [[nodiscard]] static constexpr size_t size() { return Count; }

private:
  std::string_view texts_[Count]{};
};

}  // namespace rtl
