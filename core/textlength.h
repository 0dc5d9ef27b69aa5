#pragma once
// Lengths of texts in characters as a reader counts them: a character outside the Basic
// Multilingual Plane (an emoji) is one character, though QString holds it as two UTF-16
// units. Field sizes are counted this way, and a text is only ever cut between characters.
#include <QString>
#include <QStringView>

// Characters (code points) in the text; a lone surrogate counts as one.
qsizetype CodePointCount(QStringView text);

// UTF-16 units taken by the first count characters of the text (all of it when it is
// shorter); never ends between the two halves of a surrogate pair.
qsizetype CodePointPrefixSize(QStringView text, qsizetype count);

// The text without NUL characters: PostgreSQL cannot store them in a text and would keep
// only what comes before the first one, so no engine is handed one.
QString WithoutNulCharacters(const QString &text);
