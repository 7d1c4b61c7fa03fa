/*
 * Puts a node interface over a QTreeWidget, which holds the real tree: texts, order, selection and
 * expansion are read from its items and written to them, and a node adds only its data pointer and
 * its owner. Each item owns its node, so deleting items is what frees nodes. Calls that take a
 * node check first that it belongs to this tree. Clicks travel the other way, from the widget's
 * mouse release through DeliverEvent to the view's Click.
 */
#include "platform/gui/TreeView.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <vector>

#include "platform/gui/EventLoop.h"
#include "platform/gui/QtText.h"

namespace gui {

namespace detail {

// A row of the tree; the node lives exactly as long as its row, however the row goes.
class TTreeItem : public QTreeWidgetItem {
public:
  // Plain new is needed: the node's constructor is private and open to this class as a friend,
  // which std::make_unique is not.
  explicit TTreeItem(TTreeNodes* owner) : node_(new TTreeNode(owner, this)) {}
  [[nodiscard]] TTreeNode* Node() const { return node_.get(); }

private:
  std::unique_ptr<TTreeNode> node_;
};

class TTreeWidget : public QTreeWidget {
public:
  TTreeView* View = nullptr;

  TTreeWidget() {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class goes first, so the tree has finished its own handling of the release before
    // OnClick runs.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || View == nullptr) return;
    // A button pressed in the tree but let go outside its visible area does not count as a click.
    if (!viewport()->rect().contains(event->position().toPoint())) return;
    TTreeView* view = View;
    DeliverEvent(view, [view] { view->Click(); });
  }
};

}  // namespace detail

namespace {

// The cast relies on the tree holding TTreeItem rows only, which AddChildObject creates. Null
// passes through, so callers can hand over the result of a lookup that found nothing.
TTreeNode* NodeOf(QTreeWidgetItem* item) {
  return item == nullptr ? nullptr : static_cast<detail::TTreeItem*>(item)->Node();
}

// Without recursion: a tree can be as deep as the page it shows.
int32_t CountBelow(QTreeWidgetItem* root) {
  int32_t n = 0;
  // The root itself is not counted: with two top-level nodes, one of which has three children, the
  // sum is 2 + 3 = 5.
  std::vector<QTreeWidgetItem*> pending{root};
  while (!pending.empty()) {
    QTreeWidgetItem* item = pending.back();
    pending.pop_back();
    n += item->childCount();
    for (int i = 0; i < item->childCount(); ++i) pending.push_back(item->child(i));
  }
  return n;
}

}  // namespace

std::string TTreeNode::GetText() const { return detail::FromQString(item_->text(0)); }

void TTreeNode::SetText(std::string_view value) { item_->setText(0, detail::ToQString(value)); }

TTreeNode* TTreeNode::GetParent() const { return NodeOf(item_->parent()); }

int32_t TTreeNode::Count() const { return int32_t(item_->childCount()); }

TTreeNode* TTreeNode::Item(int32_t index) const {
  if (index < 0 || index >= item_->childCount()) rtl::RaiseListIndexError(index);
  return NodeOf(item_->child(index));
}

TTreeNode* TTreeNode::GetFirstChild() const { return NodeOf(item_->child(0)); }

TTreeNode* TTreeNode::GetNextSibling() const {
  // Qt reports no parent for a top-level item, so its siblings are looked up in the widget
  // instead. After the last sibling the index is one too high, Qt gives null and the result is
  // nullptr.
  QTreeWidgetItem* parent = item_->parent();
  if (parent != nullptr) return NodeOf(parent->child(parent->indexOfChild(item_) + 1));
  QTreeWidget* tree = item_->treeWidget();
  return NodeOf(tree->topLevelItem(tree->indexOfTopLevelItem(item_) + 1));
}

int32_t TTreeNode::GetIndex() const {
  QTreeWidgetItem* parent = item_->parent();
  return parent != nullptr ? parent->indexOfChild(item_) : item_->treeWidget()->indexOfTopLevelItem(item_);
}

int32_t TTreeNode::GetLevel() const {
  int32_t level = 0;
  for (QTreeWidgetItem* p = item_->parent(); p != nullptr; p = p->parent()) ++level;
  return level;
}

bool TTreeNode::GetSelected() const { return item_->isSelected(); }

void TTreeNode::SetSelected(bool value) {
  // Selecting goes through the view, which also makes the node the current one; unselecting
  // touches this item alone.
  if (value) owner_->Owner()->SetSelected(this);
  else item_->setSelected(false);
}

bool TTreeNode::GetExpanded() const { return item_->isExpanded(); }

void TTreeNode::SetExpanded(bool value) { item_->setExpanded(value); }

// The item owns this node, so the object is gone when the delete returns and nothing may use it
// afterwards.
void TTreeNode::Delete() { delete item_; }

int32_t TTreeNodes::Count() const {
  return CountBelow(tree_->invisibleRootItem());
}

TTreeNode* TTreeNodes::GetFirstNode() const { return NodeOf(tree_->topLevelItem(0)); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, std::string_view text, void* data) {
  CheckOwn(sibling);
  // The sibling only supplies the parent: with A, B and C at one level, adding beside A puts the
  // new node after C.
  return AddChildObject(sibling == nullptr ? nullptr : sibling->GetParent(), text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, std::string_view text, void* data) {
  CheckOwn(parent);
  auto* item = new detail::TTreeItem(this);
  item->setText(0, detail::ToQString(text));
  item->Node()->SetData(data);
  if (parent == nullptr) tree_->addTopLevelItem(item);
  else parent->item_->addChild(item);
  return item->Node();
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (node == nullptr) return;
  CheckOwn(node);
  node->Delete();
}

void TTreeNodes::Clear() { tree_->clear(); }

void TTreeNodes::BeginUpdate() {
  // Calls nest: after two BeginUpdate calls only the second EndUpdate turns painting on again, and
  // a surplus EndUpdate is ignored.
  if (updateCount_++ == 0) tree_->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) tree_->setUpdatesEnabled(true);
}

void TTreeNodes::CheckOwn(const TTreeNode* node) const {
  if (node != nullptr && node->owner_ != this) throw EInvalidOperation("Tree node belongs to another tree view");
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, detail::NewWidget<detail::TTreeWidget>(), 121, 97) {
  auto* tree = static_cast<detail::TTreeWidget*>(Widget());
  tree->View = this;
  items_.reset(new TTreeNodes(this, tree));
}

TTreeView::~TTreeView() {
  Destroying();
  // The widget still exists here. With View cleared, a later mouse release returns before it could
  // reach this object.
  static_cast<detail::TTreeWidget*>(Widget())->View = nullptr;
}

TTreeNode* TTreeView::GetSelected() const {
  QList<QTreeWidgetItem*> selected = static_cast<QTreeWidget*>(Widget())->selectedItems();
  return selected.isEmpty() ? nullptr : NodeOf(selected.front());
}

void TTreeView::SetSelected(TTreeNode* node) {
  items_->CheckOwn(node);
  auto* tree = static_cast<QTreeWidget*>(Widget());
  if (node == nullptr) {
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    return;
  }
  tree->setCurrentItem(node->item_);
  // Selects explicitly, which also covers a node that is already current but was unselected
  // through TTreeNode::SetSelected(false).
  node->item_->setSelected(true);
}

void TTreeView::Click() {
  if (OnClick) OnClick(this);
}

}  // namespace gui
