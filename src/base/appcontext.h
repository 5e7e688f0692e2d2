#pragma once
// The one process-wide record of the running program.
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QObject>

struct AppContext {
    // Set by the entry routine.
    QString moduleCode;
    bool autoLogin = false;
    QString argUser, argPassword, argCompany;
    QString programVersion;
    QString buildDate;
    QString configPath;

    // Set by the login.
    bool mustChangePassword = false;
    QString connectionString;
    QString userName;
    QString userId;
    QString companyName;
    QString server;

    // Company settings (SYSDATA), loaded once after login.
    QString corporateName;
    QString salesCurrency;
    qint16 logoIndex = 0;
    QString accountMask;

    // Hand-over values between windows.
    QString userListQuery;
    QString userListQuerySaved;
    QString accessListQuery;
    QString accessGrantCommand;
    QString accessRevokeCommand;
    bool isNewRecord = false;
    QPointer<QObject> returnWindow;
    QPointer<QObject> returnWindow2;

    // The company logos, indexed from 1: 1 to 26 built in, 27 the company's own picture.
    QVector<QPixmap> logoPictures; // [0] unused
    QPixmap logo(int index) const;
};

// The running program's context.
AppContext& appContext();
// Puts every field back to its state before the entry routine (tests use it).
void resetAppContext();

// The folder of the program file, where Caldo.ini and the updater live.
QString programFolder();
void setProgramFolder(const QString& folder); // tests point it elsewhere

// The connection string of a company server: the fixed template + server + network library.
// The database login's password comes from the setting CALDORA_DB_PASSWORD (same default as ever).
QString connectionStringFor(const QString& server);

// The code laid into the company's account-code format; "" with no format; "Error" when it does not fit.
QString formatAccount(const QString& code);
// The code as the screens and reports show it: laid into the company's account-code format, or the
// plain code when the company has no format (so such a company still sees and keeps its accounts);
// "Error" when it does not fit the format.
QString shownAccount(const QString& code);
