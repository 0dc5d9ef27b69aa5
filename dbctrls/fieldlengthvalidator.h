#pragma once
// Keeps a line edit's text within a text field's size counted in characters. QLineEdit's own
// maximum length counts UTF-16 units, so it refuses the fiftieth character of a field of 50
// when an emoji stands before it and cuts a pasted emoji in half at the limit. At the limit a
// typed character is refused with a beep; of a paste only the characters that fit are taken.
#include <QPointer>
#include <QValidator>

class QLineEdit;

class FieldLengthValidator : public QValidator {
    Q_OBJECT
public:
    // Installs itself as the edit's validator; the edit owns it.
    explicit FieldLengthValidator(QLineEdit *edit);

    // Characters the text may hold; 0: no limit.
    void SetLimit(int characters) { m_limit = characters; }
    int Limit() const { return m_limit; }

    // The limit of an edit's validator of this kind; 0 when it has none.
    static int LimitOf(const QLineEdit *edit);
    // The edit's validator, made and installed on first use.
    static FieldLengthValidator *On(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;

private:
    QPointer<QLineEdit> m_edit;
    QString m_last;   // the text before the change being validated
    int m_limit = 0;
};
