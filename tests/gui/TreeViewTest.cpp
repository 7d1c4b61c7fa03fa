// Tree views: nodes with text and data in their places, selection, clicks, and nodes going
// with their rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <memory>

#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;

class TreeViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = guitest::ReadForm();
    ASSERT_NE(form, nullptr);
    tree = guitest::Find<TTreeView>(*form, "TreeView1");
    items = tree->GetItems();
  }

  QTreeWidget* Widget() const { return static_cast<QTreeWidget*>(tree->Widget()); }

  std::unique_ptr<guitest::TGuiForm> form;
  TTreeView* tree = nullptr;
  TTreeNodes* items = nullptr;
  int data[4] = {};
};

TEST_F(TreeViewTest, NodesTakeTheirPlacesWithTextAndData) {
  TTreeNode* root = items->AddChildObject(nullptr, "THTMLDocument", &data[0]);
  TTreeNode* head = items->AddChildObject(root, "THTMLHead", &data[1]);
  TTreeNode* body = items->AddObject(head, "THTMLBody", &data[2]);
  TTreeNode* text = items->AddChild(body, "THTMLText");
  TTreeNode* second = items->Add(nullptr, "second root");

  EXPECT_EQ(items->Count(), 5);
  EXPECT_EQ(items->GetFirstNode(), root);
  EXPECT_EQ(root->GetNextSibling(), second);
  EXPECT_EQ(second->GetNextSibling(), nullptr);
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Item(0), head);
  EXPECT_EQ(root->Item(1), body);
  EXPECT_EQ(root->GetFirstChild(), head);
  EXPECT_EQ(head->GetNextSibling(), body);
  EXPECT_EQ(body->GetParent(), root);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(text->GetLevel(), 2);
  EXPECT_EQ(body->GetIndex(), 1);
  EXPECT_EQ(second->GetIndex(), 1);
  EXPECT_EQ(body->GetText(), "THTMLBody");
  EXPECT_EQ(body->GetData(), &data[2]);
  EXPECT_EQ(text->GetData(), nullptr);
  EXPECT_FALSE(text->HasChildren());
  EXPECT_THROW((void)root->Item(2), rtl::EListError);
  // The rows show the same.
  ASSERT_EQ(Widget()->topLevelItemCount(), 2);
  EXPECT_EQ(Widget()->topLevelItem(0)->child(1)->text(0).toStdString(), "THTMLBody");

  text->SetText("changed");
  EXPECT_EQ(Widget()->topLevelItem(0)->child(1)->child(0)->text(0).toStdString(), "changed");
}

TEST_F(TreeViewTest, DeleteAndClearFreeNodesWithTheirChildren) {
  TTreeNode* root = items->AddChild(nullptr, "root");
  TTreeNode* a = items->AddChild(root, "a");
  items->AddChild(a, "a1");
  items->AddChild(a, "a2");
  TTreeNode* b = items->AddChild(root, "b");
  tree->SetSelected(a);
  items->Delete(a);  // with its children; the sanitizers see every node freed once
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(root->Item(0), b);
  // The selection moves to a node that is still there, or to none.
  TTreeNode* selected = tree->GetSelected();
  EXPECT_TRUE(selected == nullptr || selected == root || selected == b);
  b->Delete();
  EXPECT_EQ(root->Count(), 0);
  items->AddChild(root, "c");
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_EQ(items->GetFirstNode(), nullptr);
}

TEST_F(TreeViewTest, NodesOfAnotherTreeAreRefused) {
  TTreeView other(nullptr);
  TTreeNode* foreign = other.GetItems()->AddChild(nullptr, "foreign");
  EXPECT_THROW(items->AddChild(foreign, "x"), EInvalidOperation);
  EXPECT_THROW(items->Add(foreign, "x"), EInvalidOperation);
  EXPECT_THROW(tree->SetSelected(foreign), EInvalidOperation);
  EXPECT_EQ(items->Count(), 0);
}

TEST_F(TreeViewTest, ClickSelectsTheNodeUnderItBeforeTheHandlerRuns) {
  TTreeNode* root = items->AddChildObject(nullptr, "root", &data[0]);
  TTreeNode* child = items->AddChildObject(root, "child", &data[1]);
  root->SetExpanded(true);
  form->Show();
  QCoreApplication::processEvents();

  std::vector<void*> seen;
  form->OnTreeView1 = [&] {
    TTreeNode* selected = tree->GetSelected();
    seen.push_back(selected == nullptr ? nullptr : selected->GetData());
  };
  // Nothing selected yet: a click in the empty part selects nothing.
  QRect last = Widget()->visualItemRect(Widget()->topLevelItem(0)->child(0));
  guitest::ClickAt(Widget()->viewport(), QPoint(5, last.bottom() + 40));
  guitest::ClickAt(Widget()->viewport(), Widget()->visualItemRect(Widget()->topLevelItem(0)->child(0)).center());
  guitest::ClickAt(Widget()->viewport(), Widget()->visualItemRect(Widget()->topLevelItem(0)).center());
  EXPECT_EQ(seen, (std::vector<void*>{nullptr, &data[1], &data[0]}));
  EXPECT_EQ(form->Log.size(), 3u);
  EXPECT_EQ(form->Log.front(), "TreeView1Click TreeView1");
  EXPECT_TRUE(root->GetSelected());
  EXPECT_FALSE(child->GetSelected());

  tree->SetSelected(child);
  EXPECT_EQ(tree->GetSelected(), child);
  tree->SetSelected(nullptr);
  EXPECT_EQ(tree->GetSelected(), nullptr);
}

}  // namespace
