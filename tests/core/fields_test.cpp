#include "core/fields.h"
#include "support/fixtures.h"

#include <QLineEdit>
#include <QPushButton>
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

TEST(KeyFilters, EnterOnAButtonPressesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* save = new QPushButton("Grabar", &window);
    auto* leave = new QPushButton("Salir", &window);
    layout->addWidget(field);
    layout->addWidget(save);
    layout->addWidget(leave);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saved; });
    useEnterEscNavigation(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(save->hasFocus());
    EXPECT_EQ(saved, 0);
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(save->hasFocus());
}

// Keys that type no character pass every filter: on a real display Tab arrives as "\t" and
// Delete as "\x7f", one character each, and must still leave the field and delete.
TEST(KeyFilters, NavigationAndEditingKeysPassEveryFilter)
{
    using Attach = void (*)(QLineEdit*);
    const struct {
        const char* name;
        Attach attach;
    } filters[] = {{"decimal", useDecimalKeys}, {"digits", useDigitKeys}, {"lower case", useLowerCaseKeys}};
    for (const auto& f : filters) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        auto* next = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        f.attach(field);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        field->setText("123");
        field->setCursorPosition(0);
        pressKey(field, Qt::Key_Delete, "\x7f");
        EXPECT_EQ(field->text(), "23") << f.name;
        pressKey(field, Qt::Key_End);
        pressKey(field, Qt::Key_Backspace, "\b");
        EXPECT_EQ(field->text(), "2") << f.name;
        pressKey(field, Qt::Key_Tab, "\t");
        EXPECT_TRUE(next->hasFocus()) << f.name;
        pressKey(next, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
        EXPECT_TRUE(field->hasFocus()) << f.name;
    }
}

TEST(Fields, PasswordsShowStarsAndLockedFieldsLookAndActReadOnly)
{
    QWidget window;
    QLineEdit* password = passwordField("tClave", 20, &window);
    password->setText("secreto");
    EXPECT_EQ(password->displayText(), "*******");
    EXPECT_EQ(password->maxLength(), 20);

    QLineEdit* code = textField("IdBanco", 3, &window);
    const QColor editable = code->palette().color(QPalette::Base);
    lockField(code);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_FALSE(code->focusPolicy() & Qt::TabFocus); // Tab passes it by
    EXPECT_NE(code->palette().color(QPalette::Base), editable);
    lockField(code, false);
    EXPECT_FALSE(code->isReadOnly());
    EXPECT_TRUE(code->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(code->palette().color(QPalette::Base), editable);
}

// Two fields whose checks refuse: moving from one to the other runs the first check once, and the
// focus goes back to it without the second field's check running (it used to ping-pong for ever).
TEST(Fields, ARefusedFieldTakesTheFocusBackWithoutSettingOffItsNeighbour)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* exit = new QLineEdit(&window);
    for (auto* f : {a, b, exit})
        layout->addWidget(f);
    int checksA = 0, checksB = 0;
    checkWhenLeft(a, [&] { ++checksA; return false; }, exit);
    checkWhenLeft(b, [&] { ++checksB; return false; }, exit);
    window.show();
    QApplication::setActiveWindow(&window);
    a->setFocus();
    settle();
    b->setFocus(Qt::MouseFocusReason);
    settle(300);
    EXPECT_EQ(checksA, 1);
    EXPECT_EQ(checksB, 0);
    EXPECT_TRUE(a->hasFocus());
    exit->setFocus(Qt::MouseFocusReason); // "Salir" leaves without a check
    settle(50);
    EXPECT_EQ(checksA, 1);
    EXPECT_TRUE(exit->hasFocus());
}

// A click past what a masked field holds puts the caret where typing goes.
TEST(Fields, AClickInAnEmptyMaskedFieldTypesFromItsFirstBlank)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QLineEdit* date = dateField("Fecha", &window);
    layout->addWidget(date);
    window.show();
    QApplication::setActiveWindow(&window);
    date->setFocus();
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
    QTest::keyClicks(date, "05032025");
    EXPECT_EQ(date->text(), "05-03-2025");
}
