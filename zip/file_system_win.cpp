// Win32 backend of the engine's file-system layer and of the tree walk. UTF-8 paths are
// widened at each call and given the \\?\ prefix, so paths past 260 characters work.
#include "file_system.h"
#include "open_folder.h"
#include "tree_walk.h"
#include "win/long_path.h"
#include "win/text.h"
#include "win/unique_handle.h"

#include <windows.h>

#include <string>
#include <vector>

namespace bv::zip {

namespace {

HANDLE H(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::int64_t UnixTimeOf(const FILETIME& ft) {
    ULARGE_INTEGER v;
    v.LowPart = ft.dwLowDateTime;
    v.HighPart = ft.dwHighDateTime;
    // The division drops the part below a second. 116444736000000000 gives 0, the start of 1970,
    // and 116444735950000000 gives -5, so the subtraction has to be signed.
    return static_cast<std::int64_t>(v.QuadPart / 10000000ull) - 11644473600ll;
}

FILETIME FileTimeOf(std::int64_t unixTime) {
    ULARGE_INTEGER v;
    // The reverse of UnixTimeOf: 0 becomes 116444736000000000, which is then split into its two
    // 32-bit halves.
    v.QuadPart = static_cast<ULONGLONG>((unixTime + 11644473600ll) * 10000000ll);
    FILETIME ft;
    ft.dwLowDateTime = v.LowPart;
    ft.dwHighDateTime = v.HighPart;
    return ft;
}

std::string ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system makes the buffer and stores its address through the cast
    // pointer, so it must go back through LocalFree. IGNORE_INSERTS keeps placeholders such as %1
    // from asking for arguments that are not passed.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? Narrow(std::wstring_view(buffer, n)) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // System messages usually end in a line break, trimmed above. A code without a message still
    // gives a text, such as "error 123456".
    return text.empty() ? "error " + std::to_string(code) : text;
}

// Only symbolic links and junctions or mount points lead elsewhere by path. Files with other tags,
// such as deduplicated ones, are read like ordinary files.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

}  // namespace

File::~File() { close(); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before the other one is taken over; without the self
        // check, assigning an object to itself would close its own file.
        close();
        handle_ = other.release();
    }
    return *this;
}

std::int64_t File::read(void* buffer, std::size_t size) {
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB. A larger request returns a
    // shorter count and the caller has to go on; 0 is the end of the file.
    DWORD want = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    if (!ReadFile(H(handle_), buffer, want, &got, nullptr)) return -1;
    return got;
}

bool File::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        // The offset travels in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1. On a
        // handle opened for synchronous use, as these are, the call also moves the file position,
        // so a later read() goes on from there.
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD want = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
        DWORD got = 0;
        // The end of the file before size bytes were read is a failure, whether it shows as an
        // error or as a count of 0. Bytes from earlier rounds stay in the buffer.
        if (!ReadFile(H(handle_), p, want, &got, &at) || got == 0) return false;
        p += got;
        offset += got;
        size -= got;
    }
    return true;
}

// Works like readAt, in pieces of at most 1 GiB. After a false result the earlier pieces are
// already in the file.
bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD want = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
        DWORD put = 0;
        if (!WriteFile(H(handle_), p, want, &put, &at) || put == 0) return false;
        p += put;
        offset += put;
        size -= put;
    }
    return true;
}

bool File::truncate(std::uint64_t size) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the current position, so the position must be moved
    // first. It stays at the new end afterwards.
    return SetFilePointerEx(H(handle_), to, nullptr, FILE_BEGIN) && SetEndOfFile(H(handle_));
}

bool File::size(std::uint64_t& out) const {
    LARGE_INTEGER v;
    if (!GetFileSizeEx(H(handle_), &v)) return false;
    out = static_cast<std::uint64_t>(v.QuadPart);
    return true;
}

bool File::setModifiedTime(std::int64_t unixTime) {
    FILETIME ft = FileTimeOf(unixTime);
    // The null arguments leave the creation and access times as they are. The handle needs write
    // access, so this fails on a file from OpenForReading.
    return SetFileTime(H(handle_), nullptr, nullptr, &ft) != 0;
}

bool File::close() {
    if (handle_ == kInvalid) return true;
    BOOL ok = CloseHandle(H(handle_));
    // Cleared even when CloseHandle fails: the handle's value may be given out again, and a second
    // close could then hit someone else's object.
    handle_ = kInvalid;
    return ok != 0;
}

// All three sharing flags are given, so others can go on writing, renaming or deleting the file
// while it is read.
File OpenForReading(const std::string& path, std::string* error) {
    // Backup semantics lets a process holding the backup privilege read protected files.
    HANDLE h = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = ErrorText(GetLastError());
        return File();
    }
    return File(reinterpret_cast<std::intptr_t>(h));
}

namespace {
// While the file is open others may read, rename or delete it, but not open it for writing. Read
// access is asked for too, so the data can be checked through the same handle. The error pointer
// may be null.
File Create(const std::string& path, DWORD disposition, std::string* error) {
    HANDLE h = CreateFileW(LongPathForm(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = ErrorText(GetLastError());
        return File();
    }
    return File(reinterpret_cast<std::intptr_t>(h));
}
}  // namespace

// CREATE_ALWAYS empties a file that is already there, whereas CREATE_NEW below fails on it, with
// the check and the creation in one step.
File CreateForWriting(const std::string& path, std::string* error) { return Create(path, CREATE_ALWAYS, error); }
File CreateNewForWriting(const std::string& path) { return Create(path, CREATE_NEW, nullptr); }

PathKind KindOf(const std::string& path) {
    std::wstring wide = LongPathForm(path);
    // The directory entry itself tells about a link (the attributes of the path may be those
    // of its target, or missing when the link leads nowhere); a drive root has no entry.
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD tag = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = wide.find_first_of(L"*?", 4) == std::wstring::npos ? FindFirstFileW(wide.c_str(), &data)
                                                                     : INVALID_HANDLE_VALUE;
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        attributes = data.dwFileAttributes;
        // This field holds the reparse tag only when the reparse attribute is set, so it is looked
        // at only under that test below.
        tag = data.dwReserved0;
    } else {
        attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A folder with any reparse tag counts as a link, the same rule by which the tree walk
        // never enters one. A file needs one of the two link tags.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Link;
        if (IsLinkTag(tag)) return PathKind::Link;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::File;
}

bool CreateFolder(const std::string& path) {
    if (CreateDirectoryW(LongPathForm(path).c_str(), nullptr)) return true;
    // A folder that is already there is fine; a file, a junction or a folder link of that name is
    // not.
    return GetLastError() == ERROR_ALREADY_EXISTS && KindOf(path) == PathKind::Folder;
}

// DeleteFileW refuses folders and read-only files, and removes a file link without touching its
// target.
bool RemoveFile(const std::string& path) { return DeleteFileW(LongPathForm(path).c_str()) != 0; }

bool MoveReplacing(const std::string& from, const std::string& to) {
    std::wstring source = LongPathForm(from), target = LongPathForm(to);
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    // A read-only file can be replaced once its mark is taken off (it is put back on failure).
    DWORD attributes = GetFileAttributesW(target.c_str());
    // The retry is only for a read-only target. With any other cause the target has not been
    // touched and the first failure stands.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return false;
    if (!SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    SetFileAttributesW(target.c_str(), attributes);
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        // Access 0 asks only for the file's attributes, so it works while another program holds
        // the file without sharing. Backup semantics lets folders be compared too, and links are
        // followed to their targets.
        HANDLE h = CreateFileW(LongPathForm(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = GetFileInformationByHandle(h, &info) != 0;
        CloseHandle(h);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION ia {}, ib {};
    if (!identify(a, ia) || !identify(b, ib)) return false;
    // The index is unique only within its volume, so the serial number and both halves of the
    // index must agree.
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

std::uint32_t DosAttributesOf(const std::string& path) {
    DWORD attributes = GetFileAttributesW(LongPathForm(path).c_str());
    // Keeps read-only, hidden, system and archive: a hidden folder with the archive mark, 0x32,
    // gives 0x22. A path that cannot be queried gives 0, the same as one with none of them set.
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : (attributes & 0x27);
}

void SetDosAttributes(const std::string& path, std::uint32_t attributes) {
    std::wstring wide = LongPathForm(path);
    DWORD current = GetFileAttributesW(wide.c_str());
    if (current == INVALID_FILE_ATTRIBUTES) return;
    // Only read-only, hidden and system are replaced; the rest stays. With 0x21 on the file and
    // 0x02 asked for, the result is 0x22.
    DWORD wanted = (current & ~0x07u) | (attributes & 0x07u);
    // FILE_ATTRIBUTE_NORMAL is valid only by itself: 0x80 on the file with 0x01 asked for gives
    // 0x81, reduced here to 0x01.
    if (wanted & ~FILE_ATTRIBUTE_NORMAL) wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(wide.c_str(), wanted);
}

char PathSeparator() { return '\\'; }

std::string JoinPath(const std::string& folder, const std::string& relative) {
    // Archive-style slashes are turned only in the relative part: "C:\out" and "a/b.txt" give
    // "C:\out\a\b.txt". The folder stays as the caller wrote it.
    std::string tail = relative;
    for (auto& c : tail)
        if (c == '/') c = '\\';
    if (folder.empty()) return tail;
    if (folder.back() == '\\' || folder.back() == '/') return folder + tail;
    return folder + "\\" + tail;
}

std::string LastErrorText() { return ErrorText(GetLastError()); }

// ---- Tree walk ----

namespace {


std::int64_t FileTimeValue(LARGE_INTEGER t) { return t.QuadPart; }

std::int64_t UnixTimeOf(LARGE_INTEGER t) {
    FILETIME ft;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = static_cast<DWORD>(t.HighPart);
    return UnixTimeOf(ft);
}

// The folder is listed through its handle, a buffer of entries at a time: each entry carries
// the change time beside the write time, so a changed file is known without opening it.
bool WalkFolder(const std::string& folder, const std::string& relative, const WalkVisitor& visitor,
                const FolderFilter& enter, bool& rootListed, bool isRoot) {
    UniqueFile handle(CreateFileW(LongPathForm(folder).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A root that cannot be listed is noted in rootListed and the walk counts as not stopped, so
    // ForEachFile can combine the two results. A sub-folder is reported to the visitor, who
    // decides whether to go on.
    auto cannotList = [&] {
        if (isRoot) {
            rootListed = false;
            return true;
        }
        WalkItem item;
        item.kind = WalkKind::FolderError;
        item.path = folder;
        item.relative = relative;
        return visitor(item);
    };
    if (!handle) return cannotList();
    // One buffer per thread serves every level of the recursion, which keeps 64 KiB per level off
    // the stack. The entries hold 64-bit fields, hence the alignment.
    alignas(8) static thread_local unsigned char buffer[64 * 1024];
    bool first = true;
    for (;;) {
        // The restart form begins the listing at its first entry; the later calls continue after
        // the last one returned. Using restart again would list the same entries forever.
        if (!GetFileInformationByHandleEx(handle.get(), first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                          buffer, sizeof buffer)) {
            if (GetLastError() == ERROR_NO_MORE_FILES) return true;
            return first ? cannotList() : true;
        }
        first = false;
        // The entries of this buffer are taken out before anything below is listed: the walk
        // into a sub-folder reuses the buffer.
        std::vector<WalkItem> items;
        std::vector<bool> entered;
        for (const unsigned char* at = buffer;;) {
            const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            // The name has no closing zero and its length is in bytes: 10 means five characters.
            const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                std::string narrow = Narrow(name);
                WalkItem item;
                item.path = JoinPath(folder, narrow);
                // The relative path has forward slashes here as on POSIX, while item.path gets the
                // separator of the platform.
                item.relative = relative.empty() ? narrow : relative + "/" + narrow;
                const DWORD attributes = info->FileAttributes;
                item.attributes = attributes & 0x27;
                const bool isFolder = attributes & FILE_ATTRIBUTE_DIRECTORY;
                const bool isReparse = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
                // For a reparse point the listing gives its tag where the extended attributes' size stands.
                const DWORD tag = isReparse ? info->EaSize : 0;
                // The order of these tests matters: a junction also has the folder attribute, and
                // taken as a plain folder it could lead the walk out of the tree or round in
                // circles.
                if (isFolder && isReparse) {  // junction, folder link, mount point: never entered
                    item.kind = WalkKind::Link;
                    item.linkToFolder = true;
                } else if (isFolder) {
                    item.kind = WalkKind::FolderEnd;
                } else if (isReparse && IsLinkTag(tag)) {
                    item.kind = WalkKind::Link;
                } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
                    item.kind = WalkKind::Other;
                } else {
                    item.kind = WalkKind::File;
                    item.size = static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
                    item.modified = UnixTimeOf(info->LastWriteTime);
                    item.writeTime = FileTimeValue(info->LastWriteTime);
                    item.changeTime = FileTimeValue(info->ChangeTime);
                }
                items.push_back(std::move(item));
            }
            // The offset counts from the current entry, and 0 marks the last one in the buffer.
            if (!info->NextEntryOffset) break;
            at += info->NextEntryOffset;
        }
        for (WalkItem& item : items) {
            // As on POSIX, a folder is passed to the filter first, then walked, then given to the
            // visitor, and a refused one is skipped without a report. Returning false at any depth
            // ends the whole walk.
            if (item.kind == WalkKind::FolderEnd) {
                if (enter && !enter(item)) continue;
                if (!WalkFolder(item.path, item.relative, visitor, enter, rootListed, false)) return false;
            }
            if (!visitor(item)) return false;
        }
    }
}

}  // namespace

bool ForEachFile(const std::string& root, const WalkVisitor& visitor) { return ForEachFile(root, visitor, {}); }

bool ForEachFile(const std::string& root, const WalkVisitor& visitor, const FolderFilter& enter) {
    // The root itself is taken as given, even when it is a junction; links below it are not followed.
    DWORD attributes = GetFileAttributesW(LongPathForm(root).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Trailing separators go, but three characters are kept so that "C:\" stays a drive root; "C:"
    // alone would not name that folder.
    std::string base = root;
    while (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    bool rootListed = true;
    bool completed = WalkFolder(base, "", visitor, enter, rootListed, true);
    return completed && rootListed;
}

// ---- Held folders (open_folder.h) ----
// A held folder does not share deletion, so it can be neither renamed nor replaced while
// held, and the paths below it are used as they are.

namespace {

// FILE_READ_ATTRIBUTES is what lets OpenSubFolder query the opened handle for its attributes.
constexpr DWORD kHoldAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
constexpr DWORD kHoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;  // no FILE_SHARE_DELETE: no rename, no removal

// Windows opens a folder only with backup semantics. The call fails when someone already has the
// folder open with delete access, since this handle does not share it.
HANDLE Hold(const std::wstring& path, DWORD flags) {
    return CreateFileW(path.c_str(), kHoldAccess, kHoldSharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

}  // namespace

OpenFolder::~OpenFolder() {
    if (handle_ != File::kInvalid) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != File::kInvalid) CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        // The source gives up its handle, so its destructor does not release the folder that this
        // object now holds.
        other.handle_ = File::kInvalid;
    }
    return *this;
}

OpenFolder OpenBaseFolder(const std::string& path) {
    // No reparse flag is given, so a base that is a junction or link is followed and its target is
    // held.
    HANDLE h = Hold(LongPathForm(path), 0);
    if (h == INVALID_HANDLE_VALUE) return OpenFolder();
    return OpenFolder(reinterpret_cast<std::intptr_t>(h), path);
}

FolderOpening OpenSubFolder(const OpenFolder& parent, const std::string& name, OpenFolder& out) {
    std::string path = JoinPath(parent.path(), name);
    std::wstring wide = LongPathForm(path);
    // The link itself is opened, never its target: its attributes then tell what it is.
    HANDLE h = Hold(wide, FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Only a missing folder is worth creating; a refusal or a sharing conflict is a failure at
        // once. When someone else creates it first, ERROR_ALREADY_EXISTS is accepted and the
        // second Hold opens what is there.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return FolderOpening::Failed;
        if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return FolderOpening::Failed;
        h = Hold(wide, FILE_FLAG_OPEN_REPARSE_POINT);
        if (h == INVALID_HANDLE_VALUE) return FolderOpening::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    // The bare handle belongs to no object until the end of the function, so each way out before
    // that closes it. The checks run on the held handle, so the entry cannot be swapped between
    // check and use.
    if (!GetFileInformationByHandle(h, &info)) {
        CloseHandle(h);
        return FolderOpening::Failed;
    }
    // Tested before the folder attribute, so a link to a file also comes back as Link and not as
    // Failed.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        CloseHandle(h);
        return FolderOpening::Link;
    }
    // The open succeeds on a plain file as well, so being a folder has to be checked.
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return FolderOpening::Failed;
    }
    out = OpenFolder(reinterpret_cast<std::intptr_t>(h), std::move(path));
    return FolderOpening::Opened;
}

File CreateNewIn(const OpenFolder& folder, const std::string& name, bool& exists) {
    File file = CreateNewForWriting(JoinPath(folder.path(), name));
    // CreateNewForWriting does not tell why it failed, so the name is looked up afterwards:
    // whatever the cause, a name that is present counts as existing.
    exists = !file.isOpen() && KindIn(folder, name) != PathKind::Missing;
    return file;
}

PathKind KindIn(const OpenFolder& folder, const std::string& name) { return KindOf(JoinPath(folder.path(), name)); }

bool RemoveIn(const OpenFolder& folder, const std::string& name) { return RemoveFile(JoinPath(folder.path(), name)); }

bool MoveReplacingIn(const OpenFolder& folder, const std::string& from, const std::string& to) {
    // Going through MoveReplacing brings its second try for a read-only target along.
    return MoveReplacing(JoinPath(folder.path(), from), JoinPath(folder.path(), to));
}

void SetDosAttributesIn(const OpenFolder& folder, const std::string& name, std::uint32_t attributes) {
    SetDosAttributes(JoinPath(folder.path(), name), attributes);
}

}  // namespace bv::zip
