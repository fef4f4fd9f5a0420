// The settings store over one profile file.
#include "core/platform/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/Directory.h"

namespace tallowfin {

// Keeps settings in one profile file, read on first use and then served from memory. A write goes
// into m_Profile, so that it can be read back, and into m_Pending, which Commit replays over a
// fresh read of the file before saving. Between BeginBatch and its matching EndBatch Commit puts
// this off, so that the values gather and reach the disk in one save.
CSettingsStore::CSettingsStore() : CSettingsStore(DefaultPath()) {}

CSettingsStore::CSettingsStore(std::string path) : m_Profile(std::move(path)) {}

std::string CSettingsStore::DefaultPath() {
    return JoinPath(XdgDirectory("XDG_CONFIG_HOME", ".config"), "Hollowmere/Tallowfin.conf");
}

// The new file is read at the next access; writes of an open batch stay in m_Pending and are laid
// over it.
void CSettingsStore::SetPath(std::string path) {
    m_Profile.SetPath(std::move(path));
    m_bLoaded = false;
}

void CSettingsStore::EnsureLoaded() {
    if (m_bLoaded) return;
    std::string error;
    if (!m_Profile.Load(&error)) m_strLastError = error;  // an unreadable store reads as empty
    // Values of an open batch stay visible.
    for (const auto& w : m_Pending) m_Profile.WriteString(w.section, w.name, w.value);
    // Set even after a failed read, so that later reads do not try the file again each time;
    // Commit does its own Load and stops if that fails.
    m_bLoaded = true;
}


void CSettingsStore::Reload() {
    m_bLoaded = false;
    EnsureLoaded();
}

std::string CSettingsStore::GetString(const std::string& section, const std::string& name,
                                      const std::string& def) {
    EnsureLoaded();
    return m_Profile.GetString(section, name, def);
}

int CSettingsStore::GetInt(const std::string& section, const std::string& name, int def) {
    EnsureLoaded();
    return m_Profile.GetInt(section, name, def);
}

// value is left alone when the name is missing or its text is not valid hex.
bool CSettingsStore::GetBinary(const std::string& section, const std::string& name, std::vector<uint8_t>& value) {
    EnsureLoaded();
    std::string text;
    if (!m_Profile.GetString(section, name, text)) return false;
    return FromHex(text, value);
}

bool CSettingsStore::Has(const std::string& section, const std::string& name) {
    EnsureLoaded();
    return m_Profile.HasKey(section, name);
}

bool CSettingsStore::Commit() {
    if (m_nBatch > 0) return true;
    // Taken out first, so that the fresh Load below starts with an empty queue and the values are
    // applied once, from this local list.
    std::vector<PendingWrite> pending = std::move(m_Pending);
    m_Pending.clear();
    std::string folder = ParentPath(m_Profile.Path());
    if (!folder.empty() && !MakeDirectories(folder)) {
        m_strLastError = "cannot create the folder " + folder;
        return false;
    }
    // Start from the file as it is now: another program may have written other
    // values since this one read it.
    CProfileLock lock(m_Profile.Path());
    std::string error;
    if (!m_Profile.Load(&error)) {
        // A store that cannot be read is not replaced by one that holds only these values.
        m_strLastError = error;
        // The next access tries the file again.
        m_bLoaded = false;
        return false;
    }
    m_bLoaded = true;
    for (const auto& w : pending) m_Profile.WriteString(w.section, w.name, w.value);
    if (!m_Profile.Save(&error)) {
        m_strLastError = error;
        return false;
    }
    return true;
}

bool CSettingsStore::WriteString(const std::string& section, const std::string& name, const std::string& value) {
    EnsureLoaded();
    m_Pending.push_back(PendingWrite{section, name, value});
    m_Profile.WriteString(section, name, value);
    return Commit();
}

bool CSettingsStore::WriteInt(const std::string& section, const std::string& name, int value) {
    return WriteString(section, name, std::to_string(value));
}

bool CSettingsStore::WriteBinary(const std::string& section, const std::string& name,
                                 const std::vector<uint8_t>& value) {
    return WriteString(section, name, ToHex(value));
}

void CSettingsStore::BeginBatch() {
    // Only the outermost batch rereads the file, so it starts from current values.
    if (m_nBatch++ == 0) Reload();
}

bool CSettingsStore::EndBatch() {
    if (m_nBatch == 0) return true;
    // The count drops before Commit is called, since Commit returns early while it is above 0.
    if (--m_nBatch > 0) return true;
    return Commit();
}

std::string CSettingsStore::ToHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Decodes into a local vector, so bytes changes only when the whole text is valid. An odd length
// fails; an empty text gives no bytes and succeeds.
bool CSettingsStore::FromHex(const std::string& text, std::vector<uint8_t>& bytes) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2) return false;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "3F" gives hi 3 and lo 15, so 3 << 4 | 15 is 63.
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    bytes = std::move(out);
    return true;
}

}  // namespace tallowfin
