// Written for Tallowfin on a Linux desktop. Paragraphs are separated by blank lines.
#include "gui/frame/TipTexts.h"

namespace tallowfin::gui {

// Looks up a tip's text by its number. The adjacent literals in each case are joined with nothing
// between them, so a fragment that breaks inside a sentence needs its trailing space: without it
// "of the " and "shared" would run together. CTipDlg shows the result as plain text and wraps it
// itself, so \n belongs only where a line must end, and markup would appear literally.
QString TipText(int stringId) {
    switch (stringId) {
        // The text closes by announcing a folder picker, so it reads correctly only directly
        // before one. It covers the network side, with the folder TFIndexRoot; number 150 covers
        // the local side, with TFLocalRoot.
        case 147:
            return QStringLiteral(
                "Access to the Tallowfin Network facilities is managed using the file permissions of the "
                "shared network folder.\n\n"
                "The person who sets up and indexes network Libraries needs read and write access to the "
                "network index folder (its path must contain TFIndexRoot) and to the tallowfin.cfg file in "
                "it. Everybody who only searches network Libraries needs read access.\n\n"
                "To create the folder, make a folder named TFIndexRoot on the file server, share it (for "
                "example over SMB or NFS) and mount the share on each computer.\n\n"
                "A folder picker follows. Select the mounted TFIndexRoot folder; when it does not yet hold "
                "a tallowfin.cfg file, Tallowfin creates one for you.");
        // Worded for the moment a check starts ("Please wait while the document is checked"), so
        // it does not suit a general help page.
        case 149:
            return QStringLiteral(
                "The Tallowfin Spell Checker uses the spelling dictionaries installed on this computer.\n\n"
                "Please wait while the document is checked. Each word that is not in the dictionary is "
                "shown with a list of suggested spellings; choose one to replace the word or skip it.\n\n"
                "When no spelling errors are found, the view moves to the top of the document.");
        // Names both the Set Defaults button and the default path, so a change to either means a
        // change here. Like 147 it promises a folder picker next.
        case 150:
            return QStringLiteral(
                "The parameters that you set up for each Local library are stored in a Tallowfin "
                "configuration file named tallowfin.cfg, and the indexes of the Local Libraries are kept "
                "in a folder named TFLocalRoot beside it.\n\n"
                "Use this Setup dialog to choose the folder that holds them. The Set Defaults button fills "
                "in the default location, the Tallowfin folder in your personal data folder "
                "(~/.local/share/Tallowfin).\n\n"
                "A folder picker follows. Select the folder, and the tallowfin.cfg file in it if it "
                "already exists.");
        // Introduces Local and Network Libraries and where each keeps its definitions and indexes.
        // Number 153 explains the same split from the point of view of the documents, so the two
        // should stay in agreement.
        case 151:
            return QStringLiteral(
                "Tallowfin keeps track of all the document folders that you apply it to by using separate "
                "entities called Libraries.\n\n"
                "Local Libraries hold documents on this computer and removable media; their definitions "
                "and indexes are stored in your local Tallowfin folder. Network Libraries hold documents "
                "on shared folders; their definitions and indexes are stored in the network TFIndexRoot "
                "folder, so that everybody on the network can search them.\n\n"
                "This Setup dialog sets where the CFG files and the index folders are stored, how many "
                "search expressions each Library remembers, and whether Tallowfin writes a log file.");
        // The command list uses a single \n between its entries, which keeps the seven lines
        // together as one block, while \n\n separates it from the paragraphs above. The entries
        // follow the order of the work, from choosing a Library to reading a document.
        case 152:
            return QStringLiteral(
                "When Tallowfin starts up you are positioned within its built-in Word Processor.\n\n"
                "Tallowfin finds documents in the folders that you collect into Libraries. The buttons of "
                "the command bar take you through the work:\n\n"
                "LIBRARY: select, add, change or delete a Library.\n"
                "INDEX: index the selected Library, or only its new and changed documents.\n"
                "SEARCH: search the selected Library for words, fragments and phrases.\n"
                "REFINE: narrow the current search with further conditions.\n"
                "FILES: list the files that the search found, best matches first.\n"
                "HITS: list every hit inside the chosen files.\n"
                "DOC: show the current document at its first hit.");
        // Lists what can be done in the dialog it goes with: select, add, change, rename, delete,
        // index and search. An action added there or taken away needs the same change in this
        // sentence.
        case 153:
            return QStringLiteral(
                "Libraries are Tallowfin's mechanism for collecting together the document folders that "
                "pertain to a specific interest.\n\n"
                "Each Library has a name, an owner and a scope: Local Libraries hold folders on this "
                "computer or on removable media, Network Libraries hold folders on shared network "
                "folders.\n\n"
                "In this dialog you select the Library to work with, add a new one, change its setup, "
                "give it a new name, delete it, index it or go straight on to search it.");
        // Gives the reason for the search features: wildcards, phrases and combined terms are
        // explained by what the index records. The operators AND, OR, NOT and proximity are named
        // again in 155.
        case 154:
            return QStringLiteral(
                "A Tallowfin index is what makes Tallowfin searches so fast.\n\n"
                "The index records every character pattern of every word in the Library's documents, so "
                "a search finds candidate documents without reading them all. That is also why you can "
                "search for word fragments with the wildcards * and ?, for phrases, and combine terms with "
                "AND, OR, NOT and proximity.\n\n"
                "After the first full index, Tallowfin can index only the documents that were added, "
                "changed or deleted since, which is much quicker.");
        // Describes the search page by page, three in all, so the count and the order in the text
        // depend on the dialog's pages.
        case 155:
            return QStringLiteral(
                "Searching is what Tallowfin is all about!\n\n"
                "The search has three pages: the simple page for words and phrases, the advanced page for "
                "combining terms with AND, OR, NOT and proximity, and the document page for file name, "
                "size and date conditions.\n\n"
                "Spelling and synonym help are at hand for the words you type, and the search history "
                "keeps your recent search expressions so that you can run them again.");
        // Speaks of the dialog box "below", which is true only while the tip is placed above the
        // dialog it explains. The three paragraphs after the first take one part of that dialog
        // each.
        case 156:
            return QStringLiteral(
                "The Setup Library dialog box below permits you to create a Library, establish the "
                "Tallowfin parameters that control its behavior, and subsequently (as necessary) to modify "
                "these parameters.\n\n"
                "Library Properties: the Library's name, owner and scope, and how its index is kept up to "
                "date.\n\n"
                "Select Folders: the document folders that belong to the Library, with or without their "
                "sub-folders.\n\n"
                "Select Extensions: for each folder, the kinds of files (by extension) to index.");
        // The counterpart of 149 for synonyms: it relies on a thesaurus where that one relies on
        // spelling dictionaries, and here the chosen word replaces the selected one.
        case 157:
            return QStringLiteral(
                "The Tallowfin Synonym Checker uses the thesaurus installed on this computer.\n\n"
                "It lists the meanings of the selected word and the synonyms of each meaning. The synonym "
                "you choose replaces the selected word.");
        // The text of a first-run tip. The seven areas it lists match the seven boxes of
        // CShowTipsDlg in number and order, from start-up to tools, so a new area belongs in both
        // places. Its last sentence holds only if it is shown once.
        case 158:
            return QStringLiteral(
                "This is a Tallowfin Tip.\n\n"
                "Tips explain each part of Tallowfin the first times you reach it: starting up, the storage "
                "setup, Libraries, indexing, searching, the Files view and the tools.\n\n"
                "Every tip has a check box with which you turn off the tips of its area. The Show Tips item "
                "of the Help menu turns them on or off again, one area at a time or all at once.\n\n"
                "This tip is shown only the first time you use Tallowfin.");
        // The menu item is quoted with its closing full stop inside the quotation marks, as part
        // of the name; the stop is not the end of the sentence.
        case 159:
            return QStringLiteral(
                "The Files view is a user-formatted view.\n\n"
                "You choose which columns it shows: the rank, the file name or the document title, the "
                "size and the date last modified. Combining the hits of every file into the list costs "
                "time on large results.\n\n"
                "The formatter is the Tools menu item \"Format Files View Report.\"; your choice is stored "
                "with the Library configuration.");
        // An unknown number yields a null QString and no error, so a tip opened with it would show
        // an empty text box under its heading.
        default:
            return QString();
    }
}

}  // namespace tallowfin::gui
