// The run marker of an index folder: the file that tells every reader whether the set
// is the sound result of a finished run, the half-written state of a run in progress,
// or the remains of a run that was killed, cancelled or failed part way.
//
// "tfindex.run", 8 bytes. Integers little-endian.
//   offset  type     meaning
//   0       4 bytes  "TFRM"
//   4       int32    kind of the run that wrote it: 0 preprocessing, 1 full index,
//                    2 incremental run (a reorganisation is a full index)
// A marker with other bytes (cut short, garbled) counts as unfinished preprocessing, the
// kind whose recovery redoes the most.
//
// The rules every writer of the index folder follows:
//  1. Before its first change to any file of the folder, a run writes the marker: it
//     creates "tfindex.ru~", takes an exclusive flock on it, writes the 8 bytes, fsyncs
//     them, renames the file to "tfindex.run" and fsyncs the folder. The lock (it stays
//     with the open file across the rename) is held until the run ends.
//  2. Every file the run writes reaches the disk before the marker goes: a file written
//     aside and renamed into place (a block file from the work file) is fsynced before
//     its rename; a file changed in place (the control file) is fsynced after its last
//     write; the folder is fsynced after the last rename.
//  3. A run that ends with the set sound (it finished, or it deleted the whole set after
//     an error) removes the marker and fsyncs the folder. A run that is killed, cancelled
//     or fails after its first change leaves the marker where it is.
//  New files of the folder follow the same rules: written while the marker stands, on
//  disk before it goes.
//
// What a reader concludes:
//  - no marker: the files are those of the last finished run;
//  - a marker locked by its writer: a run is in progress; a second process gets the
//    sharing message and changes nothing;
//  - a marker nobody holds: the set is unfinished. A search shows the "must be
//    re-indexed" message and never reads the set; the next index run makes a full index
//    (preprocessing first when the marker's run was preprocessing), telling the user why.
#pragma once

#include <string>

namespace tallowfin {

inline constexpr const char* kRunMarkerName = "tfindex.run";
inline constexpr const char* kRunMarkerTempName = "tfindex.ru~";

enum class RunKind : int { Preprocess = 0, Full = 1, Incremental = 2 };

enum class MarkerState {
    None,        // no marker: the set is what the last finished run left
    InProgress,  // a run holds the marker
    Unfinished,  // the marker's run ended before the set was sound
};

struct CMarkerInfo {
    MarkerState m_State = MarkerState::None;
    RunKind m_Kind = RunKind::Preprocess;  // for Unfinished: the run that left it
};

// Tests the marker of an index folder without changing anything.
CMarkerInfo ReadRunMarker(const std::string& indexFolder);

// The marker of one run, held by the run's writer.
class CRunMarker {
public:
    CRunMarker() = default;
    ~CRunMarker();  // leaves the marker in place (rule 3) and releases its lock
    CRunMarker(const CRunMarker&) = delete;
    CRunMarker& operator=(const CRunMarker&) = delete;

    // Results of Begin.
    enum : int { kBegun = 0, kRunInProgress = 1, kMarkerFailed = -1 };
    // Writes the marker of a run of the given kind over any unfinished one (rule 1).
    // kRunInProgress when another run holds the folder's marker (nothing is changed);
    // kMarkerFailed when the marker cannot be written.
    int Begin(const std::string& indexFolder, RunKind kind);
    bool Held() const { return m_fd >= 0; }
    // The set is sound: syncs the folder, removes the marker, syncs the folder again and
    // releases the lock. False when the folder could not be synced (the marker then stays).
    bool Finish();

private:
    int m_fd = -1;
    std::string m_strFolder;
};

// The message the next index run shows before it recovers an unfinished set.
std::string UnfinishedRunMessage(const std::string& libraryName);

}  // namespace tallowfin
