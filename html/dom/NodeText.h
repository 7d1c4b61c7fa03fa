// THTMLNodeText: a text a node keeps (its tag text, leading texts, tag name, inner HTML).
//
// A loaded page's nodes mostly only read the texts the parse cut from the source, so such a
// text is a view of the page's source text, which the nodes share (detail::TTextSource: each
// node that views it holds one reference, and it goes with the last). Any text given by
// assignment is copied into memory of the text's own; so is every copy of a text. Reading
// gives the same characters either way.
//
// A text takes 12 bytes (an address and a 32-bit length), so that the several texts of a node
// pack tightly; a text is at most 4 GB less one character long (a loaded page's source is
// shorter than that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace html {

namespace detail {
// The source text of one load, shared by the document and the nodes whose texts view it.
struct TTextSource {
  std::string Text;
  uint32_t Refs = 0;
};
// One more holder of source (nil allowed).
inline void HoldSource(TTextSource* source) noexcept {
  if (source) ++source->Refs;
}
// Takes one holder off source (nil allowed) and frees it with the last.
inline void ReleaseSource(TTextSource* source) noexcept {
  if (source && --source->Refs == 0) delete source;
}
}  // namespace detail

#pragma pack(push, 4)
class THTMLNodeText {
public:
  THTMLNodeText() = default;
  THTMLNodeText(std::string_view text) { Assign(text); }  // NOLINT: stands for a string
  THTMLNodeText(const THTMLNodeText& other) { Assign(other.View()); }
  THTMLNodeText& operator=(const THTMLNodeText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  THTMLNodeText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  THTMLNodeText& operator=(const std::string& text) { return *this = std::string_view(text); }
  THTMLNodeText& operator=(const char* text) { return *this = std::string_view(text); }
  ~THTMLNodeText() { Free(); }

  // Views text without copying it; whoever calls this keeps the characters alive while the
  // view stands (a node holds the source its texts view).
  void SetView(std::string_view text) noexcept {
    Free();
    data_ = reinterpret_cast<uintptr_t>(text.data());
    size_ = uint32_t(text.size());
  }
  // Copies text into memory of its own.
  void Assign(std::string_view text);

  [[nodiscard]] std::string_view View() const noexcept { return {data(), size_}; }
  operator std::string_view() const noexcept { return View(); }  // NOLINT: reads as a string
  operator std::string() const { return std::string(View()); }   // NOLINT: reads as a string
  [[nodiscard]] const char* data() const noexcept { return reinterpret_cast<const char*>(data_ & ~kOwned); }
  [[nodiscard]] size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  // Whether the characters are memory of the text's own (not a view).
  [[nodiscard]] bool IsCopy() const noexcept { return (data_ & kOwned) != 0; }

  friend bool operator==(const THTMLNodeText& a, std::string_view b) noexcept { return a.View() == b; }
  friend std::string operator+(std::string_view a, const THTMLNodeText& b) { return Join(a, b.View()); }
  friend std::string operator+(const THTMLNodeText& a, std::string_view b) { return Join(a.View(), b); }
  friend std::string operator+(const char* a, const THTMLNodeText& b) { return Join(a, b.View()); }
  friend std::string operator+(const THTMLNodeText& a, const char* b) { return Join(a.View(), b); }
  friend std::string operator+(const std::string& a, const THTMLNodeText& b) { return Join(a, b.View()); }
  friend std::string operator+(const THTMLNodeText& a, const std::string& b) { return Join(a.View(), b); }

private:
  // The highest bit of the address marks memory of the text's own (a program's own addresses
  // never have it set).
  static constexpr uintptr_t kOwned = uintptr_t(1) << (sizeof(uintptr_t) * 8 - 1);
  [[nodiscard]] static std::string Join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
  }
  void Free() noexcept {
    if (data_ & kOwned) delete[] data();
    data_ = 0;
    size_ = 0;
  }
  uintptr_t data_ = 0;
  uint32_t size_ = 0;
};
#pragma pack(pop)
static_assert(sizeof(THTMLNodeText) == 12);

inline void THTMLNodeText::Assign(std::string_view text) {
  if (text.empty()) {
    Free();
    return;
  }
  if (text.size() > UINT32_MAX) throw std::length_error("text of a node too long");
  char* copy = new char[text.size()];
  text.copy(copy, text.size());
  Free();
  data_ = reinterpret_cast<uintptr_t>(copy) | kOwned;
  size_ = uint32_t(text.size());
}

}  // namespace html
