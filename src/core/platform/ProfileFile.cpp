// The private-profile file: parsing, lookups, edits and the whole-file write.
#include "core/platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin {

namespace {

// Reads a file of bracketed sections and key=value lines into memory, edits it there and writes it
// back whole. Parse splits the text into m_Prelude and m_Sections; lookups go through
// m_SectionIndex and a key map in each section, both keyed by lower-cased names. Edits change the
// lines in memory and set m_bDirty; Text joins them again and Save puts the result on disk,
// normally by renaming a temp file over the old one. CProfileLock stands apart: a caller must hold
// it from before Load until after Save, as neither takes it.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's characters, so it must not outlive them. " a b\t" gives
// "a b"; for all blanks b reaches e and the view is empty.
std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Only A to Z change ('A' 65 becomes 'a' 97); other bytes, UTF-8 ones included, pass through, so
// the length stays the same.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string Lowered(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsBlankLine(std::string_view raw) {
    for (char c : raw)
        if (!IsBlank(c)) return false;
    return true;
}

// Writes all of text at the file's position; 0 or the errno of the failure.
int WriteAll(int fd, const std::string& text) {
    // A nonzero result here is returned as the errno before a byte is written.
    if (const int fault = TakeWriteFault()) return fault;
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so the loop goes on from done; a call interrupted
        // by a signal is simply repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

bool ProfileNameEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string ProfileNameKey(const std::string& name) { return Lowered(name); }

namespace {

// The folders this process holds locked, with their holders' count.
struct HeldFolder {
    uint64_t device, inode;
    int fd, count;
};
// Guards g_Held, counts included.
std::mutex g_HeldMutex;
std::vector<HeldFolder> g_Held;

}  // namespace

// Folders are told apart by device and inode, so two spellings of one path share a lock. On any
// failure m_fd stays -1 and the object holds nothing.
CProfileLock::CProfileLock(const std::string& profilePath) {
    std::string folder = ParentPath(profilePath);
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    m_nDevice = st.st_dev;
    m_nInode = st.st_ino;
    {
        std::lock_guard<std::mutex> guard(g_HeldMutex);
        // flock treats two opens of a folder as rivals even within one process, so a nested holder
        // that called it would wait for itself. It raises the count instead.
        for (HeldFolder& h : g_Held)
            if (h.device == m_nDevice && h.inode == m_nInode) {
                ++h.count;
                ::close(fd);
                m_fd = -2;  // a nested holder
                return;
            }
    }
    int rc;
    // The wait happens without g_HeldMutex: a holder in another thread needs that mutex to release
    // the lock.
    while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    std::lock_guard<std::mutex> guard(g_HeldMutex);
    g_Held.push_back(HeldFolder{m_nDevice, m_nInode, fd, 1});
}

CProfileLock::~CProfileLock() {
    if (m_fd == -1) return;
    std::lock_guard<std::mutex> guard(g_HeldMutex);
    for (auto it = g_Held.begin(); it != g_Held.end(); ++it) {
        if (it->device != m_nDevice || it->inode != m_nInode) continue;
        // The last holder closes the descriptor, whichever it is. With two holders, the outer one
        // leaving first takes the count from 2 to 1 and the folder stays locked for the nested
        // one.
        if (--it->count == 0) {
            ::close(it->fd);  // closing releases the flock
            g_Held.erase(it);
        }
        return;
    }
}

// The old contents go first, so a failed or missing read leaves an empty, unchanged profile rather
// than the previous one.
bool CProfileFile::Load(std::string* error) {
    m_Prelude.clear();
    m_Sections.clear();
    RebuildSectionIndex();
    m_bDirty = false;
    m_bExists = false;
    std::string text;
    PathInfo info = StatPath(m_strPath);
    if (!info.exists) return true;
    if (info.isDir || !ReadWholeFile(m_strPath, text)) {
        // EIO stands in when the read failed but left errno at 0, which would otherwise be
        // reported as success.
        if (error) *error = info.isDir ? "it is a folder" : std::strerror(errno ? errno : EIO);
        return false;
    }
    Parse(text);
    m_bExists = true;
    return true;
}

void CProfileFile::Parse(const std::string& text) {
    m_Prelude.clear();
    m_Sections.clear();
    const std::string_view all(text);
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos) end = all.size();
        std::string_view raw = all.substr(pos, end - pos);
        // Steps over the "\n". A text that ends in one leaves pos at the size, so no extra empty
        // line is added.
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        std::string_view trimmed = Trim(raw);
        // A section line is a name in brackets and nothing else: a folder section's
        // name is a path that may hold "]", and a history key begins with a Library
        // name that may begin with "[" ("[Old]Values=2" is a key line).
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            m_Sections.push_back(Section{});
            m_Sections.back().name = std::string(Trim(trimmed.substr(1, trimmed.size() - 2)));
            continue;
        }
        if (m_Sections.empty()) {
            m_Prelude.emplace_back(raw);
            continue;
        }
        Section& sec = m_Sections.back();
        if (trimmed.empty()) {
            // Blank lines wait here until it is known whether more of this section follows; those
            // still waiting at its end are where WriteString inserts new keys.
            sec.trailing.emplace_back(raw);
            continue;
        }
        // A line that is not blank ends the blank run: those lines belong inside.
        for (auto& blank : sec.trailing) sec.lines.push_back(Line{false, {}, std::move(blank)});
        sec.trailing.clear();
        Line line;
        size_t eq = raw.find('=');
        // Only the first "=" splits, so "a=b=c" has the key "a" and the value "b=c". A line with
        // nothing before its "=" is kept raw, while "; x=1" is a key line with the key "; x".
        std::string_view key = eq == std::string_view::npos ? std::string_view{} : Trim(raw.substr(0, eq));
        if (!key.empty()) {
            line.isKey = true;
            line.key = std::string(key);
            line.value = std::string(Trim(raw.substr(eq + 1)));
        } else {
            line.value = std::string(raw);
        }
        sec.lines.push_back(std::move(line));
    }
    RebuildSectionIndex();
}

// The index holds positions, not pointers, so it survives growth of m_Sections. emplace keeps the
// entry already there, which makes the first of two equal names the one found and reports the
// second as a twin.
void CProfileFile::RebuildSectionIndex() {
    m_SectionIndex.clear();
    m_bTwinSections = false;
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        if (m_Sections[i].deleted) continue;
        if (!m_SectionIndex.emplace(Lowered(m_Sections[i].name), i).second) m_bTwinSections = true;
    }
}

CProfileFile::Section* CProfileFile::FindSection(const std::string& name) {
    auto it = m_SectionIndex.find(Lowered(name));
    return it == m_SectionIndex.end() ? nullptr : &m_Sections[it->second];
}

const CProfileFile::Section* CProfileFile::FindSection(const std::string& name) const {
    auto it = m_SectionIndex.find(Lowered(name));
    return it == m_SectionIndex.end() ? nullptr : &m_Sections[it->second];
}

CProfileFile::Section* CProfileFile::LastLiveSection() {
    // i runs one past the position looked at, so the unsigned count stops at 0 without wrapping.
    for (size_t i = m_Sections.size(); i > 0; --i)
        if (!m_Sections[i - 1].deleted) return &m_Sections[i - 1];
    return nullptr;
}

// Builds the key map on the first lookup after a change that moved lines; the mutable fields allow
// this on a const section. The returned pointer is good only until lines is next changed.
const CProfileFile::Line* CProfileFile::FindKey(const Section& s, const std::string& key) {
    if (s.keysStale) {
        s.keys.clear();
        for (size_t i = 0; i < s.lines.size(); ++i)
            if (s.lines[i].isKey) s.keys.emplace(Lowered(s.lines[i].key), i);
        s.keysStale = false;
    }
    auto it = s.keys.find(Lowered(key));
    return it == s.keys.end() ? nullptr : &s.lines[it->second];
}

bool CProfileFile::GetString(const std::string& section, const std::string& key, std::string& value) const {
    const Section* s = FindSection(section);
    if (!s) return false;
    const Line* l = FindKey(*s, key);
    if (!l) return false;
    value = l->value;
    return true;
}

std::string CProfileFile::GetString(const std::string& section, const std::string& key,
                                    const std::string& def) const {
    std::string v;
    return GetString(section, key, v) ? v : def;
}

int CProfileFile::GetInt(const std::string& section, const std::string& key, int def) const {
    std::string v;
    // An empty value counts as missing, as with the profile functions.
    if (!GetString(section, key, v) || v.empty()) return def;
    size_t i = 0;
    bool negative = false;
    // The sign is stepped over whether it is "-" or "+".
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    // n is at most INT_MAX before each step, so n * 10 + 9 fits in a long long and the clamp sees
    // the true result.
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        if (n > INT_MAX) n = INT_MAX;  // a long digit run saturates instead of wrapping
    }
    return static_cast<int>(negative ? -n : n);
}

bool CProfileFile::HasSection(const std::string& section) const { return FindSection(section) != nullptr; }

bool CProfileFile::HasKey(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    return s && FindKey(*s, key);
}

std::vector<std::string> CProfileFile::Sections() const {
    std::vector<std::string> out;
    for (const auto& s : m_Sections)
        if (!s.deleted) out.push_back(s.name);
    return out;
}

// A key that occurs twice is listed twice, though GetString reads only the first.
std::vector<std::string> CProfileFile::Keys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section))
        for (const auto& l : s->lines)
            if (l.isKey) out.push_back(l.key);
    return out;
}

// A line break inside a name or value would split its line and change the
// file's structure; it is written as a blank.
static std::string OneLine(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// Breaks are replaced before the lookup, so the names searched for are the names stored: writing
// "A\nB" finds an existing "A B".
void CProfileFile::WriteString(const std::string& sectionIn, const std::string& keyIn, const std::string& valueIn) {
    const std::string section = OneLine(sectionIn), key = OneLine(keyIn), value = OneLine(valueIn);
    m_bDirty = true;
    Section* s = FindSection(section);
    if (!s) {
        // A new section follows one blank line, unless the file already ends with one.
        if (Section* last = LastLiveSection()) {
            if (last->trailing.empty()) last->trailing.push_back({});
        } else if (!m_Prelude.empty() && !IsBlankLine(m_Prelude.back())) {
            m_Prelude.push_back({});
        }
        m_Sections.push_back(Section{});
        m_Sections.back().name = section;
        // No lines and an empty map already agree, so there is nothing to rebuild.
        m_Sections.back().keysStale = false;
        m_SectionIndex.emplace(Lowered(section), m_Sections.size() - 1);
        // Taken after push_back, which may move every section to new storage.
        s = &m_Sections.back();
    }
    if (const Line* found = FindKey(*s, key)) {
        // Only the value changes; the key keeps the spelling it has in the file. The cast is sound
        // because the line belongs to the non-const section s.
        const_cast<Line*>(found)->value = value;
        return;
    }
    // A new key goes after the section's last line, before its trailing blank lines.
    s->lines.push_back(Line{true, key, value});
    // FindKey has just brought the map up to date, so adding the one new position keeps it right
    // without a rebuild.
    s->keys.emplace(Lowered(key), s->lines.size() - 1);
}

void CProfileFile::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

// Removes only the first match; a second line with the same key becomes the one found.
bool CProfileFile::DeleteKey(const std::string& section, const std::string& key) {
    Section* s = FindSection(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isKey && ProfileNameEquals(it->key, key)) {
            s->lines.erase(it);
            // The lines after the erased one move up by one, so their positions in the map no
            // longer hold.
            s->keysStale = true;
            m_bDirty = true;
            return true;
        }
    }
    return false;
}

// The entry stays in m_Sections, marked deleted, because erasing it would shift the positions that
// m_SectionIndex holds for later sections.
bool CProfileFile::DeleteSection(const std::string& section) {
    Section* s = FindSection(section);
    if (!s) return false;
    // The section goes with every line up to the next section.
    s->deleted = true;
    s->lines.clear();
    s->trailing.clear();
    s->keys.clear();
    m_SectionIndex.erase(Lowered(section));
    if (m_bTwinSections) RebuildSectionIndex();  // a twin of the same name becomes the one found
    m_bDirty = true;
    return true;
}

// Every line ends in "\n", the last included, and key lines are put together anew: "k = 1\r\n" is
// read and written back as "k=1\n".
std::string CProfileFile::Text() const {
    std::string out;
    for (const auto& raw : m_Prelude) {
        out += raw;
        out += '\n';
    }
    for (const auto& s : m_Sections) {
        if (s.deleted) continue;
        out += '[';
        out += s.name;
        out += "]\n";
        for (const auto& l : s.lines) {
            if (l.isKey) {
                out += l.key;
                out += '=';
            }
            out += l.value;
            out += '\n';
        }
        for (const auto& blank : s.trailing) {
            out += blank;
            out += '\n';
        }
    }
    return out;
}

bool CProfileFile::Save(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m_strPath.empty()) return fail("no file name");

    // Follow a symbolic link so that the file it names is replaced, not the link.
    std::string target = m_strPath;
    // realpath fails for a file that does not exist yet; the path is then used as given.
    if (char* real = ::realpath(m_strPath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    std::string folder = ParentPath(target);
    if (folder.empty()) folder = ".";

    mode_t mode = 0644;
    struct stat st{};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return fail("it is a folder");
        // Keeps the permission bits of the old file, which the new one would not otherwise
        // inherit.
        mode = st.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so the old mask is put back at once. A mask of 022
        // turns 0666 into 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::string text = Text();
    // The temp file sits beside the target because rename cannot cross file systems. For "a.ini"
    // the pattern is ".a.ini.XXXXXX", and mkstemp puts the real name into tmpl, which rename and
    // unlink use later.
    std::string tmpl = JoinPath(folder, "." + BaseName(target) + ".XXXXXX");
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        int err = errno;
        // A shared folder where this user may change the file but not create files
        // beside it: the file is written in place, as the profile functions do.
        if (exists && (err == EACCES || err == EPERM)) {
            int wfd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
            // Reports why the temp file could not be made, not why this open failed.
            if (wfd < 0) return fail(std::strerror(err));
            NoteChange();
            int werr = WriteAll(wfd, text);
            // The file was opened without being emptied, so a shorter text leaves old bytes behind
            // it: 60 bytes written over 100 need the last 40 cut off.
            if (!werr && ::ftruncate(wfd, static_cast<off_t>(text.size())) != 0) werr = errno;
            if (!werr && ::fsync(wfd) != 0) werr = errno;
            if (::close(wfd) != 0 && !werr) werr = errno;
            if (werr) return fail(std::strerror(werr));
            m_bDirty = false;
            m_bExists = true;
            return true;
        }
        return fail(std::strerror(err));
    }
    NoteChange();
    // err keeps the first failure, and later steps run only while it is 0, except close, which
    // must always run.
    int err = WriteAll(fd, text);
    // mkstemp creates the file readable and writable by its owner alone, so the mode chosen above
    // is set here.
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    // Keep the group of a shared file where this user may (failing that, the user's own).
    if (!err && exists && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    }
    // The data must be on disk before the rename, or a crash could leave the name pointing at a
    // file whose contents never arrived.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) NoteChange();
    if (!err && ::rename(tmpl.c_str(), target.c_str()) != 0) err = errno;
    // The rename reaches the disk with the folder.
    if (!err && !SyncDirectory(folder)) err = errno;
    if (err) {
        ::unlink(tmpl.c_str());
        return fail(std::strerror(err));
    }
    m_bDirty = false;
    m_bExists = true;
    return true;
}

}  // namespace tallowfin
