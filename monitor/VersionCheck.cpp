// The version notice: a top-level alert item when the contents page announces a product
// version above the program's own.

#include <string>

#include "monitor/TreeRebuildJob.h"
#include "platform/FileVersionInfo.h"
#include "platform/Text.h"

namespace {

// The program's "ProductVersion" as a decimal number; 0 when the version block is unreadable.
double OwnProductVersion() {
    CFileVersionInfo info;
    info.ReadVersionInfo(nullptr);
    return text::Atof(info.GetStringValue("ProductVersion"));
}

}  // namespace

bool TreeRebuildJob::AddVersionNotice() {
    std::string version;
    if (!m_page.GetChildText("Version", version))
        return true;
    // Whole decimal numbers, not parts: "1.10" is 1.1 and below "1.9".
    if (!(OwnProductVersion() < text::Atof(version)))
        return true;
    std::string name;
    std::string url;
    if (!m_page.GetChildText("VersionText", name) || !m_page.GetChildText("VersionURL", url))
        return false;
    m_hVersionItem = m_tree.InsertItem(name, StatusAlert, StatusAlert, TVI_ROOT);
    m_tree.SetItemData(m_hVersionItem, url);
    return true;
}
