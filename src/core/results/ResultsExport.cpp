/*
 * Writes a list of texts to one file, or copies a set of files into a folder, asking first where
 * something already exists. A refusal returns 0 before anything is written. Both paths send their
 * bytes through WriteAll, but they fail differently: the export builds a temporary file and
 * renames it at the end, while the copy writes straight to each destination and stops at the first
 * failure.
 */
#include "core/results/ResultsExport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/platform/Format.h"
#include "core/results/FileEntry.h"

namespace tallowfin {
namespace {

// A write may accept only part of the data, so the loop moves on by what was taken. On false, some
// bytes may already be in the file.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Entries of the folder that are not folders and not hidden.
int CountFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be listed counts as empty, so no question is asked and any real problem
    // shows up when copying.
    if (!dir) return 0;
    int count = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        const std::string path = folder + "/" + e->d_name;
        // This follows links: a link to a folder is skipped, while a dangling link counts as a
        // file.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        ++count;
    }
    ::closedir(dir);
    return count;
}

// Copies source into a new or truncated destination that is never followed as a link.
bool CopyOne(const std::string& source, const std::string& destination, bool& created) {
    created = false;
    // The destination is opened before the source, so created tells the caller which side failed:
    // false means the destination, true means the source or the transfer. With O_NOFOLLOW the open
    // fails if the final name is a link.
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) return false;
    created = true;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        ok = WriteAll(out, buffer, static_cast<size_t>(n));
    }
    if (in >= 0) ::close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0) ok = false;
    return ok;
}

}  // namespace

int ExportListToFile(IPrompt& prompt, const std::vector<std::string>& texts, const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 &&
        prompt.Ask(Format("The file %s already exists. Overwrite it?", file.c_str()), Buttons::OkCancel) != IDOK)
        return 0;
    // Written beside the file and renamed over it, so a failed write keeps the old list.
    const std::string temp = file + ".tallowfin-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (const std::string& text : texts) {
        if (!ok) break;
        ok = WriteAll(fd, text.data(), text.size()) && WriteAll(fd, "\n", 1);
    }
    // The file must be closed without error before the rename, or an incomplete list could replace
    // the old one.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        prompt.Show(Format("The file %s could not be written.", file.c_str()), Icon::Error);
        return -1;
    }
    return 1;
}

int CopyFilesToFolder(IPrompt& prompt, const std::vector<std::string>& paths, const std::string& folder) {
    if (CountFiles(folder) > 0 &&
        prompt.Ask(Format("The selected folder %s already contains files.\n", folder.c_str()) + "Continue with copy?",
                   Buttons::OkCancel) != IDOK)
        return 0;
    // An empty list skips the loop and still ends with the closing message and 1.
    for (const std::string& path : paths) {
        const std::string name = FileNameOf(path);
        bool created = false;
        // The name is what follows the last slash, so it holds no slash itself and only these
        // three values need refusing. A path such as "/data/x/" yields an empty name; created then
        // stays false and the first message below is shown.
        const bool safeName = !name.empty() && name != "." && name != "..";
        if (safeName && CopyOne(path, folder + "/" + name, created)) continue;
        if (!created) {
            prompt.Show(std::string("Cannot create a file in the new Tallowfin folder.\n\n") +
                            "Correct the problem and retry.",
                        Icon::Error);
        } else {
            prompt.Show(Format("The file %s could not be copied.\n\n", path.c_str()) + "Correct the problem and retry.",
                        Icon::Error);
        }
        return -1;
    }
    prompt.Show(Format("The files have been copied to %s\n", folder.c_str()));
    return 1;
}

}  // namespace tallowfin
