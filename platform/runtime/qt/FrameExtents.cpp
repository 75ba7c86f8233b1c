#include "runtime/qt/FrameExtents.h"

#include "runtime/DisplayCheck.h"
#include "runtime/qt/WindowEventWatch.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// xcb hands out replies allocated with malloc and owned by the caller, so they must go back
// through free, not delete.
struct TFreeReply {
    void operator()(void* Reply) const { std::free(Reply); }
};
template <class TReply>
using TReplyOf = std::unique_ptr<TReply, TFreeReply>;

// Null without an application or on another platform than X11; callers test for that before they
// use xcb.
xcb_connection_t* X11Connection() {
    const auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}

// The atoms that frames are spoken of in, interned once for the process's one display connection.
struct TAtoms {
    xcb_atom_t Supported = XCB_ATOM_NONE, Check = XCB_ATOM_NONE, Request = XCB_ATOM_NONE, Extents = XCB_ATOM_NONE,
               WindowType = XCB_ATOM_NONE, Normal = XCB_ATOM_NONE;
};
const TAtoms& Atoms(xcb_connection_t* Connection) {
    // Built on the first call with that call's connection; later calls get the same atoms whatever
    // they pass.
    static const TAtoms Interned = [Connection] {
        constexpr std::array<std::string_view, 6> Names = {
            "_NET_SUPPORTED",     "_NET_SUPPORTING_WM_CHECK", "_NET_REQUEST_FRAME_EXTENTS",
            "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE",      "_NET_WM_WINDOW_TYPE_NORMAL"};
        std::array<xcb_intern_atom_cookie_t, Names.size()> Cookies{};
        // All the requests go out before the first reply is awaited, so six names cost about one
        // round trip instead of six.
        for (std::size_t I = 0; I < Names.size(); ++I)
            Cookies[I] = xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(Names[I].size()), Names[I].data());
        std::array<xcb_atom_t, Names.size()> Found{};
        for (std::size_t I = 0; I < Names.size(); ++I) {
            const TReplyOf<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(Connection, Cookies[I], nullptr));
            // A failed request leaves XCB_ATOM_NONE, which ManagerSupports takes as a feature that
            // is not supported.
            Found[I] = Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        // The order of Names must match the order of TAtoms's fields, since the atoms are handed
        // over by position.
        return TAtoms{Found[0], Found[1], Found[2], Found[3], Found[4], Found[5]};
    }();
    return Interned;
}

// The root of the window system's own screen, where its windows are, and their manager, if any;
// not the display's first, which may be another's.
xcb_window_t RootOf(xcb_connection_t* Connection) {
    const xcb_screen_t* Screen = ScreenOfDisplay(Connection);
    return Screen ? Screen->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Whether a window manager runs on Root's screen and lists Feature among what it supports.
bool ManagerSupports(xcb_connection_t* Connection, xcb_window_t Root, xcb_atom_t Feature) {
    const TAtoms& Names = Atoms(Connection);
    if (Feature == XCB_ATOM_NONE) return false;
    const xcb_get_property_cookie_t ManagerCookie = xcb_get_property(Connection, 0, Root, Names.Check, XCB_ATOM_WINDOW, 0, 1);
    const xcb_get_property_cookie_t OfferedCookie =
        xcb_get_property(Connection, 0, Root, Names.Supported, XCB_ATOM_ATOM, 0, 4096);
    const TReplyOf<xcb_get_property_reply_t> Manager(xcb_get_property_reply(Connection, ManagerCookie, nullptr));
    const TReplyOf<xcb_get_property_reply_t> Offered(xcb_get_property_reply(Connection, OfferedCookie, nullptr));
    // A property that is not set still yields a reply, with length 0, so the length tells whether
    // a manager has announced itself: one window id is 4 bytes.
    if (!Manager || xcb_get_property_value_length(Manager.get()) != 4 || !Offered) return false;
    const auto* Offers = static_cast<const xcb_atom_t*>(xcb_get_property_value(Offered.get()));
    // The length is in bytes and an atom takes 4, so a value of 240 bytes holds 60 atoms.
    const auto* End = Offers + xcb_get_property_value_length(Offered.get()) / 4;
    return std::find(Offers, End, Feature) != End;
}

// A frame wider than any screen is no frame to plan for.
constexpr int MaxFrameSide = 4096;

// The four cardinals of a window's _NET_FRAME_EXTENTS (left, right, top, bottom), if it has them.
std::optional<QMargins> ReadExtents(xcb_connection_t* Connection, xcb_window_t Window) {
    const TReplyOf<xcb_get_property_reply_t> Reply(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, Window, Atoms(Connection).Extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // An unset property comes back with format 0; four values of 32 bits make 16 bytes.
    if (!Reply || Reply->format != 32 || xcb_get_property_value_length(Reply.get()) != 16) return std::nullopt;
    const auto* Values = static_cast<const std::uint32_t*>(xcb_get_property_value(Reply.get()));
    // Compared while still unsigned, so that a huge value such as 0xFFFFFFFF is rejected here and
    // does not become -1 as an int.
    if (std::any_of(Values, Values + 4, [](std::uint32_t Value) { return Value > MaxFrameSide; })) return std::nullopt;
    const auto Side = [Values](int Index) { return static_cast<int>(Values[Index]); };
    // The property's order differs from that of QMargins, which takes left, top, right, bottom:
    // the values 4, 5, 30, 6 become QMargins(4, 30, 5, 6).
    return QMargins(Side(0), Side(2), Side(1), Side(3));
}

// The frame as the window that holds Window, the child of the root above it, draws it: each side
// the distance from the window's edge to the frame window's outer edge. Nothing while the window
// is not inside another, nor while that window does not hold it whole.
std::optional<QMargins> FrameFromTree(xcb_connection_t* Connection, xcb_window_t Window, xcb_window_t Root) {
    // Climbs to the topmost window below the root, since a manager may nest the window in several
    // of its own. Each level costs a round trip.
    xcb_window_t Frame = Window;
    for (;;) {
        const TReplyOf<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Frame), nullptr));
        if (!Tree) return std::nullopt;
        if (Tree->parent == Root || Tree->parent == XCB_WINDOW_NONE) break;
        Frame = Tree->parent;
    }
    if (Frame == Window) return std::nullopt;
    const xcb_get_geometry_cookie_t FrameCookie = xcb_get_geometry(Connection, Frame);
    const xcb_get_geometry_cookie_t ClientCookie = xcb_get_geometry(Connection, Window);
    const xcb_translate_coordinates_cookie_t PlaceCookie = xcb_translate_coordinates(Connection, Window, Root, 0, 0);
    const TReplyOf<xcb_get_geometry_reply_t> Outer(xcb_get_geometry_reply(Connection, FrameCookie, nullptr));
    const TReplyOf<xcb_get_geometry_reply_t> Client(xcb_get_geometry_reply(Connection, ClientCookie, nullptr));
    const TReplyOf<xcb_translate_coordinates_reply_t> Place(xcb_translate_coordinates_reply(Connection, PlaceCookie, nullptr));
    if (!Outer || !Client || !Place) return std::nullopt;
    // The frame window's place is that of its border's outer corner; its size leaves the border out.
    const int Border = Outer->border_width;
    // For example, a frame at (100, 50) of 810 by 640 with border 1, holding a client of 800 by
    // 600 at (106, 81), gives left 6, top 31, right 100 + 810 + 2 - 906 = 6 and bottom 50 + 640 +
    // 2 - 681 = 11.
    const QMargins Sides(Place->dst_x - Outer->x, Place->dst_y - Outer->y,
                         Outer->x + Outer->width + 2 * Border - (Place->dst_x + Client->width),
                         Outer->y + Outer->height + 2 * Border - (Place->dst_y + Client->height));
    const std::array<int, 4> Each = {Sides.left(), Sides.top(), Sides.right(), Sides.bottom()};
    if (std::ranges::any_of(Each, [](int Side) { return Side < 0 || Side > MaxFrameSide; })) return std::nullopt;
    return Sides;
}

class TFrameWatch final : public TWindowEventWatch {
public:
    TFrameWatch(QWidget& Window, std::function<void(QMargins)> Framed) : TWindowEventWatch(Window), FFramed(std::move(Framed)) {}

protected:
    void Seen(const xcb_generic_event_t& Event, xcb_window_t Id) override {
        const void* Message = &Event;
        // The top bit marks events sent by another client, such as the ConfigureNotify that a
        // manager sends itself; masking it off lets those count too.
        switch (Event.response_type & 0x7F) {
            case XCB_REPARENT_NOTIFY: {
                const auto* Reparented = static_cast<const xcb_reparent_notify_event_t*>(Message);
                if (Reparented->window != Id) return;
                FParent = Reparented->parent;
                break;
            }
            case XCB_MAP_NOTIFY:
                if (static_cast<const xcb_map_notify_event_t*>(Message)->window != Id) return;
                FMapped = true;
                break;
            case XCB_UNMAP_NOTIFY:
                if (static_cast<const xcb_unmap_notify_event_t*>(Message)->window == Id) FMapped = false;
                // An unmapped window has no frame to read yet, so this returns without a look; the
                // next map event brings one.
                return;
            case XCB_CONFIGURE_NOTIFY:
                if (static_cast<const xcb_configure_notify_event_t*>(Message)->window != Id) return;
                break;
            case XCB_PROPERTY_NOTIFY:
                if (static_cast<const xcb_property_notify_event_t*>(Message)->window != Id) return;
                // A change of whichever property leads to a look, as the manager may set the
                // extents after it has mapped the window.
                break;
            default: return;
        }
        Look(Id);
    }

private:
    // Reads the frame once the manager has mapped the window inside a frame window of its own.
    void Look(xcb_window_t Id) {
        xcb_connection_t* Connection = X11Connection();
        if (!Connection || !FMapped) return;
        const xcb_window_t Root = RootOf(Connection);
        if (FParent == XCB_WINDOW_NONE || FParent == Root) return;
        if (!FSupportsExtents) FSupportsExtents = ManagerSupports(Connection, Root, Atoms(Connection).Extents);
        const std::optional<QMargins> Frame =
            *FSupportsExtents ? ReadExtents(Connection, Id) : FrameFromTree(Connection, Id, Root);
        // A frame of no width is none yet, or none to fit to: awesome says so at the map and sets
        // its frame a few milliseconds later. The watch goes on for the frame that the manager
        // settles on.
        if (!Frame || Frame->isNull()) return;
        Stop();
        const auto CallFramed = [this, Sides = *Frame] { FFramed(Sides); };
        QMetaObject::invokeMethod(this, CallFramed, Qt::QueuedConnection);
    }

    std::function<void(QMargins)> FFramed;
    xcb_window_t FParent = XCB_WINDOW_NONE;  // what the window is inside, once reparented
    bool FMapped = false;
    std::optional<bool> FSupportsExtents;  // whether the manager sets _NET_FRAME_EXTENTS, once asked
};

}  // namespace

bool OnX11() { return X11Connection() != nullptr; }

TFrameQuestion::TFrameQuestion() {
    xcb_connection_t* Connection = X11Connection();
    if (!Connection) return;
    const xcb_screen_t* Screen = ScreenOfDisplay(Connection);
    if (!Screen) return;
    const TAtoms& Names = Atoms(Connection);
    if (!ManagerSupports(Connection, Screen->root, Names.Request)) return;
    // An ordinary top-level window of the kind the form's is, never mapped: the manager frames
    // windows by their kind, not by their place, size or title.
    FStandIn = xcb_generate_id(Connection);
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, FStandIn, Screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, FStandIn, Names.WindowType, XCB_ATOM_ATOM, 32, 1, &Names.Normal);
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = FStandIn;
    Message.type = Names.Request;
    xcb_send_event(Connection, 0, Screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&Message));
    xcb_flush(Connection);
}

TFrameQuestion::~TFrameQuestion() { ForgetStandIn(); }

// Can be called repeatedly: the id is cleared, so the destructor does nothing after Answer. When
// the connection is already gone, only the id is dropped.
void TFrameQuestion::ForgetStandIn() {
    xcb_connection_t* Connection = X11Connection();
    if (FStandIn != 0 && Connection) {
        xcb_destroy_window(Connection, FStandIn);
        xcb_flush(Connection);
    }
    FStandIn = 0;
}

std::optional<QMargins> TFrameQuestion::Answer() {
    xcb_connection_t* Connection = X11Connection();
    if (FStandIn == 0 || !Connection) return std::nullopt;
    // The manager answers by setting the property: one look, one round trip to the server.
    const std::optional<QMargins> Found = ReadExtents(Connection, FStandIn);
    ForgetStandIn();
    return Found;
}

// Elsewhere than on X11, Framed is never called.
void WhenFramed(QWidget& Window, std::function<void(QMargins)> Framed) {
    if (OnX11()) new TFrameWatch(Window, std::move(Framed));
}

// Asks the X server directly, past QWidget's own resize. Size goes out in the server's pixels,
// with no scale applied here, and a window without a native counterpart yet is left alone.
void ResizeFramedWindow(QWidget& Window, QSize Size) {
    xcb_connection_t* Connection = X11Connection();
    if (!Connection || !Window.testAttribute(Qt::WA_WState_Created)) return;
    const auto Id = static_cast<xcb_window_t>(Window.internalWinId());
    // xcb reads the values in the order of the mask's bits, width before height.
    const std::array<std::uint32_t, 2> Values = {static_cast<std::uint32_t>(Size.width()),
                                                 static_cast<std::uint32_t>(Size.height())};
    xcb_configure_window(Connection, Id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, Values.data());
    xcb_flush(Connection);
}
