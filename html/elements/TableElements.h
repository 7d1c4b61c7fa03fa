// Tables, rows and cells.
//
// A table registers with its document and keeps the rows that join it (Rows); a row joins the
// nearest table above it and keeps its cells (Cells); a cell joins the nearest row above it.
// Destroying a table destroys its rows, and a row its cells, wherever they stand. A cell with
// no row above it but a table makes an implicit row, a new last child of the outermost table
// above the cell, and joins that; the cell itself stays where it is. Elements without a
// "name" attribute at construction get a default name from the document's counts at that
// moment: "Table" and the table count; "Row", the table count and the table's row count;
// "Cell", the table count, the row's table's row count and the row's cell count. A row outside
// every table is reported to the document's parse-problem handler once its tag text is in
// place (TagCopied), with the row's tag text in the message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/elements/TextElements.h"

namespace html {

class THTMLRow;
class THTMLCell;

class THTMLTable : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLTable"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  void AddRow(THTMLRow* row);
  void RemoveRow(THTMLRow* row);
  [[nodiscard]] int32_t GetRowCount() const { return Rows ? Rows->GetCount() : 0; }

  std::unique_ptr<THTMLRowCollection> Rows;

protected:
  void Teardown() noexcept override;
};

class THTMLRow : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLRow"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;
  // Reports a row that found no table, now that its tag text is in place.
  void TagCopied() override;

  // node, or the nearest table above it; nil when there is none.
  [[nodiscard]] static THTMLTable* FindTable(THTMLDOMNode* node);
  // Leaves the current table, then joins table; nothing when table is the current one.
  void SetTable(THTMLTable* table);
  void AddCell(THTMLCell* cell);
  void RemoveCell(THTMLCell* cell);
  [[nodiscard]] int32_t GetCellCount() const { return Cells ? Cells->GetCount() : 0; }

  std::unique_ptr<THTMLCellCollection> Cells;
  THTMLTable* Table = nullptr;

protected:
  void Teardown() noexcept override;
};

class THTMLCell : public THTMLCustomControl {
public:
  const char* ClassName() const override { return "THTMLCell"; }
  void Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) override;

  // The nearest row at or above node; without one, an implicit row of the outermost table at
  // or above node; nil when there is neither.
  [[nodiscard]] static THTMLRow* FindRow(THTMLDOMNode* node);
  void SetRow(THTMLRow* row);

  THTMLRow* Row = nullptr;

protected:
  void Teardown() noexcept override;
};

HTML_DECLARE_ELEMENT(THTMLth, THTMLCell);
HTML_DECLARE_ELEMENT(THTMLTableFoot, THTMLCustomControl);

}  // namespace html
