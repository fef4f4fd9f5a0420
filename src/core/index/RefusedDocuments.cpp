// The list of refused documents in the index folder, and its reading for the front ends.
#include "core/index/RefusedDocuments.h"

#include <algorithm>
#include <map>

#include "core/index/IndexFolder.h"
#include "core/index/IndexFormat.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin {

namespace {

// ReadRefusedList compares the first line with this exactly; with any other first line the file
// reads as an empty list.
constexpr std::string_view kMagic = "TFREF01";
constexpr const char* kAside = ".new";

}  // namespace

bool LooksBinary(std::string_view head) {
    // An empty head is not binary: no mark matches and no NUL is found.
    head = head.substr(0, kBinaryProbeBytes);
    auto begins = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
    // The marks come before the NUL search because UTF-16 text is full of NUL bytes: "A" is 41 00
    // in little-endian order. The lengths are spelled out since the last mark starts with NUL
    // bytes, where a plain C string would end. Little-endian UTF-32 also begins with FF FE, so the
    // first mark covers it.
    if (begins(std::string_view("\xFF\xFE", 2)) || begins(std::string_view("\xFE\xFF", 2)) ||
        begins(std::string_view("\x00\x00\xFE\xFF", 4)))
        return false;
    return head.find('\0') != std::string_view::npos;
}

std::string RefusedListPath(const std::string& indexFolder) { return JoinPath(indexFolder, kRefusedFileName); }

std::vector<CRefusal> ReadRefusedList(const std::string& indexFolder) {
    std::vector<CRefusal> out;
    std::string bytes;
    if (!ReadWholeFile(RefusedListPath(indexFolder), bytes)) return out;
    size_t at = bytes.find('\n');
    if (at == std::string::npos || std::string_view(bytes).substr(0, at) != kMagic) return out;
    ++at;
    // Starting below zero lets file number 0 be the first entry.
    int64_t last = -1;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        // A last line without its LF counts as cut short and is dropped; the entries before it are
        // kept.
        if (end == std::string::npos) break;
        const std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        const size_t tab = line.find('\t');
        // The tab's position is the number of digits, 1 to 9. The largest number is then
        // 999999999, which fits the int32_t of a refusal.
        if (tab == 0 || tab == std::string_view::npos || tab > 9) break;
        int64_t fn = 0;
        bool digits = true;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') digits = false;
            fn = fn * 10 + (c - '0');
        }
        // Numbers must rise strictly, so a repeated or unsorted number ends the reading here with
        // the entries gathered so far.
        if (!digits || fn <= last || fn >= kMaxFileItems) break;
        last = fn;
        out.emplace_back(static_cast<int32_t>(fn), std::string(line.substr(tab + 1)));
    }
    return out;
}

bool WriteRefusedList(const std::string& indexFolder, const std::vector<CRefusal>& refusals) {
    const std::string path = RefusedListPath(indexFolder);
    if (refusals.empty()) {
        DeleteRefusedList(indexFolder);
        return true;
    }
    std::vector<CRefusal> sorted = refusals;
    // The order is part of the format: ReadRefusedList stops at the first number that does not
    // rise.
    std::sort(sorted.begin(), sorted.end(), [](const CRefusal& a, const CRefusal& b) { return a.first < b.first; });
    std::string text(kMagic);
    text += '\n';
    // Because of this start value the test below drops negative file numbers as well as repeated
    // ones.
    int32_t last = -1;
    for (const CRefusal& r : sorted) {
        if (r.first <= last) continue;  // one entry per document: the first
        last = r.first;
        text += std::to_string(r.first);
        text += '\t';
        for (char c : r.second) text += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        text += '\n';
    }
    // The bytes are synced and the file closed before the rename, so that the final name is not
    // given to a half-written list. Each step runs only if those before it succeeded.
    CFile aside;
    bool ok = aside.Open(path + kAside, OpenMode::Create, Share::Exclusive) && aside.Write(text.data(), text.size()) &&
              aside.Sync();
    aside.Close();
    ok = ok && RenamePath(path + kAside, path);
    // After a failure the previous list goes too, since its file numbers may not fit the index
    // just written. No list reads as an empty one.
    if (!ok) {
        RemoveFile(path + kAside);
        RemoveFile(path);
    }
    return ok;
}

void DeleteRefusedList(const std::string& indexFolder) {
    const std::string path = RefusedListPath(indexFolder);
    if (PathExists(path)) RemoveFile(path);
    // A run that stopped before its rename can have left this file behind.
    if (PathExists(path + kAside)) RemoveFile(path + kAside);
}

std::vector<CRefusal> LiveRefusals(const std::vector<CRefusal>& refusals, const CFileItems& items) {
    std::vector<CRefusal> out;
    for (const CRefusal& r : refusals) {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (r.first < 0 || static_cast<size_t>(r.first) >= items.size()) continue;
        const CFileItem& item = items[static_cast<size_t>(r.first)];
        if (item.m_cStatus == kStatusIndexed && item.m_cType == kTypeNameOnly) out.push_back(r);
    }
    return out;
}

std::vector<CRefusedDocument> ReadRefusedDocuments(const std::string& indexFolder) {
    std::vector<CRefusedDocument> out;
    const std::vector<CRefusal> list = ReadRefusedList(indexFolder);
    // With no refusals the control file is not opened at all.
    if (list.empty()) return out;
    CFile control;
    CControlCounters counters;
    CControlFileData data;
    if (OpenControlFile(control, ControlFilePath(indexFolder), counters, OpenMode::Read) != 0 ||
        ReadControlFile(control, data, false) != 0)
        return out;
    for (const CRefusal& r : LiveRefusals(list, data.m_Items)) {
        const CFileItem& item = data.m_Items[static_cast<size_t>(r.first)];
        // A folder number outside the table gives no path to show, so the entry is left out.
        if (item.m_nFolder < 0 || static_cast<size_t>(item.m_nFolder) >= data.m_Folders.size()) continue;
        out.push_back({JoinPath(data.m_Folders[static_cast<size_t>(item.m_nFolder)], item.m_strName), r.second});
    }
    return out;
}

std::vector<std::pair<std::string, int>> RefusalCounts(const std::vector<CRefusedDocument>& refused) {
    std::map<std::string, int> counts;
    // The map holds the reasons in alphabetical order and the stable sort keeps that order among
    // equal counts: b 2, a 2, c 5 comes out as c, a, b.
    for (const CRefusedDocument& d : refused) ++counts[d.m_strReason];
    std::vector<std::pair<std::string, int>> out(counts.begin(), counts.end());
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace tallowfin
