// Segments of large documents.
#include "core/results/FileSegment.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"
#include "core/results/DocumentKind.h"

namespace tallowfin {
namespace {

constexpr size_t kNameMax = 255;  // bytes of one file name on Linux file systems

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The nearest line start p <= limit whose line begins with prefix, reading backwards
// chunk by chunk; 0 when none does.
int64_t PrevLineStartingWith(const CFile& file, int64_t limit, int64_t size, const std::string& prefix) {
    constexpr int64_t kChunk = 64 * 1024;
    const int64_t plen = static_cast<int64_t>(prefix.size());
    // Window [lo, hi): candidates p in [lo + 1, hi - plen] are checked with the byte
    // before them; the next window ends at lo + plen, so candidate lo comes next.
    int64_t hi = std::min(limit + plen, size);
    std::vector<char> buf;
    while (hi > 0) {
        const int64_t lo = std::max<int64_t>(0, hi - kChunk);
        buf.resize(static_cast<size_t>(hi - lo));
        if (file.ReadAt(lo, buf.data(), buf.size()) != hi - lo) return 0;
        const int64_t stop = lo == 0 ? 0 : lo + 1;  // p - 1 must lie in the window
        for (int64_t p = std::min(limit, hi - plen); p >= stop; --p) {
            const bool lineStart = p == 0 || buf[static_cast<size_t>(p - lo - 1)] == '\n';
            if (lineStart && std::memcmp(buf.data() + (p - lo), prefix.data(), prefix.size()) == 0) return p;
        }
        if (lo == 0) break;
        hi = lo + plen;
    }
    return 0;
}

bool LineStartsAt(const CFile& file, int64_t offset) {
    if (offset == 0) return true;
    char before = 0;
    return file.ReadAt(offset - 1, &before, 1) == 1 && before == '\n';
}

int64_t AlignedStart(const CFile& file, const std::string& path, int64_t offset, int64_t size) {
    const std::string ext = Lower(FileExtension(path));
    if (ext == ".seq") return PrevLineStartingWith(file, offset, size, "//");
    if (ext == ".fasta" || ext == ".fas")
        return LineStartsAt(file, offset) ? offset : PrevLineStartingWith(file, offset, size, ">");
    return offset;
}

// "Block %d of %d blocks from " + name, with the name shortened before its extension
// when the whole would not fit in one file name.
std::string SegmentName(int block, int blocks, const std::string& name) {
    const std::string head = Format("Block %d of %d blocks from ", block, blocks);
    if (head.size() + name.size() <= kNameMax) return head + name;
    std::string ext = FileExtension(name);
    if (ext.size() > 16) ext.clear();
    std::string base = name.substr(0, kNameMax - head.size() - ext.size());
    // Do not cut a UTF-8 character in two.
    while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
    if (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0xC0) base.pop_back();
    return head + base + ext;
}

// Removes the files of folder whose names begin with "Block ": regular files and links
// (a link is removed itself, never what it points to); folders stay.
void DeleteOldSegments(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, "Block ", 6) != 0) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(dir);
}

bool WriteNewFile(const std::string& path, const std::vector<char>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

bool IsLargeFile(const std::string& path) {
    const PathInfo info = StatPath(path);
    return info.exists && !info.isDir && static_cast<int64_t>(info.size) > kLargeFileLimit;
}

CFileSegment MakeFileSegment(const std::string& path, int64_t offset, bool align, const std::string& segmentFolder) {
    CFileSegment seg;
    const std::string name = BaseName(path);
    if (name.empty() || segmentFolder.empty() || offset < 0) return seg;
    CFile file;
    if (!file.Open(path, OpenMode::Read, Share::Shared)) return seg;
    const int64_t size = file.Size();
    if (size < 0) return seg;
    seg.m_nFileSize = size;
    seg.m_nBlocks = static_cast<int>(size / kSegmentBytes);
    seg.m_nBlock = static_cast<int>(offset / kSegmentBytes);
    seg.m_nStart = align ? AlignedStart(file, path, std::min(offset, size), size) : offset;

    std::vector<char> bytes(static_cast<size_t>(std::clamp<int64_t>(size - seg.m_nStart, 0, kSegmentBytes)));
    if (!bytes.empty() && file.ReadAt(seg.m_nStart, bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size()))
        return seg;

    DeleteOldSegments(segmentFolder);
    const std::string segPath = JoinPath(segmentFolder, SegmentName(seg.m_nBlock, seg.m_nBlocks, name));
    if (!WriteNewFile(segPath, bytes)) return seg;
    seg.m_strPath = segPath;
    return seg;
}

std::string SegmentFolder(const CTallowfinApp& app) {
    return app.m_pCurLibrary ? IndexFolderPath(app, *app.m_pCurLibrary) : std::string();
}

int64_t FirstBlockOffset() { return 0; }

int64_t LastBlockOffset(int64_t fileSize) {
    return fileSize <= 0 ? 0 : (fileSize - 1) / kSegmentBytes * kSegmentBytes;
}

int64_t PreviousBlockOffset(const CFileSegment& segment) {
    return segment.m_nStart > 0 ? std::max<int64_t>(0, segment.m_nStart - kSegmentBytes) : -1;
}

int64_t NextBlockOffset(const CFileSegment& segment) {
    const int64_t next = segment.m_nStart + kSegmentBytes;
    return next < segment.m_nFileSize ? next : -1;
}

}  // namespace tallowfin
