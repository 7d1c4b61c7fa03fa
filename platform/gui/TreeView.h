// TTreeView: a tree of labelled nodes, each with a pointer of the program's own (Data).
//
// Items holds the nodes. Add and AddObject add a node as the last of sibling's siblings (at the
// top level for nullptr), AddChild and AddChildObject as the last child of parent (at the top
// level for nullptr). A node belongs to its tree view: the node and its children are freed by
// Delete, by Clear and with the tree view, and pointers to them are then no longer valid. A
// node of another tree view given as sibling or parent raises EInvalidOperation. Data is only
// kept, never freed. Selected is the selected node, nullptr when none is. OnClick is raised by
// a click of the left mouse button anywhere in the tree, after the click has selected the node
// under it.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/Control.h"
#include "platform/rtl/StringList.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace gui {

class TTreeNodes;
class TTreeView;

namespace detail {
class TTreeItem;
class TTreeWidget;
}

class TTreeNode : public rtl::TPersistent {
public:
  ~TTreeNode() override = default;
  const char* ClassName() const override { return "TTreeNode"; }

  [[nodiscard]] std::string GetText() const;
  void SetText(std::string_view value);
  [[nodiscard]] void* GetData() const { return data_; }
  void SetData(void* value) { data_ = value; }

  [[nodiscard]] TTreeNodes* Owner() const { return owner_; }
  [[nodiscard]] TTreeNode* GetParent() const;
  // The number of direct children, and one of them by index from 0 (EListError outside).
  [[nodiscard]] int32_t Count() const;
  [[nodiscard]] TTreeNode* Item(int32_t index) const;
  [[nodiscard]] bool HasChildren() const { return Count() > 0; }
  [[nodiscard]] TTreeNode* GetFirstChild() const;
  [[nodiscard]] TTreeNode* GetNextSibling() const;
  // The position among its siblings from 0, and the depth (0 at the top level).
  [[nodiscard]] int32_t GetIndex() const;
  [[nodiscard]] int32_t GetLevel() const;
  [[nodiscard]] bool GetSelected() const;
  void SetSelected(bool value);
  [[nodiscard]] bool GetExpanded() const;
  void SetExpanded(bool value);

  // Frees this node and its children.
  void Delete();

private:
  friend class TTreeNodes;
  friend class TTreeView;
  friend class detail::TTreeItem;
  TTreeNode(TTreeNodes* owner, QTreeWidgetItem* item) : owner_(owner), item_(item) {}

  TTreeNodes* owner_;
  QTreeWidgetItem* item_;  // owns this node
  void* data_ = nullptr;
};

class TTreeNodes : public rtl::TPersistent {
public:
  const char* ClassName() const override { return "TTreeNodes"; }

  [[nodiscard]] TTreeView* Owner() const { return owner_; }
  // Every node of the tree, at all levels.
  [[nodiscard]] int32_t Count() const;
  [[nodiscard]] TTreeNode* GetFirstNode() const;

  TTreeNode* Add(TTreeNode* sibling, std::string_view text) { return AddObject(sibling, text, nullptr); }
  TTreeNode* AddObject(TTreeNode* sibling, std::string_view text, void* data);
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text) { return AddChildObject(parent, text, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* parent, std::string_view text, void* data);
  void Delete(TTreeNode* node);
  void Clear();

  // Adding many nodes between these two repaints once.
  void BeginUpdate();
  void EndUpdate();

private:
  friend class TTreeView;
  TTreeNodes(TTreeView* owner, QTreeWidget* tree) : owner_(owner), tree_(tree) {}
  void CheckOwn(const TTreeNode* node) const;

  TTreeView* owner_;
  QTreeWidget* tree_;
  int32_t updateCount_ = 0;
};

class TTreeView : public TWinControl {
public:
  explicit TTreeView(TComponent* owner);
  ~TTreeView() override;
  const char* ClassName() const override { return "TTreeView"; }

  [[nodiscard]] TTreeNodes* GetItems() const { return items_.get(); }
  [[nodiscard]] TTreeNode* GetSelected() const;
  // nullptr selects nothing; a node of another tree view raises EInvalidOperation.
  void SetSelected(TTreeNode* node);

  rtl::TNotifyEvent OnClick;

protected:
  friend class detail::TTreeWidget;
  // Raises OnClick.
  virtual void Click();

private:
  std::unique_ptr<TTreeNodes> items_;
};

}  // namespace gui
