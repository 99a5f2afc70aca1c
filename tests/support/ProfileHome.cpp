/*
 * Gives each test a fixed application name and registry key, and clears the key and restores the
 * previous name in reverse order.
 */
#include "support/ProfileHome.h"

#include "platform/ApplicationName.h"
#include "platform/Profile.h"

void ProfileHomeTest::SetUp() {
    TempHomeTest::SetUp();
    m_previousName = ApplicationName();
    SetApplicationName("Sentinex");
    SetRegistryKey("Corvane.Net");
}

void ProfileHomeTest::TearDown() {
    SetRegistryKey("");
    SetApplicationName(m_previousName);
    TempHomeTest::TearDown();
}
