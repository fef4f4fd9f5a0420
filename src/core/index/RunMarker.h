// The run marker of an index folder: the file that tells every reader whether the set
// is the sound result of a finished run, the half-written state of a run in progress,
// or the remains of a run that was killed, cancelled or failed part way.
//
// "tfindex.run", 12 bytes. Integers little-endian.
//   offset  type     meaning
//   0       4 bytes  "TFRM"
//   4       int32    kind of the run that wrote it: 0 preprocessing, 1 full index,
//                    2 incremental run (a reorganisation is a full index)
//   8       int32    phase: 0 while the run writes aside (the set is untouched),
//                    1 once it has begun to put its files in place
// A marker with other bytes (cut short, garbled, the 8-byte marker of earlier versions)
// counts as unfinished preprocessing in phase 1, the state whose recovery redoes the most.
//
// The rules every writer of the index folder follows:
//  1. Before its first change to any file of the folder, a run writes the marker: it
//     creates "tfindex.ru~" (O_EXCL|O_NOFOLLOW, after removing one left by a run that
//     ended), takes an exclusive flock on it, writes the 12 bytes with phase 0, fsyncs
//     them, renames the file to "tfindex.run" and fsyncs the folder. The lock (it stays
//     with the open file across the rename) is held until the run ends.
//  2. A full or incremental run writes every file it changes aside: each block file it
//     writes as its name + "~", the control file as "tfindex.ct~"; the text cache and
//     the trigram postings write aside by their own rules. Nothing of the set is changed
//     in phase 0, so the set stays what the last finished run left and searches read it.
//  3. To publish, the run fsyncs what it wrote aside, writes phase 1 into the marker and
//     fsyncs it, renames the control file into place first and then the block files
//     (and removes the block files past its last block after a full index), commits the
//     text cache and the postings, fsyncs the folder, removes the marker and fsyncs the
//     folder again. Preprocessing changes the set in place and enters phase 1 before
//     its first change.
//  4. A run that fails in phase 0 removes what it wrote aside and the marker: the set is
//     the one before it. A run that is killed, or fails in phase 1, leaves the marker.
//
// What a reader concludes:
//  - no marker: the files are those of the last finished run;
//  - a marker locked by its writer in phase 0: a run is in progress beside the set,
//    which is still the last finished one; a second run gets the sharing message and
//    changes nothing; a search reads the set;
//  - a marker locked in phase 1: the run is putting its files in place; a search waits
//    for it to end (a few renames) and then reads the new set;
//  - a marker nobody holds in phase 0: a run ended without touching the set, which is
//    read as sound; the next run removes what was left aside;
//  - a marker nobody holds in phase 1: the set is unfinished. A search shows the "must
//    be re-indexed" message and never reads the set; the next index run makes a full
//    index (preprocessing first when the marker's run was preprocessing), telling the
//    user why.
// A search that has read the control file checks at every later open of a file of the
// set that the control file it read is still the one in place (a published run replaced
// it otherwise), so it never mixes files of two runs.
#pragma once

#include <string>

namespace tallowfin {

inline constexpr const char* kRunMarkerName = "tfindex.run";
inline constexpr const char* kRunMarkerTempName = "tfindex.ru~";

enum class RunKind : int { Preprocess = 0, Full = 1, Incremental = 2 };

enum class MarkerState {
    None,        // no marker: the set is what the last finished run left
    InProgress,  // a run holds the marker
    Unfinished,  // the marker's run ended; in phase 1 the set is not sound
};

struct CMarkerInfo {
    MarkerState m_State = MarkerState::None;
    RunKind m_Kind = RunKind::Preprocess;  // for InProgress and Unfinished: the marker's run
    bool m_bPublishing = false;            // phase 1: the run has begun to change the set
    // The set is what the last finished run left: no marker, or one in phase 0.
    bool SetIsSound() const { return m_State == MarkerState::None || !m_bPublishing; }
    // The set cannot be trusted until it is indexed again.
    bool SetIsUnfinished() const { return m_State == MarkerState::Unfinished && m_bPublishing; }
};

// Tests the marker of an index folder without changing anything.
CMarkerInfo ReadRunMarker(const std::string& indexFolder);
// ReadRunMarker, waiting while a run puts its files in place (a few renames), for at
// most about five seconds; a marker still in that state is returned as it is.
CMarkerInfo ReadRunMarkerAfterPublication(const std::string& indexFolder);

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
    // Rule 3: the run is about to change the set. False when the phase could not be
    // written (nothing of the set is then changed).
    bool EnterPublishing();
    bool Publishing() const { return m_bPublishing; }
    // The set is sound: syncs the folder, removes the marker, syncs the folder again and
    // releases the lock. False when the folder could not be synced (the marker then stays).
    bool Finish();

private:
    int m_fd = -1;
    bool m_bPublishing = false;
    RunKind m_Kind = RunKind::Preprocess;
    std::string m_strFolder;
};

// The name a file of the set is written aside under until it is put in place.
std::string AsidePath(const std::string& path);
// Removes the files a run that ended left aside (rule 4): the control file's and every
// block file's aside name, and the block work file.
void RemoveAsideFiles(const std::string& indexFolder);

// The message the next index run shows before it recovers an unfinished set.
std::string UnfinishedRunMessage(const std::string& libraryName);

}  // namespace tallowfin
