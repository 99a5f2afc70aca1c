/*
 * Updates the watch's atomic fields: BeginDownload zeroes the current download's figures and
 * counts it, Report overwrites them, and EndDownload adds its bytes to the total.
 */
#include "platform/TransferWatch.h"

void TransferWatch::Reset() {
    m_bCancelled = false;
    m_bDownloading = false;
    m_received = 0;
    m_expected = 0;
    m_bytesMoved = 0;
    m_downloads = 0;
}

void TransferWatch::BeginDownload() {
    m_received = 0;
    m_expected = 0;
    ++m_downloads;
    m_bDownloading = true;
}

void TransferWatch::Report(std::uint64_t received, std::uint64_t expected) {
    m_received = received;
    m_expected = expected;
}

void TransferWatch::EndDownload(std::uint64_t bytesMoved) {
    m_bDownloading = false;
    m_bytesMoved += bytesMoved;
}

// Fields load one by one, so a concurrent Report may mix new and old figures.
TransferWatch::Progress TransferWatch::Current() const {
    Progress progress;
    progress.bDownloading = m_bDownloading;
    progress.received = m_received;
    progress.expected = m_expected;
    return progress;
}
