// The build of the new tree from the contents page: one top-level folder per "RootFolder",
// filled from an address, an item list or a grouped record list; then the version notice; and,
// once the user's folder is back, the keyword steps and the read marks of the old tree.

#include "monitor/TreeRebuildJob.h"

#include <initializer_list>
#include <utility>

#include "content/TagDocument.h"
#include "monitor/AlertSteps.h"
#include "platform/ServerAddress.h"
#include "platform/Text.h"

namespace {

std::string FormatErrorText(const std::string& detail) {
    return "Contents page improperly formatted " + detail + ".  Please contact technical support";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Addresses in the page may escape "&" as "&amp;" or "%26"; nothing else is decoded.
std::string DecodeAddress(std::string address) {
    ReplaceAll(address, "&amp;", "&");
    ReplaceAll(address, "%26", "&");
    return address;
}

// Downloads the item list at the (encoded) address, for items that start unread.
void DownloadItemList(CTagDocument& list, const std::string& address) {
    list.m_nImage = list.m_nSelectedImage = StatusUnread;
    list.Download(serveraddress::Take(DecodeAddress(address)));
}

// Downloads and parses the item list. The nodes of a parsed list hold copies of their names
// and texts, so the downloaded text, as large as the list, is given back before the items are
// made.
void LoadItemList(CTagDocument& list, const std::string& address) {
    DownloadItemList(list, address);
    list.Parse();
    std::string().swap(list.m_strText);
}

// Reads the named children of node in order; false as soon as one is missing.
bool ReadChildren(const CTagNode& node,
                  std::initializer_list<std::pair<const char*, std::string*>> fields) {
    for (const auto& [name, value] : fields)
        if (!node.GetChildText(name, *value))
            return false;
    return true;
}

}  // namespace

TreeRebuildJob::TreeRebuildJob(CItemTree& tree, const CTagNode& page, Settings settings)
    : m_tree(tree),
      m_page(page),
      m_settings(std::move(settings)),
      m_budget(m_settings.expansionLimits) {}

void TreeRebuildJob::BuildServerFolders() {
    try {
        for (const auto& child : m_page.m_children) {
            if (!text::EqualsNoCase(child->m_strName, "RootFolder"))
                continue;
            m_formatError = BuildRootFolder(*child);
            if (!m_formatError.empty())
                return;
        }
        m_bVersionDataMissing = !AddVersionNotice();
    } catch (...) {
        m_downloadError = std::current_exception();
    }
}

std::string TreeRebuildJob::BuildRootFolder(const CTagNode& folder) {
    std::string name;
    if (!folder.GetChildText("Name", name))
        return FormatErrorText("(No Name)");
    // The folder stays in the tree even when a later check of it fails.
    const HTREEITEM item = m_tree.InsertItem(name, StatusUnread, StatusUnread, TVI_ROOT);
    std::string subLevels;
    if (!folder.GetChildText("SubLevels", subLevels))
        return FormatErrorText("(Missing sublevel for " + name + ")");
    switch (text::Atoi(subLevels)) {
        case 0: {
            std::string url;
            if (!folder.GetChildText("URL", url))
                return FormatErrorText("(SubLevels 0: URL)");
            m_tree.SetItemData(item, DecodeAddress(std::move(url)));
            return {};
        }
        case 1:
            return BuildItemListFolder(folder, item, name);
        case 2:
            return BuildGroupedFolder(folder, item, name);
        default:
            return FormatErrorText("(bad sublevel)");
    }
}

// A folder filled from an item list: pairs of a name and an address, possibly nested.
std::string TreeRebuildJob::BuildItemListFolder(const CTagNode& folder, HTREEITEM item,
                                                const std::string& name) {
    std::string loadUrl, itemName, itemUrl, defaultData;
    if (!ReadChildren(folder, {{"LoadURL", &loadUrl},
                               {"ItemName", &itemName},
                               {"ItemURL", &itemUrl},
                               {"Default", &defaultData}}))
        return FormatErrorText("(SubLevels 1: " + name + ")");
    m_tree.SetItemData(item, defaultData);
    CTagDocument list;
    LoadItemList(list, loadUrl);
    list.InsertItems(m_tree, itemName, itemUrl, item);
    return {};
}

// A folder filled from a record list, grouped into sub-folders, each item's page made from the
// template. "FilterItem" "Yes" makes it the alert folder, even when the rest of it is wrong.
std::string TreeRebuildJob::BuildGroupedFolder(const CTagNode& folder, HTREEITEM item,
                                               const std::string& name) {
    std::string filter;
    if (folder.GetChildText("FilterItem", filter) && text::EqualsNoCase(filter, "Yes"))
        m_settings.alertFolder = name;
    std::string loadUrl, itemRoot, defaultData, itemName, groupBy, templateUrl;
    if (!ReadChildren(folder, {{"LoadURL", &loadUrl},
                               {"ItemRoot", &itemRoot},
                               {"Default", &defaultData},
                               {"ItemName", &itemName},
                               {"GroupBy", &groupBy},
                               {"TemplateURL", &templateUrl}}))
        return FormatErrorText("(SubLevels 2: " + name + ")");
    m_tree.SetItemData(item, defaultData);
    CTagDocument list;
    // Parsed record by record while the items are made: the parsed list, several times the
    // size of its text, is never in memory as a whole.
    DownloadItemList(list, loadUrl);
    CWebDocument itemTemplate;
    itemTemplate.Load(serveraddress::Take(templateUrl));
    if (!list.ParseGroupedItems(m_tree, itemRoot, itemName, groupBy, defaultData,
                                itemTemplate.m_strText, item, &m_budget))
        return FormatErrorText("(Template Acces)");
    return {};
}

void TreeRebuildJob::ApplyKeywordsAndReadMarks(ReadItemIndex& oldRead) {
    // A stopped build still hides what the user excluded and keeps what was read.
    const std::vector<std::string> noAlerts;
    alertsteps::ApplyKeywords(m_tree, alertsteps::FindAlertFolder(m_tree, m_settings.alertFolder),
                              m_settings.excludeKeywords,
                              IsComplete() ? m_settings.alertKeywords : noAlerts);
    alertsteps::RestoreReadState(m_tree, oldRead);
}
