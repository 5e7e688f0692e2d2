/*
 * Implements the shared fixture of screen and database tests. TestMessages answers the message
 * seam from queues the test fills, and it records every request. CompanyTest gives each test its
 * own company: a copy of a demo file template, or a fresh PostgreSQL copy. SetUp fills the app
 * context and installs the seam, the command observer and the end-program handler. TearDown
 * deletes leftover program windows, checks that no connection or queued answer is left, and undoes
 * the rest. Free helpers send keys to widgets and build call texts from parameters.
 */
#include "support/fixtures.h"
#include "companydb/clock.h"
#include "support/postgres.h"

#include "companydb/database.h"
#include "companydb/upgrade.h"
#include "base/appcontext.h"
#include "base/dbcommand.h"
#include "base/formats.h"
#include "widgets/window.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

MsgAnswer TestMessages::message(const MessageShown& m)
{
    shown.push_back(m);
    // The entry in underProgress is pushed beside each entry in shown, so both lists stay the same
    // length.
    underProgress.push_back(progressOnScreen());
    // An Ok-only box needs no queued answer. A question without one fails the test and gets the
    // refusing answer: No for a yes/no question, Cancel otherwise.
    if (m.buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (answers.empty()) {
        ADD_FAILURE() << "question without a queued answer: " << m.text.toStdString();
        return m.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> TestMessages::input(const InputRequest& r)
{
    inputRequests.push_back(r);
    if (inputs.empty()) {
        ADD_FAILURE() << "input box without a queued answer: " << r.prompt.toStdString();
        return std::nullopt;
    }
    const std::optional<QString> a = inputs.front();
    inputs.pop_front();
    return a;
}

QString TestMessages::fileName(const FileDialogRequest& r)
{
    fileRequests.push_back(r);
    // Running out of queued names is not a failure, because an empty name stands for a cancelled
    // dialog.
    if (files.empty())
        return QString();
    const QString f = files.front();
    files.pop_front();
    return f;
}

bool TestMessages::openFile(const QString& path)
{
    opened << path;
    return openSucceeds;
}

void TestMessages::busy(bool on) { busyChanges.push_back(on); }

bool TestMessages::progress(const ProgressReport& p)
{
    progressReports.push_back(p);
    // Only a cancellable report whose count has reached stopAtStep returns false. With stopAtStep
    // 3, the reports for done 0, 1 and 2 go on and the one for 3 stops. With -1, every report goes
    // on.
    return !(p.cancellable && stopAtStep >= 0 && p.done >= stopAtStep);
}

bool TestMessages::progressOnScreen() const
{
    // Only the last report counts.
    return !progressReports.empty() && !progressReports.back().finished && !progressReports.back().hidden;
}

QStringList TestMessages::texts() const
{
    QStringList l;
    for (const auto& m : shown)
        l << m.text;
    return l;
}

// The demo company file is made once per build, day and schema version, by the first test process
// that needs it, next to the test programs; every test copies it. It is written under a name of the
// process's own and renamed into place when whole, so another process never copies half of it.
// Files of earlier builds (and halves a killed process left) go when a new one is made.
static QString templateDatabase()
{
    static QString path;
    static QString tag;
    // The tag is compared on every call because it holds the day, so a run that passes midnight
    // makes a new template.
    if (path.isEmpty() || tag != demoTemplateTag()) {
        tag = demoTemplateTag();
        const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/plantillas"));
        path = folder.filePath(QStringLiteral("plantilla-%1.cbdb").arg(tag));
        if (QFile::exists(path))
            return path;
        if (!folder.mkpath(QStringLiteral(".")))
            qFatal("demo database: cannot make %s", qPrintable(folder.path()));
        // The pid in the name keeps processes that build at the same moment from writing to one
        // file.
        const QString building = folder.filePath(QStringLiteral("haciendo-%1-%2.cbdb").arg(QCoreApplication::applicationPid()).arg(tag));
        QFile::remove(building);
        cdb::Database::CreateOptions o;
        o.demo = true;
        o.adminPassword = QStringLiteral("admin");
        o.companyName = QStringLiteral("Distribuidora La Ceiba, S.A.");
        QString e;
        if (!cdb::Database::create(building, o, &e))
            qFatal("demo database: %s", qPrintable(e));
        cdb::Database::closeAll(); // the copy must hold everything, nothing left in a -wal file
        // rename(2) puts it in place at once (over one another process made meanwhile: both are whole)
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
            qFatal("demo database: cannot move %s into place", qPrintable(building));
        // The build is the last '_' field of the tag. Files of any other build are removed,
        // whether finished or half made. Files of this build from other days are kept.
        const QString build = tag.section(u'_', -1);
        for (const QFileInfo& old : folder.entryInfoList({QStringLiteral("plantilla-*.cbdb"), QStringLiteral("haciendo-*.cbdb")}, QDir::Files))
            if (old.completeBaseName().section(u'_', -1) != build)
                QFile::remove(old.filePath());
    }
    return path;
}

void CompanyTest::SetUp()
{
    // On PostgreSQL, a missing cluster skips or fails the test before any context is set.
    if (onPostgres()) {
        REQUIRE_POSTGRES();
        QString e;
        dbPath = freshPostgresCompany(&e);
        ASSERT_FALSE(dbPath.isEmpty()) << e.toStdString();
    } else {
        const QString source = templateDatabase();
        dbPath = dir.filePath(QStringLiteral("empresa.cbdb"));
        ASSERT_TRUE(QFile::copy(source, dbPath));
        QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    // The context is reset before it is filled, so nothing set by an earlier test carries over.
    resetAppContext();
    setProgramFolder(dir.path());
    setDisplayLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    AppContext& c = appContext();
    c.moduleCode = QStringLiteral("CB");
    c.programVersion = QStringLiteral(CALDORA_VERSION); // the build's version (CMakeLists.txt)
    c.buildDate = QStringLiteral("20-MAR-2025");
    c.configPath = dir.filePath(QStringLiteral("Caldo.ini"));
    c.connectionString = connectionStringFor(dbPath);
    c.userId = QStringLiteral("demo");
    c.userName = QStringLiteral("Usuario de Demostración");
    c.accountMask = QStringLiteral("#-#-##-###");
    c.userListQuery = QStringLiteral("EXEC cdxGetUsuarios @OPCION='C'");
    setMessageSeam(&messages);
    // Every command text sent through the command layer lands in `commands`, which takeCommands
    // drains.
    DbCommand::setObserver([this](const QString& t) { commands << t; });
    // Ending the program only counts up, so the test process keeps running and the test can check
    // programEnded.
    setEndProgramHandler([this] { ++programEnded; });
}

void CompanyTest::TearDown()
{
    QList<QPointer<QWidget>> windows;
    // Only program windows without a parent are listed, because children go with their parents.
    // QPointer turns null when a listed window dies along with an earlier one, and deleting null
    // does nothing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Window*>(w) && !w->parentWidget())
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data(); // children go with their parents
    // Widgets that asked for deleteLater are destroyed here, before the connections are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DbCommand::openConnections(), 0) << "an operation left its connection open";
    // Leftover connections are closed even after the check fails, so the next test starts with
    // none.
    while (DbCommand::openConnections() > 0)
        DbCommand::close();
    EXPECT_TRUE(messages.answers.empty()) << "a queued answer was never asked for";
    DbCommand::setObserver(nullptr);
    setMessageSeam(nullptr);
    cdb::Database::closeAll();
    if (onPostgres() && !dbPath.isEmpty())
        dropPostgresCompany(dbPath);
    resetAppContext();
}

cdb::Result CompanyTest::db(const QString& text)
{
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    if (!d) {
        ADD_FAILURE() << e.toStdString();
        return r;
    }
    if (!d->execute(text, &r, &e))
        ADD_FAILURE() << e.toStdString() << " <- " << text.toStdString();
    return r;
}

cdb::Result CompanyTest::sql(const QString& statement)
{
    QString e;
    auto d = cdb::Database::open(dbPath, &e);
    cdb::Result r;
    if (!d || !d->sql(statement, &r, &e))
        ADD_FAILURE() << e.toStdString() << " <- " << statement.toStdString();
    return r;
}

QString CompanyTest::sideAddress(const QString& name) const
{
    // On PostgreSQL, the name is appended to the database part of the address. For example,
    // '.../cdbt_42_1?host=h' with 'otra' becomes '.../cdbt_42_1_otra?host=h'. The pattern needs a
    // '?' after the database name.
    return onPostgres() ? QString(dbPath).replace(QRegularExpression("/([^/?]+)\\?"), "/\\1_" + name + "?") : dir.filePath(name + ".cbdb");
}

void createCompany(const QString& address)
{
    cdb::Database::CreateOptions o;
    o.adminPassword = "x";
    QString e;
    ASSERT_TRUE(cdb::Database::create(address, o, &e)) << e.toStdString();
}

void createVersionOneCompany(const QString& address, std::initializer_list<const char*> statements)
{
    // The limit makes the created company stop at schema version 1, which the assertion below
    // checks.
    cdb::limitSchemaVersionForTesting(1);
    ASSERT_NO_FATAL_FAILURE(createCompany(address));
    {
        QString e;
        auto old = cdb::Database::open(address, &e);
        ASSERT_TRUE(old) << e.toStdString();
        ASSERT_EQ(old->schemaVersion(), 1);
        cdb::Result r;
        for (const char* s : statements)
            ASSERT_TRUE(old->sql(QString::fromUtf8(s), &r, &e)) << e.toStdString() << " <- " << s;
    }
    cdb::Database::close(address);
    cdb::clearUpgradeStepsForTesting();
}

void CompanyTest::writeCompanies(const QVector<CompanyEntry>& more)
{
    // The test's own company is always the first entry.
    QVector<CompanyEntry> entries{CompanyEntry{"Distribuidora La Ceiba, S.A.", dbPath, "CaldoraOne", "", "", "0"}};
    entries += more;
    writeCompanyEntries(dir.filePath("Caldo.ini"), entries);
}

QStringList CompanyTest::takeCommandsAsSent()
{
    QStringList c = commands;
    commands.clear();
    return c;
}

QStringList CompanyTest::takeCommands()
{
    // The pattern is anchored at the end, so 'X,@A=1,@Version=7' becomes 'X,@A=1'.
    static const QRegularExpression version(QStringLiteral(",@Version=\\d+$"));
    QStringList c = takeCommandsAsSent();
    for (QString& text : c)
        text.remove(version);
    return c;
}

QWidget* findWindow(const QString& objectName)
{
    // Hidden windows are passed over, so a window that was closed but still exists is not found.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return w;
    return nullptr;
}

void pressKey(QWidget* widget, int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

QStringList tabWalk(QWidget* window, int steps)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QWidget* f = QApplication::focusWidget();
        // A result shorter than `steps` that ends in '(none)' shows that the focus left the
        // window.
        if (!f || f->window() != window) {
            names << "(none)";
            break;
        }
        names << f->objectName();
        pressKey(f, Qt::Key_Tab, "\t");
    }
    return names;
}

void settle(int ms)
{
    // Events run both before and after the wait, so ones posted while others are handled also run,
    // even when ms is 0.
    QCoreApplication::processEvents();
    QTest::qWait(ms);
    QCoreApplication::processEvents();
}

QString statusOf(const cdb::Result& r)
{
    const int c = r.column(u"Error");
    return r.rows.empty() || c < 0 ? QStringLiteral("<sin fila>") : r.rows[0][c].toString();
}

QString isoToday() { return cdb::today().toString(Qt::ISODate); }

QString withParams(const QString& head, QList<QPair<QString, QString>> params, const QString& overrides)
{
    // Example: 'EXEC p' with [(Codigo,1),(Nombre,A)] and '@nombre=B,@Extra=2' gives 'EXEC
    // p,@Codigo=1,@Nombre=B,@Extra=2'. The match keeps the original spelling of Nombre, and Extra
    // is appended at the end.
    for (const QString& o : overrides.split(QStringLiteral(",@"), Qt::SkipEmptyParts)) {
        const QString item = o.startsWith(u'@') ? o.mid(1) : o;
        const qsizetype eq = item.indexOf(u'=');
        bool replaced = false;
        // Every parameter of that name is replaced, not only the first.
        for (auto& p : params)
            if (p.first.compare(item.left(eq), Qt::CaseInsensitive) == 0) {
                p.second = item.mid(eq + 1);
                replaced = true;
            }
        if (!replaced)
            params.append({item.left(eq), item.mid(eq + 1)});
    }
    QString text = head;
    for (const auto& p : params)
        text += QStringLiteral(",@") + p.first + u'=' + p.second;
    return text;
}
