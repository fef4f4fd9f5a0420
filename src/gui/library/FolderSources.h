// The storage locations the Select Folders tree offers for a Library's scope, from the
// mount table: local file systems (the home folder first), removable and optical media,
// or mounted network file systems.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tallowfin::gui {

// One line of the mount table (/proc/self/mounts): the device, the mount point with its
// octal escapes undone, and the file system type.
struct CMountEntry {
    std::string m_strDevice, m_strMountPoint, m_strType;
};
std::vector<CMountEntry> ParseMountTable(const std::string& text);

// Whether a mounted device is removable: for "/dev/sdb1" the kernel's flag of its disk
// (/sys/block/sdb/removable); optical drives ("/dev/sr0") always are.
bool DeviceIsRemovable(const std::string& device);

// The kinds of mounts.
bool IsNetworkFileSystem(const std::string& type);
bool IsRemovableMount(const CMountEntry& mount, const std::function<bool(const std::string&)>& removable);

// The top folders of the tree for a scope ("1" removable media only; "2" local file
// systems; "3" the same; "4" mounted network file systems; anything else as "2"), in
// mount-table order after the home folder (scopes 2 and 3). System mounts (/proc, /sys,
// /dev, /run except removable media, snap images) are never offered.
std::vector<std::string> FolderSourceRoots(const std::string& scope, const std::vector<CMountEntry>& mounts,
                                           const std::function<bool(const std::string&)>& removable,
                                           const std::string& home);
// The same for this machine.
std::vector<std::string> FolderSourceRoots(const std::string& scope);

}  // namespace tallowfin::gui
