#pragma once

#include <memory>

class QEvent;
class QWidget;
class TFormModel;
class TFrameQuestion;

// Puts a form's window where the form stores its outer frame, title bar included, at the size it
// stores: the window is sized and placed before it is created, as a stock window is, so that Qt
// gives the window manager the place as the frame's (north-west gravity) and every manager puts
// the frame's top-left corner there. The frame's size is known only once it has been drawn, so
// the client area takes the whole outer size until then and is fitted to the frame once, keeping
// the frame's place. On X11 the window manager says what frame it has drawn (FrameExtents.h), and
// where it has said beforehand what frame it will draw, the window is mapped at the fitted size
// at once; elsewhere Qt knows the frame itself (its own decorations on Wayland, the offscreen
// platform's). A stored place that would put part of the frame off the screen is moved just
// enough to bring it in.
class TFramePlacement {
public:
    // Asks the window manager for the frame that it will draw now, so that it has answered by the
    // time the form has been read and is shown.
    TFramePlacement(QWidget& Window, const TFormModel& Form);
    ~TFramePlacement();
    TFramePlacement(const TFramePlacement&) = delete;
    TFramePlacement& operator=(const TFramePlacement&) = delete;

    // The form's stored place or size changed.
    void Place();
    // The window is about to be shown, and has just been.
    void BeforeShow();
    void AfterShow();
    // An event of the window, after which the frame that Qt knows may have changed.
    void WindowEvent(const QEvent& Event);

private:
    // Fits the client area to the frame that Qt knows, once there is one.
    void PlaceFrameKnownToQt();

    QWidget& FWindow;
    const TFormModel& FForm;
    bool FFramePlaced = false;                       // fitted to the frame that Qt knows (not on X11)
    std::unique_ptr<TFrameQuestion> FFrameQuestion;  // asked of the X11 window manager, until shown
};
