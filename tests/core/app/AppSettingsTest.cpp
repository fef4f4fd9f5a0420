// The program settings: defaults of a first use, the round trip through the store,
// the tip flags and the check of the stored window place against the screen.
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include <gtest/gtest.h>

#include "core/app/TallowfinApp.h"
#include "support/TempDir.h"

namespace tallowfin {
namespace {

using testing::TempDir;

// The members are built in this order because each needs the ones before it: path is made from
// dir, and app takes prompt. The store is pointed at the temporary folder before a test body runs,
// so no load or save here reaches the settings of the person running the tests.
class AppSettingsTest : public ::testing::Test {
protected:
    AppSettingsTest() : app(prompt) { app.Settings().SetPath(path); }
    TempDir dir;
    std::string path = dir / "Hollowmere/Tallowfin.conf";
    CScriptedPrompt prompt;
    CTallowfinApp app;
};

TEST_F(AppSettingsTest, FirstUseGivesTheDefaults) {
    // These two members are moved off their defaults first, so the checks below show that the load
    // writes a default for a key that is not stored, and does not just leave the member alone.
    app.m_bSetupTips = false;
    app.m_nWordSel = 7;
    app.LoadSettings();
    EXPECT_TRUE(app.SettingsLoaded());
    EXPECT_TRUE(app.m_strLocalCFGLocation.empty());
    EXPECT_TRUE(app.m_strLocalIndexRoot.empty());
    EXPECT_TRUE(app.m_strNetworkCFGLocation.empty());
    EXPECT_TRUE(app.m_strNetworkIndexRoot.empty());
    for (bool tip : {app.m_bStartupTips, app.m_bSetupTips, app.m_bLibraryTips, app.m_bIndexTips, app.m_bSearchTips,
                     app.m_bFilesViewTips, app.m_bToolsTips})
        EXPECT_TRUE(tip);
    EXPECT_EQ(app.m_nWordSel, 1);
    EXPECT_FALSE(app.m_bMaximized);
    EXPECT_EQ(app.m_nUnits, DefaultUnits(LocaleIsMetric()));
    EXPECT_TRUE(app.m_rcFrame.IsEmpty());
    EXPECT_EQ(app.m_rcPageMargin, (CRect{1800, 1440, 1800, 1440}));
    // The loop below indexes five layouts, so a wrong count has to end the test here.
    ASSERT_EQ(app.m_Layouts.size(), 5u);
    const int wraps[] = {0, 1, 2, 2, 2};  // Text, RTF, Word6, Write, IP
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(app.m_Layouts[i].m_nWrap, wraps[i]) << app.m_Layouts[i].m_strSection;
        EXPECT_FALSE(app.m_Layouts[i].m_bHasLayout2);
    }
}

TEST_F(AppSettingsTest, EverySettingSurvivesSaveAndLoad) {
    app.LoadSettings();
    app.m_strLocalCFGLocation = "/d/tallowfin.cfg";
    app.m_strLocalIndexRoot = "/d/TFLocalRoot";
    app.m_strNetworkCFGLocation = "/n/TFIndexRoot/tallowfin.cfg";
    app.m_strNetworkIndexRoot = "/n/TFIndexRoot";
    app.m_bIndexTips = false;
    app.m_bToolsTips = false;
    app.m_nWordSel = 0;
    app.m_nUnits = 3;
    app.m_bMaximized = true;
    app.m_rcFrame = CRect{-20, 10, 800, 600};
    app.m_rcPageMargin = CRect{1, 2, 3, 4};
    app.m_Layouts[1].m_bHasLayout2 = true;
    app.m_Layouts[1].m_Layout2 = {0, 255, 16};
    app.m_Layouts[4].m_nWrap = 0;
    ASSERT_TRUE(app.SaveSettings());

    std::string text = TempDir::Read(path);
    // A rectangle is stored as four 32-bit numbers in hex, low byte first: -20 is ECFFFFFF, 10 is
    // 0A000000, 800 (0x320) is 20030000 and 600 (0x258) is 58020000.
    EXPECT_NE(text.find("[Options]\nWordSel=0\nUnits=3\nMaximized=1\nFrameRect=ECFFFFFF0A0000002003000058020000\n"
                        "PageMargin="),
              std::string::npos)
        << text;

    // The second program object shares only the path and the prompt with the first, so the values
    // checked below must have come through the file.
    CTallowfinApp other(prompt);
    other.Settings().SetPath(path);
    other.LoadSettings();
    EXPECT_EQ(other.m_strLocalCFGLocation, "/d/tallowfin.cfg");
    EXPECT_EQ(other.m_strLocalIndexRoot, "/d/TFLocalRoot");
    EXPECT_EQ(other.m_strNetworkCFGLocation, "/n/TFIndexRoot/tallowfin.cfg");
    EXPECT_EQ(other.m_strNetworkIndexRoot, "/n/TFIndexRoot");
    EXPECT_FALSE(other.m_bIndexTips);
    EXPECT_FALSE(other.m_bToolsTips);
    EXPECT_TRUE(other.m_bSearchTips);
    EXPECT_EQ(other.m_nWordSel, 0);
    EXPECT_EQ(other.m_nUnits, 3);
    EXPECT_TRUE(other.m_bMaximized);
    EXPECT_EQ(other.m_rcFrame, (CRect{-20, 10, 800, 600}));  // no screen known: kept as stored
    EXPECT_EQ(other.m_rcPageMargin, (CRect{1, 2, 3, 4}));
    EXPECT_TRUE(other.m_Layouts[1].m_bHasLayout2);
    EXPECT_EQ(other.m_Layouts[1].m_Layout2, (std::vector<uint8_t>{0, 255, 16}));
    EXPECT_EQ(other.m_Layouts[4].m_nWrap, 0);
}

// The whole file is compared, so this also proves that no [Options] section is written along with
// the flags.
TEST_F(AppSettingsTest, TipFlagsAreSavedAlone) {
    app.SetAllTips(false);
    app.m_bSearchTips = true;
    ASSERT_TRUE(app.SaveTipFlags());
    EXPECT_EQ(TempDir::Read(path), "[Environment]\nStartupTips=0\nSetupTips=0\nLibraryTips=0\nIndexTips=0\n"
                                   "SearchTips=1\nFilesViewTips=0\nToolsTips=0\n");
    app.SetAllTips(true);
    EXPECT_TRUE(app.m_bStartupTips && app.m_bSetupTips && app.m_bLibraryTips && app.m_bIndexTips &&
                app.m_bSearchTips && app.m_bFilesViewTips && app.m_bToolsTips);
}

TEST_F(AppSettingsTest, AStoreThatCannotBeWrittenIsReported) {
    // A plain file in the place of the parent folder makes the save fail even for a user whom file
    // permissions do not stop.
    dir.Write("Hollowmere", "a file where the folder belongs");
    EXPECT_FALSE(app.SaveTipFlags());
    ASSERT_EQ(prompt.Texts().size(), 1u);
    EXPECT_NE(prompt.Texts()[0].find(path), std::string::npos);
}

// The cases sit one pixel either side of the limit. With a width of 1024, a left edge at 1015
// leaves 9 pixels and is refused, while 1014 leaves 10 and is kept; with a height of 768, 759 and
// 758 do the same. A refused place comes back as an empty rectangle, not as one moved onto the
// screen.
TEST(FrameRect, IsCheckedAgainstTheScreen) {
    struct Case {
        CRect stored;
        bool kept;
    } cases[] = {
        {{100, 100, 700, 500}, true},
        {{2000, 100, 2600, 500}, false},   // a monitor that is gone
        {{1015, 100, 1600, 500}, false},   // 9 pixels on screen to the right
        {{1014, 100, 1600, 500}, true},    // 10 pixels
        {{-500, 100, 9, 500}, false},      // 9 pixels from the left edge
        {{-500, 100, 10, 500}, true},
        {{100, 759, 700, 1200}, false},    // 9 pixels high at the bottom
        {{100, 758, 700, 1200}, true},
        {{100, -300, 700, 9}, false},
        {{100, -300, 700, 10}, true},
    };
    for (const auto& c : cases) {
        CRect got = FitFrameRect(c.stored, 1024, 768);
        EXPECT_EQ(got, c.kept ? c.stored : CRect{})
            << c.stored.left << "," << c.stored.top << "," << c.stored.right << "," << c.stored.bottom;
    }
}

TEST_F(AppSettingsTest, StoredFramePlaceOffTheScreenIsIgnoredOnLoad) {
    app.m_rcFrame = CRect{2000, 0, 2600, 400};
    ASSERT_TRUE(app.SaveSettings());
    CTallowfinApp other(prompt);
    other.Settings().SetPath(path);
    // The screen size must be set before the load, since the place is checked there. The first
    // object has no screen size, so it saves the place unchecked.
    other.m_nScreenWidth = 1024;
    other.m_nScreenHeight = 768;
    other.LoadSettings();
    EXPECT_TRUE(other.m_rcFrame.IsEmpty());
}

TEST(Units, FollowTheLocaleMeasurementSystem) {
    EXPECT_EQ(DefaultUnits(true), 1);
    EXPECT_EQ(DefaultUnits(false), 0);
    const char* old = std::getenv("LC_ALL");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_TRUE(LocaleIsMetric());  // the C locale measures in metric units
    // The locale is opened only to learn whether the system has it. Where it is not installed,
    // newlocale gives null and the US check is skipped.
    if (locale_t us = ::newlocale(LC_ALL_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr))) {
        ::freelocale(us);
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        EXPECT_FALSE(LocaleIsMetric());
    }
    if (old) ::setenv("LC_ALL", saved.c_str(), 1); else ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace tallowfin
