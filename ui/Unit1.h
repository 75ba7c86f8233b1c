#pragma once

#include "Button.h"
#include "Form.h"
#include "ListBox.h"
#include "Panel.h"

// The main window: a button that lists the bright colours, the list, and a panel that shows the
// colour of the selected entry.
class TForm1 : public TForm {
public:
    TButton* Button1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TPanel* Panel1 = nullptr;
    void Button1Click(TObject* Sender);
    void ListBox1Click(TObject* Sender);

    // Builds the form from its stored description.
    explicit TForm1(TComponent* AOwner);

    // The members above, by name, as the stored description refers to them.
    static const TPublished& Published();
};

extern TForm1* Form1;
