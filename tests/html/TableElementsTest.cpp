#include "html/elements/TableElements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementFixtures.h"

namespace html {
namespace {

using testing::Built;
using testing::NewDocument;
using testing::Parsed;

TEST(TableElementsTest, DefaultNamesFromTheCountsAtConstruction) {
  auto doc = NewDocument();
  auto* first = Built<THTMLTable>(doc.get());
  EXPECT_EQ(first->GetName(), "Table1");
  auto* parsed = Parsed<THTMLTable>(doc.get(), ttTable, {"border=1"});
  EXPECT_EQ(parsed->Attributes->GetText(), "border=1\r\n") << "parsed attributes replace the default name";
  auto* titled = Built<THTMLTable>(doc.get());
  EXPECT_EQ(titled->GetName(), "Table3");

  auto* row = Built<THTMLRow>(first);
  EXPECT_EQ(row->GetName(), "Row31");
  auto* cell = Built<THTMLCell>(row);
  EXPECT_EQ(cell->GetName(), "Cell311");
  auto* header = Built<THTMLth>(row);
  EXPECT_EQ(header->GetName(), "Cell312");
  EXPECT_EQ(header->Row, row);
}

TEST(TableElementsTest, CellsWithoutARowMakeImplicitRows) {
  auto doc = NewDocument();
  auto* table = Built<THTMLTable>(doc.get());
  auto* c1 = Built<THTMLCell>(table);
  auto* c2 = Built<THTMLCell>(table);
  ASSERT_EQ(table->GetChildCount(), 4);
  auto* r1 = dynamic_cast<THTMLRow*>(table->GetChild(1));
  auto* r2 = dynamic_cast<THTMLRow*>(table->GetChild(3));
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(table->GetChild(0), c1) << "the cell stays where it is";
  EXPECT_EQ(r1->GetName(), "Row11");
  EXPECT_EQ(r2->GetName(), "Row12");
  EXPECT_EQ(r1->GetTagName(), "tr");
  EXPECT_EQ(c1->GetName(), "Cell111");
  EXPECT_EQ(c2->GetName(), "Cell121");
  EXPECT_EQ(r1->Cells->GetItem(0), c1);
  EXPECT_EQ(r1->GetParentControl(), table);
  EXPECT_EQ(table->ChildControls->GetCount(), 2);
  EXPECT_EQ(table->GetRowCount(), 2);
}

TEST(TableElementsTest, FactoryElementsTakeTheTagsAttributesAndImplicitRowsKeepTheirNames) {
  auto doc = NewDocument();
  auto* table = dynamic_cast<THTMLTable*>(doc->CreateChildFromText("<table border=1>"));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetAttribute("border"), "1");
  EXPECT_EQ(table->GetName(), "") << "the line's attributes replace the default name";
  // The cell's construction makes a row on the way: only the cell takes the tag's list.
  auto* cell = dynamic_cast<THTMLCell*>(table->CreateChildFromText("<td id=a>"));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetAttribute("id"), "a");
  EXPECT_EQ(cell->GetName(), "");
  ASSERT_NE(cell->Row, nullptr);
  EXPECT_EQ(cell->Row->GetName(), "Row11");
  // Elements made afterwards by their construction alone get their default names again.
  EXPECT_EQ(Built<THTMLCell>(cell->Row)->GetName(), "Cell112");
  EXPECT_EQ(Built<THTMLTable>(doc.get())->GetName(), "Table2");
}

TEST(TableElementsTest, ARowAnywhereAboveWinsOverANearerTable) {
  auto doc = NewDocument();
  auto* outer = Parsed<THTMLTable>(doc.get(), ttTable);
  auto* row = Parsed<THTMLRow>(outer, ttTr);
  auto* inner = Parsed<THTMLTable>(Parsed<THTMLCell>(row, ttTd), ttTable);
  auto* cell = Parsed<THTMLCell>(inner, ttTd);
  EXPECT_EQ(cell->Row, row);
  EXPECT_EQ(inner->GetChildCount(), 1);
  EXPECT_EQ(row->GetCellCount(), 2);
}

TEST(TableElementsTest, RowOutsideEveryTableIsReported) {
  auto doc = NewDocument();
  std::vector<std::string> reports;
  doc->OnParsingError = [&](THTMLParsedTag* sender, const std::string& msg, int32_t code, int32_t line,
                            int32_t column, bool& cancel) {
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(line + column, 0);
    cancel = true;
    reports.push_back(msg);
  };
  auto* row = Parsed<THTMLRow>(doc.get(), ttTr, {}, "<tr class=x>");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "cannot find Table Object for Table Row tag : <tr class=x>");
  EXPECT_EQ(row->Table, nullptr);
  EXPECT_EQ(row->GetName(), "");

  doc->OnParsingError = nullptr;
  Parsed<THTMLRow>(doc.get(), ttTr, {}, "<tr>");
  EXPECT_EQ(reports.size(), 1u);
}

TEST(TableElementsTest, DestructionInAnyOrder) {
  auto doc = NewDocument();
  auto* table = Built<THTMLTable>(doc.get());
  auto* row = Built<THTMLRow>(table);
  auto* cell = Built<THTMLCell>(row);
  Built<THTMLCell>(row);
  auto* bare = Built<THTMLCell>(table);
  Destroy(cell);
  EXPECT_EQ(row->GetCellCount(), 1);
  Destroy(row);
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(doc->GetTableCount(), 1);
  Destroy(table);
  EXPECT_EQ(doc->GetTableCount(), 0);
  EXPECT_EQ(doc->GetChildCount(), 0);
  (void)bare;

  // A row that stands outside its table in the tree goes with the table all the same.
  auto* t2 = Built<THTMLTable>(doc.get());
  auto* div = Built<THTMLDiv>(doc.get());
  auto* free = Built<THTMLRow>(div);
  free->SetTable(t2);
  Built<THTMLCell>(free);
  Destroy(t2);
  EXPECT_EQ(div->GetChildCount(), 0);
}

}  // namespace
}  // namespace html
