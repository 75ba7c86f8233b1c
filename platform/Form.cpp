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
#include <utility>

namespace {
// The client area's size, in logical pixels, that brings the frame of these sides (in device
// pixels) nearest to Form's stored outer size. Qt sizes a window in whole logical pixels, each
// rounded to device pixels, and above a scale of 1 asks the window manager for steps of a logical
// pixel rounded to device pixels (two at 1.5, 1.75 and 2), which the manager rounds the client
// area down to. Of the sizes either side of the ideal one, the frame that comes nearest the stored
// size wins, whether the manager keeps to the steps or not; of two as near, the smaller one, so
// that a frame brought just inside the screen stays inside.
QSize ClientSizeInside(const TForm& Form, QMargins Frame) {
    const qreal Ratio = WidgetOf(Form)->devicePixelRatioF();
    const std::int64_t Step = Ratio == 1 ? 1 : std::max<std::int64_t>(1, std::llround(Ratio));
    const auto Inner = [Ratio, Step](int Outer, int FrameSize) {
        const std::int64_t Wanted = std::llround(Outer * Ratio) - FrameSize;
        const auto Ideal = static_cast<std::int64_t>(std::floor(static_cast<double>(Wanted) / Ratio));
        std::int64_t Best = Ideal;
        const auto Cost = [&](std::int64_t Size) {
            const std::int64_t Device = std::llround(static_cast<double>(Size) * Ratio);
            const std::int64_t Stepped = Device - (Device % Step + Step) % Step;
            return std::pair(std::llabs(Stepped - Wanted), std::llabs(Device - Wanted));
        };
        for (std::int64_t Size = Ideal - 1; Size <= Ideal + 2; ++Size)
            if (Cost(Size) < Cost(Best)) Best = Size;
        return static_cast<int>(std::clamp<std::int64_t>(Best, 1, MaxSize));
    };
    return {Inner(Form.Width(), Frame.left() + Frame.right()), Inner(Form.Height(), Frame.top() + Frame.bottom())};
}

// Fits Form's client area to the frame that the window manager has drawn, keeping the frame's place.
void FitToFrame(const TForm& Form, QMargins Frame) {
    QWidget* Window = WidgetOf(Form);
    const QSize Wanted = ClientSizeInside(Form, Frame);
    if (Window->size() == Wanted) return;  // mapped at that size at once
    const qreal Ratio = Window->devicePixelRatioF();
    ResizeFramedWindow(*Window, QSize(static_cast<int>(std::lround(Wanted.width() * Ratio)),
                                      static_cast<int>(std::lround(Wanted.height() * Ratio))));
}
}  // namespace

TForm::TForm(TComponent* AOwner) : TControl(AOwner, new TFormView(*this)) {
    // A form is a window to assistive technology, named by its caption, as a screen reader
    // announces the frames of the desktop.
    InstallAccessibleRole<TFormView, QAccessible::Window>();
    QWidget* Window = WidgetOf(*this);
    Window->setAttribute(Qt::WA_QuitOnClose, false);
    // Asked now, the window manager has answered by the time the form has been read and is shown.
    FFrameQuestion = std::make_unique<TFrameQuestion>();
    // On X11, once the window manager has framed the window, its client area is fitted once.
    WhenFramed(*Window, [this](QMargins Frame) { FitToFrame(*this, Frame); });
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

// Left, Top, Width and Height are those of the outer frame. The window is sized and placed
// before it is created, as a stock window is: Qt then gives the window manager the place as the
// frame's (north-west gravity), and every manager puts the frame's top-left corner there. The
// frame's size is known only once the manager has drawn it, so the client area takes the whole
// outer size until then and is fitted to the frame once, keeping the frame's place; where the
// manager has said beforehand what frame it will draw, the window is mapped at the fitted size
// at once.
void TForm::UpdateBounds() {
    QWidget* Window = WidgetOf(*this);
    FFramePlaced = false;
    Window->resize(Width(), Height());
    Window->move(FramePlace(*this));
    if (Window->isVisible() && !OnX11()) PlaceFrameKnownToQt();
}

// The client area's place and size go to the window system in one request, both computed here:
// the place that Qt holds may be one that the window system reported before it applied the
// window's own, and a move to where Qt already believes the window to be sends nothing.
void TForm::PlaceFrameKnownToQt() {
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
    // The manager has answered while the form was read, or does so within a few milliseconds
    // when it answers at all.
    if (FFrameQuestion && !Window->isVisible())
        if (const std::optional<QMargins> Frame = FFrameQuestion->Answer(std::chrono::milliseconds(20)))
            Window->resize(ClientSizeInside(*this, *Frame));
    FFrameQuestion.reset();
    Window->show();
    FocusFirstControl();
    if (!FFramePlaced && !OnX11()) PlaceFrameKnownToQt();
}

void TForm::FocusFirstControl() {
    // The control that has the focus shows its mark from the start, not only once Tab has moved
    // it: the user is told where Enter and Space go before pressing a key.
    WidgetOf<TFormView>(*this)->MarkFocusFromTheStart();
    if (FFirstInTabOrder) WidgetOf(*FFirstInTabOrder)->setFocus(Qt::ActiveWindowFocusReason);
}
