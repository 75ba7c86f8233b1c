#pragma once

#include "Button.h"
#include "Errors.h"
#include "Form.h"
#include "ListBox.h"
#include "Panel.h"

#include <string>
#include <string_view>

// Description with an empty block for each control of the tests' form class that it does not
// create, before its last "end": for tests about something other than the controls left out.
inline std::string WithEveryControl(std::string Description) {
    std::string Blocks;
    for (const char* Block : {"Button1: TButton", "ListBox1: TListBox", "Panel1: TPanel"})
        if (Description.find(Block) == std::string::npos) Blocks += std::string("  object ") + Block + "\n  end\n";
    Description.insert(Description.rfind("end"), Blocks);
    return Description;
}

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
