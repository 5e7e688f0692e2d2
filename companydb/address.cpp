#include "companydb/address.h"

#include <QUrl>
#include <QUrlQuery>

namespace cdb {

// The login user is fixed; the password comes from CALDORA_DB_PASSWORD, with a built-in fallback
// when that variable is unset or empty.
Login fixedLogin()
{
    const QByteArray v = qgetenv("CALDORA_DB_PASSWORD");
    return {QStringLiteral("cdx"), v.isEmpty() ? QStringLiteral("+-572814") : QString::fromLocal8Bit(v)};
}

bool isPostgresAddress(const QString& address)
{
    // The scheme test ignores case and surrounding whitespace.
    const QString a = address.trimmed();
    return a.startsWith(u"postgresql://", Qt::CaseInsensitive) || a.startsWith(u"postgres://", Qt::CaseInsensitive);
}

QString PostgresAddress::shown() const
{
    QString s = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        s += user + u'@';
    if (!host.startsWith(u'/'))
        s += host;
    if (port > 0 && !host.startsWith(u'/'))
        s += u':' + QString::number(port);
    s += u'/' + database;
    if (host.startsWith(u'/'))
        s += QStringLiteral("?host=") + host + (port > 0 ? QStringLiteral("&port=%1").arg(port) : QString());
    return s;
}

QString shownAddress(const QString& address)
{
    if (!isPostgresAddress(address))
        return address;
    PostgresAddress a;
    QString ignored;
    if (parsePostgresAddress(address, &a, &ignored))
        return a.shown();
    // not a valid address: still nothing between "//" and "@" is shown but the user
    QString s = address.trimmed();
    const qsizetype start = s.indexOf(QStringLiteral("//")) + 2;
    qsizetype end = s.indexOf(u'/', start);
    if (end < 0)
        end = s.size();
    const qsizetype at = s.lastIndexOf(u'@', end - 1);
    if (at >= start) {
        const qsizetype colon = s.indexOf(u':', start);
        if (colon >= 0 && colon < at)
            s.remove(colon, at - colon);
    }
    // Everything from the first '?' is cut, which also drops any password given as a query item.
    const qsizetype query = s.indexOf(u'?');
    if (query >= 0)
        s.truncate(query);
    return s;
}

bool parsePostgresAddress(const QString& address, PostgresAddress* out, QString* error)
{
    const QString text = address.trimmed();
    const QUrl url(text, QUrl::TolerantMode);
    auto bad = [&](const QString& why) {
        *error = QStringLiteral("La dirección del servidor PostgreSQL no es válida (%1): se espera "
                                "postgresql://servidor:puerto/base_de_datos.").arg(why);
        return false;
    };
    if (!url.isValid() || !isPostgresAddress(text))
        return bad(QStringLiteral("forma"));
    PostgresAddress a;
    a.host = url.host(QUrl::FullyDecoded);
    // When QUrl gives no host, the authority is read by hand: after any user part, a value
    // starting with %2F is decoded as the socket folder, dropping what follows its last ':' as the
    // port, so %2Ftmp:5432 gives "/tmp".
    if (a.host.isEmpty()) {
        // a socket folder may be written percent-encoded in the place of the host
        const qsizetype start = text.indexOf(QStringLiteral("//")) + 2;
        qsizetype end = text.indexOf(u'/', start);
        if (end < 0)
            end = text.size();
        QString authority = text.mid(start, end - start);
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
            authority = authority.mid(at + 1);
        if (authority.startsWith(QStringLiteral("%2F"), Qt::CaseInsensitive)) {
            const qsizetype colon = authority.lastIndexOf(u':');
            a.host = QUrl::fromPercentEncoding((colon > 0 ? authority.left(colon) : authority).toUtf8());
        }
    }
    // -1 when the URL names no port; shown() then leaves the port out.
    a.port = url.port(-1);
    a.database = url.path(QUrl::FullyDecoded);
    if (a.database.startsWith(u'/'))
        a.database.remove(0, 1);
    a.user = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    // Query items override the values taken from the URL parts, later items overriding earlier
    // ones; any key not listed rejects the whole address.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == u"host")
            a.host = value;
        else if (key == u"port") {
            bool ok = false;
            // Only whole numbers from 1 to 65535 are accepted as the port.
            a.port = value.toInt(&ok);
            if (!ok || a.port <= 0 || a.port > 65535)
                return bad(QStringLiteral("puerto"));
        } else if (key == u"user")
            a.user = value;
        else if (key == u"password")
            a.password = value;
        else if (key == u"dbname")
            a.database = value;
        else if (key == u"connect_timeout" || key == u"sslmode" || key == u"application_name") {
            // Values of these three options are limited to letters, digits, '-' and '_' before
            // being appended as " key=value" to options, so a value cannot carry spaces or another
            // pair.
            for (QChar c : value)
                if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
                    return bad(key);
            a.options += QStringLiteral(" %1=%2").arg(key, value);
        } else
            return bad(QStringLiteral("opción \"%1\" desconocida").arg(key));
    }
    // Checked after all query items, since dbname may supply the name; the database must be one
    // non-empty segment, and out is left untouched on every failure.
    if (a.database.isEmpty())
        return bad(QStringLiteral("falta el nombre de la base de datos"));
    if (a.database.contains(u'/'))
        return bad(QStringLiteral("nombre de la base de datos"));
    *out = a;
    return true;
}

} // namespace cdb
