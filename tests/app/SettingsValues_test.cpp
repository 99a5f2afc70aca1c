/*
 * Checks the settings values: GetChangeState ranks the two change flags, and
 * ValidateRefreshMinutes returns an empty message and stores the minutes for an accepted text,
 * otherwise returning a message and leaving the minutes untouched.
 */
#include "app/SettingsValues.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Setting the exclusion flag on top of the alert flag raises the state from 1 to 2.
TEST(SettingsValues, ChangeStatePutsTheExclusionsFirst) {
    SettingsValues values;
    EXPECT_EQ(values.GetChangeState(), 0);
    values.m_bAlertsChanged = true;
    EXPECT_EQ(values.GetChangeState(), 1);
    values.m_bExclusionsChanged = true;
    EXPECT_EQ(values.GetChangeState(), 2);
}

TEST(SettingsValues, RefreshMinutesMustBeADecimalIntegerInRange) {
    const std::string notInteger = "Please enter an integer.";
    const std::string outOfRange = "Please enter an integer between 0 and 1000.";
    struct Case {
        const char* typed;
        std::string message;
        int minutes;
    } cases[] = {
        {"0", "", 0},
        {"1000", "", 1000},
        {" 15 ", "", 15},
        {"+7", "", 7},
        {"-0", "", 0},
        {"", notInteger, -1},
        {"  ", notInteger, -1},
        {"12abc", notInteger, -1},
        {"1.5", notInteger, -1},
        {"0x10", notInteger, -1},
        {"-", notInteger, -1},
        {"1001", outOfRange, -1},
        {"-1", outOfRange, -1},
        {"99999999999999999999999", outOfRange, -1},
    };
    for (const Case& c : cases) {
        // Starting at -1 lets each failing case show that the output is left alone; blanks around
        // the number and a sign are accepted, while a number too large for int counts as out of
        // range rather than not an integer.
        int minutes = -1;
        EXPECT_EQ(ValidateRefreshMinutes(c.typed, minutes), c.message) << c.typed;
        EXPECT_EQ(minutes, c.minutes) << c.typed;
    }
}

}  // namespace
