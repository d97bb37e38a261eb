// Widgets the booth's subsystems share.

#include "bigwindow.h"
#include "imageview.h"
#include "testsupport/fakeinstall.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kf;

// Worked example of placeFor: x = 100 + (744 − 427) / 2 = 258 and y = 50 + (516 − 320) / 2 = 148,
// using integer division.
TEST(BigWindow, CentredOnItsOpenerAndClosedByAClick)
{
    EXPECT_EQ(BigWindow::placeFor(QRect(100, 50, 744, 516)), QRect(258, 148, 427, 320));
    QWidget opener;
    opener.setGeometry(100, 100, 744, 516);
    opener.show();
    BigWindow big(&opener);
    test::FakeInstall install;
    ASSERT_TRUE(big.setFile(install.file("data/Video.jpg")));
    big.show();
    EXPECT_EQ(big.size(), QSize(427, 320));
    EXPECT_EQ(big.view()->geometry(), QRect(0, 0, 427, 320));
    // The view's clicked signal is connected to close, so one click hides the window.
    QTest::mouseClick(big.view(), Qt::LeftButton);
    EXPECT_FALSE(big.isVisible());
}
