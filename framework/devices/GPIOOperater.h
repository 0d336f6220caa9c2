#pragma once

#include <QString>

// One exported sysfs GPIO pin plus tags its owner keeps with it. A pin whose
// export failed has number 0 and every pin operation returns -1.
class GPIOOperater
{
public:
    explicit GPIOOperater(unsigned short gpio);
    ~GPIOOperater();   // the pin stays exported

    unsigned short getIONum() const;
    int setDir(const char *dir);
    int setValue(unsigned int value);
    int getValue(unsigned int *value);
    int setEdge(const char *edge);
    QString getValuePath() const;   // the system path; wrap with ZovPath() to open

    void setTag(unsigned long tag);
    unsigned long getTag() const;
    void setStringTag(const QString &tag);
    QString getStringTag() const;

private:
    unsigned short m_gpio = 0;
    unsigned long m_tag = 0;
    QString m_stringTag;

    Q_DISABLE_COPY(GPIOOperater)
};
