/*
 * Checks the bitmaps compiled into the Qt resources: each image's logical size, a
 * double-resolution pixmap from LoadResourcePixmap at scale 2 that still reports the logical size,
 * the icon sizes, the four cells of the tree status strip, and a null pixmap for a name that is
 * absent.
 */
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "ui/ResourceImage.h"

namespace {

// A name under :/images/ without its .png extension, and the size the program draws it at.
struct Bitmap {
    const char* name;
    QSize size;
};

// Every bitmap the program draws with, by role, at its logical size.
const Bitmap kBitmaps[] = {
    {"logo", {346, 58}},
    {"splash", {348, 90}},
    {"tree_status", {60, 15}},
    {"online", {76, 20}},
    {"offline", {76, 20}},
    {"cursor_drag", {32, 32}},
    {"button_exit_up", {84, 28}},
    {"button_exit_down", {84, 28}},
    {"button_help_up", {84, 28}},
    {"button_help_down", {84, 28}},
    {"button_settings_up", {84, 28}},
    {"button_settings_down", {84, 28}},
    {"button_update_up", {84, 28}},
    {"button_update_down", {84, 28}},
    {"button_minimize_up", {22, 22}},
    {"button_minimize_down", {22, 22}},
    {"button_maximize_up", {22, 22}},
    {"button_maximize_down", {22, 22}},
    {"button_restore_up", {22, 22}},
    {"button_restore_down", {22, 22}},
    {"button_close_up", {22, 22}},
    {"button_close_down", {22, 22}},
};

TEST(ResourcesTest, EveryBitmapHasItsSizeAndASharpDoubleSizeVariant) {
    for (const Bitmap& bitmap : kBitmaps) {
        const QString path = QStringLiteral(":/images/%1.png").arg(bitmap.name);
        EXPECT_EQ(QImage(path).size(), bitmap.size) << bitmap.name;
        // At scale 2.0 an 84x28 button must come back as 168x56 pixels while its
        // device-independent size stays 84x28.
        const QPixmap sharp = LoadResourcePixmap(path, 2.0);
        EXPECT_EQ(sharp.size(), bitmap.size * 2) << bitmap.name;
        EXPECT_EQ(sharp.deviceIndependentSize().toSize(), bitmap.size) << bitmap.name;
        EXPECT_EQ(LoadResourcePixmap(path, 1.0).size(), bitmap.size) << bitmap.name;
    }
}

TEST(ResourcesTest, IconsComeInEverySize) {
    for (const char* kind : {"normal", "alert"}) {
        for (const int size : {16, 32, 48, 64}) {
            const QString path = QStringLiteral(":/images/icon_%1_%2.png").arg(kind).arg(size);
            EXPECT_EQ(QImage(path).size(), QSize(size, size)) << qPrintable(path);
        }
    }
}

TEST(ResourcesTest, TreeImagesAreBlankMarkedMarkedBlank) {
    const QImage strip(QStringLiteral(":/images/tree_status.png"));
    // The 60x15 strip holds four 15x15 cells side by side; cell n starts at x = n * 15, so cell 2
    // covers columns 30 to 44. A pixel counts as inked unless it is fully transparent.
    auto inked = [&](int cell) {
        int count = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                const QRgb pixel = strip.pixel(cell * 15 + x, y);
                count += qAlpha(pixel) != 0 ? 1 : 0;
                // OR-ing in full alpha compares the colour alone, so a pure white pixel fails
                // whatever its alpha.
                EXPECT_NE(pixel | 0xFF000000u, 0xFFFFFFFFu) << "white would be masked away";
            }
        }
        return count;
    };
    EXPECT_EQ(inked(0), 0);
    EXPECT_GT(inked(1), 20);
    EXPECT_GT(inked(2), 20);
    EXPECT_EQ(inked(3), 0);
}

TEST(ResourcesTest, MissingBitmapLoadsAsNull) {
    EXPECT_TRUE(LoadResourcePixmap(QStringLiteral(":/images/none.png"), 2.0).isNull());
}

}  // namespace
