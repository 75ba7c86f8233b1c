/*
 * The constructor reads the form using the table of published names; afterwards button clicks
 * append entries, and list clicks turn an entry's text back into the panel's colour.
 */
#include "Unit1.h"

#include "BrightColors.h"

TForm1* Form1 = nullptr;

const TPublished& TForm1::Published() {
    static const TPublished Members = TPublished("TForm1")
                                          .Field("Button1", &TForm1::Button1)
                                          .Field("ListBox1", &TForm1::ListBox1)
                                          .Field("Panel1", &TForm1::Panel1)
                                          .Method("Button1Click", &TForm1::Button1Click)
                                          .Method("ListBox1Click", &TForm1::ListBox1Click);
    return Members;
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) { ReadForm(Published()); }

void TForm1::Button1Click(TObject*) {
    // The list is not cleared first, so a second click appends the whole catalogue again.
    ListBrightColors([this](const TBrightColorEntry& Entry) { ListBox1->Items->Add(Entry.Text); });
}

void TForm1::ListBox1Click(TObject*) {
    const int Count = ListBox1->Items->Count();
    if (Count == 0) return;
    // If several entries are selected, the last one's colour stays; if none is, the panel keeps
    // its colour.
    for (int I = 0; I < Count; ++I)
        if (ListBox1->Selected(I)) Panel1->SetColor(TextToColor(ListBox1->Items->Get(I)));
}
