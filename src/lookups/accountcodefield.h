#pragma once
// The account-code field: a masked edit built from the company's account-code format
// ("#" one character of the code, anything else a separator shown as typed; empty
// positions show as "_"). F1 or a double-click asks for the chart-of-accounts lookup.
#include <QLineEdit>

class AccountCodeField : public QLineEdit {
    Q_OBJECT
public:
    explicit AccountCodeField(const char* name, QWidget* parent = nullptr);

    // Takes the format as the field's input mask; an empty format leaves a free field.
    void setAccountMask(const QString& format);
    QString accountMask() const { return format_; }

    // The field's content without the format's literal characters: what the server receives.
    QString code() const;
    // Shows a code given without separators, laid into the format.
    void setCode(const QString& code);

    // Writes a code picked in the chart-of-accounts lookup (shown with separators) and says so.
    void setPicked(const QString& shown);

signals:
    // F1 or a double-click: the owner opens the lookup.
    void lookupRequested();
    // A code was picked in the lookup and written into the field.
    void picked();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    QString format_;
};

// The input mask of a company account-code format ("#-##" gives "n-nn;_").
QString accountInputMask(const QString& format);
