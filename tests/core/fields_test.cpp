#include "core/fields.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(KeyFilters, CodesLetThroughChangedOrDropped)
{
    EXPECT_EQ(filterDecimalKey('5', ""), '5');
    EXPECT_EQ(filterDecimalKey('.', "12"), '.');
    EXPECT_EQ(filterDecimalKey('.', "1.2"), 0);
    EXPECT_EQ(filterDecimalKey('-', ""), 0);
    EXPECT_EQ(filterDecimalKey(',', ""), 0);
    for (int code : {8, 13, 27})
        EXPECT_EQ(filterDecimalKey(code, ""), code);
    EXPECT_EQ(filterDigitKey('7'), '7');
    EXPECT_EQ(filterDigitKey(8), 8);
    for (int code : {13, 27, int('.'), int('a')})
        EXPECT_EQ(filterDigitKey(code), 0);
    EXPECT_EQ(lowerCaseKey('A'), 'a');
    EXPECT_EQ(lowerCaseKey('Z'), 'z');
    EXPECT_EQ(lowerCaseKey(209), 241);
    EXPECT_EQ(lowerCaseKey(193), 193); // accented vowels are not folded
    EXPECT_EQ(lowerCaseKey('1'), '1');
}

TEST(KeyFilters, TypingIntoFields)
{
    QLineEdit amount, digits, user;
    useDecimalKeys(&amount);
    useDigitKeys(&digits);
    useLowerCaseKeys(&user);
    QTest::keyClicks(&amount, "1.2.5-x");
    EXPECT_EQ(amount.text(), "1.25");
    QTest::keyClicks(&digits, "12a.3");
    EXPECT_EQ(digits.text(), "123");
    QTest::keyClicks(&user, QString::fromUtf8("DeMoÑ"));
    EXPECT_EQ(user.text(), QString::fromUtf8("demoñ"));
    amount.setText("9.9"); // text set by the program is not filtered
    EXPECT_EQ(amount.text(), "9.9");
}

TEST(KeyFilters, EnterAndEscMoveBetweenFields)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* c = new QLineEdit(&window);
    for (auto* f : {a, b, c})
        layout->addWidget(f);
    useDigitKeys(b);
    useEnterEscNavigation(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_TRUE(c->hasFocus());
    QTest::keyClick(c, Qt::Key_Escape);
    EXPECT_TRUE(b->hasFocus());
    EXPECT_TRUE(window.isVisible()); // Esc never closes the window
}
