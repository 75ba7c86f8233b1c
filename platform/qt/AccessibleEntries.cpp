/*
 * Maps each row to its object's identity and keeps the row in one of two lists, recent or retired.
 * Find and Add first let Used drop the retired rows after a quiet spell. They then put the row in
 * front, which may retire the oldest recent one.
 */
#include "AccessibleEntries.h"

#include <iterator>
#include <utility>

TAccessibleEntries::TAccessibleEntries(TLimits Limits, std::function<void(TId)> Forget, std::function<TClock::time_point()> Now)
    : FLimits(Limits), FForget(std::move(Forget)), FNow(std::move(Now)), FLastUse(FNow()) {}

TAccessibleEntries::~TAccessibleEntries() {
    for (const auto& [Row, Entry] : FEntries) FForget(Entry.Id);
}

std::optional<TAccessibleEntries::TId> TAccessibleEntries::Find(int Row) {
    Used();
    const auto Found = FEntries.find(Row);
    if (Found == FEntries.end()) return std::nullopt;
    TEntry& Entry = Found->second;
    if (Entry.Retired) {
        FRetired.erase(Entry.Place);
        FRecent.push_front(Row);
        Entry.Place = FRecent.begin();
        Entry.Retired = false;
        RetireTheLeastRecent();
    } else {
        // Splicing relinks the node, so Place stays valid.
        FRecent.splice(FRecent.begin(), FRecent, Entry.Place);
    }
    return Entry.Id;
}

void TAccessibleEntries::Add(int Row, TId Id) {
    Used();
    FRecent.push_front(Row);
    FEntries.emplace(Row, TEntry{Id, FRecent.begin(), false});
    RetireTheLeastRecent();
}

void TAccessibleEntries::Used() {
    const TClock::time_point Now = FNow();
    // Quiet is measured from the previous use, not from when a row retired.
    if (Now - FLastUse > FLimits.RetireAfter)
        while (!FRetired.empty()) Drop(FRetired.front());
    FLastUse = Now;
}

void TAccessibleEntries::RetireTheLeastRecent() {
    // Callers add one row at a time, so retiring one is enough: with Kept 2, adding row 3 after 1
    // and 2 retires 1.
    if (FRecent.size() <= FLimits.Kept) return;
    const int Oldest = FRecent.back();
    FRecent.pop_back();
    FRetired.push_back(Oldest);
    TEntry& Entry = FEntries.at(Oldest);
    Entry.Place = std::prev(FRetired.end());
    Entry.Retired = true;
    if (FRetired.size() > FLimits.MostRetired) Drop(FRetired.front());
}

void TAccessibleEntries::Drop(int Row) {
    const auto Found = FEntries.find(Row);
    // A copy, because FForget needs the Id after the map entry is erased.
    const TEntry Entry = Found->second;
    (Entry.Retired ? FRetired : FRecent).erase(Entry.Place);
    FEntries.erase(Found);
    FForget(Entry.Id);
}
