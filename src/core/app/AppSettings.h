// The program settings in the settings store (core/platform/SettingsStore.h):
// what they are, where they live, and the pure rules that read them. Loading and
// saving are members of the application object (TallowfinApp.h).
//
//   [Environment]    LocalCFGLocation, NetworkCFGLocation,   strings, empty when missing
//                    LocalIndexRoot, NetworkIndexRoot
//                    StartupTips, SetupTips, LibraryTips,     0/1, default 1
//                    IndexTips, SearchTips, FilesViewTips,
//                    ToolsTips
//   [Options]        WordSel     integer, default 1
//                    Units       integer, default 1 for a metric locale, else 0
//                    Maximized   0/1, default 0
//                    FrameRect   16 bytes as hex: left, top, right, bottom, each a
//                                32-bit little-endian integer, screen pixels;
//                                default the empty rectangle
//                    PageMargin  16 bytes as FrameRect, twips; default 1800, 1440, 1800, 1440
//   [Text] [RTF] [Word6] [Write] [IP]
//                    Layout2, LayoutAux2  the windowing library's docking state, hex
//                    Wrap        0 none, 1 to window, 2 to ruler; default 0 for Text,
//                                1 for RTF, 2 for the others
//
// Saving writes, in this order: WordSel, Units, Maximized, FrameRect, PageMargin,
// the five layout sections, the four locations, the seven tip flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tallowfin {

inline constexpr const char* kSettingsEnvironment = "Environment";
inline constexpr const char* kSettingsOptions = "Options";

// A rectangle of four 32-bit integers, as the settings store keeps window places
// and page margins.
struct CRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const CRect&) const = default;
};

// The stored docking layouts and wrap mode of one document type of the word
// processor ("Text", "RTF", "Word6", "Write", "IP").
struct CDocLayout {
    std::string m_strSection;
    bool m_bHasLayout2 = false, m_bHasLayoutAux2 = false;
    std::vector<uint8_t> m_Layout2, m_LayoutAux2;  // the windowing library's bytes
    int m_nWrap = 0;                               // 0 none, 1 to window, 2 to ruler
};

// The main window's stored place, checked against the screen: when the part of
// the rectangle that lies on the screen (0, 0, width, height) is narrower or lower
// than 10 pixels, the empty rectangle (the default place) is used instead.
CRect FitFrameRect(const CRect& stored, int screenWidth, int screenHeight);

// The default measurement unit of the word processor: 1 for metric, 0 for U.S.
int DefaultUnits(bool metric);
// Whether the user's locale (LC_MEASUREMENT) measures in metric units.
bool LocaleIsMetric();

}  // namespace tallowfin
