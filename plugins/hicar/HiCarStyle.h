#pragma once

#include <QString>
#include <QWidget>

// Adds rules to a form's style sheet once its widgets exist. Under an
// ancestor with a style sheet, Qt 5 does not restyle the children of a form
// whose sheet merely changes; the form polished and its sheet cleared first,
// the new sheet reaches them.
inline void appendStyleSheet(QWidget *form, const QString &rules)
{
    const QString sheet = form->styleSheet() + rules;
    form->ensurePolished();
    form->setStyleSheet(QString());
    form->setStyleSheet(sheet);
}
