// The per-user settings store: sections of named strings, integers and binary
// values in one profile file, by default $XDG_CONFIG_HOME/Hollowmere/Tallowfin.conf
// (~/.config when the variable is unset). Binary values are stored as upper-case
// hex digits, two per byte. Every write reaches the file at once, unless a batch
// is open; the batch is then written whole when it closes. A write takes the file
// as it is at that moment (under an exclusive lock of its folder, so that another
// program writing the store at the same time loses none of its values either),
// applies this program's values and replaces the file whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/ProfileFile.h"

namespace tallowfin {

class CSettingsStore {
public:
    // The store at its default place.
    CSettingsStore();
    // The store at a given file (tests, or a program with a settings file of its own).
    explicit CSettingsStore(std::string path);

    static std::string DefaultPath();
    const std::string& Path() const { return m_Profile.Path(); }
    void SetPath(std::string path);

    // Values; a missing value (or a binary value that is not hex) gives def / false.
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& def = {});
    int GetInt(const std::string& section, const std::string& name, int def);
    bool GetBinary(const std::string& section, const std::string& name, std::vector<uint8_t>& value);
    bool Has(const std::string& section, const std::string& name);

    // Writes; false when the file could not be written (the reason in LastError()).
    bool WriteString(const std::string& section, const std::string& name, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& name, int value);
    bool WriteBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value);

    // Between BeginBatch and EndBatch writes stay in memory; EndBatch writes them
    // in one piece and returns whether that worked.
    void BeginBatch();
    bool EndBatch();

    // Reads the file again (another program may have changed it).
    void Reload();
    const std::string& LastError() const { return m_strLastError; }

    static std::string ToHex(const std::vector<uint8_t>& bytes);
    static bool FromHex(const std::string& text, std::vector<uint8_t>& bytes);

private:
    struct PendingWrite {
        std::string section, name, value;
    };
    void EnsureLoaded();
    bool Commit();

    CProfileFile m_Profile;
    std::vector<PendingWrite> m_Pending;  // written since the last commit
    bool m_bLoaded = false;
    int m_nBatch = 0;
    std::string m_strLastError;
};

}  // namespace tallowfin
