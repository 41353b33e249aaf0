/*
 * Decides from names alone what a file is to a set. SetMemberKindOf folds the name and stem, tries
 * the finished names, and then tries again without the temporary endings. SetMembersOf applies
 * that to a whole folder and gives up names that a longer stem also explains.
 */
#include "base/set_members.h"

#include <algorithm>

#include "base/case_folding.h"

namespace bv {

namespace {

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The kind of a folded name to a folded stem, leftovers aside.
SetMemberKind KindOfFolded(std::string_view name, std::string_view stem) {
    // Each known ending is a dot and three letters, so a shorter tail cannot match. The check also
    // keeps the subtraction of 4 below from wrapping.
    if (name.size() < stem.size() + 4 || name.substr(0, stem.size()) != stem) return SetMemberKind::None;
    const std::string_view tail = name.substr(stem.size());
    if (tail == ".ini") return SetMemberKind::Index;
    if (tail == ".log") return SetMemberKind::Log;
    if (tail == ".lst") return SetMemberKind::FileList;
    // For stem "a-10" and name "a-1010.zip" the tail is "10.zip" and the number "10". Without
    // digits, as in "a-10.zip", it is no member.
    const std::string_view number = tail.substr(0, tail.size() - 4);
    if (number.empty() || !AllDigits(number)) return SetMemberKind::None;
    if (EndsWith(tail, ".zip")) return SetMemberKind::Archive;
    if (EndsWith(tail, ".reg")) return SetMemberKind::Export;
    return SetMemberKind::None;
}

}  // namespace

SetMemberKind SetMemberKindOf(std::string_view nameText, std::string_view stemText) {
    if (stemText.empty()) return SetMemberKind::None;  // ".ini" alone names no set
    const std::string name = CaseFolded(nameText), stem = CaseFolded(stemText);
    SetMemberKind kind = KindOfFolded(name, stem);
    if (kind != SetMemberKind::None) return kind;
    std::string_view bare = name;
    // The order matters: "s1.zip.part.tmp" loses ".tmp", then ".part", and leaves "s1.zip". With
    // the endings swapped, ".tmp" would remain and the name would not match.
    if (EndsWith(bare, ".tmp")) bare.remove_suffix(4);
    if (EndsWith(bare, ".part")) bare.remove_suffix(5);
    // Nothing was removed, and the full name has already failed above.
    if (bare.size() == name.size()) return SetMemberKind::None;
    // A bare stem comes from the journal "S.part"; otherwise what remains must be a finished
    // member name.
    if (bare == stem || KindOfFolded(bare, stem) != SetMemberKind::None) return SetMemberKind::Leftover;
    return SetMemberKind::None;
}

std::vector<std::string> SetMembersOf(const std::vector<std::string>& names, std::string_view stem,
                                      const std::vector<std::string>& indexStems) {
    std::vector<std::string> members;
    const std::string folded = CaseFolded(stem);
    for (const std::string& name : names) {
        const SetMemberKind kind = SetMemberKindOf(name, stem);
        if (kind == SetMemberKind::None) continue;
        bool other = false;
        // Only a longer stem can take a name away, so the set with the longest matching stem keeps
        // it.
        for (const std::string& longer : indexStems)
            if (longer.size() > stem.size() && CaseFolded(longer) != folded && SetMemberKindOf(name, longer) != SetMemberKind::None)
                other = true;
        if (other) continue;
        if (kind == SetMemberKind::Index) members.insert(members.begin(), name);
        else members.push_back(name);
    }
    return members;
}

std::int64_t SetNumberOfStem(std::string_view stem) {
    const std::size_t dash = stem.find_last_of('-');
    if (dash == std::string_view::npos) return 0;
    std::int64_t number = 0;
    // At most 18 digits are read, so the number stays below 10^18 and fits in 64 bits. A stem
    // ending in "-" gives 0.
    for (std::size_t i = dash + 1; i < stem.size() && i < dash + 19; ++i) {
        if (stem[i] < '0' || stem[i] > '9') return 0;
        number = number * 10 + (stem[i] - '0');
    }
    return number;
}

}  // namespace bv
