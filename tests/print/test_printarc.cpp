// Arcs of a flat ellipse between rays that do not lie on its axes: the rays must be turned
// into the points where they meet the ellipse, not used as angles of the ellipse itself.
#include "printengine.h"
#include "settings.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

struct ArcCase
{
    const char *name;
    int x3, y3, x4, y4;       // the two rays' points, in mm in the box's frame
    std::vector<int> inked;   // angles on the ellipse (degrees) where the arc runs
    std::vector<int> blank;   // and where it does not
};

TEST(PrintArcTest, RaysThroughTheCornersOfAFlatBox)
{
    // Box 100 x 40 mm: the rays to its corners meet the ellipse at 45, 135, 225 and 315
    // degrees of the ellipse's own parameter, while their geometric angle is only 21.8
    // degrees off the long axis.
    const ArcCase cases[] = {
        { "upper, from the right corner to the left", 100, 0, 0, 0, { 50, 90, 130 }, { 30, 150, 270, 0 } },
        { "the rest, from the left corner round to the right", 0, 0, 100, 0, { 30, 150, 180, 270, 0 }, { 60, 90, 120 } },
        { "right side, from the lower right corner up", 100, 40, 100, 0, { 330, 0, 30 }, { 300, 60, 180 } },
    };
    ResetSettingsStore(); // no margins
    for (const ArcCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(700, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PrintEngine e;
        e.SetZoom(5);
        e.ResetView();
        e.SetCanvas(&painter);
        e.SetColumn(10);
        e.SetRow(10);
        e.DrawArc(0, 0, 100, 40, c.x3, c.y3, c.x4, c.y4);
        e.SetCanvas(nullptr);
        painter.end();

        // The ellipse's centre (60, 30) mm and half axes 50 and 20 mm, in pixels.
        auto inkAt = [&](int degrees) {
            const double t = degrees * std::numbers::pi / 180.0;
            const int x = static_cast<int>(std::lround(300 + 250 * std::cos(t)));
            const int y = static_cast<int>(std::lround(150 - 100 * std::sin(t)));
            int darkest = 255;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    darkest = std::min(darkest, qGray(image.pixel(x + dx, y + dy)));
            return darkest < 128;
        };
        for (int a : c.inked)
            EXPECT_TRUE(inkAt(a)) << a << " degrees";
        for (int a : c.blank)
            EXPECT_FALSE(inkAt(a)) << a << " degrees";
    }
}

} // namespace
