// The private-profile file: parsing, lookups, edits and the whole-file write.
#include "core/platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool IsBlankLine(const std::string& raw) {
    for (char c : raw)
        if (!IsBlank(c)) return false;
    return true;
}

}  // namespace

bool ProfileNameEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool CProfileFile::Load(std::string* error) {
    m_Prelude.clear();
    m_Sections.clear();
    m_bDirty = false;
    m_bExists = false;
    std::string text;
    PathInfo info = StatPath(m_strPath);
    if (!info.exists) return true;
    if (info.isDir || !ReadWholeFile(m_strPath, text)) {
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
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();

        std::string trimmed = Trim(raw);
        if (trimmed.size() >= 2 && trimmed.front() == '[') {
            size_t close = trimmed.find(']');
            if (close != std::string::npos) {
                m_Sections.push_back(Section{Trim(trimmed.substr(1, close - 1)), {}});
                continue;
            }
        }
        Line line;
        size_t eq = raw.find('=');
        if (!m_Sections.empty() && eq != std::string::npos && !Trim(raw.substr(0, eq)).empty()) {
            line.isKey = true;
            line.key = Trim(raw.substr(0, eq));
            line.value = Trim(raw.substr(eq + 1));
        } else {
            line.value = raw;
        }
        if (m_Sections.empty())
            m_Prelude.push_back(line.value);
        else
            m_Sections.back().lines.push_back(std::move(line));
    }
}

CProfileFile::Section* CProfileFile::FindSection(const std::string& name) {
    for (auto& s : m_Sections)
        if (ProfileNameEquals(s.name, name)) return &s;
    return nullptr;
}

const CProfileFile::Section* CProfileFile::FindSection(const std::string& name) const {
    for (const auto& s : m_Sections)
        if (ProfileNameEquals(s.name, name)) return &s;
    return nullptr;
}

const CProfileFile::Line* CProfileFile::FindKey(const Section& s, const std::string& key) {
    for (const auto& l : s.lines)
        if (l.isKey && ProfileNameEquals(l.key, key)) return &l;
    return nullptr;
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
    if (!GetString(section, key, v)) return def;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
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
    for (const auto& s : m_Sections) out.push_back(s.name);
    return out;
}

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

void CProfileFile::WriteString(const std::string& sectionIn, const std::string& keyIn, const std::string& valueIn) {
    const std::string section = OneLine(sectionIn), key = OneLine(keyIn), value = OneLine(valueIn);
    m_bDirty = true;
    Section* s = FindSection(section);
    if (!s) {
        // A new section follows one blank line, unless the file already ends with one.
        if (!m_Sections.empty()) {
            auto& last = m_Sections.back().lines;
            if (last.empty() || last.back().isKey || !IsBlankLine(last.back().value)) last.push_back(Line{});
        } else if (!m_Prelude.empty() && !IsBlankLine(m_Prelude.back())) {
            m_Prelude.push_back({});
        }
        m_Sections.push_back(Section{section, {}});
        s = &m_Sections.back();
    }
    for (auto& l : s->lines) {
        if (l.isKey && ProfileNameEquals(l.key, key)) {
            l.value = value;
            return;
        }
    }
    size_t at = s->lines.size();
    while (at > 0 && !s->lines[at - 1].isKey && IsBlankLine(s->lines[at - 1].value)) --at;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{true, key, value});
}

void CProfileFile::WriteInt(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool CProfileFile::DeleteKey(const std::string& section, const std::string& key) {
    Section* s = FindSection(section);
    if (!s) return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->isKey && ProfileNameEquals(it->key, key)) {
            s->lines.erase(it);
            m_bDirty = true;
            return true;
        }
    }
    return false;
}

bool CProfileFile::DeleteSection(const std::string& section) {
    for (auto it = m_Sections.begin(); it != m_Sections.end(); ++it) {
        if (ProfileNameEquals(it->name, section)) {
            m_Sections.erase(it);
            m_bDirty = true;
            return true;
        }
    }
    return false;
}

std::string CProfileFile::Text() const {
    std::string out;
    for (const auto& raw : m_Prelude) {
        out += raw;
        out += '\n';
    }
    for (const auto& s : m_Sections) {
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
    if (char* real = ::realpath(m_strPath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    std::string folder = ParentPath(target);
    if (folder.empty()) folder = ".";

    mode_t mode = 0644;
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return fail("it is a folder");
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string tmpl = JoinPath(folder, "." + BaseName(target) + ".XXXXXX");
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(std::strerror(errno));
    std::string text = Text();
    size_t done = 0;
    int err = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!err && ::fchmod(fd, mode) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmpl.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmpl.c_str());
        return fail(std::strerror(err));
    }
    m_bDirty = false;
    m_bExists = true;
    return true;
}

}  // namespace tallowfin
