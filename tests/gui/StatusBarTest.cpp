// The status bar's simple panel: what it shows as its settings change.
#include <gtest/gtest.h>

#include <memory>

#include "tests/gui/GuiTestForm.h"

namespace {

using namespace gui;

TEST(StatusBarTest, SimpleTextShowsOnlyWithTheSimplePanel) {
  guitest::SetUpGui();
  TPanel parent(nullptr);
  parent.SetBounds(0, 0, 300, 100);
  auto bar = std::make_unique<TStatusBar>(nullptr);
  EXPECT_EQ(bar->GetAlign(), alBottom);
  bar->SetParent(&parent);
  EXPECT_EQ(bar->GetTop(), 100 - 19);
  EXPECT_EQ(bar->GetWidth(), 300);

  bar->SetSimpleText("Downloading content %50");
  EXPECT_EQ(bar->ShownText(), "");
  bar->SetSimplePanel(true);
  EXPECT_EQ(bar->ShownText(), "Downloading content %50");
  bar->SetSimpleText("");
  EXPECT_EQ(bar->ShownText(), "");
  bar->SetSimpleText("Redireting to :http://127.0.0.1/");
  EXPECT_EQ(bar->ShownText(), "Redireting to :http://127.0.0.1/");
  bar->SetSimplePanel(false);
  EXPECT_EQ(bar->ShownText(), "");
  EXPECT_EQ(bar->GetSimpleText(), "Redireting to :http://127.0.0.1/");
}

}  // namespace
