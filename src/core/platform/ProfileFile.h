// A private-profile (INI) file: the format of the configuration (CFG) files and of
// the settings store. Edits are made in memory and written whole through a temp
// file and a rename, so a reader never sees half a file.
//
// The file, line by line ("\n" ends a line; a "\r" before it is ignored on reading):
//
//   [Section]          a section line: a line that begins with "[" and ends with "]"
//                      (blanks around it ignored); the name is what lies between,
//                      blanks around it dropped
//   Key=Value          a key line of the section above it; key and value are the
//                      text before and after the first "=", blanks around each dropped
//   anything else      kept as it stands (blank lines, comments, text without "=")
//
// Section and key names compare without regard to ASCII case; when a name occurs
// twice the first one is the one read and written. Sections and keys keep their
// order; a new section is appended at the end of the file after one blank line,
// a new key after the last line of its section that is not blank. Deleting a
// section removes every line up to the next section. Values are read whole, of
// any length; a line break inside a written name or value becomes a blank, so no
// value can add lines of its own. Lines before the first section are kept but
// belong to no section.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tallowfin {

class CProfileFile {
public:
    CProfileFile() = default;
    explicit CProfileFile(std::string path) : m_strPath(std::move(path)) {}

    const std::string& Path() const { return m_strPath; }
    void SetPath(std::string path) { m_strPath = std::move(path); }

    // Reads the file. A missing file reads as an empty profile (Exists() is then
    // false) and succeeds; a file that exists but cannot be read fails, with the
    // reason in *error.
    bool Load(std::string* error = nullptr);
    // Parses text as the file's contents.
    void Parse(const std::string& text);
    bool Exists() const { return m_bExists; }

    // Reads a value. A missing key gives def (and false from the first form).
    bool GetString(const std::string& section, const std::string& key, std::string& value) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def = {}) const;
    // Reads a decimal integer (an optional sign, then digits; what follows is
    // ignored; no digits read as 0). A missing key or an empty value gives def.
    int GetInt(const std::string& section, const std::string& key, int def) const;

    bool HasSection(const std::string& section) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    // Names as they stand in the file, in file order.
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

    // Sets a value, creating its section and key as needed.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInt(const std::string& section, const std::string& key, int value);
    // Removes a key; true when it was there.
    bool DeleteKey(const std::string& section, const std::string& key);
    // Removes a section with all its lines; true when it was there.
    bool DeleteSection(const std::string& section);

    // The whole file as it would be written.
    std::string Text() const;
    // Writes the whole file to Path(): a temp file in the same folder, flushed to
    // disk, then renamed over the file (a symbolic link is followed, so the file it
    // points to is replaced). On failure the old file stays as it was and *error
    // holds the reason.
    bool Save(std::string* error = nullptr);
    bool Dirty() const { return m_bDirty; }

private:
    struct Line {
        bool isKey = false;
        std::string key;    // key lines: the key as written
        std::string value;  // key lines: the value; other lines: the whole raw line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;               // up to the last line that is not blank
        std::vector<std::string> trailing;     // the blank lines before the next section
        bool deleted = false;                  // deleted sections are skipped, never written
        // Lower-cased key -> position in lines of its first key line; rebuilt when stale.
        mutable std::unordered_map<std::string, size_t> keys;
        mutable bool keysStale = true;
    };

    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;
    static const Line* FindKey(const Section& s, const std::string& key);
    void RebuildSectionIndex();
    Section* LastLiveSection();

    std::string m_strPath;
    std::vector<std::string> m_Prelude;  // raw lines before the first section
    std::vector<Section> m_Sections;
    // Lower-cased section name -> position of its first live section.
    std::unordered_map<std::string, size_t> m_SectionIndex;
    bool m_bTwinSections = false;  // some name occurs twice (a deletion then needs a rebuild)
    bool m_bExists = false;
    bool m_bDirty = false;
};

// ASCII case-insensitive equality, as profile names compare.
bool ProfileNameEquals(const std::string& a, const std::string& b);
// The name lower-cased in ASCII: equal for names ProfileNameEquals holds equal.
std::string ProfileNameKey(const std::string& name);

// An exclusive flock on the folder of a profile file, held from before the file is read
// to after its replacement is renamed into place, so that the read-modify-write of two
// programs never loses the changes of one. The file itself cannot carry the lock: the
// rename replaces it. A folder that cannot be opened or locked (a file system without
// locks) is written without one, as before. A lock this process already holds on the
// same folder is shared by the nested holder rather than waited for.
class CProfileLock {
public:
    explicit CProfileLock(const std::string& profilePath);
    ~CProfileLock();
    CProfileLock(const CProfileLock&) = delete;
    CProfileLock& operator=(const CProfileLock&) = delete;

private:
    int m_fd = -1;
    uint64_t m_nDevice = 0, m_nInode = 0;
};

}  // namespace tallowfin
