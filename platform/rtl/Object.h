// TObject and TPersistent: the roots of the class library's object model.
//
// ClassName gives the class name as the system writes it ("THTMLDocument"); every class that
// users can see by name overrides it. TPersistent::Assign copies another object's content:
// the source's AssignTo is asked when the target does not know the source's class, and an
// object that knows neither raises EConvertError "Cannot assign a %s to a %s".
#pragma once

namespace rtl {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  [[nodiscard]] virtual const char* ClassName() const { return "TObject"; }
};

class TPersistent : public TObject {
public:
  const char* ClassName() const override { return "TPersistent"; }

  // Copies source's content into this object; a null source raises the assignment error.
  virtual void Assign(const TPersistent* source);

protected:
  virtual void AssignTo(TPersistent* dest) const;
  [[noreturn]] void AssignError(const TPersistent* source) const;
};

}  // namespace rtl
