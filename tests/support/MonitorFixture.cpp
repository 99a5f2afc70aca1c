/*
 * Records each screen hook of the monitor core, and can run aside work on a real thread. It
 * prepares each monitor test: a monitor whose redirector page on the loopback server names
 * "/contents.xml". It also has helpers that list the item tree in pre-order or find an item by its
 * bar-separated path.
 */
#include "support/MonitorFixture.h"

#include <exception>
#include <thread>

RecordingMonitor::RecordingMonitor() {
    // The clock reads m_now on every call, so a test moves time by assigning the field.
    SetClock([this] { return m_now; });
}

void RecordingMonitor::ShowMessageBox(const std::string& text, const std::string& caption,
                                      MessageIcon icon) {
    m_messages.push_back({text, caption, icon});
    // The hook runs after the message is recorded, so it already sees the message in m_messages.
    if (m_onMessage)
        m_onMessage();
}

void RecordingMonitor::RunAside(const std::function<void()>& work) {
    // Steps are numbered from 0 and counted whether the work runs inline or on a thread.
    const int step = m_asides++;
    if (!m_bAsideOnThread) {
        work();
        return;
    }
    std::exception_ptr error;
    // The reference captures hold because the thread is joined before this method returns. Any
    // exception is carried back and rethrown on the caller's thread.
    std::thread worker([&work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    });
    // This runs on the test's thread while the worker may still be busy, so a test can act in the
    // middle of the work.
    if (m_whileAside)
        m_whileAside(step);
    worker.join();
    if (error)
        std::rethrow_exception(error);
}

std::vector<std::string> RecordingMonitor::MessageTexts() const {
    std::vector<std::string> texts;
    for (const Message& message : m_messages)
        texts.push_back(message.text);
    return texts;
}

void MonitorTest::SetUp() {
    ProfileHomeTest::SetUp();
    m_monitor = std::make_unique<RecordingMonitor>();
    m_monitor->m_strContentsUrl = Url("/data.html");
    Serve("/data.html",
          "<html><body><p>ContentsPage=" + Url("/contents.xml") + "</p></body></html>\n");
}

void MonitorTest::TearDown() {
    // The monitor goes first, while the temporary home and profile settings it may use still
    // exist.
    m_monitor.reset();
    ProfileHomeTest::TearDown();
}

void MonitorTest::Serve(const std::string& path, const std::string& text) {
    m_server.Add(path, {text});
}

std::vector<std::string> MonitorTest::TreeLines() const {
    std::vector<std::string> lines;
    const CItemTree& tree = m_monitor->m_tree;
    for (HTREEITEM item = tree.GetChildItem(TVI_ROOT); item;) {
        lines.push_back(tree.GetItemPath(item) + "=" + std::to_string(tree.GetItemImage(item)));
        if (HTREEITEM child = tree.GetChildItem(item)) {
            item = child;
            continue;
        }
        // When an item has no next sibling, the walk climbs to the nearest ancestor that has one.
        // It ends when the climb passes the top level.
        while (item && !tree.GetNextSiblingItem(item))
            item = tree.GetParentItem(item);
        if (item)
            item = tree.GetNextSiblingItem(item);
    }
    return lines;
}

HTREEITEM MonitorTest::Item(const std::string& path) const {
    const CItemTree& tree = m_monitor->m_tree;
    HTREEITEM parent = TVI_ROOT;
    size_t from = 0;
    for (;;) {
        const size_t bar = path.find('|', from);
        // With no bar left, npos takes the rest of the path; "Folder|Item" yields "Folder" and
        // then "Item".
        const std::string name = path.substr(from, bar == std::string::npos ? bar : bar - from);
        HTREEITEM found = nullptr;
        for (HTREEITEM child = tree.GetChildItem(parent); child && !found;
             child = tree.GetNextSiblingItem(child))
            if (tree.GetItemText(child) == name)
                found = child;
        if (!found || bar == std::string::npos)
            return found;
        parent = found;
        from = bar + 1;
    }
}

std::string ContentsPage(const std::string& children) {
    return "<?xml version=\"1.0\"?>\n<ContentsPage>\n" + children + "</ContentsPage>\n";
}

std::string AddressFolder(const std::string& name, const std::string& url) {
    return "<RootFolder><Name>" + name + "</Name><SubLevels>0</SubLevels><URL>" + url +
           "</URL></RootFolder>\n";
}
