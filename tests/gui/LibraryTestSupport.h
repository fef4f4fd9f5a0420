// Shared by the Library dialog tests: an application started on a private home with
// its local CFG file and index root in place (tips off), a folder of documents, and
// Libraries made and saved the way the setup sheet leaves them.
#pragma once

#include "GuiTestSupport.h"

#include "core/app/TallowfinApp.h"
#include "core/index/ControlFile.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/File.h"
#include "core/platform/Progress.h"
#include "core/platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace tallowfin::testing {

class CLibraryHome {
public:
    CLibraryHome() {
        qputenv("TALLOWFIN_OFFICE", "0");
        if (!m_App.StartUp()) qFatal("StartUp failed");
        const QString data = m_Home.Path(QStringLiteral("data/Tallowfin"));
        QDir().mkpath(data + QStringLiteral("/TFLocalRoot"));
        QFile cfg(data + QStringLiteral("/tallowfin.cfg"));
        cfg.open(QIODevice::WriteOnly);
        cfg.close();
        m_App.m_strLocalCFGLocation = (data + QStringLiteral("/tallowfin.cfg")).toStdString();
        m_App.m_strLocalIndexRoot = (data + QStringLiteral("/TFLocalRoot")).toStdString();
        m_App.m_bFirstRun = false;
        m_App.SetAllTips(false);
        QDir().mkpath(Docs());
    }

    CTallowfinApp& App() { return m_App; }
    CScriptedPrompt& Prompt() { return m_Prompt; }
    QString Path(const QString& sub = QString()) const { return m_Home.Path(sub); }
    QString Docs() const { return m_Home.Path(QStringLiteral("docs")); }

    // Writes a document under the documents folder.
    void Write(const QString& relative, const QByteArray& bytes) {
        const QString path = Docs() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A Library over the documents folder (or none), appended and saved.
    CLibrary& Add(const std::string& name, const std::string& scope = kScopeLocal, const std::string& owner = "Owner",
                  const std::string& date = "01/02/2026", const std::string& size = "",
                  std::vector<CLibraryExtension> exts = {{"*.TXT"}}) {
        auto lib = std::make_unique<CLibrary>();
        lib->m_strName = name;
        lib->m_strOwner = owner;
        lib->m_strScope = scope;
        lib->m_strDateCreated = date;
        lib->m_strLibrarySize = size;
        lib->m_strIndexUpdate = "M";
        lib->m_strReorgPercent = "25";
        lib->m_strRefineType = "N";
        lib->m_strRefineValue = "0";
        lib->m_strAutoSpellCheck = "N";
        if (!exts.empty()) {
            CLibraryFolder folder;
            folder.m_strPath = Docs().toStdString();
            folder.m_Extensions = std::move(exts);
            lib->m_Folders.push_back(folder);
        }
        m_App.m_pLibraries.push_back(std::move(lib));
        if (!m_App.SaveAllLibraries()) qFatal("SaveAllLibraries failed");
        return *m_App.m_pLibraries.back();
    }

    // Preprocesses (and indexes) the Library as the setup sheet and the Index button would.
    bool Preprocess(const std::string& name) {
        m_App.SelectCurrentLibrary(name);
        CSilentProgress progress;
        CLibraryIndexer indexer(m_App, progress);
        return indexer.PreprocessLibrary() >= 0;
    }
    bool Index(const std::string& name) {
        if (!Preprocess(name)) return false;
        CSilentProgress progress;
        return RunFullIndex(m_App, progress) >= 0;
    }

    std::string IndexFolder(const std::string& name) const {
        return IndexFolderPath(m_App, IndexLocation::Local, name);
    }
    // The counters of a Library's control file (ctlcount -1 when it does not open).
    CControlCounters Counters(const std::string& name) const {
        CFile file;
        CControlCounters counters;
        counters.m_nCtlCount = -1;
        if (OpenControlFile(file, ControlFilePath(IndexFolder(name)), counters, OpenMode::Read) != 0)
            counters.m_nCtlCount = -1;
        return counters;
    }

private:
    GuiHome m_Home;
    CScriptedPrompt m_Prompt;
    CTallowfinApp m_App{m_Prompt};
};

}  // namespace tallowfin::testing
