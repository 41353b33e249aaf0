#pragma once
// Sets made with a file list, and the chains of sets of only what changed since another.
//
// A set made with a file list keeps it as "<stem>.lst" beside its index: the list's text as the
// only entry of an archive, encrypted with the set's password when the set is encrypted (the
// list holds every file's CRC, which the encrypted archives leave out). A set of only what
// changed names its base in its index; its chain is the set, its base, that one's base, and so
// on down to a full set. Every set of a chain must be there and sound, of the same name, in
// the same folder and older than the one that depends on it: a chain that loops, leaves its
// folder or reaches a set without a list is refused, never followed without end.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_list.h"
#include "engine/set_model.h"

namespace bv {

// The path of the file list of the set of `indexPath`.
std::string FileListPathOf(const std::string& indexPath);

// Writes `list` into `archivePath` as its only entry (`entryName`), encrypted with `password`
// when one is given. False with the reason in `why`.
bool WriteSetFileList(const FileList& list, const std::string& entryName, const std::string& archivePath,
                      std::string_view password, std::string& why);

// The file list of a set; nothing (with the reason, in the user's words, in `fault`) when it is
// missing, unreadable, damaged, or needs a password that `password` is not.
std::optional<FileList> ReadSetFileList(const std::string& indexPath, std::string_view password, std::string& fault);

// A set and the sets it reads from, newest first: the set, its base, the base's base, down to
// a full set. `sound` when every one of them is there and sound and the links are right; else
// `fault` names the set at fault and why.
struct Chain {
    std::vector<Set> sets;
    bool sound = false;
    std::string fault;
};

// Opens the chain of the set of `indexPath`; with `hold`, every index of it stays open (a prune
// or a delete started meanwhile leaves them where they are).
Chain OpenChain(const std::string& indexPath, bool hold);

// The archive a file list's holder names, when it is an archive of a set of the chain: the set's
// folder + holder + ".zip". Empty when the holder names no set of the chain.
std::string HolderArchivePath(const Chain& chain, const std::string& holder);

// The sets among `sets` (one folder's) that read from `set`: its dependants, directly or
// through others.
std::vector<SetSummary> DependantsOf(const SetSummary& set, const std::vector<SetSummary>& sets);

// The stems of the sets `set` reads from, as far as they are found among `sets`.
std::vector<std::string> BasesOf(const SetSummary& set, const std::vector<SetSummary>& sets);

}  // namespace bv
