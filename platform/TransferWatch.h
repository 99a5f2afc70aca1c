#pragma once

#include <atomic>
#include <cstdint>

// What a task that downloads (a refresh) sees of its downloads while they run on another
// thread, and how it stops them. The session reports to the watch that InternetSession::SetWatch
// names; every member may be called from any thread.
class TransferWatch {
public:
    struct Progress {
        bool bDownloading = false;   // a download is in flight
        std::uint64_t received = 0;  // its bytes so far, as they cross the wire
        std::uint64_t expected = 0;  // as many as its server announced; 0 when it did not
    };

    // Makes the task's downloads fail with DownloadCancelled: the one in flight within about a
    // second, every later one at once.
    void Cancel() { m_bCancelled = true; }
    bool IsCancelled() const { return m_bCancelled; }
    // Forgets the cancel and the counts, for the task's next run.
    void Reset();

    // The session's side: a download begins, has moved this much, has ended.
    void BeginDownload();
    void Report(std::uint64_t received, std::uint64_t expected);
    void EndDownload(std::uint64_t bytesMoved);

    Progress Current() const;
    // The bytes every ended download moved since Reset, its headers included.
    std::uint64_t BytesMoved() const { return m_bytesMoved; }
    // The downloads begun since Reset.
    int Downloads() const { return m_downloads; }

private:
    std::atomic<bool> m_bCancelled{false};
    std::atomic<bool> m_bDownloading{false};
    std::atomic<std::uint64_t> m_received{0};
    std::atomic<std::uint64_t> m_expected{0};
    std::atomic<std::uint64_t> m_bytesMoved{0};
    std::atomic<int> m_downloads{0};
};
