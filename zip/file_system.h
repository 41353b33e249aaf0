#pragma once
// The few file-system calls the archive engine needs, with one backend per platform
// (file_system_posix.cpp, file_system_win.cpp). Paths are UTF-8; the Windows backend
// widens them and adds the \\?\ prefix so paths longer than 260 characters work.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bv::zip {

// Move-only handle of an open file. Reads are sequential; writes are positioned.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept : handle_(other.release()) {}
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return handle_ != kInvalid; }
    // Bytes read (0 at the end), or -1 on an error.
    std::int64_t read(void* buffer, std::size_t size);
    bool readAt(std::uint64_t offset, void* buffer, std::size_t size);  // exactly size bytes
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    bool truncate(std::uint64_t size);
    bool size(std::uint64_t& out) const;
    // Modification time in seconds since 1970 (UTC).
    bool setModifiedTime(std::int64_t unixTime);
    bool close();  // false when the last writes could not be flushed

    static constexpr std::intptr_t kInvalid = -1;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t release() { std::intptr_t h = handle_; handle_ = kInvalid; return h; }

private:
    std::intptr_t handle_ = kInvalid;
};

// Opens for reading, sharing read/write/delete with other programs. Empty on failure,
// with a short reason in `error`.
File OpenForReading(const std::string& path, std::string* error = nullptr);
// Creates or empties a file for writing.
File CreateForWriting(const std::string& path, std::string* error = nullptr);
// Creates a file that must not exist yet.
File CreateNewForWriting(const std::string& path);

enum class PathKind { Missing, File, Folder, Link, Other };
// What lies at the path, links not followed (a junction or symbolic link is Link).
PathKind KindOf(const std::string& path);

bool CreateFolder(const std::string& path);       // one level; true if it exists afterwards
bool RemoveFile(const std::string& path);
// Moves `from` over `to`, replacing a file there (also a read-only one).
bool MoveReplacing(const std::string& from, const std::string& to);
// Same file on disk (same volume and file number).
bool SameFile(const std::string& a, const std::string& b);

// Hidden, system and read-only marks of a file, in the bits of the DOS attribute byte
// (0x01 read-only, 0x02 hidden, 0x04 system). POSIX has none: 0 there, and setting is a no-op.
std::uint32_t DosAttributesOf(const std::string& path);
void SetDosAttributes(const std::string& path, std::uint32_t attributes);

// Separator between folder and name on this platform ('\\' or '/').
char PathSeparator();
// `folder` + separator + `relative` ('/' in relative turned into the platform separator).
std::string JoinPath(const std::string& folder, const std::string& relative);

// Last system error as text, for error reports.
std::string LastErrorText();

}  // namespace bv::zip
