#include "Form.h"

#include "Errors.h"
#include "FormBuilder.h"
#include "FormParser.h"
#include "qt/FormView.h"
#include "qt/WidgetOf.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <vector>

TForm::TForm(TComponent* AOwner) : TControl(AOwner) {
    Realize(new TFormView(*this));
    Property("Caption", &TForm::SetCaption, ReadString);
    Property("Color", &TForm::SetColor, ReadColor);
    for (const TFontProperty& Part : FontProperties())
        Property(Part.Name, [this, Read = Part.Read](const TPropertyValue& Value, const TPropertyContext&) {
            Read(Value, FFont);
            UpdateFont();
        });
    // Stored by the form designer; this library creates controls in one order only.
    Property("OldCreateOrder", [](const TPropertyValue& Value, const TPropertyContext&) { (void)ReadBoolean(Value); });
    Property("PixelsPerInch", [this](const TPropertyValue& Value, const TPropertyContext&) {
        FPixelsPerInch = ReadIntegerIn<MinPixelsPerInch, MaxPixelsPerInch>(Value);
    });
    Property("TextHeight", [this](const TPropertyValue& Value, const TPropertyContext& Context) {
        FTextHeight = ReadIntegerIn<1, MaxFontHeight>(Value);
        FTextHeightPlace = Context.Place();  // scaling to the font fails here when it must
    });
    UpdateFont();
}

void TForm::SetCaption(const std::string& Value) {
    FCaption = Value;
    Notify(&TFormObserver::CaptionChanged);
}

void TForm::SetColor(TColor Value) {
    FColor = Value;
    Notify(&TFormObserver::ColorChanged);
}

void TForm::UpdateFont() { ApplyFont(FFont, *WidgetOf(*this)); }

void TForm::ReadForm(const TPublished& Published) {
    // The program stores each form's description as the one file under /forms/<class name>.
    const QString Folder = QStringLiteral(":/forms/") + QString::fromStdString(Published.ClassName());
    const QStringList Files = QDir(Folder).entryList(QDir::Files);
    QFile Description(Folder + '/' + Files.value(0));
    if (Files.size() != 1 || !Description.open(QIODevice::ReadOnly))
        throw EReadError("no stored form description for the class " + Published.ClassName());
    const QByteArray Text = Description.readAll();
    ReadForm(Published, Files.front().toStdString(), std::string_view(Text.constData(), static_cast<std::size_t>(Text.size())));
}

void TForm::ReadForm(const TPublished& Published, std::string_view FileName, std::string_view Text) {
    FFileName = FileName;
    BuildForm(*this, Published, FileName, ParseFormDescription(FileName, Text));
    Loaded();
}

void TForm::Loaded() {
    ScaleToFont();

    // The tab chain follows TabOrder among the controls that take the focus.
    std::vector<TControl*> Chain;
    for (TComponent* Component : OwnedComponents())
        if (auto* Control = dynamic_cast<TControl*>(Component); Control && WidgetOf(*Control)->focusPolicy() & Qt::TabFocus)
            Chain.push_back(Control);
    std::ranges::stable_sort(Chain, [](TControl* A, TControl* B) { return A->TabOrder() < B->TabOrder(); });
    for (std::size_t I = 1; I < Chain.size(); ++I) QWidget::setTabOrder(WidgetOf(*Chain[I - 1]), WidgetOf(*Chain[I]));
    FFirstInTabOrder = Chain.empty() ? nullptr : Chain.front();
}

void TForm::ScaleToFont() {
    const int Measured = QFontMetrics(WidgetOf(*this)->font()).height();
    if (Measured == FTextHeight) return;
    // A result outside its range is the stored text height's fault, as the description gives it.
    auto Scale = [&](const std::string& Object, const auto& ScaleObject) {
        try {
            ScaleObject();
        } catch (const EPropertyError& Error) {
            throw EReadError(
                FFileName, FTextHeightPlace, Name(), "TextHeight",
                "scaling to the font's text height " + std::to_string(Measured) + ", " + Object + "." + Error.Message());
        }
    };
    for (TComponent* Component : OwnedComponents())
        if (auto* Control = dynamic_cast<TControl*>(Component))
            Scale(Control->Name(), [&] { Control->ScaleBy(Measured, FTextHeight); });
    // The window keeps its place on the screen; only its size scales.
    Scale(Name(), [&] {
        const int NewWidth = Scaled("Width", Width(), Measured, FTextHeight, 0, MaxSize);
        const int NewHeight = Scaled("Height", Height(), Measured, FTextHeight, 0, MaxSize);
        SetBounds(Left(), Top(), NewWidth, NewHeight);
    });
    FTextHeight = Measured;
}

// The window goes where the stored outer frame says, and is shown there; its view places it.
void TForm::UpdateBounds() { Notify(&TFormObserver::BoundsChanged); }

void TForm::Show() {
    Notify(&TFormObserver::Showing);
    WidgetOf(*this)->show();
    FocusFirstControl();
    Notify(&TFormObserver::Shown);
}

void TForm::FocusFirstControl() {
    if (FFirstInTabOrder) WidgetOf(*FFirstInTabOrder)->setFocus(Qt::ActiveWindowFocusReason);
}
