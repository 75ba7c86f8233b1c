#include "Form.h"

#include "Application.h"
#include "Errors.h"
#include "FormBuilder.h"
#include "FormParser.h"
#include "qt/AccessibleRole.h"
#include "qt/FormView.h"
#include "qt/FrameExtents.h"
#include "qt/WidgetOf.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

TForm::TForm(TComponent* AOwner) : TControl(AOwner, new TFormView(*this)) {
    // A form is a window to assistive technology, named by its caption, as a screen reader
    // announces the frames of the desktop.
    InstallAccessibleRole<TFormView, QAccessible::Window>();
    QWidget* Window = WidgetOf(*this);
    Window->setAttribute(Qt::WA_QuitOnClose, false);
    // Asked now, the window manager has answered by the time the form has been read and is shown.
    FFrameExtentsAsked = RequestFrameExtents(*Window);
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

TForm::~TForm() {
    if (Application) Application->FormDestroyed(this);
}

std::string TForm::Caption() const { return WidgetOf(*this)->windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& Value) { WidgetOf(*this)->setWindowTitle(QString::fromStdString(Value)); }

void TForm::SetColor(TColor Value) {
    FColor = Value;
    WidgetOf(*this)->update();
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

namespace {
// Where the outer frame of Size goes when its stored place is Stored: there, unless part of the
// frame would lie outside the available area of the screen at that place (a stored place meant
// for another screen, or for another scale); then moved just enough to bring it in, its top-left
// corner first when the frame is larger than the area.
QPoint OnScreen(QPoint Stored, QSize Size) {
    const QScreen* Screen = QGuiApplication::screenAt(Stored);
    if (!Screen) Screen = QGuiApplication::primaryScreen();
    if (!Screen) return Stored;
    const QRect Area = Screen->availableGeometry();
    if (Area.isEmpty()) return Stored;  // not known (yet): nothing to bring the frame into
    const auto Axis = [](int Start, int Length, int AreaStart, int AreaLength) {
        const std::int64_t AreaEnd = std::int64_t{AreaStart} + AreaLength;
        std::int64_t Place = Start;
        if (Place + Length > AreaEnd) Place = AreaEnd - Length;
        return static_cast<int>(std::max<std::int64_t>(Place, AreaStart));
    };
    return {Axis(Stored.x(), Size.width(), Area.x(), Area.width()), Axis(Stored.y(), Size.height(), Area.y(), Area.height())};
}

QPoint FramePlace(const TForm& Form) { return OnScreen(QPoint(Form.Left(), Form.Top()), QSize(Form.Width(), Form.Height())); }
}  // namespace

void TForm::UpdateBounds() {
    QWidget* Window = WidgetOf(*this);
    FFramePlaced = false;
    Window->move(FramePlace(*this));
    Window->resize(Width(), Height());
    if (Window->isVisible()) PlaceFrame();
}

// Left, Top, Width and Height are those of the outer frame. The frame is known only once the
// window system has drawn it, so the client area is corrected once, from the difference.
// The client area's place and size go to the window system in one request, both computed here.
// The place that Qt holds may be one that the window manager reported before it applied the
// window's own: openbox answers the question for the frame, asked when the form is created, with
// the place and size that the window had then, and that answer can arrive after the window is
// shown. A resize alone would send that place back, and a move to where Qt already believes the
// window to be sends nothing.
void TForm::PlaceFrame() {
    QWidget* Window = WidgetOf(*this);
    const QRect Frame = Window->frameGeometry();
    const QRect Client = Window->geometry();
    if (Frame.size() == Client.size()) return;  // no frame (yet): the client area takes the whole size
    FFramePlaced = true;
    // The client area is what the frame leaves of the outer size, at least a pixel.
    auto Inner = [](int Outer, int FrameSize, int ClientSize) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Outer} - FrameSize + ClientSize, 1, MaxSize));
    };
    const QPoint Place = FramePlace(*this) + (Client.topLeft() - Frame.topLeft());
    Window->setGeometry(Place.x(), Place.y(), Inner(Width(), Frame.width(), Client.width()),
                        Inner(Height(), Frame.height(), Client.height()));
}

void TForm::Show() {
    QWidget* Window = WidgetOf(*this);
    // Where the window manager has said beforehand what frame it will draw, the window is mapped
    // at the client size that gives its outer size at once, the client area placed inside the
    // frame's place (in whole logical pixels: a side of half a logical pixel, as at scale 2,
    // rounds); otherwise the place and the size are corrected once the frame is there. The
    // manager has answered while the form was read, or does so within a few milliseconds when
    // it answers at all.
    if (FFrameExtentsAsked && !FFramePlaced && !Window->isVisible())
        if (const std::optional<QMargins> Frame = ReceiveFrameExtents(*Window, std::chrono::milliseconds(20))) {
            const qreal Ratio = Window->devicePixelRatioF();
            const auto Logical = [Ratio](int Device) { return static_cast<int>(std::lround(Device / Ratio)); };
            const auto Inner = [](int Outer, int FrameSize) { return std::clamp(Outer - FrameSize, 1, MaxSize); };
            const QPoint Place = FramePlace(*this);
            Window->setGeometry(Place.x() + Logical(Frame->left()), Place.y() + Logical(Frame->top()),
                                Inner(Width(), Logical(Frame->left() + Frame->right())),
                                Inner(Height(), Logical(Frame->top() + Frame->bottom())));
        }
    Window->show();
    FocusFirstControl();
    if (!FFramePlaced) PlaceFrame();
}

void TForm::FocusFirstControl() {
    // The control that has the focus shows its mark from the start, not only once Tab has moved
    // it: the user is told where Enter and Space go before pressing a key.
    WidgetOf(*this)->setAttribute(Qt::WA_KeyboardFocusChange);
    if (FFirstInTabOrder) WidgetOf(*FFirstInTabOrder)->setFocus(Qt::ActiveWindowFocusReason);
}
