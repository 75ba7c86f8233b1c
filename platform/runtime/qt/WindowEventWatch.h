#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <xcb/xcb.h>

class QWidget;

// A watch over the X11 events of one top-level window, for as long as its widget lives: Qt's event
// loop passes it every event of the display before Qt handles it, and it passes each one on. On
// other window systems it sees nothing.
class TWindowEventWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TWindowEventWatch(QWidget& Window);
    ~TWindowEventWatch() override;
    TWindowEventWatch(const TWindowEventWatch&) = delete;
    TWindowEventWatch& operator=(const TWindowEventWatch&) = delete;

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr* Result) final;

protected:
    // Each event of the display once the window's native window exists, with that window's id.
    virtual void Seen(const xcb_generic_event_t& Event, xcb_window_t Window) = 0;
    // No event is looked at any more.
    void Stop() { FStopped = true; }

private:
    QWidget& FWindow;
    bool FStopped = false;
};
