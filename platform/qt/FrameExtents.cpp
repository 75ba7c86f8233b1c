/*
 * Learns a window's frame sizes from the X11 window manager over Qt's own xcb connection, in two
 * halves. RequestFrameExtents sends a message to the root window and returns without waiting for
 * the answer; ReceiveFrameExtents then polls the window's property until sizes appear or the limit
 * passes. Both use one set of atoms, interned at first need. The second half does not check that
 * the first one asked, so after a false result it can wait out its whole limit for nothing.
 */
#include "qt/FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

namespace {

// xcb hands over replies allocated with malloc, which the caller must release with free, not
// delete.
struct TFreeReply {
    void operator()(void* Reply) const { std::free(Reply); }
};
template <class TReply>
using TReplyOf = std::unique_ptr<TReply, TFreeReply>;

xcb_connection_t* X11Connection() {
    // Null before the application object exists and on a platform other than X11; both public
    // functions then give up at once.
    const auto* X11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return X11 ? X11->connection() : nullptr;
}

// The atoms of the request, interned once for the process's one display connection.
struct TAtoms {
    xcb_atom_t Supported = XCB_ATOM_NONE, Check = XCB_ATOM_NONE, Request = XCB_ATOM_NONE, Extents = XCB_ATOM_NONE;
};
const TAtoms& Atoms(xcb_connection_t* Connection) {
    static const TAtoms Interned = [Connection] {
        constexpr std::array<std::string_view, 4> Names = {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK",
                                                           "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};
        // All four requests go out before the first reply is awaited, so interning costs about one
        // round trip, not four.
        std::array<xcb_intern_atom_cookie_t, 4> Cookies{};
        for (std::size_t I = 0; I < Names.size(); ++I)
            Cookies[I] = xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(Names[I].size()), Names[I].data());
        std::array<xcb_atom_t, 4> Found{};
        for (std::size_t I = 0; I < Names.size(); ++I) {
            const TReplyOf<xcb_intern_atom_reply_t> Reply(xcb_intern_atom_reply(Connection, Cookies[I], nullptr));
            // A failed reply leaves XCB_ATOM_NONE, which RequestFrameExtents tests for before it
            // asks.
            Found[I] = Reply ? Reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        return TAtoms{Found[0], Found[1], Found[2], Found[3]};
    }();
    return Interned;
}

// Whether a window manager runs on Root's screen and offers the request.
bool ManagerOffersRequest(xcb_connection_t* Connection, xcb_window_t Root, const TAtoms& Names) {
    // The last argument counts units of four bytes: one window here, and up to 4096 atoms in the
    // next request.
    const xcb_get_property_cookie_t ManagerCookie = xcb_get_property(Connection, 0, Root, Names.Check, XCB_ATOM_WINDOW, 0, 1);
    const xcb_get_property_cookie_t OfferedCookie =
        xcb_get_property(Connection, 0, Root, Names.Supported, XCB_ATOM_ATOM, 0, 4096);
    const TReplyOf<xcb_get_property_reply_t> Manager(xcb_get_property_reply(Connection, ManagerCookie, nullptr));
    const TReplyOf<xcb_get_property_reply_t> Offered(xcb_get_property_reply(Connection, OfferedCookie, nullptr));
    // A property that is not set still brings a reply, with length 0, so the length is tested as
    // well as the pointer.
    if (!Manager || xcb_get_property_value_length(Manager.get()) != 4 || !Offered) return false;
    const auto* Offers = static_cast<const xcb_atom_t*>(xcb_get_property_value(Offered.get()));
    const auto* End = Offers + xcb_get_property_value_length(Offered.get()) / 4;
    return std::find(Offers, End, Names.Request) != End;
}

// The four cardinals of a window's _NET_FRAME_EXTENTS (left, right, top, bottom), if it has them.
std::optional<QMargins> ReadExtents(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Extents) {
    const TReplyOf<xcb_get_property_reply_t> Reply(
        xcb_get_property_reply(Connection, xcb_get_property(Connection, 0, Window, Extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four values of 32 bits make 16 bytes. While the property is unset the format is 0, which
    // gives nothing and keeps the polling going.
    if (!Reply || Reply->format != 32 || xcb_get_property_value_length(Reply.get()) != 16) return std::nullopt;
    const auto* Values = static_cast<const std::uint32_t*>(xcb_get_property_value(Reply.get()));
    // A frame wider than any screen is no frame to plan for.
    if (std::any_of(Values, Values + 4, [](std::uint32_t Value) { return Value > 4096; })) return std::nullopt;
    const auto Side = [Values](int Index) { return static_cast<int>(Values[Index]); };
    // QMargins takes left, top, right, bottom, so the middle two change places: 2, 3, 30, 4 in the
    // property becomes QMargins(2, 30, 3, 4).
    return QMargins(Side(0), Side(2), Side(1), Side(3));
}

}  // namespace

bool RequestFrameExtents(QWidget& Window) {
    xcb_connection_t* Connection = X11Connection();
    if (!Connection) return false;
    const auto Id = static_cast<xcb_window_t>(Window.winId());
    const TAtoms& Names = Atoms(Connection);
    // The tree is queried just for the root of the window's own screen, where the manager's
    // properties are and the message must go.
    const TReplyOf<xcb_query_tree_reply_t> Tree(xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Id), nullptr));
    if (!Tree || Names.Request == XCB_ATOM_NONE || !ManagerOffersRequest(Connection, Tree->root, Names)) return false;
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Id;
    Message.type = Names.Request;
    // These masks deliver the event to the client that manages the root's children, which is the
    // window manager.
    xcb_send_event(Connection, 0, Tree->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&Message));
    // xcb buffers what it sends; without the flush the request could wait here while the manager's
    // time to answer runs.
    xcb_flush(Connection);
    return true;
}

std::optional<QMargins> ReceiveFrameExtents(QWidget& Window, std::chrono::microseconds Limit) {
    xcb_connection_t* Connection = X11Connection();
    if (!Connection) return std::nullopt;
    const auto Id = static_cast<xcb_window_t>(Window.winId());
    // The manager answers by setting the property; each look is one round trip to the server.
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    for (;;) {
        // The property is read before the clock is checked, so even a limit of zero takes one
        // look.
        if (auto Answer = ReadExtents(Connection, Id, Atoms(Connection).Extents)) return Answer;
        if (std::chrono::steady_clock::now() >= Deadline) return std::nullopt;
        // Blocks the calling thread, which handles no Qt events until this function returns.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
