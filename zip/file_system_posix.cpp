// POSIX backend of the engine's file-system layer and of the tree walk.
#include "file_system.h"
#include "open_folder.h"
#include "tree_walk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <climits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>

namespace bv::zip {

namespace {
int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// The kernel refuses paths of PATH_MAX bytes or more, though a tree may go deeper than that.
// Such a path is reached in steps: the folder holding its last level is opened part by part
// (each part shorter than PATH_MAX), and the call runs relative to that folder.
class AtPath {
public:
    // A short path is borrowed, not copied: name_ points into the caller's string, which must
    // outlive this object. On failure name_ stays null and errno holds the cause.
    explicit AtPath(const std::string& path) {
        if (path.size() < PATH_MAX) {
            name_ = path.c_str();
            return;
        }
        std::size_t cut = path.find_last_of('/');
        if (cut == std::string::npos) {  // one level cannot be that long
            errno = ENAMETOOLONG;
            return;
        }
        last_ = path.substr(cut + 1);
        // Example with a PATH_MAX of 4096 and the last slash at 8990: a slash at 4090 ends the
        // first part (bytes 0 to 4089), one at 8180 ends the second (4091 to 8179), and the third
        // runs from 8181 to 8989. Then pos is 8991, past cut, and the loop ends.
        std::size_t pos = 0;
        while (pos < cut) {
            std::size_t end = cut;
            if (end - pos >= PATH_MAX) {
                // The search begins PATH_MAX - 1 bytes on, which leaves room for the closing zero.
                // Finding no slash after pos means that a single level is too long.
                end = path.rfind('/', pos + PATH_MAX - 1);
                if (end == std::string::npos || end <= pos) {
                    errno = ENAMETOOLONG;
                    return;
                }
            }
            const std::string part = path.substr(pos, end - pos);
            int next = ::openat(dir_, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            // close() may overwrite errno, so the outcome of openat is put aside while the
            // previous folder is released.
            int saved = errno;
            if (dir_ != AT_FDCWD) ::close(dir_);
            dir_ = next;
            errno = saved;
            if (next < 0) return;
            pos = end + 1;
        }
        name_ = last_.c_str();
    }
    ~AtPath() {
        // AT_FDCWD and the -1 of a failed step are both negative, so only a folder opened by the
        // constructor is closed.
        if (dir_ >= 0) ::close(dir_);
    }
    AtPath(const AtPath&) = delete;
    AtPath& operator=(const AtPath&) = delete;

    bool ok() const { return name_ != nullptr && (dir_ >= 0 || dir_ == AT_FDCWD); }
    int dir() const { return dir_; }
    const char* name() const { return name_; }

private:
    int dir_ = AT_FDCWD;
    std::string last_;
    const char* name_ = nullptr;
};

// Returns -1 with errno set, whether a folder on the way or the file itself could not be opened.
// The mode counts only with O_CREAT.
int OpenFile(const std::string& path, int flags, mode_t mode = 0) {
    AtPath at(path);
    return at.ok() ? ::openat(at.dir(), at.name(), flags, mode) : -1;
}

// Without followLink a link is described itself; with it, its target is, so a link that leads
// nowhere fails.
bool StatOf(const std::string& path, struct stat& st, bool followLink) {
    AtPath at(path);
    return at.ok() && ::fstatat(at.dir(), at.name(), &st, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}
}  // namespace

File::~File() { close(); }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.release();
    }
    return *this;
}

std::int64_t File::read(void* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd(handle_), buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

// Succeeds only when the whole range was read. Asking for 100 bytes at offset 50 of a 120-byte
// file gets 70, then 0, and returns false with those 70 bytes already in the buffer. pread does
// not move the position that read() uses.
bool File::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t n = ::pread(Fd(handle_), p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// pwrite may take fewer bytes than asked, so the loop goes on where it stopped. After a false
// result a leading part may already be written.
bool File::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(Fd(handle_), p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool File::truncate(std::uint64_t size) { return ::ftruncate(Fd(handle_), static_cast<off_t>(size)) == 0; }

bool File::size(std::uint64_t& out) const {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) return false;
    out = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool File::setModifiedTime(std::int64_t unixTime) {
    struct timespec times[2];
    // futimens sets the access and the modification time together; both get the same whole second.
    times[0].tv_sec = static_cast<time_t>(unixTime);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::futimens(Fd(handle_), times) == 0;
}

bool File::close() {
    if (handle_ == kInvalid) return true;
    // Not repeated on EINTR: on Linux the descriptor is already free by then, and its number may
    // belong to another thread's file. Clearing handle_ even on failure makes a later close(),
    // such as the destructor's, do nothing.
    int rc = ::close(Fd(handle_));
    handle_ = kInvalid;
    return rc == 0;
}

File OpenForReading(const std::string& path, std::string* error) {
    // O_NOFOLLOW refuses a link only as the last level of the path; links among the folders before
    // it are followed.
    int fd = OpenFile(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && error) *error = std::strerror(errno);
    return File(fd < 0 ? File::kInvalid : fd);
}

File CreateForWriting(const std::string& path, std::string* error) {
    // O_RDWR lets the written data be read back through the same handle. A file already there is
    // emptied, and a new one gets 0666 less the umask.
    int fd = OpenFile(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && error) *error = std::strerror(errno);
    return File(fd < 0 ? File::kInvalid : fd);
}

File CreateNewForWriting(const std::string& path) {
    // O_EXCL makes the check and the creation one step: a name already taken fails, even by a link
    // that leads nowhere.
    int fd = OpenFile(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    return File(fd < 0 ? File::kInvalid : fd);
}

PathKind KindOf(const std::string& path) {
    struct stat st {};
    // Any failure of the stat counts as Missing, including a folder on the way that may not be
    // searched.
    if (!StatOf(path, st, false)) return PathKind::Missing;
    if (S_ISLNK(st.st_mode)) return PathKind::Link;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return PathKind::Other;
}

bool CreateFolder(const std::string& path) {
    AtPath at(path);
    if (at.ok() && ::mkdirat(at.dir(), at.name(), 0777) == 0) return true;
    // A folder that is already there counts as success. A link to a folder does not, because
    // KindOf looks at the link itself.
    return errno == EEXIST && KindOf(path) == PathKind::Folder;
}

bool RemoveFile(const std::string& path) {
    AtPath at(path);
    return at.ok() && ::unlinkat(at.dir(), at.name(), 0) == 0;
}

bool MoveReplacing(const std::string& from, const std::string& to) {
    AtPath source(from), target(to);
    return source.ok() && target.ok() && ::renameat(source.dir(), source.name(), target.dir(), target.name()) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // Links are followed, so a link and its target are the same file. When either cannot be
    // examined the answer is false.
    if (!StatOf(a, sa, true) || !StatOf(b, sb, true)) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// There are no such attributes on this platform: the getter reports none set and the setters do
// nothing, so callers need no special case.
std::uint32_t DosAttributesOf(const std::string&) { return 0; }
void SetDosAttributes(const std::string&, std::uint32_t) {}

char PathSeparator() { return '/'; }

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (folder.empty()) return relative;
    if (folder.back() == '/') return folder + relative;
    return folder + "/" + relative;
}

std::string LastErrorText() { return std::strerror(errno); }

// ---- Tree walk ----

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Returns false when the visitor stopped the walk.
// A time as Windows gives it: 100 ns since 1601, UTC.
std::int64_t FileTimeOf(const timespec& t) {
    // The added constant is the number of seconds from 1601 to 1970: second 0 with 250 ns gives
    // 116444736000000002.
    return (static_cast<std::int64_t>(t.tv_sec) + 11644473600LL) * 10000000LL + t.tv_nsec / 100;
}

bool WalkFolder(const std::string& folder, const std::string& relative, const WalkVisitor& visitor,
                const FolderFilter& enter, bool& rootListed, bool isRoot) {
    int fd = OpenFile(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::unique_ptr<DIR, DirCloser> dir(fd >= 0 ? ::fdopendir(fd) : nullptr);
    // fdopendir takes over the descriptor only when it succeeds; otherwise it is still ours to
    // close.
    if (fd >= 0 && !dir) ::close(fd);
    if (!dir) {
        // An unlistable root is reported through rootListed, not to the visitor. A sub-folder
        // gives a FolderError here and, if the visitor lets the walk go on, its FolderEnd from the
        // calling level too.
        if (isRoot) {
            rootListed = false;
            return true;
        }
        WalkItem item;
        item.kind = WalkKind::FolderError;
        item.path = folder;
        item.relative = relative;
        return visitor(item);
    }
    while (dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        WalkItem item;
        item.path = JoinPath(folder, name);
        item.relative = relative.empty() ? std::string(name) : relative + "/" + name;
        struct stat st {};
        if (!StatOf(item.path, st, false)) continue;  // vanished meanwhile
        // The filter sees the item before the folder is entered, the visitor gets it after
        // everything inside. A refused folder is left out altogether, without a FolderEnd.
        if (S_ISDIR(st.st_mode)) {
            item.kind = WalkKind::FolderEnd;
            if (enter && !enter(item)) continue;
            if (!WalkFolder(item.path, item.relative, visitor, enter, rootListed, false)) return false;
            if (!visitor(item)) return false;
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            item.kind = WalkKind::Link;
            struct stat target {};
            // A link that leads nowhere fails the second stat and so counts as not leading to a
            // folder.
            item.linkToFolder = StatOf(item.path, target, true) && S_ISDIR(target.st_mode);
        } else if (S_ISREG(st.st_mode)) {
            item.kind = WalkKind::File;
            item.size = static_cast<std::uint64_t>(st.st_size);
            item.modified = static_cast<std::int64_t>(st.st_mtime);
            item.writeTime = FileTimeOf(st.st_mtim);
            item.changeTime = FileTimeOf(st.st_ctim);
        } else {
            item.kind = WalkKind::Other;
        }
        if (!visitor(item)) return false;
    }
    return true;
}

}  // namespace

bool ForEachFile(const std::string& root, const WalkVisitor& visitor) { return ForEachFile(root, visitor, {}); }

bool ForEachFile(const std::string& root, const WalkVisitor& visitor, const FolderFilter& enter) {
    // The root itself is taken as given, even when it is a link; links below it are not followed.
    struct stat st {};
    if (!StatOf(root, st, true) || !S_ISDIR(st.st_mode)) return false;
    bool rootListed = true;
    // Trailing slashes go, so "/data//" becomes "/data", but "/" keeps its only one.
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    bool completed = WalkFolder(base, "", visitor, enter, rootListed, true);
    // False stands for a stopped walk as well as for a root that could not be listed. A sub-folder
    // that fails does not change the result unless the visitor stops there.
    return completed && rootListed;
}

// ---- Held folders (open_folder.h): children are reached with the *at calls ----

namespace {
int FolderFd(const OpenFolder& folder) { return static_cast<int>(folder.handle()); }
}  // namespace

OpenFolder::~OpenFolder() {
    if (handle_ != File::kInvalid) ::close(static_cast<int>(handle_));
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (handle_ != File::kInvalid) ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = File::kInvalid;
    }
    return *this;
}

OpenFolder OpenBaseFolder(const std::string& path) {
    // The base may itself be a link to a folder, since O_NOFOLLOW is not given here as it is in
    // OpenSubFolder.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? OpenFolder() : OpenFolder(fd, path);
}

FolderOpening OpenSubFolder(const OpenFolder& parent, const std::string& name, OpenFolder& out) {
    // The first round opens a folder that exists; if the name is missing it is made and the second
    // round opens it. EEXIST from mkdirat means someone else made it in between, which serves as
    // well. The name should be a single level, as O_NOFOLLOW guards only the last one. The out
    // argument changes only on Opened.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::openat(FolderFd(parent), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            out = OpenFolder(fd, JoinPath(parent.path(), name));
            return FolderOpening::Opened;
        }
        if (errno != ENOENT) break;
        if (::mkdirat(FolderFd(parent), name.c_str(), 0777) != 0 && errno != EEXIST) return FolderOpening::Failed;
    }
    // The error code of the refused open does not reliably tell a link from a plain file, so the
    // entry itself is looked at.
    return KindIn(parent, name) == PathKind::Link ? FolderOpening::Link : FolderOpening::Failed;
}

File CreateNewIn(const OpenFolder& folder, const std::string& name, bool& exists) {
    int fd = ::openat(FolderFd(folder), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // errno is read straight after the failed call, and sets a taken name apart from other
    // failures.
    exists = fd < 0 && errno == EEXIST;
    return File(fd < 0 ? File::kInvalid : fd);
}

PathKind KindIn(const OpenFolder& folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(FolderFd(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return PathKind::Missing;
    if (S_ISLNK(st.st_mode)) return PathKind::Link;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    if (S_ISREG(st.st_mode)) return PathKind::File;
    return PathKind::Other;
}

bool RemoveIn(const OpenFolder& folder, const std::string& name) { return ::unlinkat(FolderFd(folder), name.c_str(), 0) == 0; }

bool MoveReplacingIn(const OpenFolder& folder, const std::string& from, const std::string& to) {
    return ::renameat(FolderFd(folder), from.c_str(), FolderFd(folder), to.c_str()) == 0;
}

void SetDosAttributesIn(const OpenFolder&, const std::string&, std::uint32_t) {}

}  // namespace bv::zip
