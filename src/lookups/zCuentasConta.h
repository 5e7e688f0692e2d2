#pragma once
// The chart-of-accounts lookup: lists the accounts of a kind, narrows them by a typed
// filter, and hands the chosen account's code back to the field that opened it.
#include "widgets/window.h"

#include <QPointer>

class DataGrid;
class QLineEdit;
class AccountCodeField;

// What the opening window asks of the lookup, set before it is shown.
struct LookupRequest {
    int Kind = 0;                 // 1 option '03', 2 option '05', 3 option '09'
    QPointer<QWidget> Caller;     // enabled and focused again when the lookup closes
    QString ReturnMode;           // "MED": write the code into Target
    QPointer<QLineEdit> Target;
};
LookupRequest& lookupRequest();

class zCuentasConta : public Window {
    Q_OBJECT
public:
    // Takes the current lookupRequest() and lists every account of its kind.
    explicit zCuentasConta(QWidget* parent = nullptr);

    QLineEdit* txtFiltro;
    DataGrid* vsData;

    // Refills the grid with the accounts matching the filter text (all for an empty text).
    void fill(const QString& filter);

private:
    void pick(int row);
    LookupRequest request_;
};

// Opens the lookup for an account-code field of `owner` (F1 or double-click in the field).
// With disableOwner the owner is disabled until the lookup closes.
zCuentasConta* openAccountLookup(AccountCodeField* field, QWidget* owner, int kind, bool disableOwner);
