#pragma once
// A backup run writes every file under a temporary name (".part", and ".tmp" while a file is
// replaced) and gives the final names only once everything is on disk, just before the index.
//
// Before it writes anything a run claims its stem: it makes the run's journal "<stem>.part"
// (a new file, so two runs never share a stem) and writes into it, before each file is
// begun, the name that file has while it is written. The journal is held open without
// sharing for write or delete while the run works and is deleted when the run ends. A run
// that was killed leaves its journal behind: the next run into the same folder removes what
// that journal names, and the journal. Nothing is ever removed for the shape of its name: a
// file that no journal of this program names stays, whatever it is called.
#include <windows.h>

#include <cstdint>
#include <string>

#include "base/run_journal.h"
#include "win/unique_handle.h"

namespace bv {

// The temporary name of a member of a set while the run writes it.
std::string PartPath(const std::string& finalPath);

// The journal of one run, held from the claim to the end of the run.
class RunJournal {
public:
    RunJournal() = default;
    RunJournal(RunJournal&&) = default;
    RunJournal& operator=(RunJournal&&) = default;

    // Claims a stem for backup `name` in `folder` (ending with a separator): the first of
    // set numbers `number`, `number` + 1, ... whose journal can be made new and whose index
    // is not there yet. Not held when no stem could be claimed (`error` says why).
    static RunJournal Claim(const std::string& folder, const std::string& name, std::int64_t number, DWORD& error);

    bool held() const { return bool(file_); }
    const std::string& stem() const { return stem_; }

    // Writes into the journal the file `path` (in the run's folder) before it is begun.
    bool Note(const std::string& path);

    // The run is over and took away or named every file it wrote: the journal goes.
    void Finish();

    // Leaving without Finish (a run that stopped on an exception) keeps the journal, as a
    // killed run does, so the next run removes what it names.

private:
    UniqueFile file_;
    std::string stem_;
    std::string path_;
};

// Removes from `folder` what killed runs of this program left there: the files their journals
// name and the journals. A run still at work (its journal held open) is left alone. Returns
// how many files were removed.
int RemoveRunLeftovers(const std::string& folder);

}  // namespace bv
