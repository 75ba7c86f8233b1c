#pragma once

#include <QMargins>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// The frame that an X11 window manager puts around a top-level window, in device pixels.
//
// Every manager keeps two rules of ICCCM and EWMH: a window whose position was given as its
// frame's (north-west gravity, as Qt asks for a window moved before it is shown) has its frame's
// top-left corner there, and once the manager has framed a window it says how wide the frame is,
// in the window's _NET_FRAME_EXTENTS or, where it does not set that, by the frame window that
// holds the window. The window's place rests on the first rule and its outer size on the second:
// the frame is read once the window is framed, and the client area corrected once from it.
//
// Managers that offer _NET_REQUEST_FRAME_EXTENTS also say beforehand what frame they will draw,
// which lets the window be mapped at the right size at once. That answer is a refinement only: it
// is asked for a stand-in window of the same kind, so that the real window is created no earlier
// than a stock window is, as the form's reading begins, and looked for once as the window is
// shown, never waited for: a manager that answers does so within a few milliseconds, well before
// the form is read, and some list the request and never answer it.

// The question for the frame of a normal top-level window, asked of the window manager through a
// stand-in window when it is made; the answer is read later, so the manager answers meanwhile.
class TFrameQuestion {
public:
    // Asks now. Asks nothing on another window system, without a window manager, or where the
    // manager does not offer the request.
    TFrameQuestion();
    ~TFrameQuestion();
    TFrameQuestion(const TFrameQuestion&) = delete;
    TFrameQuestion& operator=(const TFrameQuestion&) = delete;

    // The frame announced for the stand-in, if it has been by now; nothing when no answer has come
    // (or none was asked). The stand-in is gone afterwards: a later answer is never read.
    std::optional<QMargins> Answer();

private:
    void ForgetStandIn();  // destroys the stand-in, if there is one

    std::uint32_t FStandIn = 0;
};

// Watches Window, a top-level window on X11, from before it is shown, and calls Framed once with
// the frame that the window manager has put around it: once the window is mapped inside a frame
// window and the frame is known, from _NET_FRAME_EXTENTS where the manager supports it, from the
// frame window otherwise. A frame that does not hold the window (as a frame just made, still one
// pixel square, does not) is no frame yet. Nothing is called without a window manager that frames
// the window, nor on another window system. The watch ends with the window.
void WhenFramed(QWidget& Window, std::function<void(QMargins)> Framed);

// Gives Window's client area Size, in device pixels, by a request of its size alone: the window
// manager keeps the frame's place (ICCCM), where a request with a place would move it wherever
// Qt's last idea of the window's place was.
void ResizeFramedWindow(QWidget& Window, QSize Size);

// Whether Qt runs on X11 here.
bool OnX11();
