#include "widgets/fields.h"
#include "base/formats.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QClipboard>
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

// A check box is a field like any other: Enter moves on and leaves it as it is.
TEST(KeyFilters, EnterOnAButtonPressesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* tick = new QCheckBox("Deposito Manual", &window);
    auto* save = new QPushButton("Grabar", &window);
    auto* leave = new QPushButton("Salir", &window);
    layout->addWidget(field);
    layout->addWidget(tick);
    layout->addWidget(save);
    layout->addWidget(leave);
    int saved = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saved; });
    useEnterEscNavigation(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(tick->hasFocus());
    QTest::keyClick(tick, Qt::Key_Return);
    EXPECT_FALSE(tick->isChecked());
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

// A click on a button that takes the focus from a refused field does not run the button; once
// the field is accepted, the same click does.
TEST(Fields, AClickThatLeavesARefusedFieldDoesNotRunItsButton)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* save = new QPushButton(QStringLiteral("Grabar"), &window);
    layout->addWidget(field);
    layout->addWidget(save);
    bool valid = false;
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    checkWhenLeft(field, [&] { return valid; });
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    settle();
    QTest::mouseClick(save, Qt::LeftButton);
    settle(50);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(save->isDown());
    valid = true;
    QTest::mouseClick(save, Qt::LeftButton);
    settle(50);
    EXPECT_EQ(saves, 1);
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

// A number field takes no more digits than its value can hold, typed or pasted: an edit that would
// give it more is refused whole (a paste is never cut short to fit), so what the field shows is
// always what is sent.
TEST(DigitLimits, TypedOrPastedTheFieldNeverHoldsMoreThanTheValueCan)
{
    enum Kind { Amount, Rate, Whole, Document, Sap };
    enum How { Type, Paste, Backspace };
    const struct {
        Kind kind;
        int maxLength; // the field's own length limit
        const char* start;
        How how;
        const char* input;
        const char* expected;
    } rows[] = {
        {Amount, 20, "", Type, "99999999999999999999", "9999999999999"},
        {Amount, 20, "", Paste, "99999999999999999999", ""},
        {Amount, 20, "", Paste, "9,999,999,999,999.99", "9,999,999,999,999.99"},
        {Amount, 20, "", Paste, "10000000000000", ""},
        {Amount, 20, "", Type, "12.345", "12.34"},
        {Amount, 20, "", Paste, "12.345", ""},
        {Amount, 20, "", Paste, " 12.50 ", " 12.50 "},
        {Amount, 20, "", Paste, "000000001.5", "000000001.5"}, // leading zeros hold no value
        {Amount, 20, "", Paste, "12abc", ""},
        {Amount, 20, "", Paste, "-5", ""},
        {Amount, 20, "", Paste, "1e5", ""},
        {Amount, 20, "", Paste, "1.2,5", ""},
        {Amount, 20, "", Paste, "1,,,,,,,,,,,,,,,,,,,,2", ""}, // longer than the field
        {Amount, 20, "1,234.50", Type, "9", "1,234.50"},
        {Amount, 20, "1,234", Paste, "5678901234", "1,234"},
        {Amount, 20, "1,234", Paste, "567890123", "1,234567890123"},
        {Amount, 25, "99,999,999,999,999.00", Backspace, "", "99,999,999,999,999.0"}, // written by the program
        {Rate, 25, "", Type, "123456789.123456789", "1234567.12345678"},
        {Rate, 15, "", Paste, "1234567.123456789", ""}, // would be cut to 15 characters
        {Rate, 15, "", Paste, "1234567.1234567", "1234567.1234567"},
        {Whole, 20, "", Type, "12345678901234567890", "123456789012345"},
        {Whole, 20, "", Paste, "1234567890123456", ""},
        {Whole, 20, "", Paste, "1,000", "1,000"},
        {Whole, 20, "", Paste, "1.5", ""},
        {Document, 18, "", Type, "12345678901234567890", "123456789012345678"},
        {Document, 18, "", Paste, "12345678901234567890", ""},
        {Document, 18, "", Paste, "007", "007"},
        {Document, 18, "", Paste, "1,000", ""},
        {Document, 18, "", Paste, " 7", ""},
        {Sap, 15, "", Paste, "4455a", ""},
        {Sap, 15, "", Paste, "0000000000000001", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "start \"" << row.start << "\", input \"" << row.input << "\"");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QLineEdit* field = textField("Valor", row.maxLength, &window);
        layout->addWidget(field);
        switch (row.kind) {
        case Amount: useDecimalKeys(field); limitDigits(field, kAmountDigits); break;
        case Rate: useDecimalKeys(field); limitDigits(field, kRateDigits); break;
        case Whole: useDigitKeys(field); limitDigits(field, kWholeDigits); break;
        case Document: useDigitKeys(field); limitToDigits(field, kDocumentNumberDigits); break;
        case Sap: useDigitKeys(field); limitToDigits(field, 15); break;
        }
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        field->setText(QString::fromUtf8(row.start));
        field->end(false);
        switch (row.how) {
        case Type: QTest::keyClicks(field, QString::fromUtf8(row.input)); break;
        case Paste:
            QApplication::clipboard()->setText(QString::fromUtf8(row.input));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            break;
        case Backspace: pressKey(field, Qt::Key_Backspace, "\b"); break;
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(row.expected));
    }
}

namespace {
// One character as the window system sends it: the key and the text it types.
void typeAsKeys(const QString& text)
{
    for (const QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == u'-')
            key = Qt::Key_Minus;
        else if (c == u'/')
            key = Qt::Key_Slash;
        else if (c == u'.')
            key = Qt::Key_Period;
        pressKey(QApplication::focusWidget(), key, QString(c));
    }
}
} // namespace

// "01-sep-2026" typed with its dashes: each separator moves to the date's next section, never to the
// next field; Tab and Enter leave the date.
TEST(Fields, ADateIsTypedAsItIsShown)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    const char* typed[] = {"01-sep-2026", "01-sept-2026", "01/09/2026", "1-9-2026", "01-SEP-2026", "01.sep.2026",
                           "01-09-2026", "1/sep/2026"};
    for (const char* text : typed) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QDateEdit* date = datePicker("Fecha", &window);
        auto* numero = new QLineEdit(&window);
        layout->addWidget(date);
        layout->addWidget(numero);
        useEnterEscNavigation(&window);
        date->setDate(QDate(2025, 3, 5));
        window.show();
        QApplication::setActiveWindow(&window);
        date->setFocus(Qt::TabFocusReason);
        typeAsKeys(QString::fromLatin1(text));
        EXPECT_EQ(date->date(), QDate(2026, 9, 1)) << text << " shows " << date->text().toStdString();
        EXPECT_EQ(date->text(), "01-sep-2026") << text;
        EXPECT_TRUE(date->hasFocus()) << text;
        EXPECT_EQ(numero->text(), "") << text;
        pressKey(QApplication::focusWidget(), Qt::Key_Tab, "\t");
        EXPECT_TRUE(numero->hasFocus()) << text;
        pressKey(numero, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
        EXPECT_TRUE(date->hasFocus()) << text;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(numero->hasFocus()) << text;
        EXPECT_EQ(date->date(), QDate(2026, 9, 1)) << text;
    }
}

// A date picker shows its month in three letters, as the lists and reports do ("sep", where the
// language writes "sept"), and its sections stay where they show: the year is the year.
TEST(Fields, ADatePickerShowsTheMonthInThreeLetters)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QDateEdit* date = datePicker("Fecha", &window);
    layout->addWidget(date);
    window.show();
    QApplication::setActiveWindow(&window);
    date->setFocus(Qt::TabFocusReason);
    auto* inner = date->findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    for (int m = 1; m <= 12; ++m) {
        date->setDate(QDate(2026, m, 1));
        EXPECT_EQ(date->text(), fmtDate(QDate(2026, m, 1))) << m;
        EXPECT_EQ(date->text().section(u'-', 1, 1).size(), 3) << m;
    }
    date->setDate(QDate(2026, 9, 1));
    EXPECT_EQ(date->text(), "01-sep-2026");
    EXPECT_EQ(inner->text(), "01-sep-2026");
    date->setSelectedSection(QDateTimeEdit::YearSection);
    EXPECT_EQ(inner->selectedText(), "2026");
    date->setSelectedSection(QDateTimeEdit::MonthSection);
    EXPECT_EQ(inner->selectedText(), "sep");
    // the arrows step the month and the year as they show
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->text(), "01-oct-2026");
    QTest::keyClick(date, Qt::Key_Down);
    EXPECT_EQ(date->text(), "01-sep-2026");
    date->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->text(), "01-sep-2027");
    EXPECT_EQ(inner->selectedText(), "2027");
    EXPECT_EQ(date->date(), QDate(2027, 9, 1));
}

// A click in the day selects it: the date typed after it replaces the whole date, the day too.
TEST(Fields, AClickInADateSelectsTheSectionTypedOver)
{
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QDateEdit* date = datePicker("Fecha", &window);
    auto* numero = new QLineEdit(&window);
    layout->addWidget(date);
    layout->addWidget(numero);
    date->setDate(QDate(2025, 3, 13));
    window.show();
    QApplication::setActiveWindow(&window);
    numero->setFocus();
    auto* inner = date->findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    const QPoint day(inner->fontMetrics().horizontalAdvance("1") + 4, inner->height() / 2);
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, day);
    QApplication::processEvents();
    ASSERT_TRUE(date->hasFocus());
    EXPECT_EQ(date->currentSection(), QDateTimeEdit::DaySection);
    typeAsKeys("01-sep-2026");
    EXPECT_EQ(date->date(), QDate(2026, 9, 1)) << date->text().toStdString();
    EXPECT_TRUE(date->hasFocus());
}
