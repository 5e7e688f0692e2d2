#pragma once
// Reads the command texts the client sends: "Exec name @param = value, ...".
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QList>
#include <QPair>
#include <optional>

namespace cdb {

struct Call {
    QString procedure;                          // as written
    QList<QPair<QString, QVariant>> params;     // name without '@', value: text, number or null
    QStringList literals;                       // per parameter: a number as written, else empty

    // The number of a parameter exactly as it was written ("1234.5000", "1e30"), or empty.
    QString literal(QStringView name) const;

    // Parameter names match without regard to case.
    const QVariant* find(QStringView name) const;
    bool has(QStringView name) const { return find(name) != nullptr; }
};

// Parses a procedure call. On failure returns nothing and puts a Spanish message in *error.
std::optional<Call> parseCall(const QString& text, QString* error);

// Reads one literal at `pos` (quoted text with '' inside, N'..', number, NULL).
// Advances pos; returns false when there is no literal there. A number too large for a double
// reads as an infinity (its text says what was written: see `numberText`).
bool parseLiteral(const QString& text, qsizetype& pos, QVariant* value, QString* numberText = nullptr);

} // namespace cdb
