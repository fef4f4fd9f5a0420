// Loading and saving the program settings, and the rules that read them.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstring>

#include "core/app/AppSettings.h"
#include "core/app/TallowfinApp.h"

namespace tallowfin {

namespace {

// Moves the program settings between the settings store and the application's fields, with fixed
// defaults for values the store lacks. LoadSettings rereads the store and fills the fields;
// SaveSettings writes them back as one batch under the same sections and names, so a change to a
// name must be made on both sides. The tip table drives loading, saving and switching of the tip
// flags alike. Rectangles pass through a pair of byte converters that must stay exact inverses.
constexpr const char* kEnvironment = kSettingsEnvironment;
constexpr const char* kOptions = kSettingsOptions;

// The seven tip flags with their value names, in the order they are written.
struct TipFlag {
    // The name is also the key in the store, so renaming it would lose the user's saved choice.
    const char* name;
    bool CTallowfinApp::*member;
};
constexpr TipFlag kTips[] = {
    {"StartupTips", &CTallowfinApp::m_bStartupTips},   {"SetupTips", &CTallowfinApp::m_bSetupTips},
    {"LibraryTips", &CTallowfinApp::m_bLibraryTips},   {"IndexTips", &CTallowfinApp::m_bIndexTips},
    {"SearchTips", &CTallowfinApp::m_bSearchTips},     {"FilesViewTips", &CTallowfinApp::m_bFilesViewTips},
    {"ToolsTips", &CTallowfinApp::m_bToolsTips},
};

// A rectangle as 16 bytes: left, top, right, bottom, 32-bit little-endian.
std::vector<uint8_t> RectBytes(const CRect& r) {
    std::vector<uint8_t> out;
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
        // Shifting the unsigned value keeps negative coordinates well defined: -2 is stored as FE
        // FF FF FF.
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return out;
}

// Any length other than 16 is refused and leaves r as it was, so callers set their default
// beforehand.
bool RectFromBytes(const std::vector<uint8_t>& bytes, CRect& r) {
    if (bytes.size() != 16) return false;
    int32_t v[4];
    for (int k = 0; k < 4; ++k) {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[static_cast<size_t>(4 * k + i)]) << (8 * i);
        v[k] = static_cast<int32_t>(u);
    }
    r = CRect{v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

CRect FitFrameRect(const CRect& stored, int screenWidth, int screenHeight) {
    // The 64-bit type keeps the subtractions below from overflowing on extreme stored coordinates.
    int64_t left = std::max<int64_t>(stored.left, 0), top = std::max<int64_t>(stored.top, 0);
    int64_t right = std::min<int64_t>(stored.right, screenWidth), bottom = std::min<int64_t>(stored.bottom, screenHeight);
    // At least 10 pixels must be visible each way. On a screen 1920 wide, a frame from 1915 to
    // 2500 shows only 5 and gives an empty rectangle; one that passes is returned uncut, even if
    // it is partly off the screen.
    if (right - left < 10 || bottom - top < 10) return CRect{};
    return stored;
}

int DefaultUnits(bool metric) { return metric ? 1 : 0; }

bool LocaleIsMetric() {
    locale_t loc = ::newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return true;  // the C locale measures in metric units
    // The item is a pointer to a single raw byte, not to a digit character, hence the comparison
    // with the number 2.
    const char* m = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    bool metric = !(m && m[0] == 2);  // 1 metric, 2 U.S.
    ::freelocale(loc);
    // The result is taken before the locale is freed, since m points into the locale's data.
    return metric;
}

void CTallowfinApp::LoadSettings() {
    CSettingsStore& s = m_Settings;
    s.Reload();
    m_strLocalCFGLocation = s.GetString(kEnvironment, "LocalCFGLocation");
    m_strNetworkCFGLocation = s.GetString(kEnvironment, "NetworkCFGLocation");
    m_strLocalIndexRoot = s.GetString(kEnvironment, "LocalIndexRoot");
    m_strNetworkIndexRoot = s.GetString(kEnvironment, "NetworkIndexRoot");
    for (const auto& tip : kTips) this->*tip.member = s.GetInt(kEnvironment, tip.name, 1) != 0;

    m_nWordSel = s.GetInt(kOptions, "WordSel", 1);
    m_nUnits = s.GetInt(kOptions, "Units", DefaultUnits(LocaleIsMetric()));
    m_bMaximized = s.GetInt(kOptions, "Maximized", 0) != 0;
    std::vector<uint8_t> bytes;
    // Cleared first, so a missing or malformed value leaves an empty frame. While the screen size
    // is unknown, a valid stored frame is taken unchecked.
    m_rcFrame = CRect{};
    if (s.GetBinary(kOptions, "FrameRect", bytes) && RectFromBytes(bytes, m_rcFrame) && m_nScreenWidth > 0 &&
        m_nScreenHeight > 0)
        m_rcFrame = FitFrameRect(m_rcFrame, m_nScreenWidth, m_nScreenHeight);
    m_rcPageMargin = CRect{1800, 1440, 1800, 1440};
    // The return value can be ignored: a value of the wrong length leaves the default margins set
    // above.
    if (s.GetBinary(kOptions, "PageMargin", bytes)) RectFromBytes(bytes, m_rcPageMargin);

    for (auto& l : m_Layouts) {
        l.m_bHasLayout2 = s.GetBinary(l.m_strSection, "Layout2", l.m_Layout2);
        // Clears what an earlier load may have left, so the flag and the bytes agree.
        if (!l.m_bHasLayout2) l.m_Layout2.clear();
        l.m_bHasLayoutAux2 = s.GetBinary(l.m_strSection, "LayoutAux2", l.m_LayoutAux2);
        if (!l.m_bHasLayoutAux2) l.m_LayoutAux2.clear();
        // The wrap default depends on the section: 0 for Text, 1 for RTF and 2 for the others.
        int def = l.m_strSection == "Text" ? 0 : l.m_strSection == "RTF" ? 1 : 2;
        l.m_nWrap = s.GetInt(l.m_strSection, "Wrap", def);
    }
    m_bSettingsLoaded = true;
}

bool CTallowfinApp::SaveSettings() {
    CSettingsStore& s = m_Settings;
    s.BeginBatch();
    s.WriteInt(kOptions, "WordSel", m_nWordSel);
    s.WriteInt(kOptions, "Units", m_nUnits);
    s.WriteInt(kOptions, "Maximized", m_bMaximized ? 1 : 0);
    s.WriteBinary(kOptions, "FrameRect", RectBytes(m_rcFrame));
    s.WriteBinary(kOptions, "PageMargin", RectBytes(m_rcPageMargin));
    for (const auto& l : m_Layouts) {
        // A layout that was never loaded or set is skipped, so no empty value is written for it.
        if (l.m_bHasLayout2) s.WriteBinary(l.m_strSection, "Layout2", l.m_Layout2);
        if (l.m_bHasLayoutAux2) s.WriteBinary(l.m_strSection, "LayoutAux2", l.m_LayoutAux2);
        s.WriteInt(l.m_strSection, "Wrap", l.m_nWrap);
    }
    s.WriteString(kEnvironment, "LocalCFGLocation", m_strLocalCFGLocation);
    s.WriteString(kEnvironment, "NetworkCFGLocation", m_strNetworkCFGLocation);
    s.WriteString(kEnvironment, "LocalIndexRoot", m_strLocalIndexRoot);
    s.WriteString(kEnvironment, "NetworkIndexRoot", m_strNetworkIndexRoot);
    for (const auto& tip : kTips) s.WriteInt(kEnvironment, tip.name, this->*tip.member ? 1 : 0);
    // The outcome of the whole batch is judged here; on failure the user sees the store's path and
    // error, and the caller gets false.
    if (s.EndBatch()) return true;
    Prompt().Show("The Tallowfin settings could not be saved to the file:\n" + s.Path() + "\n\n" + s.LastError());
    return false;
}

// Writes the tip flags alone, so other settings changed in memory are not saved along with them.
bool CTallowfinApp::SaveTipFlags() {
    CSettingsStore& s = m_Settings;
    s.BeginBatch();
    for (const auto& tip : kTips) s.WriteInt(kEnvironment, tip.name, this->*tip.member ? 1 : 0);
    if (s.EndBatch()) return true;
    Prompt().Show("The Tallowfin settings could not be saved to the file:\n" + s.Path() + "\n\n" + s.LastError());
    return false;
}

// Changes the fields only; they reach the store with the next SaveTipFlags or SaveSettings.
void CTallowfinApp::SetAllTips(bool on) {
    for (const auto& tip : kTips) this->*tip.member = on;
}

}  // namespace tallowfin
