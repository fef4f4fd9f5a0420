/*
 * Lists folders, looks up and changes paths on the file system, and splits and joins path strings.
 * The two listing functions gather entries with readdir, which promises no order, and then sort
 * them with DirOrderLess. Path checks go through StatPath, and MakeDirectory and MakeDirectories
 * rely on them to tell a folder from anything else. ParentPath and BaseName trim trailing slashes
 * first, so "/x/y/" is treated as "/x/y".
 */
#include "core/platform/Directory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/CharClass.h"
#include "core/platform/File.h"

namespace tallowfin {

// Compares upper-cased bytes, then length, then raw bytes. So "ab" sorts before "ABC" because it
// is shorter, and "A" before "a" by the last step alone. That step keeps two different names from
// comparing equal, which fixes their order in a sort.
bool DirOrderLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = charclass::ToUpper(static_cast<unsigned char>(a[i]));
        unsigned char cb = charclass::ToUpper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

namespace {

void FillFromStat(const struct stat& st, PathInfo& info) {
    info.exists = true;
    info.isDir = S_ISDIR(st.st_mode);
    // Only regular files report a size; what st_size means for a folder depends on the file
    // system.
    info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    info.modified = FileTimeFromTimespec(st.st_mtim);
}

}  // namespace

bool ListDirectory(const std::string& dir, std::vector<DirEntry>& out) {
    out.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    int dfd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        DirEntry entry;
        entry.name = std::move(name);
        if (S_ISLNK(st.st_mode)) {
            entry.isLink = true;
            // This second look follows the link, so the type, size and time stored below are the
            // target's, while isLink still records the link itself.
            if (::fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // dangling
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;  // devices, sockets, fifos
        PathInfo info;
        FillFromStat(st, info);
        entry.isDir = info.isDir;
        entry.size = info.size;
        entry.modified = info.modified;
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return DirOrderLess(a.name, b.name); });
    return true;
}

bool FolderHasEntries(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

bool ListSubfolders(const std::string& dir, std::vector<std::string>& out) {
    out.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    int dfd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        // A symbolic link reported as DT_LNK is dropped here, even when it leads to a folder.
        // DT_UNKNOWN is settled by the fstatat below.
        if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        }
        out.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), DirOrderLess);
    return true;
}

PathInfo StatPath(const std::string& path) {
    PathInfo info;
    struct stat st {};
    // stat follows links, and a failure leaves the defaults, so a dangling link counts as not
    // existing.
    if (::stat(path.c_str(), &st) == 0) FillFromStat(st, info);
    return info;
}

bool PathExists(const std::string& path) { return StatPath(path).exists; }
bool IsDirectory(const std::string& path) { return StatPath(path).isDir; }

bool MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // EEXIST also comes back when a plain file holds the name, so the folder check decides.
    return errno == EEXIST && IsDirectory(path);
}

// Climbs until a folder exists, then creates on the way back: for "/a/b/c" with only "/a" there,
// the inner call makes "/a/b" and the outer one "/a/b/c". Folders made before a failure stay.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    std::string parent = ParentPath(path);
    if (!parent.empty() && parent != path && !IsDirectory(parent) && !MakeDirectories(parent)) return false;
    return MakeDirectory(path);
}

bool RemoveFile(const std::string& path) {
    NoteChange();
    return ::unlink(path.c_str()) == 0;
}
bool RemoveEmptyDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }
bool RenamePath(const std::string& from, const std::string& to) {
    NoteChange();
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncDirectory(const std::string& path) {
    // ParentPath gives "" for a bare name, so an empty path stands for the current folder here.
    int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string TrimTrailingSlash(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A leading "/" in b does not make it absolute: "/a/" and "/b" give "/a/b". When either side is
// empty the other is returned untrimmed.
std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    std::string left = TrimTrailingSlash(a);
    size_t skip = 0;
    while (skip < b.size() && b[skip] == '/') ++skip;
    if (left == "/") return "/" + b.substr(skip);
    return left + "/" + b.substr(skip);
}

std::string ParentPath(const std::string& path) {
    std::string p = TrimTrailingSlash(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    std::string p = TrimTrailingSlash(path);
    size_t slash = p.rfind('/');
    // For "/" the slash is the whole string, so the result is empty.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string XdgDirectory(const char* variable, const char* fallbackUnderHome) {
    const char* v = std::getenv(variable);
    // A relative or empty value is ignored, as if the variable were not set.
    if (v && v[0] == '/') return TrimTrailingSlash(v);
    return JoinPath(HomeDirectory(), fallbackUnderHome);
}

}  // namespace tallowfin
