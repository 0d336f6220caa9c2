#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTranslator>

#include <initializer_list>

// A language in which every text of the named translation contexts reads as
// `mark` followed by its source text; other texts stay untranslated.
class MarkingTranslator : public QTranslator
{
public:
    MarkingTranslator(const QString &mark, std::initializer_list<const char *> contexts)
        : m_mark(mark)
    {
        for (const char *context : contexts)
            m_contexts << QByteArray(context);
    }

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (!context || !m_contexts.contains(QByteArray(context)))
            return QString();
        return m_mark + QString::fromUtf8(source);
    }

private:
    QString m_mark;
    QList<QByteArray> m_contexts;
};
