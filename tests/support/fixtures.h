#pragma once
// What screen and database tests share: a fresh demo company per test, the
// message seam answered by the test, and the command texts sent.
#include "companydb/result.h"
#include "core/inifile.h"
#include "core/messages.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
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

    MsgAnswer message(const MessageShown& m) override;
    std::optional<QString> input(const InputRequest& r) override;
    QString fileName(const FileDialogRequest& r) override;
    bool openFile(const QString& path) override;
    void busy(bool on) override;
    bool progress(const ProgressReport& p) override;

    QStringList texts() const;
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
    void clear() { shown.clear(); }
};

// A demo company database of our own, logged in as "demo".
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a command text straight on the company database (no seam, no log); fails the test on error.
    cdb::Result db(const QString& text);
    // The texts sent through the command layer since the last call, then forgets them.
    QStringList takeCommands();
    // Writes Caldo.ini in the program folder: the demo company first, then the given entries.
    void writeCompanies(const QVector<CompanyEntry>& more = {});
    // Plain SQL on the company database, to look at what a screen wrote.
    cdb::Result sql(const QString& statement);

    QTemporaryDir dir;
    QString dbPath;
    TestMessages messages;
    QStringList commands;
    int programEnded = 0;
};

// A top-level window of the program by its name, or null.
QWidget* findWindow(const QString& objectName);

template <class T>
T* child(QWidget* window, const char* name)
{
    T* w = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << "no control " << name;
    return w;
}

// Lets posted events (activation, deferred focus) run.
void settle(int ms = 0);
