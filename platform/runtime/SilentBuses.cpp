#include "runtime/SilentBuses.h"

#include "runtime/TimeLimits.h"

#include <systemd/sd-bus.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

struct TCloseBus {
    // Closed without flushing what is still to be sent: a peer that never reads would hold that.
    void operator()(sd_bus* Bus) const { sd_bus_close_unref(Bus); }
};
using TBus = std::unique_ptr<sd_bus, TCloseBus>;

struct TUnrefSlot {
    void operator()(sd_bus_slot* Slot) const { sd_bus_slot_unref(Slot); }
};
using TSlot = std::unique_ptr<sd_bus_slot, TUnrefSlot>;

// A connection to a bus under question: made at once, and from then on advanced by Advance()
// whenever its descriptor is ready, never waiting itself.
class TQuestion {
public:
    explicit TQuestion(std::string_view Address) {
        sd_bus* Bus = nullptr;
        if (sd_bus_new(&Bus) < 0) return;
        FBus.reset(Bus);
        const std::string Text(Address);
        // A client of a bus: sd-bus sends the Hello once the bus has authenticated it.
        if (sd_bus_set_address(Bus, Text.c_str()) < 0 || sd_bus_set_bus_client(Bus, 1) < 0 || sd_bus_start(Bus) < 0) {
            FBus.reset();
            return;
        }
        FAnswer = TBusAnswer::Faulty;  // until it answers
        Advance();
    }

    // What it has answered so far: Faulty until its Hello is answered, Absent when the connection
    // was not made.
    TBusAnswer Answer() const { return FAnswer; }
    // Whether there is nothing more to wait for: its Hello is answered, and no call of the
    // program's own is still to be answered.
    bool Settled() const { return !FBus || (FAnswer == TBusAnswer::Answers && !FCalling); }
    // Calls of the program's own are on their way (or are no longer).
    void Calling(bool On) { FCalling = On; }
    sd_bus* Bus() const { return FBus.get(); }

    // Handles what has come and sends what can go; a broken connection is done with.
    void Advance() {
        if (!FBus) return;
        int Processed = 0;
        while ((Processed = sd_bus_process(FBus.get(), nullptr)) > 0) {}
        if (Processed < 0) {
            FBus.reset();  // broken, or not a bus's words: Faulty, as it stands
            return;
        }
        if (FAnswer == TBusAnswer::Faulty && sd_bus_is_ready(FBus.get()) > 0) FAnswer = TBusAnswer::Answers;
    }

    pollfd Wanted() const {
        if (!FBus) return {-1, 0, 0};
        const int Events = sd_bus_get_events(FBus.get());
        return {sd_bus_get_fd(FBus.get()), static_cast<short>(Events > 0 ? Events : 0), 0};
    }

private:
    TBus FBus;
    TBusAnswer FAnswer = TBusAnswer::Absent;
    bool FCalling = false;
};

// Advances every question until each has settled, or until Deadline; Until may end the wait
// earlier.
template <std::size_t N, typename TUntil>
void WaitFor(std::array<TQuestion*, N> Questions, TClock::time_point Deadline, TUntil Until) {
    for (;;) {
        if (Until()) return;
        std::array<pollfd, N> Fds{};
        bool Waiting = false;
        for (std::size_t I = 0; I < N; ++I) {
            Fds[I] = Questions[I] && !Questions[I]->Settled() ? Questions[I]->Wanted() : pollfd{-1, 0, 0};
            Waiting = Waiting || Fds[I].fd >= 0;
        }
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
        if (!Waiting || Left <= 0) return;
        if (poll(Fds.data(), N, static_cast<int>(std::min<long long>(Left, 1000))) < 0) continue;
        for (TQuestion* Question : Questions)
            if (Question) Question->Advance();
    }
}

// The accessibility bus that the session bus hands out (org.a11y.Bus.GetAddress) and whether
// accessibility is switched on (org.a11y.Status IsEnabled or ScreenReaderEnabled), as the window
// system's accessibility bridge asks for them; none of the three starts the service that answers.
class TAccessibilityQuestion {
public:
    explicit TAccessibilityQuestion(sd_bus* Session) {
        // The replies are written into this object as they come.
        Send(Session, "org.freedesktop.DBus.Properties", "Get", FIsEnabled, "IsEnabled");
        Send(Session, "org.freedesktop.DBus.Properties", "Get", FScreenReader, "ScreenReaderEnabled");
        Send(Session, "org.a11y.Bus", "GetAddress", FAddress, nullptr);
    }

    bool Answered() const { return FIsEnabled.Answered && FScreenReader.Answered && FAddress.Answered; }
    bool On() const { return FIsEnabled.Value == "1" || FScreenReader.Value == "1"; }
    const std::string& Address() const { return FAddress.Value; }

    TAccessibilityQuestion(const TAccessibilityQuestion&) = delete;
    TAccessibilityQuestion& operator=(const TAccessibilityQuestion&) = delete;

private:
    struct TReply {
        bool Answered = false;
        std::string Value;  // "1" for a true boolean; the address
        TSlot Slot;
    };

    static int Received(sd_bus_message* Message, void* Data, sd_bus_error*) {
        auto* Reply = static_cast<TReply*>(Data);
        Reply->Answered = true;
        if (sd_bus_message_is_method_error(Message, nullptr)) return 0;
        // A property's value comes as a variant holding a boolean, the address as a string.
        int Boolean = 0;
        const char* Text = nullptr;
        if (sd_bus_message_enter_container(Message, SD_BUS_TYPE_VARIANT, "b") > 0) {
            if (sd_bus_message_read_basic(Message, SD_BUS_TYPE_BOOLEAN, &Boolean) > 0) Reply->Value = Boolean ? "1" : "0";
        } else if (sd_bus_message_read_basic(Message, SD_BUS_TYPE_STRING, static_cast<void*>(&Text)) > 0 && Text) {
            Reply->Value = Text;
        }
        return 0;
    }

    static void Send(sd_bus* Session, const char* Interface, const char* Member, TReply& Reply, const char* Property) {
        sd_bus_message* Call = nullptr;
        if (sd_bus_message_new_method_call(Session, &Call, "org.a11y.Bus", "/org/a11y/bus", Interface, Member) < 0) {
            Reply.Answered = true;
            return;
        }
        const std::unique_ptr<sd_bus_message, sd_bus_message* (*)(sd_bus_message*)> Owned(Call, sd_bus_message_unref);
        (void)sd_bus_message_set_auto_start(Call, 0);
        if (Property && sd_bus_message_append(Call, "ss", "org.a11y.Status", Property) < 0) {
            Reply.Answered = true;
            return;
        }
        sd_bus_slot* Slot = nullptr;
        if (sd_bus_call_async(Session, &Slot, Call, Received, &Reply, 0) < 0) {
            Reply.Answered = true;
            return;
        }
        Reply.Slot.reset(Slot);
    }

    TReply FIsEnabled, FScreenReader, FAddress;
};

std::string Variable(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

// The line of a bus given up; its variable then names an address of no transport, which fails at
// once, where an empty one would have the bus library look for a bus or launch one.
std::string GiveUp(const char* Name, const std::string& What, const std::string& Address) {
    setenv(Name, "none:", 1);
    return What + " at " + Address + " does not answer; the program starts without it, and without assistive technology.";
}

}  // namespace

TBusAnswer AskBus(std::string_view Address, std::chrono::milliseconds Limit) {
    TQuestion Question(Address);
    WaitFor<1>({&Question}, TClock::now() + Limit, [] { return false; });
    return Question.Answer();
}

TSessionBuses GiveUpSilentBuses() {
    const auto Deadline = TClock::now() + BusAnswerLimit;
    const std::string SessionAddress = Variable("DBUS_SESSION_BUS_ADDRESS");
    std::string AccessibilityAddress = Variable("AT_SPI_BUS_ADDRESS");
    const bool Named = !AccessibilityAddress.empty();
    // Both buses are asked at once where the variables name both.
    std::unique_ptr<TQuestion> Session = SessionAddress.empty() ? nullptr : std::make_unique<TQuestion>(SessionAddress);
    std::unique_ptr<TQuestion> Accessibility = Named ? std::make_unique<TQuestion>(AccessibilityAddress) : nullptr;
    WaitFor<2>({Session.get(), Accessibility.get()}, Deadline, [] { return false; });

    TSessionBuses Found;
    if (Session && Session->Answer() == TBusAnswer::Answers && !Named) {
        // The session hands out the accessibility bus, which is then asked in what is left of the
        // time.
        TAccessibilityQuestion Asked(Session->Bus());
        Session->Calling(true);
        WaitFor<1>({Session.get()}, Deadline, [&] { return Asked.Answered(); });
        Session->Calling(false);
        Found.AccessibilityMayBeOn = !Asked.Answered() || Asked.On();
        if (Asked.On() && !Asked.Address().empty()) {
            AccessibilityAddress = Asked.Address();
            Accessibility = std::make_unique<TQuestion>(AccessibilityAddress);
            WaitFor<1>({Accessibility.get()}, Deadline, [] { return false; });
        }
    }
    if (Session && Session->Answer() == TBusAnswer::Faulty)
        Found.GivenUp.push_back(GiveUp("DBUS_SESSION_BUS_ADDRESS", "the session bus", SessionAddress));
    if (Accessibility && Accessibility->Answer() == TBusAnswer::Faulty)
        Found.GivenUp.push_back(GiveUp("AT_SPI_BUS_ADDRESS", "the accessibility bus", AccessibilityAddress));
    return Found;
}

std::optional<std::string> GiveUpSilentAccessibilityBus(const std::string& Address, const std::function<void()>& BeforeGivingUp) {
    if (Address.empty() || AskBus(Address, BusAnswerLimit) != TBusAnswer::Faulty) return std::nullopt;
    BeforeGivingUp();
    return GiveUp("AT_SPI_BUS_ADDRESS", "the accessibility bus", Address);
}
