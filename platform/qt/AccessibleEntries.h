#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>

// Which entries of a list keep the object that assistive technology knows them by, each under the
// identity that it was given when it was made.
//
// The most recently used entries are kept. One that falls out of those retires: it is kept on until
// nothing has asked about the entries for a while, for a screen reader that is behind a fast run of
// keys asks about entries named in events that it has yet to read. An entry asked for again is the
// object it was, retired or not. So an event's entry can be asked about for as long as a tool is at
// work, and how many objects there are stays bounded however many entries the list holds or a tool
// reads.
class TAccessibleEntries {
public:
    using TId = unsigned;  // the identity of an entry's object
    using TClock = std::chrono::steady_clock;

    struct TLimits {
        std::size_t Kept;              // the most recently used entries kept
        std::size_t MostRetired;       // the bound on the retired ones, should tools never stop asking
        TClock::duration RetireAfter;  // the quiet after which the retired ones go
    };

    // Forget ends the object of an entry that goes; Now tells the time.
    TAccessibleEntries(TLimits Limits, std::function<void(TId)> Forget, std::function<TClock::time_point()> Now = TClock::now);
    ~TAccessibleEntries();
    TAccessibleEntries(const TAccessibleEntries&) = delete;
    TAccessibleEntries& operator=(const TAccessibleEntries&) = delete;

    // The identity of Row's object, now the most recently used entry, if it has one.
    std::optional<TId> Find(int Row);
    // Row, which has none, has the object Id from now on, as the most recently used entry.
    void Add(int Row, TId Id);
    // A tool asks about an entry now. After a quiet while, the retired entries go first.
    void Used();

    // How many entries have an object.
    std::size_t Count() const { return FEntries.size(); }

private:
    void RetireTheLeastRecent();
    void Drop(int Row);

    struct TEntry {
        TId Id;
        std::list<int>::iterator Place;  // in FRecent, or in FRetired
        bool Retired;
    };

    TLimits FLimits;
    std::function<void(TId)> FForget;
    std::function<TClock::time_point()> FNow;
    std::unordered_map<int, TEntry> FEntries;
    std::list<int> FRecent;   // the rows of the kept entries, the most recently used first
    std::list<int> FRetired;  // the rows of the retired entries, the first retired first
    TClock::time_point FLastUse;
};
