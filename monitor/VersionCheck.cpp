// The version notice: a top-level alert item when the contents page announces a product
// version above the program's own.

#include <string>

#include "monitor/MonitorCore.h"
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

bool CMonitorCore::AddVersionNotice(const CTagNode& page) {
    std::string version;
    if (!page.GetChildText("Version", version))
        return true;
    // Whole decimal numbers, not parts: "1.10" is 1.1 and below "1.9".
    if (!(OwnProductVersion() < text::Atof(version)))
        return true;
    std::string name;
    std::string url;
    if (!page.GetChildText("VersionText", name) || !page.GetChildText("VersionURL", url))
        return false;
    m_hVersionItem = m_tree.InsertItem(name, StatusAlert, StatusAlert, TVI_ROOT);
    m_tree.SetItemData(m_hVersionItem, url);
    return true;
}
