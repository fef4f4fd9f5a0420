/*
 * Turns the mount table into the list of top folders that suit a scope. The text is parsed into
 * entries, each is classed as network, system or removable, and the scope decides which classes
 * are kept. The overload taking only a scope reads the running system; the other gets the mounts,
 * the removable test and the home folder passed in, so it works without touching the machine.
 */
#include "gui/library/FolderSources.h"

#include "core/platform/Directory.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tallowfin::gui {

namespace {

// "\040" and the other octal escapes of the mount table.
std::string Unescape(const std::string& field) {
    // "/media/My\040Disk" becomes "/media/My Disk": 040 is octal for 32, a space. The three digits
    // are then skipped. A backslash not followed by three octal digits is copied as it is.
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The character after the prefix must be a slash, so "/dev/shm" is under "/dev" but "/devices" is
// not. The top must be given without a trailing slash.
bool Under(const std::string& path, const std::string& top) {
    return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

// Either the type or the place is enough to make a mount a system one.
bool IsSystemMount(const CMountEntry& m) {
    static const char* const kPseudo[] = {"proc",     "sysfs",      "devtmpfs", "devpts",  "cgroup",   "cgroup2",
                                          "securityfs", "pstore",   "bpf",      "debugfs", "tracefs",  "mqueue",
                                          "hugetlbfs", "configfs",  "fusectl",  "autofs",  "binfmt_misc",
                                          "efivarfs", "ramfs",      "squashfs", "nsfs",    "rpc_pipefs", "tmpfs"};
    if (std::find(std::begin(kPseudo), std::end(kPseudo), m.m_strType) != std::end(kPseudo)) return true;
    for (const char* top : {"/proc", "/sys", "/dev", "/snap", "/boot/efi"})
        if (Under(m.m_strMountPoint, top)) return true;
    return false;
}

bool IsMediaMountPoint(const std::string& path) { return Under(path, "/media") || Under(path, "/run/media"); }

}  // namespace

std::vector<CMountEntry> ParseMountTable(const std::string& text) {
    std::vector<CMountEntry> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        CMountEntry m;
        // Split at blanks before unescaping, since a decoded space would cut a path in two. Lines
        // with fewer than three fields are dropped.
        if (!(fields >> m.m_strDevice >> m.m_strMountPoint >> m.m_strType)) continue;
        m.m_strDevice = Unescape(m.m_strDevice);
        m.m_strMountPoint = Unescape(m.m_strMountPoint);
        out.push_back(m);
    }
    return out;
}

bool DeviceIsRemovable(const std::string& device) {
    if (device.rfind("/dev/", 0) != 0) return false;
    std::string name = device.substr(5);
    if (name.rfind("sr", 0) == 0) return true;
    // The disk of a partition: sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
    std::string disk = name;
    // A name found in /sys/block is a whole disk, so nvme0n1 keeps its digits. For mmcblk0p1 the
    // digit goes first, leaving mmcblk0p; that is no disk either, so the "p" goes too.
    if (!PathExists("/sys/block/" + disk)) {
        while (!disk.empty() && disk.back() >= '0' && disk.back() <= '9') disk.pop_back();
        if (!disk.empty() && disk.back() == 'p' && !PathExists("/sys/block/" + disk)) disk.pop_back();
    }
    std::ifstream flag("/sys/block/" + disk + "/removable");
    int value = 0;
    // A missing or unreadable flag file counts as not removable.
    return flag >> value && value == 1;
}

bool IsNetworkFileSystem(const std::string& type) {
    static const char* const kNetwork[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs", "fuse.gvfsd-fuse"};
    return std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
}

// Optical file systems count whatever the device. The test function may be empty. A /dev device
// mounted under a media folder also counts, which catches USB hard disks whose kernel flag is 0.
bool IsRemovableMount(const CMountEntry& mount, const std::function<bool(const std::string&)>& removable) {
    if (mount.m_strType == "iso9660" || mount.m_strType == "udf") return true;
    return (removable && removable(mount.m_strDevice)) ||
           (IsMediaMountPoint(mount.m_strMountPoint) && mount.m_strDevice.rfind("/dev/", 0) == 0);
}

std::vector<std::string> FolderSourceRoots(const std::string& scope, const std::vector<CMountEntry>& mounts,
                                           const std::function<bool(const std::string&)>& removable,
                                           const std::string& home) {
    std::vector<std::string> roots;
    // Keeps the first of equal paths, so a home folder that is its own mount is listed once, at
    // the top.
    auto add = [&roots](const std::string& path) {
        if (!path.empty() && std::find(roots.begin(), roots.end(), path) == roots.end()) roots.push_back(path);
    };
    const bool local = scope != "1" && scope != "4";
    if (local && !home.empty()) add(home);
    for (const CMountEntry& m : mounts) {
        const bool network = IsNetworkFileSystem(m.m_strType);
        if (scope == "4") {
            if (network) add(m.m_strMountPoint);
            continue;
        }
        // Network mounts are left to scope "4". A system type still passes if it is removable,
        // such as a squashfs image on a USB stick.
        if (network || (IsSystemMount(m) && !IsRemovableMount(m, removable))) continue;
        const bool media = IsRemovableMount(m, removable);
        if (scope == "1" ? media : (!media && !Under(m.m_strMountPoint, "/run"))) add(m.m_strMountPoint);
    }
    return roots;
}

std::vector<std::string> FolderSourceRoots(const std::string& scope) {
    // If this cannot be read the table is empty, and the local scopes still offer the home folder.
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    text << in.rdbuf();
    return FolderSourceRoots(scope, ParseMountTable(text.str()), DeviceIsRemovable, HomeDirectory());
}

}  // namespace tallowfin::gui
