#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/InternetSession.h"

// An internet session that answers from a table of bodies and fails every other address the
// way the real one fails an address it cannot open. It records every address it is asked for.
class FakeInternetSession : public InternetSession {
public:
    std::string Get(const std::string& url) override {
        m_requests.push_back(url);
        const auto found = m_bodies.find(url);
        if (found == m_bodies.end())
            throw DownloadError("Could not resolve host: " + url);
        return found->second;
    }

    std::map<std::string, std::string> m_bodies;
    std::vector<std::string> m_requests;
};

// Installs a FakeInternetSession as the shared session for the duration of each test.
class FakeSessionTest : public ::testing::Test {
protected:
    void SetUp() override { InternetSession::SetShared(&m_session); }
    void TearDown() override { InternetSession::SetShared(nullptr); }

    FakeInternetSession m_session;
};
