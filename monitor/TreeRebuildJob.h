#pragma once

#include <exception>
#include <string>
#include <vector>

#include "content/ExpansionBudget.h"
#include "content/TagNode.h"
#include "monitor/ReadItemIndex.h"
#include "tree/ItemTree.h"

// What a rebuild does apart from the tree the window shows, so that it can run on another
// thread while the window goes on answering: it fills a tree of its own from the contents page,
// downloading the item lists and templates on the way, and, once its owner has copied the
// user's folder across and gathered the read marks of the tree shown, runs the keyword steps
// and restores those marks. It works on its tree, the page and the copies it was given, and
// on nothing else. Every address it downloads from is one the server named: it must be a web
// address (serveraddress::Take), and what the templates build is held to the budget.
class TreeRebuildJob {
public:
    // What the rebuild takes over from the window's state when it begins.
    struct Settings {
        std::vector<std::string> excludeKeywords;  // lower-cased
        std::vector<std::string> alertKeywords;    // lower-cased
        std::string alertFolder;                   // the name of the alert folder so far
        ExpansionLimits expansionLimits;           // what the templates may build together
    };

    // The tree must be empty; the page is the contents page's page element.
    TreeRebuildJob(CItemTree& tree, const CTagNode& page, Settings settings);

    // One top-level folder per "RootFolder" in document order, then the version notice. Stops
    // at the first format error; a failed download of an item list or a template stops it as
    // well and is kept to be raised again by the owner.
    void BuildServerFolders();
    // The keyword steps on the alert folder (after a stopped build only the exclusions, its
    // alerts wait for a complete one), then the read marks of the old tree.
    void ApplyKeywordsAndReadMarks(ReadItemIndex& oldRead);

    // No format error stopped the build, nor a failed download.
    bool IsComplete() const { return m_formatError.empty() && !m_downloadError; }
    // The message of the format error that stopped the build; empty when none did.
    const std::string& FormatError() const { return m_formatError; }
    // The failed download that stopped the build, or null.
    std::exception_ptr DownloadError() const { return m_downloadError; }
    // A newer version is announced, but the page lacks the notice's name or data.
    bool IsVersionDataMissing() const { return m_bVersionDataMissing; }
    // The version notice, null when there is none.
    HTREEITEM VersionItem() const { return m_hVersionItem; }
    // The alert folder's name: a "FilterItem" of "Yes" names it, even in a folder that then
    // fails; otherwise it stays as it was.
    const std::string& AlertFolder() const { return m_settings.alertFolder; }

private:
    std::string BuildRootFolder(const CTagNode& folder);
    std::string BuildItemListFolder(const CTagNode& folder, HTREEITEM item,
                                    const std::string& name);
    std::string BuildGroupedFolder(const CTagNode& folder, HTREEITEM item, const std::string& name);
    // Adds the version notice when the page announces a product version above the program's
    // own (VersionCheck.cpp). False when one is due but the page lacks its name or its data.
    bool AddVersionNotice();

    CItemTree& m_tree;
    const CTagNode& m_page;
    Settings m_settings;
    ExpansionBudget m_budget;  // what the templates of all folders have built so far
    std::string m_formatError;
    std::exception_ptr m_downloadError;
    bool m_bVersionDataMissing = false;
    HTREEITEM m_hVersionItem = nullptr;
};
