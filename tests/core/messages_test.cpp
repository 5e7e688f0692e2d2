// The message seam: what the screens ask and show goes through it, and tests answer it.
#include "support/fixtures.h"

#include "widgets/application.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <sys/stat.h>
#include <gtest/gtest-spi.h>

class Seam : public ::testing::Test {
protected:
    void SetUp() override { setMessageSeam(&messages); }
    void TearDown() override { setMessageSeam(nullptr); }
    TestMessages messages;
};

TEST_F(Seam, QuestionsTakeTheQueuedAnswersAndAnUnqueuedQuestionFailsTheTest)
{
    messages.answers = {MsgAnswer::No, MsgAnswer::Yes};
    EXPECT_FALSE(askYesNo("¿Borrar?", "Eliminar?"));
    EXPECT_TRUE(askYesNo("¿Seguro?", "Eliminar?"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    showError("Codigo Invalido"); // a message with only OK needs no answer
    EXPECT_EQ(messages.last(), "Codigo Invalido");
    EXPECT_NONFATAL_FAILURE(askYesNo("Desea eliminar la conexion [X]?", "Eliminar?"), "Desea eliminar la conexion [X]?");
    EXPECT_NONFATAL_FAILURE(inputBox("Número de cheque:", "Cheque"), "Número de cheque:");
}

TEST_F(Seam, InputBoxesFileDialogsAndOpeningFiles)
{
    messages.inputs = {QString("1234"), std::nullopt};
    EXPECT_EQ(inputBox("Número de cheque:", "Cheque", "1"), QString("1234"));
    EXPECT_EQ(inputBox("Número de cheque:", "Cheque"), std::nullopt); // cancelled
    EXPECT_EQ(messages.inputRequests[0].defaultText, "1");

    messages.files = {"/tmp/estado.xlsx"};
    EXPECT_EQ(saveFileName("Guardar", "Libros de Excel (*.xlsx)", "estado.xlsx"), "/tmp/estado.xlsx");
    EXPECT_EQ(openFileName("Abrir", "Libros de Excel (*.xlsx)"), ""); // cancelled
    ASSERT_EQ(messages.fileRequests.size(), 2u);
    EXPECT_TRUE(messages.fileRequests[0].save);
    EXPECT_EQ(messages.fileRequests[0].filter, "Libros de Excel (*.xlsx)");
    EXPECT_FALSE(messages.fileRequests[1].save);

    EXPECT_TRUE(openWithDesktop("/tmp/estado.xlsx"));
    messages.openSucceeds = false;
    EXPECT_FALSE(openWithDesktop("/tmp/otro.pdf"));
    EXPECT_EQ(messages.opened, QStringList({"/tmp/estado.xlsx", "/tmp/otro.pdf"}));
    EXPECT_TRUE(messages.last().contains("/tmp/otro.pdf")); // said, not silent
    EXPECT_EQ(messages.shown.back().title, "Info");           // as information: the file was written
    EXPECT_EQ(messages.shown.back().icon, MsgIcon::Information);
}

TEST_F(Seam, BusyStateNestsAndProgressCountsAndStops)
{
    {
        BusyState outer;
        BusyState inner;
    }
    EXPECT_EQ(messages.busyChanges, std::vector<bool>({true, false}));

    {
        Progress p("Cargando movimientos", 5, false);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(p.step());
    }
    ASSERT_EQ(messages.progressReports.size(), 7u); // 0 de 5 ... 5 de 5, then finished
    EXPECT_EQ(messages.progressReports[3].text, "3 de 5");
    EXPECT_TRUE(messages.progressReports.back().finished);

    messages.progressReports.clear();
    messages.stopAtStep = 2;
    int done = 0;
    {
        Progress p("Cargando movimientos", 10, true);
        while (p.step())
            ++done;
        EXPECT_TRUE(p.cancelled());
    }
    EXPECT_EQ(done, 1); // the user stopped the loop at the second step
    Progress fixed("Sin cancelar", 3, false); // a loop that may not stop ignores the request
    EXPECT_TRUE(fixed.step());
    EXPECT_TRUE(fixed.step());
    EXPECT_FALSE(fixed.cancelled());

    messages.progressReports.clear();
    {
        Progress rows("Carga", 1250, false, "fila");
        rows.setDone(1000);
    }
    EXPECT_EQ(messages.progressReports[0].text, "fila 0 de 1,250");
    EXPECT_EQ(messages.progressReports[1].text, "fila 1,000 de 1,250");
}

// A message, question, input box or file dialog asked in the middle of a loop never sits under the
// loop's progress box: the box steps aside while it is open and comes back, where it stood, once
// it is answered; a message after the loop has nothing to step around.
TEST_F(Seam, TheProgressBoxStepsAsideWhileAMessageIsOpen)
{
    messages.answers = {MsgAnswer::Yes};
    messages.inputs = {QString("7")};
    messages.files = {"/tmp/carga.xlsx"};
    {
        Progress rows("Carga", 3, true, "fila");
        rows.step();
        showError("Fila 3 (celda C3): La cuenta bancaria no existe o no está activa.");
        EXPECT_TRUE(askYesNo("¿Seguir?", "Carga"));
        EXPECT_EQ(inputBox("Número:", "Carga"), QString("7"));
        EXPECT_EQ(openFileName("Abrir", "Libros de Excel (*.xlsx)"), "/tmp/carga.xlsx");
        EXPECT_TRUE(messages.progressOnScreen()); // back after each answer
        {
            Progress inner("Detalle", 2, false);
            showError("Dentro");
            EXPECT_TRUE(messages.progressOnScreen());
            EXPECT_EQ(messages.progressReports.back().title, "Detalle");
        }
        showError("Fuera");
        EXPECT_EQ(messages.progressReports.back().title, "Carga");
        EXPECT_TRUE(rows.step());
        EXPECT_FALSE(rows.cancelled());
    }
    showError("Carga finalizada");
    EXPECT_EQ(messages.underProgress, std::vector<bool>(5, false));
    // around the first message: aside, then back with the same count
    const auto& r = messages.progressReports;
    ASSERT_GE(r.size(), 4u);
    EXPECT_FALSE(r[1].hidden);
    EXPECT_TRUE(r[2].hidden);
    EXPECT_FALSE(r[3].hidden);
    EXPECT_EQ(r[3].text, "fila 1 de 3");
    EXPECT_TRUE(r.back().finished);
    // it stepped aside for the message, the question, the input box, the file dialog, and the
    // messages in and after the inner loop
    const auto aside = std::count_if(r.begin(), r.end(), [](const ProgressReport& p) { return p.hidden; });
    EXPECT_EQ(aside, 6);
}

// With the program's own dialogs: the progress box on screen goes away while the message is open,
// Enter answers the message, and the box is back afterwards.
TEST(RealDialogs, AMessageInALoopIsAnsweredWithEnterAndTheProgressComesBack)
{
    setMessageSeam(nullptr);
    auto progressBox = []() -> QProgressDialog* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    };
    Progress rows("Carga de movimientos desde Excel", 10, false, "fila");
    QElapsedTimer waited;
    waited.start();
    for (int i = 1; waited.elapsed() < 700; ++i) { // the box shows itself after half a second
        QTest::qWait(50);
        rows.setDone(std::min(i, 5));
    }
    ASSERT_NE(progressBox(), nullptr);
    bool progressUnder = true;
    QString answered;
    QTimer::singleShot(300, [&] {
        progressUnder = progressBox() != nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answered = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QTimer::singleShot(3000, [] { // never left hanging should Enter not reach it
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    EXPECT_EQ(messageBox("Fila 5 (celda C5): La cuenta bancaria no existe o no está activa.", "Error", MsgIcon::Information), MsgAnswer::Ok);
    EXPECT_EQ(answered, "Fila 5 (celda C5): La cuenta bancaria no existe o no está activa.");
    EXPECT_FALSE(progressUnder);
    QTest::qWait(50);
    ASSERT_NE(progressBox(), nullptr);
    EXPECT_EQ(progressBox()->labelText(), "fila 5 de 10");
}

TEST(Application, StandardButtonsInSpanishAndCaptionsLeftAlone)
{
    ASSERT_TRUE(loadSpanishTranslation()) << "Debian qt6-translations-l10n";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QString::fromUtf8("Sí"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text().remove(u'&'), "Aceptar");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Cancelar");
    // no display name of the program is set, so the window system adds nothing to a caption
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

namespace {

// Whether this process holds a lock on the file (the locks of the system's table, by process and inode).
bool holdsLock(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString pid = QStringLiteral(" %1 ").arg(QCoreApplication::applicationPid());
    const QString inode = QStringLiteral(":%1 ").arg(quint64(st.st_ino));
    for (const QString& line : QString::fromLatin1(locks.readAll()).split(u'\n'))
        if (line.contains(pid) && line.contains(inode))
            return true;
    return false;
}

} // namespace

// Locks on a file belong to the process, and closing any handle of the file lets go of all of
// them: a file dialog that opened the company file to guess its type would leave the company
// database's connection unlocked, for another program to checkpoint and remove its journal.
TEST(FileDialog, ListsTheFolderWithoutOpeningItsFiles)
{
    if (!QFile::exists(QStringLiteral("/proc/locks")))
        GTEST_SKIP() << "this system does not list its locks";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empresa.cbdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locks"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (a)")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")));
        ASSERT_TRUE(holdsLock(path));

        std::unique_ptr<QFileDialog> dialog(newFileDialog(nullptr, {true, QStringLiteral("Guardar"), QStringLiteral("Documentos PDF (*.pdf)"),
                                                                   dir.filePath(QStringLiteral("cheque.pdf"))}));
        dialog->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot); // every file shown, as with "*"
        dialog->setNameFilter(QStringLiteral("*"));
        dialog->show();
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // the folder is listed with each file's type
        QElapsedTimer t;
        t.start();
        QString type;
        while (type.isEmpty() && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QModelIndex file = model->index(path);
            if (file.isValid())
                type = model->type(file);
        }
        EXPECT_FALSE(type.isEmpty());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        dialog.reset();
        EXPECT_TRUE(holdsLock(path));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locks"));
}

// A bare suggested name starts in the user's documents (or home), never where the program was started.
TEST(FileDialog, ABareNameStartsInTheDocuments)
{
    const QString folder = fileDialogFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(folder == documents || folder == QDir::homePath()) << folder.toStdString();
    std::unique_ptr<QFileDialog> dialog(newFileDialog(nullptr, {true, QStringLiteral("Guardar como PDF"), QStringLiteral("Documento PDF (*.pdf)"),
                                                               QStringLiteral("arMovimientosP")}));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(dialog->selectedFiles().value(0), QDir(folder).filePath(QStringLiteral("arMovimientosP")));
}
