#pragma once

#include <string>

#include "support/TempHome.h"

// A temporary home whose profile calls reach HKEY_CURRENT_USER\Software\Corvane.Net\Sentinex,
// as the shipped program's do, whatever the test program is called.
class ProfileHomeTest : public TempHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_previousName;
};
