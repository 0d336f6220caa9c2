#pragma once

#include <QString>
#include <QStringList>

class QVariant;

// A setting read as text, from any store. The INI reader gives an unquoted
// value with commas as a list; it is joined back with ",", so a=1,2 and
// a="1,2" read alike. Any other value gives its text; none gives an empty
// text. Writes stay as they are.
QString ZovSettingText(const QVariant &value);

// The same text cut at its commas, each part trimmed (empty parts kept);
// an empty text gives an empty list.
QStringList ZovSettingList(const QVariant &value);
