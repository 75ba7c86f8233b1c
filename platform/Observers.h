#pragma once

#include <vector>

// The objects that show a control and hear of its changes: its view, and whoever else shows it,
// such as assistive technology. Each observer adds itself when it is made and removes itself
// before it goes; the control never names them. Notifications go to the observers in the order
// in which they came, and no observer comes or goes while one is told.
//
// A control derives from this before it derives from TControl, so that its observers are still
// there while the control's widget, their view, goes.
template <class TObserver>
class TObservers {
public:
    void AddObserver(TObserver& Observer) { FObservers.push_back(&Observer); }
    void RemoveObserver(TObserver& Observer) { std::erase(FObservers, &Observer); }

    TObservers(const TObservers&) = delete;
    TObservers& operator=(const TObservers&) = delete;

protected:
    TObservers() = default;
    ~TObservers() = default;

    // Calls Event with Args on every observer.
    template <class... TParameters, class... TArguments>
    void Notify(void (TObserver::*Event)(TParameters...), const TArguments&... Args) const {
        for (TObserver* Observer : FObservers) (Observer->*Event)(Args...);
    }

private:
    std::vector<TObserver*> FObservers;
};
