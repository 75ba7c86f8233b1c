// Controls that stand on other controls: every widget has one owner, whichever goes first.

#include "Application.h"
#include "TestForm.h"
#include "qt/WidgetOf.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// The button stands on the panel; the form owns both, and the list.
const std::string ButtonOnPanel = WithEveryControl(
    "object Form1: TTestForm\n"
    "  object Panel1: TPanel\n"
    "    Width = 200\n"
    "    Height = 100\n"
    "    object Button1: TButton\n"
    "      Left = 10\n"
    "      Top = 20\n"
    "      Width = 75\n"
    "      Height = 25\n"
    "      OnClick = Button1Click\n"
    "    end\n"
    "  end\n"
    "end\n");

TEST(Nesting, AControlStandsOnTheControlWhoseBlockHoldsIt) {
    TTestForm Form(Application, ButtonOnPanel);
    ASSERT_NE(Form.Panel1, nullptr);
    ASSERT_NE(Form.Button1, nullptr);
    EXPECT_EQ(Form.Button1->Parent(), Form.Panel1);
    EXPECT_EQ(Form.Panel1->Parent(), &Form);
    EXPECT_EQ(Form.Button1->Owner(), &Form);
    EXPECT_EQ(WidgetOf(*Form.Button1)->parentWidget(), WidgetOf(*Form.Panel1));
    EXPECT_EQ(WidgetOf(*Form.Button1)->geometry(), QRect(10, 20, 75, 25));
}

TEST(Nesting, TheInnerControlDestroyedFirst) {
    auto Form = std::make_unique<TTestForm>(Application, ButtonOnPanel);
    delete Form->Button1;
    EXPECT_TRUE(WidgetOf(*Form->Panel1)->findChildren<QWidget*>().isEmpty());
    delete Form->Panel1;
    Form.reset();
}

TEST(Nesting, TheOuterControlDestroyedFirst) {
    auto Form = std::make_unique<TTestForm>(Application, ButtonOnPanel);
    delete Form->Panel1;
    // The button lives on, owned by the form, off any parent; it still works.
    EXPECT_EQ(Form->Button1->Parent(), nullptr);
    EXPECT_EQ(WidgetOf(*Form->Button1)->parentWidget(), nullptr);
    Form->Button1->Click();
    EXPECT_EQ(Form->Clicks, 1);
    Form.reset();
}

// Every widget goes with the form, each once (a second deletion shows under the address
// sanitizer).
TEST(Nesting, TheFormDestroyedWithBothAliveTakesEveryWidgetWithIt) {
    auto Form = std::make_unique<TTestForm>(Application, ButtonOnPanel);
    Form->Show();
    const QPointer<QWidget> Window = WidgetOf(*Form);
    const QPointer<QWidget> Panel = WidgetOf(*Form->Panel1);
    const QPointer<QWidget> Button = WidgetOf(*Form->Button1);
    Form.reset();
    EXPECT_TRUE(Window.isNull());
    EXPECT_TRUE(Panel.isNull());
    EXPECT_TRUE(Button.isNull());
}

TEST(Nesting, AControlMovedToAnotherParentLeavesTheOldOne) {
    TTestForm Form(Application, ButtonOnPanel);
    Form.Button1->SetParent(&Form);
    EXPECT_EQ(WidgetOf(*Form.Button1)->parentWidget(), WidgetOf(Form));
    delete Form.Panel1;
    EXPECT_EQ(Form.Button1->Parent(), &Form);
    EXPECT_EQ(WidgetOf(*Form.Button1)->parentWidget(), WidgetOf(Form));
}

}  // namespace
