/*
 * Ties one pin number to the gpio_* helpers, with m_gpio doubling as the validity flag. It is set
 * only when the export returned 0, and setDir(), setValue(), getValue() and setEdge() test it
 * before they call a helper.
 */
#include "GPIOOperater.h"

#include "gpio.h"

GPIOOperater::GPIOOperater(unsigned short gpio)
{
    if (gpio_export(gpio) == 0)
        m_gpio = gpio;
}

GPIOOperater::~GPIOOperater() = default;

unsigned short GPIOOperater::getIONum() const
{
    return m_gpio;
}

int GPIOOperater::setDir(const char *dir)
{
    return m_gpio ? gpio_set_dir(m_gpio, dir) : -1;
}

int GPIOOperater::setValue(unsigned int value)
{
    return m_gpio ? gpio_set_value(m_gpio, value) : -1;
}

int GPIOOperater::getValue(unsigned int *value)
{
    return m_gpio ? gpio_get_value(m_gpio, value) : -1;
}

int GPIOOperater::setEdge(const char *edge)
{
    return m_gpio ? gpio_set_edge(m_gpio, edge) : -1;
}

QString GPIOOperater::getValuePath() const
{
    // Pin 12 gives /sys/class/gpio/gpio12/value. Unlike the pin operations this does not test
    // m_gpio, so check getIONum() first.
    return QString(QStringLiteral("/sys/class/gpio") + QStringLiteral("/gpio%1/value")).arg(m_gpio);
}

void GPIOOperater::setTag(unsigned long tag)
{
    m_tag = tag;
}

unsigned long GPIOOperater::getTag() const
{
    return m_tag;
}

void GPIOOperater::setStringTag(const QString &tag)
{
    m_stringTag = tag;
}

QString GPIOOperater::getStringTag() const
{
    return m_stringTag;
}
