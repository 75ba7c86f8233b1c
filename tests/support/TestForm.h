#pragma once

#include "Button.h"
#include "Errors.h"
#include "Form.h"
#include "ListBox.h"
#include "Panel.h"

#include <string_view>

// A form class of the tests' own, read from descriptions that the tests give as text, as if from
// the file TestForm.form, or from the description that a test program stores for it.
class TTestForm : public TForm {
public:
    TButton* Button1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TPanel* Panel1 = nullptr;
    void Button1Click(TObject*) { ++Clicks; }
    void Fail(TObject*) { throw Exception("Something went wrong"); }

    int Clicks = 0;

    TTestForm(TComponent* AOwner, std::string_view Description) : TForm(AOwner) {
        ReadForm(Published(), "TestForm.form", Description);
    }
    explicit TTestForm(TComponent* AOwner) : TForm(AOwner) { ReadForm(Published()); }

    static const TPublished& Published() {
        static const TPublished Members = TPublished("TTestForm")
                                              .Field("Button1", &TTestForm::Button1)
                                              .Field("ListBox1", &TTestForm::ListBox1)
                                              .Field("Panel1", &TTestForm::Panel1)
                                              .Method("Button1Click", &TTestForm::Button1Click)
                                              .Method("Fail", &TTestForm::Fail);
        return Members;
    }
};
