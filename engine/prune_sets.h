#pragma once
// Removing the old sets of one backup name from a folder by the retention rules. Knows no
// window: the caller says what was removed (the lines below go to the new set's log and the
// console).
//
// Only sets whose index names `name` are counted; sets of other names and files that belong
// to no set are never touched. A set goes with its own files only, found by their names in
// its folder by the rule of base/set_members.h: "<stem>.ini", "<stem>.log", "<stem><n>.zip",
// "<stem><n>.reg" and what a run of it left ("<stem>.part", a member + ".part" or ".tmp"),
// never a path written inside the index. A set whose date cannot be read, or that a running backup or
// restore holds, is left where it is; the set just made is never removed. Removal goes
// through the recycle bin when the preference says so.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/local_date_time.h"
#include "base/retention_rule.h"

namespace bv {

struct PruneRequest {
    std::string folder;    // the folder holding the sets
    std::string name;      // the backup name whose sets are counted
    RetentionRules rules;
    std::string justMade;  // index file of the set this run made: it stays
    bool dryRun = false;   // say what would go, remove nothing
};

struct PrunedSet {
    enum class Fate {
        Removed,     // its files are gone
        WouldGo,     // dry run: the rules would remove it
        NotRemoved,  // the rules remove it, but a file of it could not be removed (detail: which, why)
        KeptForChain,  // the rules would remove it, but a kept set is made on it: it stays
        Held,        // the rules remove it, but a running backup or restore holds it
        Undated,     // its date cannot be read: no rule removes it
    };
    std::string indexPath;
    std::string line;  // name and date, as the lists show the set
    Fate fate = Fate::Removed;
    std::uint64_t bytes = 0;  // freed (Removed) or that would be freed (WouldGo)
    std::string detail;
};

struct PruneResult {
    int setsOfName = 0;            // sets of that name found in the folder
    std::vector<PrunedSet> sets;   // the sets that go (or would), and those left for a reason
    int removed = 0;               // sets removed (dry run: that would be)
    std::uint64_t bytesFreed = 0;  // (dry run: that would be)
};

PruneResult PruneSets(const PruneRequest& request);

// The moment of a set's index date, written in the user's date and time format; nothing when
// it cannot be read.
std::optional<LocalDateTime> ReadSetDate(const std::string& dateText);

// The rules in words: "les 3 dernières sauvegardes, une par jour pendant 7 jours".
std::string RetentionRulesText(const RetentionRules& rules);

// One line per set that went, would go or was left, naming the rules; a title line first.
std::vector<std::string> PruneReportLines(const PruneResult& result, const RetentionRules& rules);

// "2 sauvegarde(s) supprimée(s), 1,50 Mo libéré(s)".
std::string PruneSummaryText(int removed, std::uint64_t bytes);

}  // namespace bv
