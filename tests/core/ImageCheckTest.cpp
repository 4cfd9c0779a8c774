// Images judged by their structure before anything draws them: the kinds a
// listing holds with their sizes, and what is refused (a page that is no
// image, a file cut short, an image bomb, a drawing that declares entities).
#include <gtest/gtest.h>

#include "TestImages.h"
#include "core/images/ImageCheck.h"

TEST(ImageCheck, EveryKindWithItsSize)
{
    const struct {
        QByteArray bytes;
        const char *type;
        int w, h;
    } cases[] = {
        {TestImages::png(40, 30), "png", 40, 30},
        {TestImages::jpeg(640, 480), "jpeg", 640, 480},
        {TestImages::gif(16, 9), "gif", 16, 9},
        {TestImages::bmp(7, 5), "bmp", 7, 5},
        {TestImages::webp(300, 200), "webp", 300, 200},
        {TestImages::svg(120, 80), "svg", 120, 80},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 50 25\"><circle r=\"4\"/></svg>", "svg", 50, 25},
    };
    for (const auto &c : cases) {
        QString why;
        const auto facts = ImageCheck::check(c.bytes, &why);
        ASSERT_TRUE(facts) << c.type << ": " << why.toStdString();
        EXPECT_EQ(facts->type, c.type);
        EXPECT_EQ(facts->width, c.w) << c.type;
        EXPECT_EQ(facts->height, c.h) << c.type;
    }
}

TEST(ImageCheck, WhatIsRefusedAndWhy)
{
    const QByteArray jpeg = TestImages::jpeg(800, 600);
    const QByteArray png = TestImages::png(64, 64, true);
    const struct {
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {jpeg.left(jpeg.size() - 2), "the image is cut short"},
        {jpeg.left(jpeg.size() / 2), "the image is cut short"},
        {jpeg.left(30), "the image is cut short"},
        {png.left(png.size() / 2), "the image is cut short"},
        {TestImages::pngBomb(30000, 30000), "the image is too large to show (30000 x 30000 pixels)"},
        {TestImages::jpeg(9000, 9000), "the image is too large to show (9000 x 9000 pixels)"},
        {"<!DOCTYPE html><html><body><svg/></body></html>", "this is no image"},
        {"Not Found", "this is no image"},
        {"", "the answer is empty"},
        {"<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaa\">]><svg>&a;</svg>", "the drawing declares entities"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect", "the image is cut short"},
        {TestImages::gif(5, 5).chopped(1), "the image is cut short"},
        {TestImages::bmp(20, 20).left(200), "the image is cut short"},
    };
    for (const auto &c : cases) {
        QString why;
        EXPECT_FALSE(ImageCheck::check(c.bytes, &why)) << c.why;
        EXPECT_EQ(why, c.why) << c.bytes.left(40).toStdString();
    }
}
