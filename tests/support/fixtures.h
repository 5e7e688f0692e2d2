#pragma once
// What screen and database tests share: a fresh demo company per test, the
// message seam answered by the test, and the command texts sent.
#include "companydb/dialect.h"
#include "companydb/result.h"
#include "base/inifile.h"
#include "widgets/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <initializer_list>
#include <optional>
#include <gtest/gtest.h>
#include <vector>

// Readable texts in failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The message seam of the tests. A question (a box with more than one button) or an input box
// that the test did not queue an answer for fails the test with its text: a question that
// should not have been asked never goes unnoticed.
class TestMessages final : public MessageSeam {
public:
    std::deque<MsgAnswer> answers;               // answers to questions, in order
    std::deque<std::optional<QString>> inputs;   // answers to input boxes (nothing = cancelled)
    std::deque<QString> files;                   // file dialog results, in order; when empty "" (cancelled)
    bool openSucceeds = true;                    // whether the desktop can open a file
    int stopAtStep = -1;                         // the user stops a cancellable loop at this step
    std::vector<MessageShown> shown;
    std::vector<InputRequest> inputRequests;
    std::vector<FileDialogRequest> fileRequests;
    QStringList opened;                          // files handed to the desktop
    std::vector<bool> busyChanges;               // busy on / off, in order
    std::vector<ProgressReport> progressReports;
    // Per message shown (as `shown`): whether a progress box was on screen under it (its last
    // report neither finished nor stepped aside).
    std::vector<bool> underProgress;

    MsgAnswer message(const MessageShown& m) override;
    std::optional<QString> input(const InputRequest& r) override;
    QString fileName(const FileDialogRequest& r) override;
    bool openFile(const QString& path) override;
    void busy(bool on) override;
    bool progress(const ProgressReport& p) override;

    QStringList texts() const;
    bool progressOnScreen() const;
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
    void clear() { shown.clear(); underProgress.clear(); }
};

// A demo company database of our own, logged in as "demo": a file, or a database on the test
// PostgreSQL cluster for the suites that run on both back-ends (CompanyDbTest).
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual cdb::Backend backend() const { return cdb::Backend::SQLite; }
    bool onPostgres() const { return backend() == cdb::Backend::PostgreSQL; }

    // Runs a command text straight on the company database (no seam, no log); fails the test on error.
    cdb::Result db(const QString& text);
    // The texts sent through the command layer since the last call, then forgets them: as a SQL
    // Server company receives them, without the version an editor's save adds for the company
    // database (",@Version=n" at the end; see takeCommandsAsSent).
    QStringList takeCommands();
    // The same, exactly as sent.
    QStringList takeCommandsAsSent();
    // Writes Caldo.ini in the program folder: the demo company first, then the given entries.
    void writeCompanies(const QVector<CompanyEntry>& more = {});
    // Plain SQL on the company database, to look at what a screen wrote.
    cdb::Result sql(const QString& statement);
    // Another company database of the same back-end, beside the test's.
    QString sideAddress(const QString& name) const;

    // The table of an editor's save rules, run row by row: `open()` gives a fresh editor, `fill(editor,
    // row)` types the row into it, then "Grabar" is pressed. A row whose `message` is not empty must show
    // exactly that message (title "Error"), send nothing that starts with `saveCall` and keep the editor
    // open (the runner then leaves it with "Salir"); a row without one must show nothing, send one such
    // command and close the editor. Returns the save commands sent, in order.
    template <class Row, class Open, class Fill>
    QStringList runSaveTable(const std::vector<Row>& rows, Open open, Fill fill, const QString& saveCall);

    QTemporaryDir dir;
    QString dbPath; // the company's address: a file path, or a postgresql:// address
    TestMessages messages;
    QStringList commands;
    int programEnded = 0;
};

// The same tests on the embedded file and on PostgreSQL:
//     class Catalogs : public CompanyDbTest {};
//     TEST_P(Catalogs, ...) { ... }
//     BOTH_BACKENDS(Catalogs);
class CompanyDbTest : public CompanyTest, public ::testing::WithParamInterface<cdb::Backend> {
protected:
    cdb::Backend backend() const override { return GetParam(); }
};
std::string backendName(const ::testing::TestParamInfo<cdb::Backend>& info);
#define BOTH_BACKENDS(suite)                                                                                           \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(cdb::Backend::SQLite, cdb::Backend::PostgreSQL), backendName)

// Makes a company at `address` (a file path or a postgresql:// address) without the demo, as the
// tool's init does; fails the test, fatally, when it cannot.
void createCompany(const QString& address);
// Makes a company at `address` as a program of schema version 1 wrote it, runs `statements` in it,
// closes it and lifts the limit again: the next open upgrades it. Fails the test, fatally, on any error.
void createVersionOneCompany(const QString& address, std::initializer_list<const char*> statements);

// The `Error` of a status row ("<sin fila>" when the answer has none).
QString statusOf(const cdb::Result& r);
// Today as the company database takes a date ('yyyy-MM-dd').
QString isoToday();
// A call with its parameters, some of them replaced or added by `overrides` ("@Name=value,@Other=value";
// names compare without case).
QString withParams(const QString& head, QList<QPair<QString, QString>> params, const QString& overrides);

// A top-level window of the program by its name, or null.
QWidget* findWindow(const QString& objectName);

// Sends a key as the window system does, with the text it types ("\t" for Tab, "\x7f" for Delete).
void pressKey(QWidget* widget, int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The names of the controls that Tab visits in a window, from the one with the focus, by pressing Tab.
QStringList tabWalk(QWidget* window, int steps);

template <class T>
T* child(QWidget* window, const char* name)
{
    T* w = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

// Lets posted events (activation, deferred focus) run.
void settle(int ms = 0);

template <class Row, class Open, class Fill>
QStringList CompanyTest::runSaveTable(const std::vector<Row>& rows, Open open, Fill fill, const QString& saveCall)
{
    QStringList saves;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " of the table");
        QPointer<QWidget> editor = open();
        if (!editor) {
            ADD_FAILURE() << "no editor";
            return saves;
        }
        fill(editor.data(), row);
        messages.clear();
        takeCommands();
        editor->findChild<QAbstractButton*>(QStringLiteral("btActualizar"))->click();
        settle();
        QStringList sent;
        for (const QString& c : takeCommands())
            if (c.startsWith(saveCall))
                sent << c;
        const QString message = QString::fromUtf8(row.message);
        if (!message.isEmpty()) {
            EXPECT_EQ(messages.texts(), QStringList({message}));
            if (!messages.shown.empty())
                EXPECT_EQ(messages.shown[0].title, "Error");
            EXPECT_TRUE(sent.isEmpty()) << sent.join(u'\n').toStdString();
            EXPECT_TRUE(editor && editor->isVisible()) << "the editor closed";
            if (editor)
                editor->findChild<QAbstractButton*>(QStringLiteral("btRegresar"))->click();
            settle();
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
            EXPECT_EQ(sent.size(), 1);
            saves += sent;
        }
        EXPECT_TRUE(editor.isNull() || !editor->isVisible()) << "the editor stayed open";
    }
    return saves;
}
