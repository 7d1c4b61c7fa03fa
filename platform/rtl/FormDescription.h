// Form descriptions: the class library's text form format, read into components and written
// from their published properties.
//
//   object Form1: TForm1
//     Tag = 3
//     Caption = 'It''s'#13#10'two lines'
//     Lines.Strings = (
//       'first'
//       'second')
//     object Request1: TRequest
//       Connection = Connection1
//       OnProgress = Form1Progress
//     end
//   end
//
// Reading: every component read is in csLoading (and csReading while its own block is read).
// Values and event handlers are applied in stored order as they are read, so properties that
// act at once do so during reading; references to components are set after the whole text is
// read (they may name a component defined later, the root or any component the root owns);
// then every component read gets Loaded, the root first and then in creation order. Nested
// blocks are created with the root as owner and the enclosing object as parent component.
// A format error, an unknown class, property, enumeration value, reference or handler, and a
// value of the wrong kind raise EReadError naming the line; an exception raised by a property
// setter or by Loaded passes unchanged. On any error every component the reader created is
// destroyed again and an existing root leaves the loading state.
// Main thread (the thread that uses the components).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"

namespace rtl {

// Reads a description whose outer object is root itself (its class name must be root's).
void ReadComponentText(TComponent& root, std::string_view text);

// Creates the outer object from its registered class, without owner, and reads into it.
[[nodiscard]] std::unique_ptr<TComponent> ReadComponentFromText(std::string_view text);

// The description of root and of the children it gives (GetChildren), with every stored
// published property in published order; lines end with CR LF.
[[nodiscard]] std::string WriteComponentText(TComponent& root);

}  // namespace rtl
