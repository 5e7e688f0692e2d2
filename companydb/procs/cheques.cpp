// Checks on paper: the check print formats with the positions of their items, and what a check
// prints (its header and journal lines for the fixed layouts, its voucher rows, its header for the
// words and the date, the items of a catalogue-driven format).
//
// A format has six items (BancosFormatosParametros): 1 place and date, 2 amount in figures, 3
// amount in words, 4 payee, 5 the non-negotiable mark, 6 the check number. Each has X and Y in
// inches from the paper's edges and F, its font size; a new format starts with all six at 0.
#include "companydb/procedure.h"
#include "companydb/procs/bancos.h"

namespace cdb {

namespace {

// ------------------------------------------------------------------ formats

// The formats, by code.
Result formatList(Ctx& c)
{
    return c.query(QStringLiteral("SELECT IdFormato, Descripcion FROM BancosFormatos ORDER BY IdFormato"));
}

// One format: its header and audit block; no row for an unknown code.
Result oneFormat(Ctx& c)
{
    return c.query(QStringLiteral("SELECT Descripcion, Largo, IdUsuarioCrea, FechaCrea, IdUsuarioModifica, FechaModifica, Version "
                                  "FROM BancosFormatos WHERE IdFormato = ?"),
                   {c.integer(u"IdFormato")});
}

// Every item a format places, with its position and size (0 where the format has no row for it).
Result formatItems(Ctx& c)
{
    c.text(u"IdUsuario"); // sent by the editor, not needed
    Result r = c.query(QStringLiteral("SELECT p.IdParametro, p.Detalle, COALESCE(d.X, 0) AS X, COALESCE(d.Y, 0) AS Y, COALESCE(d.F, 0) AS F "
                                      "FROM BancosFormatosParametros p "
                                      "LEFT JOIN BancosFormatosDet d ON d.IdParametro = p.IdParametro AND d.IdFormato = ? "
                                      "ORDER BY p.IdParametro"),
                       {c.integer(u"IdFormato")});
    r.setType(u"X", ColumnType::Real).setType(u"Y", ColumnType::Real).setType(u"F", ColumnType::Real);
    return r;
}

// The header of a format as it is written: a description of 4 to 50 characters, a length above 0.
struct FormatHeader {
    QString description, user;
    double length = 0;
};

FormatHeader readHeader(Ctx& c)
{
    FormatHeader h;
    h.description = c.text(u"Descripcion");
    h.user = c.text(u"IdUsuario");
    h.length = c.number(u"Largo");
    const qsizetype n = h.description.trimmed().size();
    if (n <= 3 || h.description.size() > 50)
        c.refuse(QStringLiteral("La descripción debe tener más de 3 caracteres y a lo sumo 50."));
    if (!(h.length > 0))
        c.refuse(QStringLiteral("El largo del formato debe ser mayor que cero."));
    if (h.length > 100)
        c.refuse(QStringLiteral("El largo del formato no puede pasar de 100 pulgadas."));
    return h;
}

Result formatStatus(const QString& error, const QVariant& code)
{
    Result r;
    r.columns << QStringLiteral("Error") << QStringLiteral("IdFormato");
    r.rows.push_back({error, code});
    return r;
}

// A new format with its six items at 0; answers its code.
Result newFormat(Ctx& c)
{
    const FormatHeader h = readHeader(c);
    const qint64 id = c.nextId(QStringLiteral("BancosFormatos"));
    c.exec(QStringLiteral("INSERT INTO BancosFormatos (IdFormato, Descripcion, Largo, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?)"),
           {id, h.description, h.length, h.user, Ctx::now()});
    c.exec(QStringLiteral("INSERT INTO BancosFormatosDet (IdFormato, IdParametro, X, Y, F) SELECT ?, IdParametro, 0, 0, 0 FROM BancosFormatosParametros"),
           {id});
    c.creates(versioned::kFormat, id);
    return formatStatus(QString(), id);
}

bool formatExists(Ctx& c, qint64 id)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM BancosFormatos WHERE IdFormato = ?"), {id}).toLongLong() > 0;
}

Result changeFormat(Ctx& c)
{
    const qint64 id = c.integer(u"IdFormato");
    const FormatHeader h = readHeader(c);
    c.changes(versioned::kFormat, id);
    if (!formatExists(c, id))
        c.refuse(QStringLiteral("El formato %1 no existe.").arg(id));
    c.exec(QStringLiteral("UPDATE BancosFormatos SET Descripcion = ?, Largo = ?, IdUsuarioModifica = ?, FechaModifica = ? WHERE IdFormato = ?"),
           {h.description, h.length, h.user, Ctx::now(), id});
    return textStatus(QString());
}

// One item of a format: written, inserted when missing, and the format's change stamped.
Result saveItem(Ctx& c)
{
    const qint64 id = c.integer(u"IdFormato");
    const qint64 item = c.integer(u"IdParametro");
    const double x = c.number(u"X");
    const double y = c.number(u"Y");
    const double f = c.number(u"F");
    const QString user = c.text(u"IdUsuario");
    c.changes(versioned::kFormat, id);
    if (!formatExists(c, id))
        c.refuse(QStringLiteral("El formato %1 no existe.").arg(id));
    const QVariant name = c.scalar(QStringLiteral("SELECT Detalle FROM BancosFormatosParametros WHERE IdParametro = ?"), {item});
    if (name.isNull())
        c.refuse(QStringLiteral("El parámetro %1 no existe.").arg(item));
    if (x < 0 || y < 0 || f < 0)
        c.refuse(QStringLiteral("Los valores de X, Y y Tamaño de \"%1\" no pueden ser negativos.").arg(name.toString()));
    // a check form is at most 8 inches wide; no format is longer than 100 inches; no type above 72 points
    if (x > 100 || y > 100 || f > 72)
        c.refuse(QStringLiteral("Los valores de \"%1\" están fuera de la hoja (X y Y hasta 100 pulgadas, Tamaño hasta 72).").arg(name.toString()));
    c.exec(c.sql().upsert(QStringLiteral("BancosFormatosDet"), {QStringLiteral("IdFormato"), QStringLiteral("IdParametro")},
                          {QStringLiteral("IdFormato"), QStringLiteral("IdParametro"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("F")}),
           {id, item, x, y, f});
    c.exec(QStringLiteral("UPDATE BancosFormatos SET IdUsuarioModifica = ?, FechaModifica = ? WHERE IdFormato = ?"), {user, Ctx::now(), id});
    return textStatus(QString());
}

// ------------------------------------------------------------------ what a check prints

// The fixed layouts: one row per journal line, the check's header repeated, the bank side first.
// Amounts as stored (the check's currency), so the lines add up to the check.
Result fixedCheckRows(Ctx& c)
{
    Result r = c.query(
        QStringLiteral("SELECT m.Numero, m.Fecha, m.Total AS Valor, COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, "
                       "CASE WHEN m.NoNegociable = 'S' THEN 'NO NEGOCIABLE' ELSE '' END AS NoNegociable, "
                       "COALESCE(m.IdUsuarioCrea, '') AS Firma, COALESCE(m.Observaciones, '') AS Observaciones, d.IdCuenta AS Idcuenta, "
                       "COALESCE(k.Cuenta, '') AS Cuenta, d.Haber, CASE WHEN d.Debe <> 0 THEN d.Debe ELSE d.Haber END AS ValorDetalle "
                       "FROM BancosMovimientos m JOIN BancosMovimientosDiario d ON d.IdMovimiento = m.IdTabla "
                       "LEFT JOIN ContaCuentas k ON k.IdCuenta = d.IdCuenta "
                       "WHERE m.IdTabla = ? ORDER BY CASE WHEN d.Automatica = 'S' THEN 0 ELSE 1 END, d.IdTabla"),
        {c.integer(u"IdTabla")});
    r.setType(u"ValorDetalle", ColumnType::Amount).setType(u"NoNegociable", ColumnType::Text);
    return r;
}

// The voucher: one row per journal line with the check's header values.
Result voucherRows(Ctx& c)
{
    return c.query(QStringLiteral("SELECT m.Numero, m.Total, COALESCE(m.NombreChequeCuenta, '') AS NombreChequeCuenta, COALESCE(b.Banco, '') AS Banco, "
                                  "COALESCE(m.Observaciones, '') AS Observaciones, d.IdCuenta, COALESCE(k.Cuenta, '') AS Cuenta, d.Debe, d.Haber "
                                  "FROM BancosMovimientos m JOIN BancosMovimientosDiario d ON d.IdMovimiento = m.IdTabla "
                                  "LEFT JOIN BancosCuentas a ON a.IdTabla = m.IdBancoCuenta LEFT JOIN Bancos b ON b.IdBanco = a.IdBanco "
                                  "LEFT JOIN ContaCuentas k ON k.IdCuenta = d.IdCuenta "
                                  "WHERE m.IdTabla = ? ORDER BY CASE WHEN d.Automatica = 'S' THEN 0 ELSE 1 END, d.IdTabla"),
                   {c.integer(u"IdTabla")});
}

// The check's date, amount (its Total, as the voucher prints it) and non-negotiable letter.
Result checkHeader(Ctx& c)
{
    return c.query(QStringLiteral("SELECT Fecha, Total AS Valor, NoNegociable FROM BancosMovimientos WHERE IdTabla = ?"), {c.integer(u"IdTabla")});
}

// The items a format places, by item; none for an unknown format.
Result placedItems(Ctx& c)
{
    Result r = c.query(QStringLiteral("SELECT IdParametro, X, Y, F FROM BancosFormatosDet WHERE IdFormato = ? ORDER BY IdParametro"),
                       {c.integer(u"IdTabla")});
    r.setType(u"X", ColumnType::Real).setType(u"Y", ColumnType::Real).setType(u"F", ColumnType::Real);
    return r;
}

} // namespace

void registerCheques(Registry& r)
{
    const QString catalog = QStringLiteral("cdxGetBancosCatalogo");
    const QString setCatalog = QStringLiteral("cdxSetBancosCatalogo");
    const QString movements = QStringLiteral("cdxGetBancosMovimientos");
    r.add(catalog, QStringLiteral("08"), Access::Read, formatItems);
    r.add(catalog, QStringLiteral("09"), Access::Read, oneFormat);
    r.add(catalog, QStringLiteral("10"), Access::Read, formatList);
    r.add(setCatalog, QStringLiteral("07"), Access::Write, newFormat, StatusRow{{QStringLiteral("Error"), QStringLiteral("IdFormato")}});
    r.add(setCatalog, QStringLiteral("08"), Access::Write, changeFormat);
    r.add(setCatalog, QStringLiteral("09"), Access::Write, saveItem);
    r.add(movements, QStringLiteral("07"), Access::Read, fixedCheckRows);
    r.add(movements, QStringLiteral("25"), Access::Read, voucherRows);
    r.add(movements, QStringLiteral("27"), Access::Read, checkHeader);
    r.add(movements, QStringLiteral("28"), Access::Read, placedItems);
}

} // namespace cdb
