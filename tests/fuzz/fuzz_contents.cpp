// The contents processing from bytes: the input is cut at every line "--next--" into the
// documents that a refresh downloads in turn (the redirector page, the contents page, then the
// item lists and templates its folders name, whatever their addresses), and two refreshes run
// through the controller, the second one with the first one's tree as the old tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/QuietMonitor.h"
#include "platform/InternetSession.h"

namespace {

// Answers every download with the next document of the input; past the last one, as a
// server that cannot be reached.
class ScriptedSession : public InternetSession {
public:
    explicit ScriptedSession(std::string_view input) {
        constexpr std::string_view kSeparator = "\n--next--\n";
        for (;;) {
            const std::size_t end = input.find(kSeparator);
            m_documents.emplace_back(input.substr(0, end));
            if (end == std::string_view::npos)
                break;
            input.remove_prefix(end + kSeparator.size());
        }
    }

    std::string Get(const std::string& url) override {
        if (m_next == m_documents.size())
            throw DownloadError("Could not resolve host: " + url);
        return m_documents[m_next++];
    }

    void Rewind() { m_next = 0; }

private:
    std::vector<std::string> m_documents;
    std::size_t m_next = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScriptedSession session(std::string_view(reinterpret_cast<const char*>(data), size));
    InternetSession::SetShared(&session);
    {
        QuietMonitor monitor;  // the controller with its screen hooks doing nothing
        monitor.m_strContentsUrl = "http://fuzz.invalid/monitor/data.html";
        monitor.m_bFirstFetchDone = true;
        monitor.m_bAlertSound = 1;
        monitor.m_strAlertFolder = "Advisories";
        monitor.m_alertKeywords = {"linux", "ssh"};
        monitor.m_excludeKeywords = {"test"};
        monitor.m_expansionLimits = {1 << 16, 1 << 20, 1 << 24};
        monitor.OnUpdate();
        session.Rewind();
        monitor.OnUpdate();
    }
    InternetSession::SetShared(nullptr);
    return 0;
}
