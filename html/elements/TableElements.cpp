/*
 * Builds the chain from table to row to cell beside the node tree. A row or cell looks for its
 * container among its parents during Construct, joins its collection, and leaves it in Teardown.
 * Tables and rows destroy what is still listed in them. Elements whose attributes do not come from
 * a tag get generated names, built from counts that are read after the element has joined its
 * container. A row without a table is reported, whereas a cell without a row may have one made for
 * it.
 */
#include "html/elements/TableElements.h"

#include "html/dom/Document.h"
#include "platform/rtl/Format.h"

namespace html {

namespace {

// Resource strings of the table elements.
enum TTableRes : uint8_t { SNoTableForRow };
[[nodiscard]] std::string_view LoadResString(TTableRes id) {
  switch (id) {
    case SNoTableForRow:
      return "cannot find Table Object for Table Row tag : %s";
  }
  return {};
}

}  // namespace

// THTMLTable

void THTMLTable::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  Rows = detail::MakeOwnedCollection<THTMLRowCollection>(this);
  THTMLDocument* document = GetOwnerDocument();
  if (document) document->AddTable(this);
  // A name is made up only for a table not built from a tag. Its title is tried first, then a
  // number: the table is already registered, so the first one in a document becomes "Table1".
  if (AttributesComeFromTag() || !GetName().empty()) return;
  SetName(GetTitle());
  if (GetName().empty() && document) SetName(rtl::Format("Table%d", document->GetTableCount()));
}

void THTMLTable::Teardown() noexcept {
  // The rows still registered are destroyed; each one's RemoveRow finds Rows gone.
  std::unique_ptr<THTMLRowCollection> rows = std::move(Rows);
  rows.reset();
  if (THTMLDocument* document = GetOwnerDocument()) document->RemoveTable(this);
  THTMLCustomControl::Teardown();
}

void THTMLTable::AddRow(THTMLRow* row) {
  if (Rows) Rows->Add(row);
}

void THTMLTable::RemoveRow(THTMLRow* row) {
  if (Rows) Rows->Remove(row);
}

// THTMLRow

void THTMLRow::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  Cells = detail::MakeOwnedCollection<THTMLCellCollection>(this);
  SetTable(FindTable(GetParentNode()));
  // Without a table the row is reported in TagCopied, once its tag text is there.
  if (!Table) return;
  // The first number is the document's table count at this moment, not the position of this row's
  // table. A second row added to any table of a document with three tables is named "Row32".
  THTMLDocument* document = Table->GetOwnerDocument();
  if (document && !AttributesComeFromTag() && GetName().empty())
    SetName(rtl::Format("Row%d%d", document->GetTableCount(), Table->GetRowCount()));
}

void THTMLRow::TagCopied() {
  // Having a table means there is nothing to report. Without a handler the missing table passes
  // silently, and the row stays in the tree either way.
  if (Table) return;
  THTMLDocument* document = GetOwnerDocument();
  if (!document || !document->OnParsingError) return;
  bool cancel = false;
  document->OnParsingError(nullptr, rtl::Format(LoadResString(SNoTableForRow), GetTagStr().View()), 0, 0, 0, cancel);
}

void THTMLRow::Teardown() noexcept {
  // Done first, so the table no longer lists the row while its cells are being destroyed.
  SetTable(nullptr);
  // The cells still registered are destroyed; each one's RemoveCell finds Cells gone.
  std::unique_ptr<THTMLCellCollection> cells = std::move(Cells);
  cells.reset();
  THTMLCustomControl::Teardown();
}

THTMLTable* THTMLRow::FindTable(THTMLDOMNode* node) {
  for (; node; node = node->GetParentNode())
    if (auto* table = dynamic_cast<THTMLTable*>(node)) return table;
  return nullptr;
}

void THTMLRow::SetTable(THTMLTable* table) {
  if (table == Table) return;
  if (Table) Table->RemoveRow(this);
  Table = table;
  if (Table) Table->AddRow(this);
}

void THTMLRow::AddCell(THTMLCell* cell) {
  if (Cells) Cells->Add(cell);
}

void THTMLRow::RemoveCell(THTMLCell* cell) {
  if (Cells) Cells->Remove(cell);
}

// THTMLCell

void THTMLCell::Construct(THTMLDocument* ownerDocument, THTMLNodeCollection* collection) {
  THTMLCustomControl::Construct(ownerDocument, collection);
  // Joining comes before naming because the name uses Row and its cell count. With one table, the
  // first cell of the second row is named "Cell121".
  SetRow(FindRow(GetParentNode()));
  THTMLDocument* document = GetOwnerDocument();
  if (document && Row && Row->Table && !AttributesComeFromTag() && GetName().empty())
    SetName(rtl::Format("Cell%d%d%d", document->GetTableCount(), Row->Table->GetRowCount(), Row->GetCellCount()));
}

void THTMLCell::Teardown() noexcept {
  SetRow(nullptr);
  THTMLCustomControl::Teardown();
}

// This can change the tree: with a table above but no row, it makes a row in that table. Without
// either it returns null, and the cell stays unlinked and unnamed.
THTMLRow* THTMLCell::FindRow(THTMLDOMNode* node) {
  // A row anywhere above wins over every table; failing that, the table nearest the root.
  THTMLTable* outermost = nullptr;
  for (; node; node = node->GetParentNode()) {
    if (auto* row = dynamic_cast<THTMLRow*>(node)) return row;
    if (auto* table = dynamic_cast<THTMLTable*>(node)) outermost = table;
  }
  if (!outermost) return nullptr;
  // The new row becomes a child of the table, but the cell keeps its own place in the tree and is
  // tied to the row only through SetRow.
  auto* row = Create<THTMLRow>(outermost->GetOwnerDocument(), outermost->ChildNodes.get());
  row->TagType = ttTr;
  row->SetParentControl(outermost);
  // Does nothing when the row's Construct has already found this table through its parent.
  row->SetTable(outermost);
  return row;
}

// Row and the row's Cells change together here, the old row being left before the new one is
// joined.
void THTMLCell::SetRow(THTMLRow* row) {
  if (row == Row) return;
  if (Row) Row->RemoveCell(this);
  Row = row;
  if (Row) Row->AddCell(this);
}

}  // namespace html
