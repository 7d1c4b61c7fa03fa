// Controls in parents: alignment in the order the children joined, re-alignment on every
// change that moves space around, parents that change or go first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>

#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;

struct TBounds {
  int32_t left, top, width, height;
  bool operator==(const TBounds&) const = default;
};

TBounds BoundsOf(const TControl& c) { return {c.GetLeft(), c.GetTop(), c.GetWidth(), c.GetHeight()}; }

std::ostream& operator<<(std::ostream& os, const TBounds& b) {
  return os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

class ControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    guitest::SetUpGui();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
  }

  // A panel of the form with the given alignment and size.
  TPanel* Add(TAlign align, int32_t width, int32_t height, TWinControl* parent = nullptr) {
    auto* p = new TPanel(form.get());
    p->SetBounds(0, 0, width, height);
    p->SetAlign(align);
    p->SetParent(parent != nullptr ? parent : form.get());
    return p;
  }

  std::unique_ptr<TForm> form;
};

TEST_F(ControlTest, EachKindTakesItsSideInJoiningOrderAndClientTakesTheRest) {
  // Joined in mixed order: the kinds go top, bottom, left, right, client whatever the order,
  // and within a kind the earlier child is nearer the edge.
  TPanel* client = Add(alClient, 10, 10);
  TPanel* left1 = Add(alLeft, 50, 10);
  TPanel* top1 = Add(alTop, 10, 30);
  TPanel* bottom1 = Add(alBottom, 10, 20);
  TPanel* right1 = Add(alRight, 40, 10);
  TPanel* top2 = Add(alTop, 10, 25);
  TPanel* left2 = Add(alLeft, 60, 10);
  TPanel* bottom2 = Add(alBottom, 10, 15);
  TPanel* none = Add(alNone, 33, 44);
  none->SetBounds(5, 6, 33, 44);

  EXPECT_EQ(BoundsOf(*top1), (TBounds{0, 0, 400, 30}));
  EXPECT_EQ(BoundsOf(*top2), (TBounds{0, 30, 400, 25}));
  EXPECT_EQ(BoundsOf(*bottom1), (TBounds{0, 280, 400, 20}));
  EXPECT_EQ(BoundsOf(*bottom2), (TBounds{0, 265, 400, 15}));
  EXPECT_EQ(BoundsOf(*left1), (TBounds{0, 55, 50, 210}));
  EXPECT_EQ(BoundsOf(*left2), (TBounds{50, 55, 60, 210}));
  EXPECT_EQ(BoundsOf(*right1), (TBounds{360, 55, 40, 210}));
  EXPECT_EQ(BoundsOf(*client), (TBounds{110, 55, 250, 210}));
  EXPECT_EQ(BoundsOf(*none), (TBounds{5, 6, 33, 44}));
}

TEST_F(ControlTest, ChangesThatMoveSpaceAroundAlignAgain) {
  TPanel* top = Add(alTop, 10, 100);
  TPanel* client = Add(alClient, 10, 10);
  TPanel* inner = Add(alBottom, 10, 20, client);
  ASSERT_EQ(BoundsOf(*client), (TBounds{0, 100, 400, 200}));
  ASSERT_EQ(BoundsOf(*inner), (TBounds{0, 180, 400, 20}));

  top->SetHeight(150);
  EXPECT_EQ(BoundsOf(*client), (TBounds{0, 150, 400, 150}));
  form->SetBounds(0, 0, 500, 400);  // the parent's size, down through the client panel
  EXPECT_EQ(BoundsOf(*top), (TBounds{0, 0, 500, 150}));
  EXPECT_EQ(BoundsOf(*inner), (TBounds{0, 230, 500, 20}));
  top->SetVisible(false);  // hidden controls take no space
  EXPECT_EQ(BoundsOf(*client), (TBounds{0, 0, 500, 400}));
  top->SetVisible(true);
  top->SetAlign(alNone);  // it keeps its bounds and gives up its side
  EXPECT_EQ(BoundsOf(*top), (TBounds{0, 0, 500, 150}));
  EXPECT_EQ(BoundsOf(*client), (TBounds{0, 0, 500, 400}));
  delete client;  // leaving the parent is a change too
  EXPECT_EQ(form->ControlCount(), 1);
}

TEST_F(ControlTest, SpaceRunsOutWithoutNegativeSizes) {
  Add(alTop, 10, 250);
  TPanel* bottom = Add(alBottom, 10, 100);
  TPanel* left = Add(alLeft, 500, 10);
  TPanel* client = Add(alClient, 10, 10);
  EXPECT_EQ(bottom->GetHeight(), 100);
  EXPECT_EQ(left->GetHeight(), 0);
  EXPECT_EQ(client->GetWidth(), 0);
  EXPECT_EQ(client->GetHeight(), 0);
  left->SetWidth(-5);
  EXPECT_EQ(left->GetWidth(), 0);
}

TEST_F(ControlTest, MovingToAnotherParentAlignsBothAndMovesTheWidget) {
  TPanel* a = Add(alLeft, 100, 10);
  TPanel* b = Add(alClient, 10, 10);
  TPanel* moved = Add(alTop, 10, 40, a);
  EXPECT_EQ(moved->Widget()->parentWidget(), a->Widget());
  moved->SetParent(b);
  EXPECT_EQ(a->ControlCount(), 0);
  ASSERT_EQ(b->ControlCount(), 1);
  EXPECT_EQ(b->Controls(0), moved);
  EXPECT_EQ(moved->Widget()->parentWidget(), b->Widget());
  EXPECT_EQ(BoundsOf(*moved), (TBounds{0, 0, 300, 40}));
  EXPECT_THROW((void)b->Controls(1), rtl::EListError);

  // No control can be inside itself.
  EXPECT_THROW(b->SetParent(moved), EInvalidOperation);
  EXPECT_THROW(b->SetParent(b), EInvalidOperation);
  EXPECT_EQ(b->GetParent(), form.get());

  moved->SetParent(nullptr);
  EXPECT_EQ(moved->Widget()->parentWidget(), nullptr);
  EXPECT_FALSE(moved->Widget()->isVisible());
}

TEST_F(ControlTest, ParentFreedFirstLeavesItsChildrenWhole) {
  TPanel* outer = Add(alClient, 10, 10);
  TPanel* child = Add(alTop, 10, 40, outer);
  auto* button = new TButton(form.get());
  button->SetParent(child);
  form->Show();
  delete outer;
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(button->GetParent(), child);
  EXPECT_EQ(child->Widget()->parentWidget(), nullptr);
  EXPECT_FALSE(child->Widget()->isVisible());
  // The children are still the form's to free, with their widgets.
  child->SetCaption("still here");
  EXPECT_EQ(form->ComponentCount(), 2);
}

TEST_F(ControlTest, WindowResizedFromOutsideAlignsAgain) {
  TPanel* top = Add(alTop, 10, 50);
  TPanel* client = Add(alClient, 10, 10);
  form->Show();
  form->Widget()->resize(640, 480);  // as the user drags the window's edge
  QCoreApplication::processEvents();
  EXPECT_EQ(form->GetWidth(), 640);
  EXPECT_EQ(form->GetHeight(), 480);
  EXPECT_EQ(BoundsOf(*top), (TBounds{0, 0, 640, 50}));
  EXPECT_EQ(BoundsOf(*client), (TBounds{0, 50, 640, 430}));
  EXPECT_EQ(client->Widget()->geometry(), QRect(0, 50, 640, 430));
}

TEST_F(ControlTest, ShownFormShowsItsChildrenButNotHiddenOnes) {
  TPanel* shown = Add(alTop, 10, 40);
  TPanel* hidden = Add(alTop, 10, 40);
  hidden->SetVisible(false);
  auto orphan = std::make_unique<TPanel>(nullptr);
  EXPECT_FALSE(shown->Widget()->isVisible());
  form->Show();
  EXPECT_TRUE(form->GetVisible());
  EXPECT_TRUE(form->Widget()->isVisible());
  EXPECT_TRUE(shown->Widget()->isVisible());
  EXPECT_FALSE(hidden->Widget()->isVisible());
  // Without a parent a control is no window of its own.
  EXPECT_FALSE(orphan->Widget()->isVisible());
  form->Hide();
  EXPECT_FALSE(form->Widget()->isVisible());
}

}  // namespace
