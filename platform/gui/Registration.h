// The control classes as form descriptions know them: registered by class name with their
// published properties, in the order a description lists them. InitializeGui calls it; it may be
// called again at no cost. A form class of a program registers itself with TForm as its
// ancestor after this, publishing its handler methods:
//
//   rtl::RegisterClass<TForm1, gui::TForm>("TForm1", [](rtl::TPropertyRegistrar<TForm1>& r) {
//     r.Handler("Button1Click", &TForm1::Button1Click);
//   });
#pragma once

namespace gui {

void RegisterControls();

}  // namespace gui
