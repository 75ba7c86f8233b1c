#include "qt/FramePlacement.h"

#include "FormModel.h"
#include "Limits.h"
#include "runtime/qt/FrameExtents.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace {
// The client area's size, in logical pixels, that brings the frame of these sides (in device
// pixels) nearest to the stored outer size. Qt sizes a window in whole logical pixels, each
// rounded to device pixels, and above a scale of 1 asks the window manager for steps of a logical
// pixel rounded to device pixels (two at 1.5, 1.75 and 2), which the manager rounds the client
// area down to. Of the sizes either side of the ideal one, the frame that comes nearest the stored
// size wins, whether the manager keeps to the steps or not; of two as near, the smaller one, so
// that a frame brought just inside the screen stays inside.
QSize ClientSizeInside(const QWidget& Window, const TFrameBounds& Stored, QMargins Frame) {
    const qreal Ratio = Window.devicePixelRatioF();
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
    return {Inner(Stored.Width, Frame.left() + Frame.right()), Inner(Stored.Height, Frame.top() + Frame.bottom())};
}

// Fits the client area to the frame that the window manager has drawn, keeping the frame's place.
void FitToFrame(QWidget& Window, const TFrameBounds& Stored, QMargins Frame) {
    const QSize Wanted = ClientSizeInside(Window, Stored, Frame);
    if (Window.size() == Wanted) return;  // mapped at that size at once
    const qreal Ratio = Window.devicePixelRatioF();
    ResizeFramedWindow(Window, QSize(static_cast<int>(std::lround(Wanted.width() * Ratio)),
                                     static_cast<int>(std::lround(Wanted.height() * Ratio))));
}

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

QPoint FramePlace(const TFrameBounds& Stored) {
    return OnScreen(QPoint(Stored.Left, Stored.Top), QSize(Stored.Width, Stored.Height));
}
}  // namespace

TFramePlacement::TFramePlacement(QWidget& Window, const TFormModel& Form)
    : FWindow(Window), FForm(Form), FFrameQuestion(std::make_unique<TFrameQuestion>()) {
    // On X11, once the window manager has framed the window, its client area is fitted once.
    WhenFramed(FWindow, [this](QMargins Frame) { FitToFrame(FWindow, FForm.FrameBounds(), Frame); });
}

TFramePlacement::~TFramePlacement() = default;

void TFramePlacement::Place() {
    const TFrameBounds Stored = FForm.FrameBounds();
    FFramePlaced = false;
    FWindow.resize(Stored.Width, Stored.Height);
    FWindow.move(FramePlace(Stored));
    if (FWindow.isVisible() && !OnX11()) PlaceFrameKnownToQt();
}

void TFramePlacement::BeforeShow() {
    // A manager that answers has done so while the form was read.
    if (FFrameQuestion && !FWindow.isVisible())
        if (const std::optional<QMargins> Frame = FFrameQuestion->Answer())
            FWindow.resize(ClientSizeInside(FWindow, FForm.FrameBounds(), *Frame));
    FFrameQuestion.reset();
}

void TFramePlacement::AfterShow() {
    if (!FFramePlaced && !OnX11()) PlaceFrameKnownToQt();
}

void TFramePlacement::WindowEvent(const QEvent& Event) {
    switch (Event.type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // On X11 the frame is read from the window manager's own word (WhenFramed).
            AfterShow();
            break;
        default: break;
    }
}

// The client area's place and size go to the window system in one request, both computed here:
// the place that Qt holds may be one that the window system reported before it applied the
// window's own, and a move to where Qt already believes the window to be sends nothing.
void TFramePlacement::PlaceFrameKnownToQt() {
    const QRect Frame = FWindow.frameGeometry();
    const QRect Client = FWindow.geometry();
    if (Frame.size() == Client.size()) return;  // no frame (yet): the client area takes the whole size
    FFramePlaced = true;
    const TFrameBounds Stored = FForm.FrameBounds();
    // The client area is what the frame leaves of the outer size, at least a pixel.
    auto Inner = [](int Outer, int FrameSize, int ClientSize) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Outer} - FrameSize + ClientSize, 1, MaxSize));
    };
    const QPoint Place = FramePlace(Stored) + (Client.topLeft() - Frame.topLeft());
    FWindow.setGeometry(Place.x(), Place.y(), Inner(Stored.Width, Frame.width(), Client.width()),
                        Inner(Stored.Height, Frame.height(), Client.height()));
}
