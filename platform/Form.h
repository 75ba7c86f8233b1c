#pragma once

#include "Color.h"
#include "Control.h"
#include "Errors.h"
#include "Font.h"
#include "FormModel.h"
#include "Published.h"

#include <string>
#include <string_view>

// A top-level window built from a stored form description, read while the form is constructed.
// Left, Top, Width and Height are those of its outer frame, title bar included.
class TForm : public TFormModel, public TControl {
public:
    explicit TForm(TComponent* AOwner);

    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Value);

    TColor Color() const override { return FColor; }
    void SetColor(TColor Value);

    const TFont& Font() const override { return FFont; }

    int PixelsPerInch() const { return FPixelsPerInch; }
    int TextHeight() const { return FTextHeight; }

    void Show();

protected:
    // Reads the form's description, the one file stored with the program under the form class's
    // name, into this form: its own properties, then each control, created by class name, stored
    // in the published member of its name, with its properties and events. Raises EReadError
    // naming the place of any class, member, property, value or handler that the program lacks.
    void ReadForm(const TPublished& Published);
    // The same from a description given as Text, as it stands in the file FileName.
    void ReadForm(const TPublished& Published, std::string_view FileName, std::string_view Text);

private:
    void UpdateBounds() override;
    TFrameBounds FrameBounds() const override { return {Left(), Top(), Width(), Height()}; }
    // Its observers hear of it: the application ends with its main form.
    void WindowClosed() override { Notify(&TFormObserver::Closed); }
    // After reading: scaling to the font, and the tab chain.
    void Loaded();
    void UpdateFont();  // the window's font, from FFont
    // Scales the controls when the font's text height differs from the stored one.
    void ScaleToFont();
    void FocusFirstControl();

    std::string FCaption;
    TColor FColor = clBtnFace;
    TFont FFont;
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
    std::string FFileName;        // of the description read
    TTextPlace FTextHeightPlace;  // where the description gives TextHeight
    TControl* FFirstInTabOrder = nullptr;
};
