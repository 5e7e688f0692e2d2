#pragma once
// What the company's first rows are written with: statements run in order, the first failure
// stops the rest and is reported.
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace cdb {
// Runs statements; the first failure stops and is reported.
struct Writer {
    QSqlDatabase& db;
    QString* error;
    bool ok = true;

    bool run(const QString& sql, const QVariantList& binds = {})
    {
        if (!ok)
            return false;
        QSqlQuery q(db);
        if (!q.prepare(sql)) {
            fail(q, sql);
            return false;
        }
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec()) {
            fail(q, sql);
            return false;
        }
        return true;
    }
    void fail(const QSqlQuery& q, const QString& sql)
    {
        ok = false;
        *error = q.lastError().text() + QStringLiteral(" [") + sql.left(120) + QStringLiteral("]");
    }
};

inline QString now() { return QDateTime::currentDateTime().toString(Qt::ISODate); }

} // namespace cdb
